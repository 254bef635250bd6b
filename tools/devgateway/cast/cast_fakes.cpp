#include "cast/cast_fakes.h"

namespace devgw {

std::unique_ptr<CastFakes> startCastFakes(quint16 ssdpPort, QString* error,
                                          quint16 chromecastPort) {
    auto fakes = std::make_unique<CastFakes>();
    const QHostAddress rendererAddress(QStringLiteral("127.0.0.3"));
    if (fakes->renderer.start(rendererAddress) == 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.3 for the fake DLNA renderer");
        return nullptr;
    }
    if (fakes->responder.start(QHostAddress::LocalHost, ssdpPort) == 0) {
        *error = QStringLiteral("cannot listen on UDP 127.0.0.1:%1 for the fake SSDP responder")
                     .arg(ssdpPort);
        return nullptr;
    }
    SsdpAnswerScript answer;
    answer.from = rendererAddress;
    answer.location = fakes->renderer.location().toUtf8();
    answer.usn = "uuid:5a1a-0000-lg-renderer::urn:schemas-upnp-org:device:MediaRenderer:1";
    fakes->responder.addAnswer(answer);
    // Discovery confirms a Chromecast on one CASTV2 port, so both listen on the same one.
    const quint16 salaPort = fakes->chromecast.start(QHostAddress(QStringLiteral("127.0.0.2")),
                                                     chromecastPort, &fakes->chromecastProblem);
    if (salaPort != 0) {
        fakes->responder.addAnswer(fakes->chromecast.ssdpAnswer());
    }
    const quint16 quartoPort = salaPort != 0 ? salaPort : chromecastPort;
    if (fakes->quarto.start(QHostAddress(QStringLiteral("127.0.0.4")), quartoPort,
                            &fakes->quartoProblem) != 0) {
        fakes->responder.addAnswer(fakes->quarto.ssdpAnswer());
    }
    return fakes;
}

}  // namespace devgw
