// Manual check under a display: signs in to a development gateway, opens the real home
// screen in a window and lays the import overlay over it, in either mode.
//   bench_import_overlay_harness [--gateway URL] [--login L] [--password P]
//                                [--mode manual|recovery] [--link URL] [--quit-after MS]
// Defaults: CORVANE_GATEWAY_URL or http://127.0.0.1:8796, demo / demo1234, manual. Mode
// "recovery" asks the gateway for the account's pending onboarding import (the
// development gateway seeds one for login "recupera") and hands it in. --link types a
// link into the manual overlay's field and presses "Reimportar lista". The overlay's
// callbacks are printed; an asked hide removes the overlay.

#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include <QCoroTask>

#include "import_m3u/import_recovery_overlay_state.h"
#include "model/auth_session_model.h"
#include "qml_env.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/api_service.h"
#include "service/gateway/import_service.h"
#include "test_env.h"
#include "utils/app_settings.h"
#include "view/shell/navigator.h"

using namespace corvane;

namespace {

// Signing in finishes before this QML is loaded, so the session arrives as an initial property of
// the window and goes on to HomeView. The navigator alias is how main reaches the current screen
// later, when a timer places the overlay in it.
const QByteArray kRootQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane
ApplicationWindow {
    width: 1280; height: 800
    visible: true
    color: "black"
    Material.theme: Material.Dark
    Material.accent: Theme.accent
    property alias navigator: host.navigator
    property var session
    NavigatorHost {
        id: host
        anchors.fill: parent
        focus: true
        initialComponent: "HomeView"
        initialProperties: ({ session: session })
    }
}
)";

// An empty pending is a valid sign-in; main refuses it only in recovery mode.
struct Signed {
    AuthSessionModel session;
    std::optional<ImportJobModel> pending;
};

