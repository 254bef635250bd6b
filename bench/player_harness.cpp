// Manual check under a display: signs in to a development gateway, picks a demo title
// through the catalogue, and opens the real PlayerView on the app's navigator in a window.
//   bench_player_harness [--gateway URL] [--login L] [--password P]
//                        [--format mp4|hls|ts|series|broken] [--shot FILE] [--hold MS]
// Defaults: CORVANE_GATEWAY_URL or http://127.0.0.1:8796, CORVANE_DEMO_LOGIN / _PASSWORD
// or demo / demo1234, mp4. "series" plays the first episode of a demo series (its MP4), so
// the end-of-playback prompts show; "broken" plays the demo movie's source moved to a
// closed port.
// Prints the time from the play action to the first video frame; with --shot, grabs the
// window 2 s after the first frame (or 1 s after the error card shows) and exits --hold ms
// later (default 3000), leaving time for a screenshot of the whole display.

#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <clocale>
#include <cstdio>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "platform/mpv/mpv_video_item.h"
#include "platform/window_shell.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/api_service.h"
#include "service/gateway/catalog_service.h"
#include "test_env.h"
#include "utils/app_settings.h"
#include "view/player/player_launcher.h"
#include "view/player/player_view_state.h"
#include "view/shell/navigator.h"

using namespace corvane;

namespace {

const QByteArray kRootQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane
ApplicationWindow {
    width: 1280; height: 720
    visible: true
    color: "black"
    Material.theme: Material.Dark
    Material.accent: Theme.accent
    property alias navigator: host.navigator
    NavigatorHost {
        id: host
        anchors.fill: parent
        focus: true
        initialComponent: "InterimPage"
        initialProperties: ({ screenName: "Inicio" })
    }
}
)";

struct Options {
    QString gateway;
    QString login;
    QString password;
    QString format = QStringLiteral("mp4");
    QString shot;
    int holdMs = 3000;
};

struct Pick {
    CatalogItemModel item;
    CatalogSourceModel source;
};

quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

QCoro::Task<std::optional<Pick>> signInAndPickOrThrow(Options options) {
    const ApiService& auth = ApiService::forService(ApiService::kAuth);
    Json login = Json::object();
    login["login"] = options.login.toStdString();
    login["password"] = options.password.toStdString();
    AuthSessionModel session =
        AuthSessionModel::fromJson(co_await auth.post(QStringLiteral("player_auth_login"), login));
    if (session.profiles.isEmpty()) {
        std::fprintf(stderr, "the account has no profile\n");
        co_return std::nullopt;
    }
    Json select = Json::object();
    select["profile_id"] = session.profiles.first().id;
    const Json chosen =
        co_await auth.post(QStringLiteral("player_perfil_selecionar"), select, session.accessToken);
    session = session.copyWith(
        {.accessToken = QString::fromStdString(chosen["access_token"].get<std::string>()),
         .selectedProfile = session.profiles.first()});
    // The session is current at once; its file write is not waited for (without a session
    // bus the keyring may never answer).
    (void)SessaoService::instance().save(session);

    const QString type = options.format == QLatin1String("ts")       ? QStringLiteral("live")
                         : options.format == QLatin1String("series") ? QStringLiteral("series")
                                                                     : QStringLiteral("movie");
    const QString wanted = options.format == QLatin1String("hls")  ? QStringLiteral("index.m3u8")
                           : options.format == QLatin1String("ts") ? QStringLiteral("live.ts")
                                                                   : QStringLiteral("movie.mp4");
    CatalogService catalog;
    const QList<CatalogItemModel> items =
        co_await catalog.list(session.accessToken, type, 0, QStringLiteral("title_asc"), QString(),
                              std::nullopt, false, false);
    for (const CatalogItemModel& item : items) {
        const CatalogDetailModel detail = co_await catalog.detail(session.accessToken, item.id);
        for (const CatalogSourceModel& source : detail.sources) {
            if (source.streamUrl.endsWith(wanted)) {
                Pick pick{detail.item, source};
                if (options.format == QLatin1String("broken")) {
                    QUrl url(source.streamUrl);
                    url.setPort(closedPort());
                    pick.source.streamUrl = url.toString();
                }
                co_return pick;
            }
        }
    }
    std::fprintf(stderr, "no demo title with a %s source\n", qPrintable(wanted));
    co_return std::nullopt;
}

