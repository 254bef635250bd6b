#pragma once
// The fake receivers of `corvane-devgateway --cast-fakes`: the SSDP responder on
// 127.0.0.1 and the DLNA renderer "Sala LG" on 127.0.0.3, announced by the responder,
// and the Chromecast "Sala Chromecast" on 127.0.0.2 (CASTV2 over TLS, port 8009).

#include <QString>
#include <memory>

#include "cast/fake_cast_receiver.h"
#include "cast/fake_dlna_renderer.h"
#include "cast/fake_ssdp_responder.h"

namespace devgw {

struct CastFakes {
    FakeSsdpResponder responder;
    FakeDlnaRenderer renderer;
    FakeCastReceiver chromecast{FakeCastReceiverOptions{.logToStderr = true}};
    QString chromecastProblem;  // why "Sala Chromecast" is not running, when it is not
};

// Starts them; the responder listens on ssdpPort (0: a free port), the Chromecast on
// chromecastPort (0: a free one). None, with the reason in *error, when the responder or
// the renderer cannot listen; a Chromecast port in use (another gateway runs) leaves the
// rest running, the reason in chromecastProblem.
std::unique_ptr<CastFakes> startCastFakes(quint16 ssdpPort, QString* error,
                                          quint16 chromecastPort = 8009);

}  // namespace devgw
