#pragma once
// The home screen as the first route of a navigator host in a shown window, against the
// development gateway with its starting state (titles in progress), and the helpers the
// home tests share: lookups by objectName, real mouse input, and gateway answers built here.

#include <QDeadlineTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "qml_env.h"
#include "screen_fixture.h"
#include "store/auth_store.h"
#include "store/demo_catalog.h"
#include "store/demo_starting_state.h"
#include "view/home/home_view_state.h"
#include "view/shell/navigator.h"

namespace corvane::test {

inline const QString kListing = QStringLiteral("player_catalog_listar");
inline const QString kContinue = QStringLiteral("player_continuar_assistindo");
inline const QString kResolve = QStringLiteral("player_continuar_assistindo_resolver");
inline const QString kRemove = QStringLiteral("player_continuar_assistindo_remover");
inline const QString kDetail = QStringLiteral("player_catalog_detalhe");
inline const QString kTrending = QStringLiteral("player_tmdb_trending");
inline const QString kCategories = QStringLiteral("player_catalog_categorias");
inline const QString kReorder = QStringLiteral("player_catalog_categorias_reordenar");

// Gateway answers made here.
inline devgw::Json itemJson(qint64 id, const QString& type = QStringLiteral("movie"),
                            const QString& title = QString()) {
    devgw::Json j = devgw::Json::object();
    j["id"] = id;
    j["content_type"] = type.toStdString();
    j["title"] = (title.isEmpty() ? QStringLiteral("Titulo %1").arg(id) : title).toStdString();
    j["poster_url"] = nullptr;
    j["category_name"] = "Acao";
    j["progress_percent"] = 30.0;
    j["continue_source_id"] = id * 10;
    return j;
}

inline devgw::Json itemsAnswer(int count, qint64 firstId = 7000) {
    devgw::Json items = devgw::Json::array();
    for (int i = 0; i < count; ++i) {
        items.push_back(itemJson(firstId + i));
    }
    devgw::Json dados = devgw::Json::object();
    dados["items"] = items;
    return dados;
}

struct SourceSpec {
    qint64 id = 0;
    qint64 position = 0;
    QString lastPlayed = QString();
    bool active = true;
};

inline devgw::Json sourceJson(qint64 itemId, const SourceSpec& s) {
    devgw::Json j = devgw::Json::object();
    j["id"] = s.id;
    j["item_id"] = itemId;
    j["raw_title"] = QStringLiteral("fonte %1").arg(s.id).toStdString();
    j["stream_url"] = QStringLiteral("http://127.0.0.1:9/fonte-%1.mp4").arg(s.id).toStdString();
    j["position_seconds"] = s.position;
    j["last_played_at"] =
        s.lastPlayed.isEmpty() ? devgw::Json(nullptr) : devgw::Json(s.lastPlayed.toStdString());
    j["is_active"] = s.active;
    return j;
}

inline devgw::Json detailAnswer(qint64 itemId, const QList<SourceSpec>& sources) {
    devgw::Json list = devgw::Json::array();
    for (const auto& s : sources) {
        list.push_back(sourceJson(itemId, s));
    }
    devgw::Json dados = devgw::Json::object();
    dados["item"] = itemJson(itemId);
    dados["sources"] = list;
    return dados;
}

// No Q_OBJECT here: each test program's own class has it.
class HomeScreenTest : public QObject {
protected:
    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_host;
    QString m_token;
    qint64 m_profileId = 0;
    QSet<qint64> m_seededHidden;

    // Once per program: the gateway with its starting state for the first demo profile.
    void startHomeTests(const char* busName) {
        startScreenTests(m_gateway, m_engine, busName);
        auto& store = m_gateway->gateway().state<devgw::AuthStore>();
        m_profileId = m_gateway->demoProfileId(0);
        devgw::seedDemoStartingState(m_gateway->gateway().state<devgw::DemoCatalog>(),
                                     store.demoAccountId(), m_profileId);
        m_token = m_gateway->demoToken(m_profileId);
        m_seededHidden = m_gateway->gateway()
                             .state<devgw::DemoCatalog>()
                             .profile(store.demoAccountId(), m_profileId)
                             .hiddenFromContinue;
    }

    void startHomeCase() {
        startScreenCase(*m_gateway, m_dirs);
        // Titles removed by an earlier case come back; those the demo hides from the start
        // stay hidden.
        auto& store = m_gateway->gateway().state<devgw::AuthStore>();
        m_gateway->gateway()
            .state<devgw::DemoCatalog>()
            .profile(store.demoAccountId(), m_profileId)
            .hiddenFromContinue = m_seededHidden;
        // The row and the strip sit at the page's top, in view: no banner unless a case
        // gives the trending list itself.
        m_gateway->setOverride(kTrending, Override::success(itemsAnswer(0)));
        // And the category order an earlier case stored.
        for (const char* type : {"movie", "series", "live"}) {
            m_gateway->gateway().state<devgw::DemoCatalog>().setCategoryOrder(
                store.demoAccountId(), QString::fromLatin1(type), {});
        }
    }

