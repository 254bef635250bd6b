// corvane-devgateway: the development gateway on loopback.
//   corvane-devgateway [--port N] [--media DIR]

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHostAddress>
#include <cstdio>

#include "server/dev_gateway.h"
#include "store/auth_store.h"
#include "store/demo_catalog.h"
#include "store/demo_starting_state.h"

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
    parser.process(app);

    devgw::DevGateway gateway;
    if (parser.isSet(mediaOption)) {
        gateway.setMediaRoot(parser.value(mediaOption));
    }
    devgw::installModules(gateway);
    {
        // A first run shows titles in progress for the demo account's first profile.
        auto& store = gateway.state<devgw::AuthStore>();
        const auto profiles = store.profiles(store.demoAccountId());
        if (!profiles.isEmpty()) {
            devgw::seedDemoStartingState(gateway.state<devgw::DemoCatalog>(), store.demoAccountId(),
                                         profiles.first()->id);
        }
    }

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
    std::fflush(stdout);
    return app.exec();
}
