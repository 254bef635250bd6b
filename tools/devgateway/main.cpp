// corvane-devgateway: the development gateway on loopback.
//   corvane-devgateway [--port N] [--media DIR] [--import-step-ms MS]
//                      [--slow ENDPOINT:MS]... [--fail ENDPOINT]...
//                      [--cast-fakes [--cast-ssdp-port N] [--cast-chromecast-port N]]
//                      [--trakt-unconfigured] [--trakt-auto-authorize-ms MS] [--outbox DIR]
// CORVANE_DEVGATEWAY_UPDATE (none, optional, required, bad-hash) chooses what the update
// manifest at "/corvane_updates/update.json" offers.
// --slow answers an operation late and --fail answers it with a gateway error, so a
// screen's loading and error states can be seen in the running app.

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QTimer>
#include <cstdio>

#include "cast/cast_fakes.h"
#include "server/dev_gateway.h"
#include "store/account_store.h"
#include "store/auth_store.h"
#include "store/demo_catalog.h"
#include "store/demo_personal_lists.h"
#include "store/demo_starting_state.h"
#include "store/import_store.h"
#include "store/trakt_store.h"
#include "store/update_store.h"

int main(int argc, char** argv) {
    // The demo pictures are drawn with fonts, which need a GUI application; it never opens
    // a window, so it runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // This has to happen before QGuiApplication is constructed, since the constructor loads
        // the platform plugin the variable names. A value already set in the environment is kept.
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
    QCommandLineOption slowOption(QStringLiteral("slow"),
                                  QStringLiteral("Answers the operation this many ms late."),
                                  QStringLiteral("endpoint:ms"));
    QCommandLineOption failOption(QStringLiteral("fail"),
                                  QStringLiteral("Answers the operation with a gateway error."),
                                  QStringLiteral("endpoint"));
    QCommandLineOption importStepOption(
        QStringLiteral("import-step-ms"),
        QStringLiteral("Time between two stages of the M3U import queue; 0 stops it."),
        QStringLiteral("ms"), QStringLiteral("1500"));
    parser.addOption(portOption);
    parser.addOption(mediaOption);
    parser.addOption(slowOption);
    parser.addOption(failOption);
    parser.addOption(importStepOption);
    QCommandLineOption traktOffOption(
        QStringLiteral("trakt-unconfigured"),
        QStringLiteral("Trakt answers as a server without the keys of a Trakt application."));
    QCommandLineOption traktAutoOption(
        QStringLiteral("trakt-auto-authorize-ms"),
        QStringLiteral("A Trakt code authorises itself this long after it is shown; 0: only "
                       "through /dev/trakt/authorize?code=CODE."),
        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOption(traktOffOption);
    parser.addOption(traktAutoOption);
    QCommandLineOption castOption(
        QStringLiteral("cast-fakes"),
        QStringLiteral("Fake receivers: an SSDP responder, the DLNA renderer \"Sala LG\" and two "
                       "Chromecasts."));
    QCommandLineOption castPortOption(QStringLiteral("cast-ssdp-port"),
                                      QStringLiteral("UDP port of the SSDP responder (0: free)."),
                                      QStringLiteral("port"), QStringLiteral("1901"));
    QCommandLineOption chromecastPortOption(
        QStringLiteral("cast-chromecast-port"),
        QStringLiteral("TCP port of the Chromecasts \"Sala Chromecast\" on 127.0.0.2 and "
                       "\"Chromecast Quarto\" on 127.0.0.4 (0: free)."),
        QStringLiteral("port"), QStringLiteral("8009"));
    parser.addOption(castOption);
    parser.addOption(castPortOption);
    parser.addOption(chromecastPortOption);
    QCommandLineOption recoveryOption(
        QStringLiteral("recovery"),
        QStringLiteral("A pending onboarding import for the demo account that ends in about "
                       "20 s: finishes or fails (default: CORVANE_DEVGATEWAY_RECOVERY)."),
        QStringLiteral("finishes|fails"));
    parser.addOption(recoveryOption);
    QCommandLineOption outboxOption(
        QStringLiteral("outbox"),
        QStringLiteral("Folder where e-mail validation codes are written, one file each "
                       "(default: CORVANE_DEVGATEWAY_OUTBOX, else %1).")
            .arg(devgw::AccountStore::defaultOutboxDir()),
        QStringLiteral("dir"));
    parser.addOption(outboxOption);
    parser.process(app);
    // A port option that is no port would otherwise read as 0, a free port.
    for (const QCommandLineOption* option : {&portOption, &castPortOption, &chromecastPortOption}) {
        bool ok = false;
        const uint value = parser.value(*option).toUInt(&ok);
        // toUInt() refuses text and negative numbers but accepts 70000, which toUShort() would
        // later turn into 0, so the upper limit is tested here. A plain 0 passes, as it asks for a
        // free port.
        if (!ok || value > 65535) {
            std::fprintf(stderr, "corvane-devgateway: --%s wants a port (0 to 65535), not %s\n",
                         qPrintable(option->names().constFirst()),
                         qPrintable(parser.value(*option).left(40)));
            return 2;
        }
    }
    // The option wins over the variable even when its value is empty. An empty result passes the
    // check below and means that no recovery is started.
    const QString recovery = parser.isSet(recoveryOption)
                                 ? parser.value(recoveryOption)
                                 : qEnvironmentVariable("CORVANE_DEVGATEWAY_RECOVERY");
    if (!recovery.isEmpty() && recovery != QLatin1String("finishes") &&
        recovery != QLatin1String("fails")) {
        std::fprintf(stderr, "corvane-devgateway: --recovery wants finishes or fails, not %s\n",
                     qPrintable(recovery));
        return 2;
    }

    QHash<QString, int> slow;
    for (const QString& value : parser.values(slowOption)) {
        const QStringList parts = value.split(QLatin1Char(':'));
        bool ok = false;
        // value(1) gives an empty string when there is no colon, so toInt() fails and the entry is
        // refused without reading past the list. "name:500" gives 500 ms, while "a:b:500" has
        // three parts and is refused.
        const int ms = parts.value(1).toInt(&ok);
        if (parts.size() != 2 || !ok || ms < 0) {
            std::fprintf(stderr, "corvane-devgateway: --slow wants endpoint:ms, not %s\n",
                         qPrintable(value));
            return 2;
        }
        // When an endpoint is given more than once, the last delay replaces the earlier ones.
        slow.insert(parts.first(), ms);
    }
    const QStringList failingList = parser.values(failOption);
    const QSet<QString> failing(failingList.cbegin(), failingList.cend());

    devgw::DevGateway gateway;
    if (parser.isSet(mediaOption)) {
        gateway.setMediaRoot(parser.value(mediaOption));
    }
    devgw::installModules(gateway);
    {
        QString outbox = parser.isSet(outboxOption)
                             ? parser.value(outboxOption)
                             : qEnvironmentVariable("CORVANE_DEVGATEWAY_OUTBOX");
        // With neither the option nor the variable set, the store is left with the folder it
        // already has.
        if (!outbox.isEmpty()) {
            gateway.state<devgw::AccountStore>().setOutboxDir(outbox);
        }
    }
    gateway.state<devgw::ImportStore>().setStepInterval(parser.value(importStepOption).toInt());
    if (!recovery.isEmpty()) {
        // Only "finishes" and "fails" get this far, so a false argument here means "fails".
        gateway.state<devgw::ImportStore>().startScriptedRecovery(recovery ==
                                                                  QLatin1String("finishes"));
    }
    gateway.state<devgw::TraktStore>().configured = !parser.isSet(traktOffOption);
    gateway.state<devgw::TraktStore>().autoAuthoriseMs = parser.value(traktAutoOption).toLongLong();
    {
        QString mode = qEnvironmentVariable("CORVANE_DEVGATEWAY_UPDATE");
        if (mode.isEmpty()) {
            mode = QStringLiteral("none");
        }
        auto& updates = gateway.state<devgw::UpdateStore>();
        // The store decides which names are valid, and the message takes its list from there too,
        // so a new mode needs no change here. An unset variable has already become "none", and an
        // unknown name stops the program before it listens.
        if (!updates.setMode(mode)) {
            std::fprintf(stderr,
                         "corvane-devgateway: CORVANE_DEVGATEWAY_UPDATE wants one of %s, not %s\n",
                         qPrintable(devgw::UpdateStore::modeNames().join(QStringLiteral(", "))),
                         qPrintable(mode));
            return 2;
        }
        updates.useDemoPace();
    }
    {
        // A first run shows titles in progress, favourites and a history for the demo
        // account's first profile, and channel favourites for its last.
        auto& store = gateway.state<devgw::AuthStore>();
        const auto profiles = store.profiles(store.demoAccountId());
        // first() and last() must not be called on an empty list, so an account without profiles
        // is left without the demo data.
        if (!profiles.isEmpty()) {
            devgw::seedDemoStartingState(gateway.state<devgw::DemoCatalog>(), store.demoAccountId(),
                                         profiles.first()->id);
            // With a single profile, last() would be the first one again, so 0 is passed in its
            // place.
            devgw::seedDemoPersonalLists(gateway.state<devgw::DemoCatalog>(), store.demoAccountId(),
                                         profiles.first()->id,
                                         profiles.size() > 1 ? profiles.last()->id : 0);
        }
    }

    // The handler keeps references to gateway and app, so both are declared before the server and
    // outlive it. The slow and failing tables are copied, as they no longer change.
    devgw::HttpServer server(
        [&gateway, &app, slow, failing](const devgw::HttpRequest& request,
                                        std::shared_ptr<devgw::HttpExchange> exchange) {
            QString endpoint;
            // The body is parsed here only when an endpoint has to be recognised, so a run without
            // --slow or --fail skips that work.
            if (!slow.isEmpty() || !failing.isEmpty()) {
                // The last argument turns off exceptions: a body that is not JSON gives a
                // discarded value, which is no object. The endpoint then stays empty and the
                // request goes on to the gateway, as one for a media file would.
                const auto body = devgw::Json::parse(request.body.toStdString(), nullptr, false);
                if (body.is_object() && body.contains("endpoint") && body["endpoint"].is_string()) {
                    endpoint = QString::fromStdString(body["endpoint"].get<std::string>());
                }
            }
            // An endpoint in the failing set never reaches gateway.handle(), so the operation
            // changes nothing in the stores. Other requests are carried out now even when their
            // answer is late: with --slow name:2000 the effect is immediate and only the response
            // waits 2 s. An endpoint given to both options gets its error late.
            const devgw::HttpResponse response =
                failing.contains(endpoint)
                    ? devgw::failure(QStringLiteral("Nao foi possivel carregar agora."))
                    : gateway.handle(request);
            const int delay = slow.value(endpoint, 0);
            if (delay <= 0) {
                exchange->respond(response);
                return;
            }
            // The lambda's copy of the shared pointer keeps the exchange alive until the timer
            // fires. Waiting on a timer instead of sleeping leaves the event loop free for other
            // requests.
            QTimer::singleShot(delay, &app, [exchange, response] { exchange->respond(response); });
        });
    // listen() returns the port actually bound, which differs from the option's value when that is
    // 0. The addresses built further down use this number, not the option.
    const quint16 port =
        server.listen(QHostAddress::LocalHost, parser.value(portOption).toUShort());
    if (port == 0) {
        std::fprintf(stderr, "corvane-devgateway: cannot listen on 127.0.0.1:%s\n",
                     qPrintable(parser.value(portOption)));
        return 1;
    }
    // Declared at this level, not inside the block below, so that the receivers live until
    // app.exec() returns.
    std::unique_ptr<devgw::CastFakes> castFakes;
    if (parser.isSet(castOption)) {
        QString error;
        castFakes = devgw::startCastFakes(parser.value(castPortOption).toUShort(), &error,
                                          parser.value(chromecastPortOption).toUShort());
        // A null result ends the program, with the reason in error. A single Chromecast that could
        // not start is reported through its own problem text instead, and the rest keep running.
        if (!castFakes) {
            std::fprintf(stderr, "corvane-devgateway: %s\n", qPrintable(error));
            return 1;
        }
        std::fprintf(stdout, "corvane-devgateway cast fakes: SSDP on %s, \"Sala LG\" at %s\n",
                     qPrintable(castFakes->responder.target()),
                     qPrintable(castFakes->renderer.location()));
        // The app finds and reaches Chromecasts on one port: this one is its
        // CORVANE_CHROMECAST_PORT.
        const quint16 chromecastPort = castFakes->chromecastProblem.isEmpty()
                                           ? castFakes->chromecast.port()
                                           : castFakes->quarto.port();
        if (chromecastPort != 0) {
            std::fprintf(stdout, "corvane-devgateway cast fakes: Chromecasts on port %u\n",
                         chromecastPort);
        }
        // The loop has only a pointer to each receiver, so comparing it with the first one's
        // address selects the matching problem text and name. The two stay paired only while both
        // comparisons test the same receiver.
        for (const auto* fake : {&castFakes->chromecast, &castFakes->quarto}) {
            const QString& problem = fake == &castFakes->chromecast ? castFakes->chromecastProblem
                                                                    : castFakes->quartoProblem;
            const QByteArray name =
                fake == &castFakes->chromecast ? "Sala Chromecast" : "Chromecast Quarto";
            if (problem.isEmpty()) {
                std::fprintf(stdout, "corvane-devgateway cast fakes: \"%s\" at %s:%u\n",
                             name.constData(), qPrintable(fake->address().toString()),
                             fake->port());
            } else {
                std::fprintf(stderr, "corvane-devgateway: no \"%s\": %s\n", name.constData(),
                             qPrintable(problem));
            }
        }
    }
    // The origin needs the bound port, so it can be set only after listen(): with --port 0 the
    // number is not known earlier.
    gateway.setPublicOrigin(QStringLiteral("http://127.0.0.1:%1").arg(port));
    std::fprintf(stdout, "corvane-devgateway listening on http://127.0.0.1:%u; %s\n", port,
                 qPrintable(devgw::AuthStore::demoSignInLine()));
    // The demo list's credentials are invented; they are printed so the link can be typed.
    std::fprintf(stdout, "M3U list server on 127.0.0.1:%u; demo list %s\n",
                 gateway.state<devgw::ImportStore>().listPort(),
                 qPrintable(gateway.state<devgw::ImportStore>().demoListUrl()));
    std::fprintf(
        stdout,
        "Trakt: a shown code is authorised at http://127.0.0.1:%u/dev/trakt/authorize?code=CODE\n",
        port);
    // Only the folder: the codes themselves stay in their files.
    std::fprintf(stdout, "E-mail validation codes are written to files in %s\n",
                 qPrintable(gateway.state<devgw::AccountStore>().outboxDir()));
    // Standard output is usually buffered in full when it goes to a pipe or a file. Without the
    // flush, a script waiting for the address could see nothing while app.exec() runs.
    std::fflush(stdout);
    return app.exec();
}