    // One window for the whole program: hover stays reliable when every case moves the
    // pointer inside the same window.
    void endHomeCase() {
        if (m_window) {
            QTest::mouseMove(m_window.get(), QPoint(2, m_window->height() - 2));
        }
        delete m_host;
    }

    AuthSessionModel demoSession(qint64 profileId = -1) const {
        AuthSessionModel session;
        session.accessToken = m_token;
        session.sessionKind = QString::fromLatin1(AuthSessionModel::kAuthenticated);
        session.account.login = QStringLiteral("demo");
        ProfileModel profile;
        profile.id = profileId < 0 ? m_profileId : profileId;
        profile.name = QStringLiteral("Ana");
        session.profiles = {profile};
        session.selectedProfile = profile;
        return session;
    }

    QQuickItem* openHome(QSize size = QSize(1280, 800),
                         std::optional<AuthSessionModel> session = std::nullopt) {
        if (!m_window) {
            m_window = std::make_unique<QQuickWindow>();
        }
        m_window->resize(size);
        m_host = qobject_cast<QQuickItem*>(createComponent(
            *m_engine, QStringLiteral("NavigatorHost"),
            {{QStringLiteral("initialComponent"), QStringLiteral("HomeView")},
             {QStringLiteral("initialProperties"),
              QVariantMap{{QStringLiteral("session"),
                           QVariant::fromValue(session ? *session : demoSession())}}}}));
        if (!m_host) {
            return nullptr;
        }
        m_host->setParentItem(m_window->contentItem());
        m_host->setSize(QSizeF(size));
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        // The banner's and the row's answers move everything under them: wait for both
        // (unless a case holds an answer back on purpose).
        auto* home = navigator()->currentItem();
        auto* controller = stateOf(home)->home();
        auto* row = findByName(home, QStringLiteral("continueWatchingSection"));
        const bool settled = QTest::qWaitFor(
            [&] {
                if (m_gateway->heldCount() > 0) {
                    return true;
                }
                const bool rowShown = row->property("height").toReal() > 0;
                const bool rowLoaded = !controller->continueWatchingLoading() &&
                                       (rowShown == !controller->continueWatchingItems().isEmpty());
                return !controller->trendingLoading() && rowLoaded;
            },
            kWaitMs);
        if (!settled) {
            return nullptr;
        }
        return home;
    }

    Navigator* navigator() const { return m_host->property("navigator").value<Navigator*>(); }
    static HomeViewState* stateOf(QQuickItem* home) {
        return home->property("viewState").value<HomeViewState*>();
    }

    static QQuickItem* item(QObject* root, const QString& name) {
        return qobject_cast<QQuickItem*>(findByName(root, name));
    }
    static void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>* into) {
        for (auto* child : root->childItems()) {
            if (child->objectName() == name) {
                into->append(child);
            }
            collect(child, name, into);
        }
    }
    static QList<QQuickItem*> all(QQuickItem* root, const QString& name) {
        QList<QQuickItem*> out;
        if (root) {
            collect(root, name, &out);
        }
        return out;
    }
    // Items of that name that are shown and lie inside the window.
    QList<QQuickItem*> shownInWindow(QQuickItem* root, const QString& name) const {
        QList<QQuickItem*> out;
        const QRectF window(0, 0, m_window->width(), m_window->height());
        for (auto* candidate : all(root, name)) {
            const QRectF box =
                candidate->mapRectToScene(QRectF(0, 0, candidate->width(), candidate->height()));
            if (candidate->isVisible() && candidate->opacity() > 0 &&
                window.intersects(box.adjusted(1, 1, -1, -1))) {
                out.append(candidate);
            }
        }
        return out;
    }

    QPoint centreOf(QQuickItem* target) const {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    void hover(QQuickItem* target) {
        const QPoint centre = centreOf(target);
        QTest::mouseMove(m_window.get(), centre - QPoint(1, 1));
        QTest::mouseMove(m_window.get(), centre);
    }
    // Hovers until the item says so: a loaded machine may deliver the first move before
    // the scene under the pointer is ready for it.
    // The move is sent again every 600 ms until the shared time-out runs out.
    bool hoverUntilHovered(QQuickItem* target, const char* property = "hovered") {
        QDeadlineTimer deadline(kWaitMs);
        for (int attempt = 0; !deadline.hasExpired(); ++attempt) {
            const QPoint centre = centreOf(target) + QPoint(attempt % 3, attempt % 2);
            QTest::mouseMove(m_window.get(), centre - QPoint(2, 2));
            QTest::mouseMove(m_window.get(), centre);
            if (QTest::qWaitFor([&] { return target->property(property).toBool(); }, 600)) {
                return true;
            }
        }
        return false;
    }
    // Once the target is laid out where it will be drawn: a press on an item that has just
    // appeared would land where it is not yet.
    void click(QQuickItem* target) {
        QVERIFY(staysPut(m_window.get(), target));
        const QPoint centre = centreOf(target);
        QTest::mouseMove(m_window.get(), centre);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void moveAway() { QTest::mouseMove(m_window.get(), QPoint(m_window->width() - 4, 760)); }

    void wheel(QPoint at, QPoint angleDelta) {
        QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(m_window.get(), &event);
    }
};

}  // namespace corvane::test
