// corvane-devgateway: the development gateway on loopback.
//   corvane-devgateway [--port N] [--media DIR] [--import-step-ms MS]

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHostAddress>
#include <cstdio>

#include "server/dev_gateway.h"
#include "store/auth_store.h"
#include "store/import_store.h"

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
    QCommandLineOption importStepOption(
        QStringLiteral("import-step-ms"),
        QStringLiteral("Time between two stages of the M3U import queue; 0 stops it."),
        QStringLiteral("ms"), QStringLiteral("1500"));
    parser.addOption(portOption);
    parser.addOption(mediaOption);
    parser.addOption(importStepOption);
    parser.process(app);

    devgw::DevGateway gateway;
    if (parser.isSet(mediaOption)) {
        gateway.setMediaRoot(parser.value(mediaOption));
    }
    devgw::installModules(gateway);
    gateway.state<devgw::ImportStore>().setStepInterval(parser.value(importStepOption).toInt());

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
    gateway.setPublicOrigin(QStringLiteral("http://127.0.0.1:%1").arg(port));
    std::fprintf(stdout, "corvane-devgateway listening on http://127.0.0.1:%u; %s\n", port,
                 qPrintable(devgw::AuthStore::demoSignInLine()));
    // The demo list's credentials are invented; they are printed so the link can be typed.
    std::fprintf(stdout, "M3U list server on 127.0.0.1:%u; demo list %s\n",
                 gateway.state<devgw::ImportStore>().listPort(),
                 qPrintable(gateway.state<devgw::ImportStore>().demoListUrl()));
    std::fflush(stdout);
    return app.exec();
}
