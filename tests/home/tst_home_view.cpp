// The home screen against the development gateway: paging from the scroll view, the bar's
// filters, the card's toggles, the error view's retry and the title page's return, and
// titles from outside that must never be read as markup.
#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include "controller/catalog_controller.h"
#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "qml_env.h"
#include "run_task.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/local_image_cache_service.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/catalog_service.h"
#include "test_env.h"
#include "view/catalog/catalog_card_state.h"
#include "view/home/home_view_state.h"
#include "view/shell/navigator.h"
#include "view/title_detail/catalog_detail_launcher.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kListing = QStringLiteral("player_catalog_listar");
const QString kFavorite = QStringLiteral("player_favorito_alternar");
const QString kWatched = QStringLiteral("player_watched_state_alternar");
const QString kCategories = QStringLiteral("player_catalog_categorias");

QQuickItem* item(QObject* root, const QString& name) {
    return qobject_cast<QQuickItem*>(findByName(root, name));
}

// A listing answer of titles given as they are, without posters.
devgw::Json titledItems(const QStringList& titles) {
    devgw::Json items = devgw::Json::array();
    for (int i = 0; i < titles.size(); ++i) {
        devgw::Json entry = devgw::Json::object();
        entry["id"] = 9000 + i;
        entry["content_type"] = "movie";
        entry["title"] = titles.at(i).toStdString();
        entry["poster_url"] = nullptr;
        items.push_back(entry);
    }
    devgw::Json dados = devgw::Json::object();
    dados["items"] = items;
    return dados;
}

// Counts every open of one file, whoever opens it (Linux inotify).
class OpenWatch {
public:
    explicit OpenWatch(const QString& path) {
#ifdef Q_OS_LINUX
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0) {
            m_wd = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
        }
#else
        Q_UNUSED(path);
#endif
    }
    ~OpenWatch() {
#ifdef Q_OS_LINUX
        if (m_fd >= 0) {
            close(m_fd);
        }
#endif
    }
    bool armed() const {
        return m_fd >= 0 && m_wd >= 0;
    }
    int opens() {
#ifdef Q_OS_LINUX
        alignas(inotify_event) char buffer[4096];
        ssize_t n = 0;
        while (m_fd >= 0 && (n = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->mask & IN_OPEN) {
                    ++m_opens;
                }
                p += sizeof(inotify_event) + event->len;
            }
        }
#endif
        return m_opens;
    }

private:
    int m_fd = -1;
    int m_wd = -1;
    int m_opens = 0;
};

}  // namespace

