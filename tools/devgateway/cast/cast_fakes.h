#pragma once
// The fake receivers of `corvane-devgateway --cast-fakes`: the SSDP responder on
// 127.0.0.1 and the DLNA renderer "Sala LG" on 127.0.0.3, announced by the responder.

#include <QString>
#include <memory>

#include "cast/fake_dlna_renderer.h"
#include "cast/fake_ssdp_responder.h"

namespace devgw {

struct CastFakes {
    FakeSsdpResponder responder;
    FakeDlnaRenderer renderer;
};

// Starts both; the responder listens on ssdpPort (0: a free port). None, with the reason
// in *error, when either cannot listen.
std::unique_ptr<CastFakes> startCastFakes(quint16 ssdpPort, QString* error);

}  // namespace devgw
