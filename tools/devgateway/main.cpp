// corvane-devgateway: the development gateway on loopback.
//   corvane-devgateway [--port N] [--media DIR] [--cast-fakes [--cast-ssdp-port N]]

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHostAddress>
#include <cstdio>

#include "cast/cast_fakes.h"
#include "server/dev_gateway.h"
#include "store/auth_store.h"

int main(int argc, char** argv) {
    // The demo pictures are drawn with fonts, which need a GUI application; it never opens
    // a window, so it runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."),
                                  QStringLiteral("port"), QStringLiteral("8765"));
    QCommandLineOption mediaOption(QStringLiteral("media"),
                                   QStringLiteral("Folder served under /media/."),
                                   QStringLiteral("dir"));
    parser.addOption(portOption);
    parser.addOption(mediaOption);
    QCommandLineOption castOption(
        QStringLiteral("cast-fakes"),
        QStringLiteral("Fake receivers: an SSDP responder and the DLNA renderer \"Sala LG\"."));
    QCommandLineOption castPortOption(QStringLiteral("cast-ssdp-port"),
                                      QStringLiteral("UDP port of the SSDP responder (0: free)."),
                                      QStringLiteral("port"), QStringLiteral("1901"));
    parser.addOption(castOption);
    parser.addOption(castPortOption);
    parser.process(app);

    devgw::DevGateway gateway;
    if (parser.isSet(mediaOption)) {
        gateway.setMediaRoot(parser.value(mediaOption));
    }
    devgw::installModules(gateway);

    devgw::HttpServer server([&gateway](const devgw::HttpRequest& request,
                                        std::shared_ptr<devgw::HttpExchange> exchange) {
        exchange->respond(gateway.handle(request));
    });
    const quint16 port =
        server.listen(QHostAddress::LocalHost, parser.value(portOption).toUShort());
    if (port == 0) {
        std::fprintf(stderr, "corvane-devgateway: cannot listen on 127.0.0.1:%s\n",
                     qPrintable(parser.value(portOption)));
        return 1;
    }
    std::unique_ptr<devgw::CastFakes> castFakes;
    if (parser.isSet(castOption)) {
        QString error;
        castFakes = devgw::startCastFakes(parser.value(castPortOption).toUShort(), &error);
        if (!castFakes) {
            std::fprintf(stderr, "corvane-devgateway: %s\n", qPrintable(error));
            return 1;
        }
        std::fprintf(stdout, "corvane-devgateway cast fakes: SSDP on %s, \"Sala LG\" at %s\n",
                     qPrintable(castFakes->responder.target()),
                     qPrintable(castFakes->renderer.location()));
    }
    gateway.setPublicOrigin(QStringLiteral("http://127.0.0.1:%1").arg(port));
    std::fprintf(stdout, "corvane-devgateway listening on http://127.0.0.1:%u; %s\n", port,
                 qPrintable(devgw::AuthStore::demoSignInLine()));
    std::fflush(stdout);
    return app.exec();
}