class TestHomeView : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_host = nullptr;
    QString m_token;

    AuthSessionModel demoSession() const {
        AuthSessionModel session;
        session.accessToken = m_token;
        session.sessionKind = QString::fromLatin1(AuthSessionModel::kAuthenticated);
        session.account.login = QStringLiteral("demo");
        ProfileModel profile;
        profile.id = m_gateway->demoProfileId();
        profile.name = QStringLiteral("Demo");
        session.profiles = {profile};
        session.selectedProfile = profile;
        return session;
    }

    // The home screen as the first route of a navigator host, in a shown window.
    QQuickItem* openHome(QSize size = QSize(1280, 800)) {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        m_host = qobject_cast<QQuickItem*>(createComponent(
            *m_engine, QStringLiteral("NavigatorHost"),
            {{QStringLiteral("initialComponent"), QStringLiteral("HomeView")},
             {QStringLiteral("initialProperties"),
              QVariantMap{{QStringLiteral("session"), QVariant::fromValue(demoSession())}}}}));
        if (!m_host) {
            return nullptr;
        }
        m_host->setParentItem(m_window->contentItem());
        m_host->setSize(QSizeF(size));
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        return navigator()->currentItem();
    }

    Navigator* navigator() const { return m_host->property("navigator").value<Navigator*>(); }
    std::unique_ptr<QQuickItem> makeCard(const CatalogItemModel& model, qreal width, qreal height) {
        return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem*>(
            createComponent(*m_engine, QStringLiteral("CatalogCard"),
                            {{QStringLiteral("item"), QVariant::fromValue(model)},
                             {QStringLiteral("width"), width},
                             {QStringLiteral("height"), height}})));
    }
    static HomeViewState* stateOf(QQuickItem* home) {
        return home->property("viewState").value<HomeViewState*>();
    }
    static QQuickItem* gridOf(QQuickItem* home) {
        return item(home, QStringLiteral("catalogGrid"));
    }
    static int gridCount(QQuickItem* home) { return gridOf(home)->property("count").toInt(); }

    static void collectCards(QQuickItem* root, QList<QQuickItem*>* into) {
        for (auto* child : root->childItems()) {
            if (child->objectName() == QLatin1String("catalogCard")) {
                into->append(child);
            }
            collectCards(child, into);
        }
    }

    // The card the grid made for a row, once it has made it and laid it out in the window
    // (the grid places its header and cards at its next polish, not when the rows come).
    QQuickItem* cardAt(QQuickItem* home, int row) {
        QList<QQuickItem*> cards;
        collectCards(home, &cards);
        const QVariant wanted = stateOf(home)->catalog()->itemModel()->itemAt(row);
        const qint64 id = wanted.value<CatalogItemModel>().id;
        const QRectF window(0, 0, m_window->width(), m_window->height());
        for (auto* card : cards) {
            auto* state = card->property("cardState").value<CatalogCardState*>();
            const QRectF box = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
            if (state && state->item().id == id && window.contains(box)) {
                return card;
            }
        }
        return nullptr;
    }

    void click(QQuickItem* target) {
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseMove(m_window.get(), centre);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void hover(QQuickItem* target) {
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseMove(m_window.get(), centre - QPoint(1, 1));
        QTest::mouseMove(m_window.get(), centre);
    }

    // The whole item lies inside the window, below the app bar.
    bool inView(QQuickItem* target) const {
        if (!target || !target->isVisible()) {
            return false;
        }
        const QRectF box = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        return box.top() >= HomeViewState::kAppBarHeight && box.bottom() <= m_window->height() &&
               box.left() >= 0 && box.right() <= m_window->width();
    }

    static void collectTexts(QQuickItem* root, const QString& prefix, QList<QQuickItem*>* into) {
        for (auto* child : root->childItems()) {
            if (child->inherits("QQuickText") && child->isVisible() &&
                child->property("text").toString().startsWith(prefix)) {
                into->append(child);
            }
            collectTexts(child, prefix, into);
        }
    }
    // A shown text beginning like prefix other than the card's own title line: its tooltip.
    QQuickItem* tipText(QQuickItem* titleLine, const QString& prefix) const {
        QList<QQuickItem*> texts;
        collectTexts(m_window->contentItem(), prefix.left(40), &texts);
        texts.removeAll(titleLine);
        return texts.isEmpty() ? nullptr : texts.first();
    }
    // The popup a tooltip text is drawn in: its ancestor just under the window's overlay.
    static QQuickItem* popupOf(QQuickItem* text) {
        QQuickItem* at = text;
        while (at && at->parentItem() && !at->parentItem()->inherits("QQuickOverlay")) {
            at = at->parentItem();
        }
        return at;
    }

private Q_SLOTS:
    void initTestCase() {
        m_dirs = std::make_unique<TempUserDirs>();
        m_engine = makeQmlEngine();
        installImageProviders(*m_engine);
    }

    void init() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_token = m_gateway->demoToken();
        // The grid at the page's top, in view: the banner has its own tests.
        devgw::Json noTrending = devgw::Json::object();
        noTrending["items"] = devgw::Json::array();
        m_gateway->setOverride(QStringLiteral("player_tmdb_trending"),
                               Override::success(noTrending));
    }

    void cleanup() {
        delete m_host;
        m_host = nullptr;
        m_window.reset();
        m_gateway.reset();
    }

    void bannerHeightFollowsTheBody_data() {
        QTest::addColumn<qreal>("body");
        QTest::addColumn<qreal>("banner");
        QTest::newRow("800") << 800.0 << 688.0;
        QTest::newRow("lower limit") << 600.0 << 576.0;
        QTest::newRow("upper limit") << 1200.0 << 816.0;
    }
    void bannerHeightFollowsTheBody() {
        QFETCH(qreal, body);
        QFETCH(qreal, banner);
        QCOMPARE(HomeViewState::bannerHeightFor(body), banner);
    }

    void firstPageThenScrollingNearTheEndLoadsOneNextPage() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        auto* catalog = stateOf(home)->catalog();
        QVERIFY(catalog->hasMore());
        QCOMPARE(item(home, QStringLiteral("listingCount"))->property("text").toString(),
                 QStringLiteral("48 carregados"));
        QCOMPARE(item(home, QStringLiteral("listingTitle"))->property("text").toString(),
                 QStringLiteral("Filmes"));

        // A slow next page, so that several scroll events land while it runs.
        m_gateway->clearLog();
        m_gateway->setOverride(kListing, Override::delayed(700));
        QQuickItem* grid = gridOf(home);
        // Far from the end nothing is asked.
        grid->setProperty("contentY", grid->property("contentY").toReal() + 50);
        QVERIFY(!catalog->loadingMore());
        QCOMPARE(m_gateway->count(kListing), 0);

        for (const qreal before : {600.0, 400.0, 200.0, 10.0}) {
            const qreal end = grid->property("originY").toReal() +
                              grid->property("contentHeight").toReal() - grid->height();
            grid->setProperty("contentY", end - before);
        }
        QVERIFY(catalog->loadingMore());
        QTRY_COMPARE(gridCount(home), 60);
        const auto pages = m_gateway->requests(kListing);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().json.value("offset", -1), 48);
        QVERIFY(!catalog->hasMore());

        // Once the last page is in, the last tile is empty and scrolling asks nothing more.
        auto* moreText = item(home, QStringLiteral("loadMoreText"));
        QVERIFY(moreText);
        QVERIFY(!moreText->isVisible());
        const qreal end = grid->property("originY").toReal() +
                          grid->property("contentHeight").toReal() - grid->height();
        grid->setProperty("contentY", end);
        QVERIFY(!catalog->loadingMore());
        QCOMPARE(m_gateway->count(kListing), 1);
    }

    // A next page answered while the view already sits at the end: no scroll event follows,
    // so the view's end is measured again when the page is in. A window wide enough that a
    // page of 48 fills under 640 px still has its end near and asks for the page after (the
    // banner and a low window keep the first page's end farther, so that only the second
    // page is held); a common window has its end pushed away by the page and asks nothing.
    void pageLandingAtTheEndAsksTheNextWhenTheEndIsStillNear_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("asksNext");
        QTest::newRow("two rows a page") << QSize(5200, 400) << true << true;
        QTest::newRow("eight rows a page") << QSize(1280, 800) << false << false;
    }
    void pageLandingAtTheEndAsksTheNextWhenTheEndIsStillNear() {
        QFETCH(QSize, window);
        QFETCH(bool, banner);
        QFETCH(bool, asksNext);
        if (banner) {
            m_gateway->clearOverride(QStringLiteral("player_tmdb_trending"));
        }
        QQuickItem* home = openHome(window);
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        auto* catalog = stateOf(home)->catalog();
        QTRY_VERIFY(!catalog->loading() && !catalog->loadingMore());
        QCOMPARE(m_gateway->count(kListing), 1);

        // A full second page, held until the view is at the end.
        QStringList titles;
        for (int i = 0; i < 48; ++i) {
            titles << QStringLiteral("Segunda pagina %1").arg(i);
        }
        Override held = Override::success(titledItems(titles));
        held.held = true;
        m_gateway->setOverrideOnce(kListing, held);
        HomeController* controller = stateOf(home)->home();
        QTRY_VERIFY(!controller->trendingLoading() && !controller->continueWatchingLoading());
        QQuickItem* grid = gridOf(home);
        // Off the top first, as a user's scroll leaves it, then straight to the end.
        grid->setProperty("contentY", grid->property("contentY").toReal() + 50);
        QVERIFY(QMetaObject::invokeMethod(grid, "forceLayout"));
        // A whole pixel, as the view keeps it once laid out again.
        const qreal end = std::floor(grid->property("originY").toReal() +
                                     grid->property("contentHeight").toReal() - grid->height());
        grid->setProperty("contentY", end);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QVERIFY(catalog->loadingMore());
        QCOMPARE(m_gateway->requests(kListing).last().json.value("offset", -1), 48);

        const qreal atEnd = grid->property("contentY").toReal();
        QCOMPARE(m_gateway->releaseHeld(), 1);
        QTRY_COMPARE(gridCount(home), 96);
        QVERIFY(catalog->hasMore());
        // Nothing scrolled the view meanwhile.
        QCOMPARE(grid->property("contentY").toReal(), atEnd);
        if (asksNext) {
            QTRY_COMPARE(m_gateway->count(kListing), 3);
            QCOMPARE(m_gateway->requests(kListing).last().json.value("offset", -1), 96);
        } else {
            // The end was measured when the page landed, with its rows laid out: far.
            QVERIFY(!catalog->loadingMore());
            const qreal left = grid->property("originY").toReal() +
                               grid->property("contentHeight").toReal() -
                               grid->property("contentY").toReal() - grid->height();
            QVERIFY(left > HomeViewState::kLoadMoreDistance);
            QCOMPARE(m_gateway->count(kListing), 2);
        }
    }

    void barFiltersReachTheControllerAndTheGrid() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        auto* catalog = stateOf(home)->catalog();

        // Type chip: series.
        m_gateway->clearLog();
        click(item(home, QStringLiteral("typeChip_series")));
        QTRY_COMPARE(catalog->type(), QStringLiteral("series"));
        QTRY_COMPARE(gridCount(home), 15);
        QCOMPARE(m_gateway->requests(kListing).last().json.value("type", ""), "series");
        QCOMPARE(item(home, QStringLiteral("listingTitle"))->property("text").toString(),
                 QStringLiteral("Séries"));
        QVERIFY(item(home, QStringLiteral("typeChip_series"))->property("selected").toBool());
        QVERIFY(!item(home, QStringLiteral("typeChip_movie"))->property("selected").toBool());

        // Sort: the field's second entry is "Titulo A-Z".
        m_gateway->clearLog();
        QObject* sortField = findByName(home, QStringLiteral("sortField"));
        QVERIFY(QMetaObject::invokeMethod(sortField, "activated", Q_ARG(int, 1)));
        QTRY_COMPARE(catalog->sort(), QStringLiteral("title_asc"));
        QTRY_VERIFY(m_gateway->count(kListing) >= 1 && !catalog->loading());
        QCOMPARE(m_gateway->requests(kListing).last().json.value("sort", ""), "title_asc");
        QTRY_COMPARE(sortField->property("currentIndex").toInt(), 1);
        QStringList titles;
        for (const auto& entry : catalog->items()) {
            titles.append(entry.title);
        }
        QStringList sorted = titles;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
        QCOMPARE(titles, sorted);
        QCOMPARE(gridCount(home), catalog->items().size());

        // A type change brings the initial sort back on the field.
        click(item(home, QStringLiteral("typeChip_movie")));
        QTRY_COMPARE(catalog->type(), QStringLiteral("movie"));
        QTRY_COMPARE(sortField->property("currentIndex").toInt(), 0);
        QTRY_VERIFY(!catalog->loading() && gridCount(home) > 0);

        // Search: typed into the field, debounced, then listed.
        m_gateway->clearLog();
        auto* field = item(home, QStringLiteral("searchField"));
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const QChar c : QStringLiteral("Farol")) {
            QTest::keyClick(m_window.get(), c.toLatin1());
        }
        QTRY_COMPARE(catalog->query(), QStringLiteral("Farol"));
        QTRY_VERIFY(m_gateway->count(kListing) >= 1 && !catalog->loading());
        QCOMPARE(m_gateway->requests(kListing).last().json.value("q", ""), "Farol");
        QTRY_VERIFY(gridCount(home) > 0);
        QVERIFY(gridCount(home) < 48);
        QCOMPARE(gridCount(home), catalog->items().size());
        for (const auto& entry : catalog->items()) {
            QVERIFY2(entry.title.contains(QStringLiteral("Farol"), Qt::CaseInsensitive),
                     qPrintable(entry.title));
        }

        // Choosing the type already shown empties the field; the controller keeps its listing.
        click(item(home, QStringLiteral("typeChip_movie")));
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!catalog->searchPending());
        QCOMPARE(catalog->query(), QStringLiteral("Farol"));

        // Escape in the field empties it and lists everything again.
        click(field);
        for (const QChar c : QStringLiteral("Farol")) {
            QTest::keyClick(m_window.get(), c.toLatin1());
        }
        QTRY_COMPARE(catalog->query(), QStringLiteral("Farol"));
        QTRY_VERIFY(gridCount(home) < 48);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(field->property("text").toString(), QString());
        QTRY_COMPARE(catalog->query(), QString());
        QTRY_COMPARE(gridCount(home), 48);
        QCOMPARE(navigator()->depth(), 1);  // the key went no further
    }

    void searchScrollsBackToTheFiltersAndWindowButtonsStartUnmaximised() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        QQuickItem* grid = gridOf(home);
        const qreal top = grid->property("contentY").toReal();
        grid->setProperty("contentY", top + 900);
        stateOf(home)->searchChanged(QStringLiteral("Farol"));
        // The filters come back under the app bar (here the top of the listing, wherever
        // the rows above it have settled meanwhile).
        QTRY_COMPARE(grid->property("contentY").toReal(), grid->property("originY").toReal());

        // The flag follows the button only: "Maximizar" at start, whatever the window is.
        auto* maximize = item(home, QStringLiteral("maximizeButton"));
        QCOMPARE(maximize->property("tip").toString(), QStringLiteral("Maximizar"));
        QCOMPARE(maximize->property("iconName").toString(), QStringLiteral("crop_square"));
    }

    void searchWithoutResultShowsTheEmptyView() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        stateOf(home)->searchChanged(QStringLiteral("zzzz-nada"));
        QTRY_VERIFY(item(home, QStringLiteral("catalogEmptyState"))->isVisible());
        QCOMPARE(gridCount(home), 0);
        auto* empty = item(home, QStringLiteral("catalogEmptyState"));
        QCOMPARE(findByName(empty, QStringLiteral("emptyStateTitle"))->property("text").toString(),
                 QStringLiteral("Nada encontrado"));
    }

    void favouriteStarWaitsForAndShowsTheGatewaysAnswer() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardAt(home, 0)) != nullptr);
        auto* state = card->property("cardState").value<CatalogCardState*>();
        QVERIFY(!state->favorite());

        // The gateway answers late, and not what was asked for.
        Override answer = Override::success({{"is_favorite", false}});
        answer.delayMs = 600;
        m_gateway->setOverride(kFavorite, answer);
        auto* star = item(card, QStringLiteral("favoriteButton"));
        QVERIFY(!star->isVisible());
        hover(card);
        QTRY_VERIFY(star->isVisible());
        QVERIFY(star->isEnabled());
        QSignalSpy reported(state, &CatalogCardState::favoriteToggled);
        click(star);
        QTRY_VERIFY(!star->isEnabled());
        QVERIFY(state->busy());
        // A second click while it runs sends nothing and does not reach the card beneath.
        click(star);
        // The request travels through the event loop: wait for it, not for a time.
        QTRY_COMPARE(m_gateway->count(kFavorite), 1);
        QCOMPARE(navigator()->depth(), 1);
        QTRY_VERIFY(!state->busy());
        QTRY_VERIFY(star->isEnabled());
        QCOMPARE(m_gateway->count(kFavorite), 1);
        QCOMPARE(m_gateway->requests(kFavorite).first().header("authorization"),
                 ("Bearer " + m_token).toUtf8());
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.first().first().toBool(), false);
        QVERIFY(!state->favorite());
        QCOMPARE(star->property("iconName").toString(), QStringLiteral("star_border"));

        // When the gateway says "favourite", the star fills and the listing follows.
        m_gateway->setOverride(kFavorite, Override::success({{"is_favorite", true}}));
        click(star);
        QTRY_VERIFY(state->favorite());
        QTRY_VERIFY(star->isEnabled());
        QCOMPARE(star->property("iconName").toString(), QStringLiteral("star"));
        QCOMPARE(star->property("tip").toString(), QStringLiteral("Remover dos favoritos"));
        QVERIFY(stateOf(home)->catalog()->items().first().isFavorite);
    }

    void failedFavouriteLeavesTheStarUsable() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardAt(home, 0)) != nullptr);
        auto* state = card->property("cardState").value<CatalogCardState*>();
        m_gateway->setOverride(kFavorite, Override::error(QStringLiteral("Falhou"), 500));
        hover(card);
        auto* star = item(card, QStringLiteral("favoriteButton"));
        QTRY_VERIFY(star->isVisible());
        click(star);
        QTRY_COMPARE(m_gateway->count(kFavorite), 1);
        QTRY_VERIFY(!state->busy());
        QVERIFY(!state->favorite());
        QVERIFY(star->isEnabled());
    }

    void failedListingShowsTheErrorViewAndRetryReloads() {
        m_gateway->setOverrideOnce(kListing,
                                   Override::error(QStringLiteral("Catalogo indisponivel"), 200));
        QQuickItem* home = openHome();
        QVERIFY(home);
        auto* errorView = item(home, QStringLiteral("catalogErrorState"));
        QVERIFY(errorView);
        QTRY_VERIFY(errorView->isVisible());
        QCOMPARE(
            findByName(errorView, QStringLiteral("errorStateTitle"))->property("text").toString(),
            QStringLiteral("Algo deu errado"));
        QCOMPARE(
            findByName(errorView, QStringLiteral("errorStateMessage"))->property("text").toString(),
            QStringLiteral("Catalogo indisponivel"));
        QCOMPARE(gridCount(home), 0);

        m_gateway->clearLog();
        // The header rows above may still be growing in when the error shows: the button is
        // pressed where it stands once they are laid out.
        auto* retry = item(errorView, QStringLiteral("retryButton"));
        QVERIFY(staysPut(m_window.get(), retry));
        click(retry);
        QTRY_COMPARE(gridCount(home), 48);
        QVERIFY(!errorView->isVisible());
        QCOMPARE(m_gateway->count(kListing), 1);
        // The three requests go out together; the listing's answer may land before the
        // gateway has read the other two.
        QTRY_COMPARE(m_gateway->count(QStringLiteral("player_catalog_resumo")), 1);
        QTRY_COMPARE(m_gateway->count(QStringLiteral("player_catalog_categorias")), 1);
    }

    void titlePageResultPatchesTheFavouriteAndRefreshes_data() {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<bool>("patched");
        CatalogDetailResult favourite;
        favourite.favorite = true;
        QTest::newRow("title page result") << QVariant::fromValue(favourite) << true;
        QTest::newRow("favourite map") << QVariant(QVariantMap{{"favorite", true}}) << true;
        QTest::newRow("closed without result") << QVariant() << false;
    }
    void titlePageResultPatchesTheFavouriteAndRefreshes() {
        QFETCH(QVariant, result);
        QFETCH(bool, patched);
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardAt(home, 0)) != nullptr);
        const qint64 id = stateOf(home)->catalog()->items().first().id;

        click(item(card, QStringLiteral("cardTitle")));
        QTRY_COMPARE(navigator()->depth(), 2);
        // The title page itself, for the title the card shows.
        QQuickItem* page = navigator()->currentItem();
        QCOMPARE(page->objectName(), QStringLiteral("catalogDetailView"));
        QCOMPARE(page->property("item").value<CatalogItemModel>().id, id);
        QCOMPARE(page->property("session").value<AuthSessionModel>().accessToken, m_token);
        m_gateway->clearLog();
        QVERIFY(navigator()->pop(result));
        // Whatever the result, the listing and the continue-watching row are fetched again.
        QTRY_COMPARE(m_gateway->count(kListing), 1);
        QTRY_COMPARE(m_gateway->count(QStringLiteral("player_continuar_assistindo")), 1);
        QCOMPARE(stateOf(home)->home()->favoriteState().value(id, false), patched);
    }

    // A watched toggle the gateway refuses puts the badge back as it was, leaves the card
    // usable and reaches the card's own task as a failure.
    void failedWatchedToggleRestoresTheBadge() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardAt(home, 0)) != nullptr);
        auto* state = card->property("cardState").value<CatalogCardState*>();
        const qint64 id = state->item().id;
        QVERIFY(!state->watched());
        Override refused = Override::error(QStringLiteral("Falhou"), 500);
        refused.delayMs = 300;
        m_gateway->setOverride(kWatched, refused);

        hover(card);
        auto* unwatched = item(card, QStringLiteral("unwatchedBadge"));
        auto* watched = item(card, QStringLiteral("watchedBadge"));
        QTRY_VERIFY(unwatched->isVisible());
        click(unwatched);
        // The badge changes at once, before the answer.
        QVERIFY(state->watched());
        QVERIFY(state->busy());
        QTRY_VERIFY(watched->isVisible());
        QTRY_VERIFY(!state->busy());
        QCOMPARE(m_gateway->count(kWatched), 1);
        QVERIFY(!state->watched());
        QTRY_VERIFY(!watched->isVisible());
        QVERIFY(unwatched->isVisible());
        QCOMPARE(item(card, QStringLiteral("progressBar"))->isVisible(), state->progress() > 0);
        for (const auto& listed : stateOf(home)->catalog()->items()) {
            if (listed.id == id) {
                QVERIFY(!listed.isWatched);
            }
        }

        m_gateway->setOverride(kWatched, Override::error(QStringLiteral("Falhou")));
        QString failure;
        try {
            runTask(state->runToggleWatched());
        } catch (const ApiException& e) {
            failure = e.message();
        }
        QCOMPARE(failure, QStringLiteral("Falhou"));
        QVERIFY(!state->watched());
        QVERIFY(!state->busy());
    }

    // A card scrolled away before the gateway answers its toggle: the listing and the page
    // cache still get the answer.
    void toggleAnswerOutlivesTheCard_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("button");
        QTest::newRow("watched") << kWatched << "unwatchedBadge";
        QTest::newRow("favourite") << kFavorite << "favoriteButton";
    }
    void toggleAnswerOutlivesTheCard() {
        QFETCH(QString, endpoint);
        QFETCH(QString, button);
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        auto* catalog = stateOf(home)->catalog();
        QQuickItem* found = nullptr;
        QTRY_VERIFY((found = cardAt(home, 0)) != nullptr);
        QPointer<QQuickItem> card = found;
        const qint64 id = catalog->items().first().id;
        auto flagOf = [&](const CatalogItemModel& entry) {
            return endpoint == kWatched ? entry.isWatched : entry.isFavorite;
        };
        QVERIFY(!flagOf(catalog->items().first()));
        m_gateway->setOverride(endpoint, Override::delayed(1500));

        hover(card);
        auto* control = item(card, button);
        QTRY_VERIFY(control->isVisible());
        click(control);
        QTRY_COMPARE(m_gateway->count(endpoint), 1);

        // Scrolled to the end: the first row's card is released.
        QQuickItem* grid = gridOf(home);
        const qreal end = grid->property("originY").toReal() +
                          grid->property("contentHeight").toReal() - grid->height();
        grid->setProperty("contentY", end);
        QTRY_VERIFY(card.isNull());
        QVERIFY2(!flagOf(catalog->items().first()), "the answer came before the card went");

        QTRY_VERIFY(flagOf(catalog->items().first()));
        const CatalogPageCache& cache = catalog->pageCache();
        const auto entry = cache.find(catalog->currentKey());
        QVERIFY(entry != cache.end());
        bool cached = false;
        for (const auto& row : entry->second.items) {
            if (row.id == id) {
                cached = flagOf(row);
            }
        }
        QVERIFY(cached);
        if (endpoint == kFavorite) {
            QCOMPARE(stateOf(home)->home()->favoriteState().value(id, false), true);
        }
    }

    // The app bar's blurred copy of the page follows every change at rest; while the page
    // scrolls it is taken at a lower rate, and live again once the page stops.
    void barBackdropIsLiveAtRestAndThrottledWhileScrolling() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        QQuickItem* backdrop = item(home, QStringLiteral("barBackdrop"));
        QVERIFY(backdrop);
        QTRY_VERIFY(backdrop->property("live").toBool());
        QQuickItem* grid = gridOf(home);
        grid->setProperty("contentY", grid->property("contentY").toReal() + 300);
        QVERIFY(!backdrop->property("live").toBool());
        QTRY_VERIFY(backdrop->property("live").toBool());
    }

    // After a type switch, from any scroll position, a failed load shows its error view and
    // retry button inside the window, and the retry works.
    void failedLoadAfterATypeSwitchShowsInView_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<qreal>("scrolled");
        QTest::newRow("listing, at the top") << kListing << 0.0;
        QTest::newRow("listing, scrolled down") << kListing << 1500.0;
        QTest::newRow("categories, at the top") << kCategories << 0.0;
        QTest::newRow("categories, scrolled down") << kCategories << 1500.0;
    }
    void failedLoadAfterATypeSwitchShowsInView() {
        QFETCH(QString, endpoint);
        QFETCH(qreal, scrolled);
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 48);
        auto* catalog = stateOf(home)->catalog();
        QQuickItem* grid = gridOf(home);
        grid->setProperty("contentY", grid->property("contentY").toReal() + scrolled);

        m_gateway->setOverride(endpoint, Override::error(QStringLiteral("Catalogo fora"), 200));
        click(item(home, QStringLiteral("typeChip_series")));
        QTRY_COMPARE(catalog->errorText(), QStringLiteral("Catalogo fora"));
        auto* errorView = item(home, QStringLiteral("catalogErrorState"));
        auto* retry = item(errorView, QStringLiteral("retryButton"));
        QTRY_VERIFY(errorView->isVisible());
        QTRY_VERIFY(inView(retry));
        QVERIFY(inView(item(errorView, QStringLiteral("errorStateMessage"))));

        m_gateway->clearOverride(endpoint);
        click(retry);
        QTRY_VERIFY(gridCount(home) > 0);
        QVERIFY(!errorView->isVisible());
        QCOMPARE(catalog->type(), QStringLiteral("series"));
    }

    // Titles are shown as they are written, in the card and in its tooltip: no bold, and no
    // picture a title names is fetched or opened.
    void titlesAreNeverReadAsMarkup() {
        QTemporaryDir dir;
        const QString probeFile = dir.filePath(QStringLiteral("probe.png"));
        QImage probe(8, 8, QImage::Format_RGB32);
        probe.fill(Qt::red);
        QVERIFY(probe.save(probeFile));
        OpenWatch opens(probeFile);
        QVERIFY(opens.armed());
        const QString probeUrl = m_gateway->baseUrl() + QStringLiteral("/probe.png");
        const QStringList titles{
            QStringLiteral("<b>Negrito</b> e mais"),
            QStringLiteral("<img src=\"%1\"> Imagem da rede").arg(probeUrl),
            QStringLiteral("<img src=\"%1\"> Imagem local")
                .arg(QUrl::fromLocalFile(probeFile).toString()),
        };
        m_gateway->setOverride(kListing, Override::success(titledItems(titles)));
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 3);

        for (int row = 0; row < titles.size(); ++row) {
            QQuickItem* card = nullptr;
            QTRY_VERIFY((card = cardAt(home, row)) != nullptr);
            auto* title = item(card, QStringLiteral("cardTitle"));
            QCOMPARE(title->property("text").toString(), titles.at(row));
            QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
            hover(title);
            QQuickItem* tip = nullptr;
            QTRY_VERIFY((tip = tipText(title, titles.at(row))) != nullptr);
            QCOMPARE(tip->property("text").toString(), titles.at(row));
            QCOMPARE(tip->property("textFormat").toInt(), int(Qt::PlainText));
            // Laid out and drawn: any picture it named would have been asked for by now.
            QVERIFY(!m_window->grabWindow().isNull());
        }

        // A picture asked for after the tooltips arrives after anything they asked for.
        QQmlComponent sentinel(m_engine.get());
        sentinel.setData(
            QStringLiteral("import QtQuick\nImage { source: \"%1/images/backdrop/12.jpg\" }")
                .arg(m_gateway->baseUrl())
                .toUtf8(),
            QUrl());
        std::unique_ptr<QObject> image(sentinel.create());
        QVERIFY2(image, qPrintable(sentinel.errorString()));
        auto asked = [&](const QString& path) {
            int n = 0;
            for (const auto& request : m_gateway->requests()) {
                n += request.path == path ? 1 : 0;
            }
            return n;
        };
        QTRY_COMPARE(asked(QStringLiteral("/images/backdrop/12.jpg")), 1);
        QCOMPARE(asked(QStringLiteral("/probe.png")), 0);
        QCOMPARE(opens.opens(), 0);
    }

    // A huge title's tooltip stays inside the window, its text cut short.
    void hugeTitleTooltipStaysInTheWindow() {
        QString huge;
        while (huge.size() < 100 * 1024) {
            huge += QStringLiteral("Titulo imenso sem fim ");
        }
        m_gateway->setOverride(kListing, Override::success(titledItems({huge})));
        QQuickItem* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(gridCount(home), 1);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = cardAt(home, 0)) != nullptr);
        auto* title = item(card, QStringLiteral("cardTitle"));
        hover(title);
        QQuickItem* tip = nullptr;
        QTRY_VERIFY((tip = tipText(title, huge)) != nullptr);
        QVERIFY(tip->property("text").toString().size() < 4096);
        QQuickItem* popup = popupOf(tip);
        QVERIFY(popup);
        QTRY_VERIFY(popup->height() > 0);
        const QRectF box = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
        QVERIFY2(QRectF(0, 0, m_window->width(), m_window->height()).contains(box),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
    }

    void postersAreFetchedAsSoonAsTheListingAnswers() {
        // The screen's state alone, with no grid drawn: only the listing's answer can ask.
        HomeViewState state;
        AuthSessionModel session;
        session.accessToken = m_token;
        state.setSession(QVariant::fromValue(session));
        state.start();
        auto* items = state.catalog()->itemModel();
        QTRY_VERIFY(items->rowCount() > 0);
        QStringList urls;
        for (const CatalogItemModel& entry : items->items()) {
            if (entry.posterUrl && !entry.posterUrl->isEmpty()) {
                urls.append(*entry.posterUrl);
            }
        }
        QVERIFY(urls.size() > 1);
        for (const QString& url : {urls.first(), urls.last()}) {
            const QString file =
                LocalImageCacheService::cacheFileFor(url, QStringLiteral("posters"));
            QTRY_VERIFY(QFileInfo(file).size() > 0);
            QCOMPARE(m_gateway->countPath(QUrl(url).path()), 1);
        }
    }

    // The listing is asked as soon as the screen has its session, while the rest of the
    // screen is still being made, not at its start; the start and a later session (the
    // settings page's) ask nothing more.
    void theSessionAsksTheListingBeforeTheStart() {
        m_gateway->clearLog();
        HomeViewState state;
        state.setSession(QVariant::fromValue(demoSession()));
        QVERIFY(state.catalog()->loading());
        QTRY_COMPARE(m_gateway->count(kListing), 1);
        QTRY_VERIFY(!state.catalog()->loading());
        state.start();
        state.updateSession(QVariant::fromValue(demoSession()));
        QVERIFY(!state.catalog()->loading());
        QCOMPARE(m_gateway->count(kListing), 1);
        QVERIFY(state.catalog()->itemModel()->rowCount() > 0);
    }

    void cardAsksItsPosterOnceAtTheSizeItShowsIt() {
        auto* provider =
            dynamic_cast<CachedImageProvider*>(m_engine->imageProvider(QStringLiteral("cached")));
        QVERIFY(provider);
        const QList<CatalogItemModel> page = runTask(
            CatalogService().list(m_token, QStringLiteral("movie"), 0, QStringLiteral("title_desc"),
                                  QString(), std::nullopt, false, false));
        QVERIFY(!page.isEmpty() && page.first().posterUrl);
        const int requests = provider->requestCount();
        const int decodes = provider->decodeCount();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 400);
        // A size no other case uses: neither Qt's pixmap cache nor the decoded pictures
        // hold this poster at it.
        std::unique_ptr<QQuickItem> card = makeCard(page.first(), 173.5, 255.25);
        QVERIFY(card);
        card->setParentItem(m_window->contentItem());
        m_window->show();
        auto* poster = item(card.get(), QStringLiteral("cardPoster"));
        QTRY_COMPARE(poster->property("phase").toString(), QStringLiteral("ready"));
        QCOMPARE(provider->requestCount() - requests, 1);
        QCOMPARE(provider->decodeCount() - decodes, 1);
        // Decoded to cover its box and shown at its own size inside it, with no clip.
        auto* image = item(card.get(), QStringLiteral("posterImage"));
        QVERIFY(image->implicitWidth() >= poster->width());
        QVERIFY(image->implicitHeight() >= poster->height());
        QVERIFY(image->implicitWidth() < poster->width() + 1 ||
                image->implicitHeight() < poster->height() + 1);
        QCOMPARE(image->width(), poster->width());
        QCOMPARE(image->height(), poster->height());
        QVERIFY(!poster->clip());
        // The poster comes with the card's top corners cut, over the page's colour, and the
        // card's edge line drawn in (white at 5 %): neither the ring that rounds a square
        // picture nor the border over the whole card is drawn, and the fill below the text
        // carries the rest of the line.
        QVERIFY(
            image->property("source").toString().contains(QStringLiteral("/r14-0e1016-0dffffff/")));
        QVERIFY(!item(card.get(), QStringLiteral("cornerRing"))->isVisible());
        auto* border = item(card.get(), QStringLiteral("cardBorder"));
        QTest::mouseMove(m_window.get(), QPoint(390, 390));
        QTRY_VERIFY(!card->property("hovered").toBool());
        QVERIFY(!border->isVisible());
        QTRY_VERIFY(item(card.get(), QStringLiteral("cardFoot"))
                        ->property("source")
                        .toString()
                        .endsWith(QStringLiteral("/card-foot/14-161920-0e1016-1-0dffffff")));
        // Under the pointer the border is drawn over the card, blending with the line below
        // to the hovered 16 % white.
        QTest::mouseMove(m_window.get(), QPoint(80, 80));
        QTRY_VERIFY(border->isVisible());
        const QColor hovered =
            border->property("border").value<QObject*>()->property("color").value<QColor>();
        QVERIFY2(std::abs(1 - (1 - hovered.alphaF()) * 0.95 - 0.16) < 0.01,
                 qPrintable(QString::number(hovered.alphaF())));

        // A card without a poster shows its square placeholder, and the ring rounds it.
        CatalogItemModel bare = page.first();
        bare.posterUrl.reset();
        std::unique_ptr<QQuickItem> placeholderCard = makeCard(bare, 173.5, 255.25);
        QVERIFY(placeholderCard);
        placeholderCard->setParentItem(m_window->contentItem());
        QCOMPARE(
            item(placeholderCard.get(), QStringLiteral("cardPoster"))->property("phase").toString(),
            QStringLiteral("none"));
        QVERIFY(item(placeholderCard.get(), QStringLiteral("cornerRing"))->isVisible());
        QVERIFY(item(placeholderCard.get(), QStringLiteral("cardBorder"))->isVisible());
        QVERIFY(item(placeholderCard.get(), QStringLiteral("cardFoot"))
                    ->property("source")
                    .toString()
                    .endsWith(QStringLiteral("/card-foot/14-161920-0e1016")));
    }

    void cardRules_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("rating");
        QTest::addColumn<QVariant>("progress");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<QString>("ratingText");
        QTest::addColumn<qreal>("bar");
        QTest::newRow("whole rating")
            << "movie" << QVariant(8.0) << QVariant() << false << "8.0" << 0.0;
        QTest::newRow("rounded rating")
            << "movie" << QVariant(7.84) << QVariant(40.0) << false << "7.8" << 0.4;
        QTest::newRow("no rating, over-full progress")
            << "series" << QVariant() << QVariant(150.0) << false << "" << 1.0;
        QTest::newRow("watched hides progress")
            << "movie" << QVariant() << QVariant(50.0) << true << "" << 0.0;
        QTest::newRow("live has no progress")
            << "live" << QVariant(6.0) << QVariant(50.0) << false << "6.0" << 0.0;
        QTest::newRow("live never shows watched")
            << "live" << QVariant() << QVariant(50.0) << true << "" << 0.0;
        QTest::newRow("watched series")
            << "series" << QVariant() << QVariant() << true << "" << 0.0;
    }
    void cardRules() {
        QFETCH(QString, type);
        QFETCH(QVariant, rating);
        QFETCH(QVariant, progress);
        QFETCH(bool, watched);
        QFETCH(QString, ratingText);
        QFETCH(qreal, bar);
        CatalogItemModel model;
        model.id = 7;
        model.contentType = type;
        model.title = QStringLiteral("<b>Titulo</b>");
        if (rating.isValid()) {
            model.tmdbRating = rating.toDouble();
        }
        if (progress.isValid()) {
            model.progressPercent = progress.toDouble();
        }
        model.isWatched = watched;
        m_window = std::make_unique<QQuickWindow>();
        std::unique_ptr<QQuickItem> card = makeCard(model, 190, 280);
        QVERIFY(card);
        card->setParentItem(m_window->contentItem());
        auto* state = card->property("cardState").value<CatalogCardState*>();
        QCOMPARE(state->ratingText(), ratingText);
        QCOMPARE(item(card.get(), QStringLiteral("ratingBadge"))->isVisible(),
                 !ratingText.isEmpty());
        QCOMPARE(state->progress(), bar);
        QCOMPARE(item(card.get(), QStringLiteral("progressBar"))->isVisible(), bar > 0);
        const bool live = type == QLatin1String("live");
        auto* badge = item(card.get(), QStringLiteral("watchedBadge"));
        QCOMPARE(badge->isVisible(), watched && !live);
        QCOMPARE(badge->property("tip").toString(),
                 type == QLatin1String("series") ? QStringLiteral("Marcar serie como nao assistida")
                                                 : QStringLiteral("Marcar como nao assistido"));
        // Titles from outside are never read as markup.
        QCOMPARE(item(card.get(), QStringLiteral("cardTitle"))->property("textFormat").toInt(),
                 int(Qt::PlainText));
        QCOMPARE(item(card.get(), QStringLiteral("cardSubtitle"))->property("text").toString(),
                 type);
    }
};

QTEST_MAIN(TestHomeView)
#include "tst_home_view.moc"