// Two steps: the login yields a first token and the profiles, then selecting a profile yields the
// token that replaces it. The strings are taken by value so that the coroutine keeps its own
// copies across each co_await. Caught failures are printed and become nullopt.
QCoro::Task<std::optional<Signed>> signIn(QString login, QString password) {
    try {
        const ApiService& auth = ApiService::forService(ApiService::kAuth);
        Json body = Json::object();
        body["login"] = login.toStdString();
        body["password"] = password.toStdString();
        const Json answer = co_await auth.post(QStringLiteral("player_auth_login"), body);
        AuthSessionModel session = AuthSessionModel::fromJson(answer);
        // Must come before the first() calls below, which need a non-empty list.
        if (session.profiles.isEmpty()) {
            std::fprintf(stderr, "the account has no profile\n");
            co_return std::nullopt;
        }
        Json select = Json::object();
        select["profile_id"] = session.profiles.first().id;
        const Json chosen = co_await auth.post(QStringLiteral("player_perfil_selecionar"), select,
                                               session.accessToken);
        session = session.copyWith(
            {.accessToken = QString::fromStdString(chosen["access_token"].get<std::string>()),
             .selectedProfile = session.profiles.first()});
        (void)SessaoService::instance().save(session);
        ImportService imports;
        Signed out;
        out.session = session;
        // Asked in both modes, so an exception here ends a manual run as well.
        out.pending = co_await imports.pendingOnboardingRecovery(session.accessToken);
        co_return out;
    } catch (const ApiException& e) {
        std::fprintf(stderr, "gateway: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    // Reached only after a catch; the try block returns on its other paths.
    co_return std::nullopt;
}

// Takes the word after the first match, even if it is another option: "--link --mode recovery"
// gives the link "--mode" and still selects recovery. A name in last place has no value and yields
// the fallback.
QString argValue(const QStringList& args, const QString& name, const QString& fallback) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

}  // namespace

// The reference keeps the statically linked QML module in the binary, so that "import Corvane"
// resolves.
Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char** argv) {
    // Line buffering shows each callback as it happens, even when the output goes to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // No bus answers at this path, so the run stays off the desktop's session bus. It is set
    // before QApplication, ahead of any connection.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-harness-bus");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication app(argc, argv);
    // On Unix the QApplication constructor applies the user's locale, so this has to follow it to
    // keep "." as the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Material"));
    test::TempUserDirs dirs;

    const QStringList args = app.arguments();
    // The argument wins over the variable, and the variable over the default. A variable set to an
    // empty string still counts as set.
    AppSettings::setGatewayBaseUrl(QUrl(argValue(
        args, "--gateway", qEnvironmentVariable("CORVANE_GATEWAY_URL", "http://127.0.0.1:8796"))));
    const QString login = argValue(args, "--login", QStringLiteral("demo"));
    const QString password = argValue(args, "--password", QStringLiteral("demo1234"));
    const bool recovery = argValue(args, "--mode", QStringLiteral("manual")) == "recovery";
    const QString link = argValue(args, "--link", QString());
    // Text that is not a number becomes 0, which means no time limit.
    const int quitAfter = argValue(args, "--quit-after", QStringLiteral("0")).toInt();

    // Runs an event loop until the coroutine ends, so the network replies arrive before
    // app.exec().
    const std::optional<Signed> signedIn = QCoro::waitFor(signIn(login, password));
    if (!signedIn) {
        return 1;
    }
    // The timer below dereferences pending in recovery mode and relies on this check.
    if (recovery && !signedIn->pending) {
        std::fprintf(stderr, "the account has no pending onboarding import\n");
        return 1;
    }

    QQmlApplicationEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installImageProviders(qml);
    // Has to precede loadData, which creates the root object at once.
    qml.setInitialProperties({{QStringLiteral("session"), QVariant::fromValue(signedIn->session)}});
    qml.loadData(kRootQml, QUrl(QStringLiteral("qrc:/harness/Root.qml")));
    auto* window = qml.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(qml.rootObjects().first());
    if (!window) {
        return 1;
    }
    auto* navigator = window->property("navigator").value<Navigator*>();

    // The delay leaves the home screen time to appear. Capturing by reference works because these
    // locals of main outlive app.exec().
    QTimer::singleShot(1500, &app, [&] {
        QQuickItem* home = navigator->currentItem();
        auto* slot = home ? qobject_cast<QQuickItem*>(
                                test::findByName(home, QStringLiteral("importOverlaySlot")))
                          : nullptr;
        if (!slot) {
            std::fprintf(stderr, "the home screen has no overlay slot\n");
            app.exit(1);
            return;
        }
        // An item in a hidden parent is not drawn, so the slot is shown first.
        slot->setVisible(true);
        QVariantMap props{{QStringLiteral("session"), QVariant::fromValue(signedIn->session)},
                          {QStringLiteral("backdropSource"), home->property("grid")}};
        if (recovery) {
            props.insert(QStringLiteral("mode"), int(ImportOverlayMode::OnboardingRecovery));
            props.insert(QStringLiteral("job"), QVariant::fromValue(*signedIn->pending));
        }
        auto* overlay = qobject_cast<QQuickItem*>(
            test::createComponent(qml, QStringLiteral("ImportRecoveryOverlay"), props, slot));
        if (!overlay) {
            app.exit(1);
            return;
        }
        // The visual parent, not the QObject parent, puts an item in the scene.
        overlay->setParentItem(slot);
        auto* state = overlay->property("overlayState").value<ImportRecoveryOverlayState*>();
        // The signal comes from the overlay's own state, so deletion waits for the event loop
        // instead of happening during the emission.
        QObject::connect(state, &ImportRecoveryOverlayState::hideRequested, &app, [overlay] {
            std::printf("onHide\n");
            overlay->deleteLater();
        });
        QObject::connect(state, &ImportRecoveryOverlayState::recoveryFinishedRequested, &app,
                         [overlay](const QVariant& job) {
                             std::printf("onRecoveryFinished job %lld\n",
                                         static_cast<long long>(job.value<ImportJobModel>().id));
                             overlay->deleteLater();
                         });
        QObject::connect(
            state, &ImportRecoveryOverlayState::jobReported, &app, [](const QVariant& v) {
                const auto job = v.value<ImportJobModel>();
                std::printf("onJobChanged job %lld %s %lld\n", static_cast<long long>(job.id),
                            qPrintable(job.status), static_cast<long long>(job.importedCount));
            });
        if (!link.isEmpty()) {
            // Counted from the overlay's creation, about 2700 ms after the outer timer was set.
            // With state as context, the call is dropped if the overlay's state is destroyed
            // first.
            QTimer::singleShot(1200, state, [state, link] {
                state->setLinkText(link);
                state->scheduleManualImport();
            });
        }
    });
    // Counted from here, not from the overlay: 1000 would quit before the overlay appears at 1500.
    if (quitAfter > 0) {
        QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    }
    return app.exec();
}