// QCoro::waitFor never returns when its task throws: failures end here.
QCoro::Task<std::optional<Pick>> signInAndPick(Options options) {
    try {
        std::optional<Pick> pick = co_await signInAndPickOrThrow(std::move(options));
        co_return pick;
    } catch (const ApiException& error) {
        std::fprintf(stderr, "gateway: %s\n", qPrintable(error.message()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
    }
    co_return std::nullopt;
}

QString argValue(const QStringList& args, const QString& name, const QString& fallback) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

}  // namespace

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // No session bus: the keyring, accessibility and keep-awake never reach (or start) the
    // desktop's own services; the session stays in memory.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-harness-bus");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // A private per-user folder: the harness never touches the user's own session.
    test::TempUserDirs dirs;

    const QStringList args = app.arguments();
    Options options;
    options.gateway = argValue(
        args, "--gateway", qEnvironmentVariable("CORVANE_GATEWAY_URL", "http://127.0.0.1:8796"));
    options.login = argValue(args, "--login", qEnvironmentVariable("CORVANE_DEMO_LOGIN", "demo"));
    options.password =
        argValue(args, "--password", qEnvironmentVariable("CORVANE_DEMO_PASSWORD", "demo1234"));
    options.format = argValue(args, "--format", options.format);
    options.shot = argValue(args, "--shot", QString());
    options.holdMs = argValue(args, "--hold", QStringLiteral("3000")).toInt();
    AppSettings::setGatewayBaseUrl(QUrl(options.gateway));

    const std::optional<Pick> pick = QCoro::waitFor(signInAndPick(options));
    if (!pick) {
        return 1;
    }
    std::printf("playing \"%s\" (%s)\n", qPrintable(pick->item.title), qPrintable(options.format));

    QQmlApplicationEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    qml.loadData(kRootQml, QUrl(QStringLiteral("qrc:/harness/Root.qml")));
    auto* window = qml.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(qml.rootObjects().first());
    if (!window) {
        return 1;
    }
    WindowShell::instance()->setWindow(window);
    auto* navigator = window->property("navigator").value<Navigator*>();

    QTimer::singleShot(500, &app, [&] {
        QElapsedTimer clock;
        clock.start();
        auto finished = std::make_shared<bool>(false);  // the route's result came back
        // The play action: what the home screen's play button does.
        auto opening = [](Navigator* nav, Pick p, std::shared_ptr<bool> done) -> QCoro::Task<void> {
            const PlayerResult result = co_await openPlayer(*nav, p.item, p.source);
            std::printf("player closed, progress %s\n", result.progress ? "saved" : "none");
            *done = true;
        };
        (void)opening(navigator, *pick, finished);
        QQuickItem* view = navigator->currentItem();
        auto* state = view ? view->property("playerState").value<PlayerViewState*>() : nullptr;
        auto* video =
            view ? view->findChild<MpvVideoItem*>(QStringLiteral("playerVideoItem")) : nullptr;
        if (!state || !video) {
            std::fprintf(stderr, "the player screen did not open\n");
            app.exit(1);
            return;
        }
        auto grabLater = [&app, &options, window, state](int delay) {
            QTimer::singleShot(delay, &app, [&app, &options, window, state] {
                if (!options.shot.isEmpty()) {
                    window->grabWindow().save(options.shot);
                }
                std::printf(
                    "renderer %s, position %.2f s, buffering %d, error \"%s\"\n",
                    qPrintable(state->rendererName()), state->controller()->positionMs() / 1000.0,
                    state->controller()->buffering(), qPrintable(state->playbackErrorText()));
                std::fflush(stdout);
                QTimer::singleShot(options.holdMs, &app, &QApplication::quit);
            });
        };
        // Where the time goes: the video surface's render context, then the load itself.
        QObject::connect(video, &MpvVideoItem::readyChanged, &app, [elapsed = clock] {
            std::printf("video surface ready: %lld ms\n",
                        static_cast<long long>(elapsed.elapsed()));
        });
        QObject::connect(state->engine(), &MpvEngine::fileStarted, &app, [elapsed = clock] {
            std::printf("load started: %lld ms\n", static_cast<long long>(elapsed.elapsed()));
        });
        QObject::connect(state->engine(), &MpvEngine::playbackRestarted, &app, [elapsed = clock] {
            std::printf("playback started: %lld ms\n", static_cast<long long>(elapsed.elapsed()));
        });
        QObject::connect(video, &MpvVideoItem::firstFrameRendered, &app,
                         [grabLater, elapsed = clock] {
                             std::printf("play action to first frame: %lld ms\n",
                                         static_cast<long long>(elapsed.elapsed()));
                             std::fflush(stdout);
                             grabLater(2000);
                         });
        QObject::connect(state, &PlayerViewState::uiChanged, &app,
                         [state, grabLater, once = false]() mutable {
                             if (!once && state->hasPlaybackError()) {
                                 once = true;
                                 grabLater(1000);
                             }
                         });
    });
    return app.exec();
}
