#pragma once
// The fake receivers of `corvane-devgateway --cast-fakes`: the SSDP responder on
// 127.0.0.1 and the DLNA renderer "Sala LG" on 127.0.0.3, announced by the responder,
// and the Chromecasts "Sala Chromecast" on 127.0.0.2 and "Chromecast Quarto" on
// 127.0.0.4 (an old firmware, CrKey/1.56.500000), both CASTV2 over TLS on one port
// (8009 unless told) and answering the DIAL search through the responder.

#include <QString>
#include <memory>

#include "cast/fake_cast_receiver.h"
#include "cast/fake_dlna_renderer.h"
#include "cast/fake_ssdp_responder.h"

namespace devgw {

struct CastFakes {
    FakeSsdpResponder responder;
    FakeDlnaRenderer renderer{FakeDlnaRendererOptions{.logToStderr = true}};
    FakeCastReceiver chromecast{FakeCastReceiverOptions{.logToStderr = true}};
    FakeCastReceiver quarto{
        FakeCastReceiverOptions{.friendlyName = QStringLiteral("Chromecast Quarto"),
                                .logToStderr = true,
                                .udn = QStringLiteral("uuid:fa5e0000-0000-4000-8000-a0a7c4a57000"),
                                .firmware = QStringLiteral("1.56.500000"),
                                .crKeyInServer = true}};
    QString chromecastProblem;  // why "Sala Chromecast" is not running, when it is not
    QString quartoProblem;      // the same for "Chromecast Quarto"
};

// Starts them; the responder listens on ssdpPort (0: a free port), the Chromecasts on
// chromecastPort (0: one port free on both addresses, found in a few tries). None, with the
// reason in *error, when the responder or the renderer cannot listen; a Chromecast port in use
// (another gateway runs) leaves the rest running, the reason in chromecastProblem or
// quartoProblem.
std::unique_ptr<CastFakes> startCastFakes(quint16 ssdpPort, QString* error,
                                          quint16 chromecastPort = 8009);

}  // namespace devgw
