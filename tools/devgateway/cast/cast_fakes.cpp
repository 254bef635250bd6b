#include "cast/cast_fakes.h"

namespace devgw {

namespace {
constexpr int kFreeChromecastPortAttempts = 10;
}  // namespace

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
    // The app confirms every Chromecast on its one CASTV2 port, so both listen on the same
    // one. A free port on 127.0.0.2 may be taken on 127.0.0.4: then both try another.
    const QHostAddress salaAddress(QStringLiteral("127.0.0.2"));
    const QHostAddress quartoAddress(QStringLiteral("127.0.0.4"));
    const int attempts = chromecastPort == 0 ? kFreeChromecastPortAttempts : 1;
    quint16 salaPort = 0;
    bool quartoUp = false;
    for (int attempt = 0; attempt < attempts && !quartoUp; ++attempt) {
        fakes->chromecastProblem.clear();
        fakes->quartoProblem.clear();
        salaPort = fakes->chromecast.start(salaAddress, chromecastPort, &fakes->chromecastProblem);
        if (salaPort == 0 && chromecastPort == 0) {
            continue;
        }
        // A fixed port taken on 127.0.0.2 (another gateway runs) may still be free on .4.
        const quint16 quartoPort = salaPort != 0 ? salaPort : chromecastPort;
        quartoUp = fakes->quarto.start(quartoAddress, quartoPort, &fakes->quartoProblem) != 0;
        if (!quartoUp && chromecastPort == 0 && attempt + 1 < attempts) {
            fakes->chromecast.stop();
            salaPort = 0;
        }
    }
    if (salaPort != 0) {
        fakes->responder.addAnswer(fakes->chromecast.ssdpAnswer());
    }
    if (quartoUp) {
        fakes->responder.addAnswer(fakes->quarto.ssdpAnswer());
    }
    return fakes;
}

}  // namespace devgw
