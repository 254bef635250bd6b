// The favourites page, real QML offscreen over the home screen: an overlay with the home
// blurred and darkened beneath, the panel's size, each body state, the rows and their
// arrows, the cards (picture bucket, rating pill, watched badge, subtitle), the removal
// (one flip then one list; a double press; a failure; a title already removed elsewhere;
// the last one), a card opening the title page, only the newest load's answer shown, and
// the ways out.

#include <QTest>

#include "../home/home_fixture.h"
#include "log_capture.h"
#include "view/favorites/favorite_card_state.h"
#include "view/favorites/favorites_page_opener.h"
#include "view/favorites/favorites_view_state.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Every request count and scripted answer below is keyed by these two action names, so they must
// match what the page really sends. With a wrong name the counts stay at 0 and the overrides never
// apply.
const QString kList = QStringLiteral("player_favoritos_listar");
const QString kToggle = QStringLiteral("player_favorito_alternar");

// The demo catalogue's ids: movies first, then series, then channels.
constexpr qint64 seriesId(int index) {
    // Ids start at 1, so the movies take 1 to kMovies and series index 0 is kMovies + 1. The tests
    // also use 1 to 12 as plain movie ids, which needs at least twelve demo movies.
    return devgw::DemoCatalog::kMovies + 1 + index;
}
constexpr qint64 channelId(int index) {
    // Skips both earlier groups: the last series has id kMovies + kSeries, so channel index 0 is
    // the id right after it.
    return devgw::DemoCatalog::kMovies + devgw::DemoCatalog::kSeries + 1 + index;
}

// Takes null, so a QTRY_VERIFY can poll for an item that QML has not created yet. An item that is
// visible but has no area counts as not shown.
bool shown(QQuickItem* item) {
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

// Starts from the fixture's generic item and sets the fields a favourite card reads. Passing
// nullptr for the category or the rating sends a JSON null, which the card treats differently from
// an empty string.
devgw::Json favoriteItem(qint64 id, const QString& type, bool watched,
                         const devgw::Json& category = "Acao",
                         const devgw::Json& rating = nullptr) {
    devgw::Json j = itemJson(id, type);
    j["category_name"] = category;
    j["tmdb_rating"] = rating;
    j["is_watched"] = watched;
    j["is_favorite"] = true;
    return j;
}

}  // namespace

// Each test sets the gateway's favourites or scripts its answers, opens the page over the home,
// drives it with real hovers, clicks and keys, then checks both the QML items and the number of
// requests sent. The gateway, window and navigator come from the base class. Favourites and
// overrides must be in place before the page opens, because opening it sends the first list
// request.
class TestFavoritesView : public HomeScreenTest {
    Q_OBJECT

    QQuickItem* m_home = nullptr;

    // Returns a reference into the gateway's own store, for the demo account and the current
    // profile. A write through it changes what the next list answers without sending a request,
    // and a read shows what a removal really did on the server side.
    devgw::DemoProfileState& profileState() {
        auto& store = m_gateway->gateway().state<devgw::AuthStore>();
        return m_gateway->gateway().state<devgw::DemoCatalog>().profile(store.demoAccountId(),
                                                                        m_profileId);
    }
    // Replaces the whole set and does not add to it. The set keeps no order, so tests find a card
    // by its id and not by its place.
    void setFavorites(const QList<qint64>& ids) {
        profileState().favorites = QSet<qint64>(ids.begin(), ids.end());
    }

    // Opens the home, then the favourites page on top, and returns the page, or nullptr when a
    // step fails. Pass waitLoaded as false when the first list answer is held back, since the wait
    // would otherwise run out and return nullptr.
    QQuickItem* openPage(QSize size = QSize(1280, 800), bool waitLoaded = true) {
        m_home = openHome(size);
        if (!m_home) {
            return nullptr;
        }
        // Opening the home may send requests of its own. Clearing the log here makes the counts
        // cover only what happens from the page's opening, so its first load is list number 1.
        m_gateway->clearLog();
        pushFavoritesPage(*navigator(), demoSession());
        // Checked without waiting, so the push has to put the page on the stack at once: the home
        // is the first entry and the page the second.
        if (navigator()->depth() != 2) {
            return nullptr;
        }
        QQuickItem* page = navigator()->currentItem();
        // Waits only for the loading phase to end. A load that ends in an error also passes, which
        // lets the error tests use this helper.
        if (waitLoaded && !waitUntil([&] { return stateOf(page)->phase() != "loading"; })) {
            return nullptr;
        }
        return page;
    }
    static FavoritesViewState* stateOf(QQuickItem* page) {
        return page->property("viewState").value<FavoritesViewState*>();
    }
    static FavoriteCardState* cardStateOf(QQuickItem* card) {
        return card->property("cardState").value<FavoriteCardState*>();
    }
    // Builds the object name from the fixed prefix, so "Movies" looks up favoritesSectionMovies.
    // Null means the row does not exist, which tests use to prove that the rows give way to the
    // error or empty panel.
    static QQuickItem* section(QQuickItem* page, const char* which) {
        return item(page, QStringLiteral("favoritesSection") + QLatin1String(which));
    }
    QList<QQuickItem*> cards(QQuickItem* root) { return all(root, QStringLiteral("favoriteCard")); }
    // Matches on the id inside the card's data map and returns nullptr when no card has it, which
    // is how the tests prove a title has gone. Look the card up again after a reload, as the list
    // may have built new items.
    QQuickItem* cardFor(QQuickItem* page, qint64 id) {
        for (auto* card : cards(page)) {
            if (card->property("card").toMap().value(QStringLiteral("id")).toLongLong() == id) {
                return card;
            }
        }
        return nullptr;
    }
    // Scrolls the page's rows so that target is in view.
    static void reveal(QQuickItem* target) {
        QQuickItem* scroll = nullptr;
        // Climbs from the target to the nearest ancestor that scrolls the page, and stops at the
        // first match. A target outside that area leaves scroll null, and the function returns
        // without moving anything.
        for (QQuickItem* p = target; p && !scroll; p = p->parentItem()) {
            if (p->objectName() == QLatin1String("favoritesScroll")) {
                scroll = p;
            }
        }
        if (!scroll) {
            return;
        }
        auto* content = scroll->property("contentItem").value<QQuickItem*>();
        // Measured against the content and not the window, so the result does not depend on how
        // far the page is already scrolled.
        const QPointF at = target->mapToItem(content, QPointF(0, 0));
        // The furthest the page can scroll, or 0 when the content is shorter than the view, which
        // keeps the bounds below in order.
        const qreal max = qMax(0.0, scroll->property("contentHeight").toReal() - scroll->height());
        // Leaves 20 pixels above the target where there is room. With a content height of 900 and
        // a view of 600, max is 300: a target at 500 asks for 480 and gets 300, and one at 10 asks
        // for -10 and gets 0.
        scroll->setProperty("contentY", qBound(0.0, at.y() - 20, max));
    }
    // Hovers the card and presses its remove button.
    bool pressRemove(QQuickItem* card) {
        reveal(card);
        if (!hoverUntilHovered(card)) {
            return false;
        }
        QQuickItem* button = item(card, QStringLiteral("favoriteRemoveButton"));
        if (!button->isVisible()) {
            return false;
        }
        click(button);
        return true;
    }
    // Counts start from the last clearLog in openPage: 1 is the load on opening, and 2 means one
    // reload followed.
    int lists() const { return m_gateway->count(kList); }
    int flips() const { return m_gateway->count(kToggle); }

private Q_SLOTS:
    void initTestCase() { startHomeTests("tst_favorites_view"); }
    void init() {
        startHomeCase();
        // Two movies, one series and one channel, so each of the three rows has a card unless the
        // test sets its own favourites.
        setFavorites({2, 5, seriesId(0), channelId(0)});
    }
    void cleanup() {
        // Cleanup also runs after a test that failed halfway, so an answer it left held is let go
        // before the case is closed.
        m_gateway->releaseHeld();
        endHomeCase();
    }

    void opensOverTheBlurredHome() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("favoritesView"));
        // Stack positions count from 0: the home is at 0 and this page at 1.
        QVERIFY(navigator()->isOverlayAt(1));
        QCOMPARE(page->property("backdropSource").value<QQuickItem*>(), m_home);
        // Once faded in, the backdrop covers the home: the home is no longer drawn itself
        // (the blur shows it), so nothing of it moves.
        QTRY_VERIFY(!m_home->isVisible());
        QCOMPARE(page->opacity(), 1.0);
        QQuickItem* dim = item(page, QStringLiteral("favoritesBackdrop"));
        const QColor colour = dim->property("color").value<QColor>();
        // The tolerance is just under one 8-bit colour step. 0.42 is stored as about 107/255 =
        // 0.4196, which passes, while 106 gives 0.4157 and 108 gives 0.4235, and both fail.
        QVERIFY(qAbs(colour.alphaF() - 0.42) < 0.003);
        // rgb() puts an opaque alpha in the top byte, so it is masked off before comparing with
        // black.
        QCOMPARE(colour.rgb() & 0xFFFFFF, QRgb(0));
        QQuickItem* blur = item(dim, QStringLiteral("overlayBackdropBlur"));
        QVERIFY(shown(blur));
        QCOMPARE(blur->property("deviation").toReal(), 14.0);
        QVERIFY(page->hasActiveFocus());
        QCOMPARE(lists(), 1);
    }

    void panelSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSizeF>("panel");
        // At this size both limits apply, 1120 wide and 760 high.
        QTest::newRow("1600 x 1000") << QSize(1600, 1000) << QSizeF(1120, 760);
        // The height now follows the window: 720 less a margin of 28 on each side is 664. The
        // width stays at its limit, since 1280 - 56 = 1224 is more than 1120.
        QTest::newRow("1280 x 720") << QSize(1280, 720) << QSizeF(1120, 664);
        // Both sides follow the window: 800 - 56 = 744 and 450 - 56 = 394.
        QTest::newRow("800 x 450") << QSize(800, 450) << QSizeF(744, 394);
    }
    void panelSize() {
        QFETCH(QSize, window);
        QQuickItem* page = openPage(window);
        QVERIFY(page);
        QQuickItem* panel = item(page, QStringLiteral("favoritesPanel"));
        QTEST(panel->size(), "panel");
        const QPointF corner = panel->mapToScene(QPointF(0, 0));
        // Only the top left corner is checked here. Together with the size above it also fixes the
        // other margins: at 800 wide, 28 + 744 leaves 28 on the right.
        QVERIFY(corner.x() >= 28 && corner.y() >= 28);
    }

    void loadingErrorAndRetry() {
        // Holds only the first list answer, which keeps the page in its loading state long enough
        // to look at it.
        m_gateway->setOverrideOnce(kList, Override::heldBack());
        QQuickItem* page = openPage(QSize(1280, 800), false);
        QVERIFY(page);
        QQuickItem* loading = item(page, QStringLiteral("favoritesLoading"));
        QTRY_VERIFY(shown(loading));
        QCOMPARE(loading->property("text").toString(), QStringLiteral("Carregando favoritos..."));
        // Releasing before the request has arrived would find nothing to release, and the page
        // would then stay in loading.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();
        QTRY_VERIFY(stateOf(page)->phase() == "loaded");
        // Stays in force for each later list until it is cleared, so the reload fails after a load
        // that worked.
        m_gateway->setOverride(kList, Override::error(QStringLiteral("Falha nos favoritos.")));

        click(item(page, QStringLiteral("favoritesReloadButton")));
        QQuickItem* error = item(page, QStringLiteral("favoritesError"));
        QTRY_VERIFY(shown(error));
        QCOMPARE(item(error, QStringLiteral("errorStateTitle"))->property("text").toString(),
                 QStringLiteral("Nao foi possivel carregar favoritos"));
        QCOMPARE(item(error, QStringLiteral("errorStateMessage"))->property("text").toString(),
                 QStringLiteral("Falha nos favoritos."));
        // The rows from the earlier successful load must not remain behind the error.
        QVERIFY(!section(page, "Movies"));

        m_gateway->clearOverride(kList);
        // Compared with a fresh count, so the check is on the retry alone: one press, one request.
        const int before = lists();
        click(item(error, QStringLiteral("retryButton")));
        QTRY_VERIFY(shown(section(page, "Movies")));
        QCOMPARE(lists(), before + 1);
        QVERIFY(!error->isVisible());
    }

    void aMalformedAnswerShowsItsMessage() {
        devgw::Json dados = devgw::Json::object();
        // An object where the page expects a list. The request itself succeeds, so the error has
        // to come from reading the answer.
        dados["movies"] = devgw::Json::object();
        m_gateway->setOverride(kList, Override::success(dados));
        QQuickItem* page = openPage();
        QVERIFY(page);
        QQuickItem* error = item(page, QStringLiteral("favoritesError"));
        QTRY_VERIFY(shown(error));
        QCOMPARE(item(error, QStringLiteral("errorStateMessage"))->property("text").toString(),
                 QStringLiteral("Dados inesperados retornados pelo servidor."));
    }

    void theErrorPanelStaysWholeInASmallWindow() {
        QString message;
        for (int i = 0; i < 6; ++i) {
            message += QStringLiteral("Uma mensagem longa o bastante para ocupar varias linhas. ");
        }
        m_gateway->setOverride(kList, Override::error(message));
        // The long message and the smallest window of the size table together leave too little
        // height for the column at full size, so it has to shrink.
        QQuickItem* page = openPage(QSize(800, 450));
        QVERIFY(page);
        QQuickItem* error = item(page, QStringLiteral("favoritesError"));
        QTRY_VERIFY(shown(error));
        QQuickItem* column = item(error, QStringLiteral("errorStateColumn"));
        // The fit is worked out once the panel is laid out, which a loaded machine may do
        // a frame after the panel shows.
        QTRY_VERIFY(column->scale() < 1.0);
        // Mapping to the error panel applies the column's scale, so the box is what is drawn. The
        // column's own width and height stay unscaled. The half pixel below allows for rounding.
        const QRectF box =
            column->mapRectToItem(error, QRectF(0, 0, column->width(), column->height()));
        QVERIFY(box.top() >= -0.5 && box.bottom() <= error->height() + 0.5);
        QVERIFY(box.left() >= -0.5 && box.right() <= error->width() + 0.5);
    }

    void noFavouriteAtAll() {
        // With no favourite of any kind, one panel stands for the whole page and the rows are not
        // built. With at least one favourite, an empty row shows its own message instead, as
        // channelsOnly checks.
        setFavorites({});
        QQuickItem* page = openPage();
        QVERIFY(page);
        QQuickItem* empty = item(page, QStringLiteral("favoritesEmpty"));
        QTRY_VERIFY(shown(empty));
        QCOMPARE(item(empty, QStringLiteral("emptyStateTitle"))->property("text").toString(),
                 QStringLiteral("Favoritos vazio"));
        QCOMPARE(item(empty, QStringLiteral("emptyStateMessage"))->property("text").toString(),
                 QStringLiteral("Marque filmes, series ou canais para encontra-los aqui."));
        QVERIFY(!section(page, "Movies"));
        QVERIFY(!section(page, "Tv"));
    }

    void threeRowsInOrder() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(shown(section(page, "Movies")));
        QStringList titles;
        // Starts below 0 so that a first row at y 0 still passes the check in the loop.
        qreal lastY = -1;
        for (const char* which : {"Movies", "Series", "Tv"}) {
            QQuickItem* row = section(page, which);
            titles
                << item(row, QStringLiteral("favoriteSectionTitle"))->property("text").toString();
            QVERIFY(row->y() > lastY);
            lastY = row->y();
            QCOMPARE(item(row, QStringLiteral("favoriteSectionRow"))->height(), 292.0);
        }
        QCOMPARE(titles, (QStringList{"Filmes", "Series", "TV"}));
        QCOMPARE(cards(section(page, "Movies")).size(), 2);
        QQuickItem* list = item(section(page, "Movies"), QStringLiteral("favoriteSectionList"));
        QCOMPARE(list->property("spacing").toReal(), 14.0);
        QCOMPARE(cards(section(page, "Movies")).first()->width(), 178.0);
        QCOMPARE(cards(section(page, "Movies")).first()->height(), 292.0);
    }

    void channelsOnly() {
        setFavorites({channelId(0), channelId(3)});
        QQuickItem* page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(shown(section(page, "Tv")));
        for (const char* which : {"Movies", "Series"}) {
            QQuickItem* empty = item(section(page, which), QStringLiteral("favoriteSectionEmpty"));
            QVERIFY(shown(empty));
            QCOMPARE(item(empty, QStringLiteral("emptyStateTitle"))->property("text").toString(),
                     QStringLiteral("Nenhum favorito"));
            QCOMPARE(item(empty, QStringLiteral("emptyStateMessage"))->property("text").toString(),
                     QStringLiteral("Esta categoria ainda nao possui itens favoritados."));
        }
        QCOMPARE(cards(section(page, "Tv")).size(), 2);
        QVERIFY(!item(section(page, "Tv"), QStringLiteral("favoriteSectionEmpty"))->isVisible());
        // A channel's logo is shown whole, from its own bucket.
        QQuickItem* image =
            item(cards(section(page, "Tv")).first(), QStringLiteral("favoriteCardImage"));
        QCOMPARE(image->property("bucket").toString(), QStringLiteral("live_logos"));
        QCOMPARE(image->property("fit").toInt(), int(1 /* Image.PreserveAspectFit */));
        QCOMPARE(image->property("placeholderIcon").toString(), QStringLiteral("live_tv"));
    }

    void cardsShowBadgesAndSubtitles() {
        devgw::Json dados = devgw::Json::object();
        // One movie with a category and a rating to round (8.46 shows as 8.5), and one with a null
        // category, which falls back to the label for its type.
        dados["movies"] = devgw::Json::array({favoriteItem(1, "movie", true, "Acao", 8.46),
                                              favoriteItem(2, "movie", false, nullptr, 7.0)});
        // An empty category is kept as an empty subtitle. Only a null one falls back to a label.
        dados["series"] = devgw::Json::array({favoriteItem(3, "series", true, "")});
        // Both entries sit in the TV row but differ in type. The label and picture bucket follow
        // the type and not the row: live gives "TV" and live_logos, while radio gives "Catalogo"
        // and posters.
        dados["tv"] = devgw::Json::array(
            {favoriteItem(4, "live", true, nullptr), favoriteItem(5, "radio", false, nullptr)});
        m_gateway->setOverride(kList, Override::success(dados));
        QQuickItem* page = openPage(QSize(1280, 1000));
        QVERIFY(page);
        QTRY_COMPARE(cards(page).size(), 5);
        struct Expect {
            qint64 id;
            QString subtitle;
            QString rating;
            bool badge;
            QString bucket;
        };
        const QList<Expect> expected = {
            {1, "Acao", "8.5", true, "posters"},
            {2, "Filme", "7.0", false, "posters"},
            {3, "", "", true, "posters"},
            // A watched channel shows no badge.
            {4, "TV", "", false, "live_logos"},
            {5, "Catalogo", "", false, "posters"},
        };
        for (const Expect& e : expected) {
            QQuickItem* card = cardFor(page, e.id);
            QVERIFY2(card, qPrintable(QString::number(e.id)));
            QCOMPARE(
                item(card, QStringLiteral("favoriteCardSubtitle"))->property("text").toString(),
                e.subtitle);
            QQuickItem* pill = item(card, QStringLiteral("favoriteRatingBadge"));
            // A null rating hides the pill altogether, so its text is read only when one is
            // expected.
            QCOMPARE(pill->isVisible(), !e.rating.isEmpty());
            if (!e.rating.isEmpty()) {
                QCOMPARE(
                    item(pill, QStringLiteral("favoriteRatingText"))->property("text").toString(),
                    e.rating);
            }
            QCOMPARE(item(card, QStringLiteral("favoriteWatchedBadge"))->isVisible(), e.badge);
            QCOMPARE(item(card, QStringLiteral("favoriteCardImage"))->property("bucket").toString(),
                     e.bucket);
            // Plain text keeps markup characters in a title from being read as formatting.
            QCOMPARE(
                item(card, QStringLiteral("favoriteCardTitle"))->property("textFormat").toInt(),
                int(Qt::PlainText));
            // The remove button shows only while the card is hovered.
            QVERIFY(!item(card, QStringLiteral("favoriteRemoveButton"))->isVisible());
        }
        // Hovering comes after the loop, because the loop expects no card to show its remove
        // button.
        QQuickItem* card = cardFor(page, 1);
        QVERIFY(hoverUntilHovered(card));
        QVERIFY(item(card, QStringLiteral("favoriteRemoveButton"))->isVisible());
        QTRY_VERIFY(card->scale() > 1.0);
    }

    void removeFlipsOnceThenListsOnce() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(cardFor(page, 5));
        QVERIFY(pressRemove(cardFor(page, 5)));
        // The page asks for the list again only after the flip has been answered, so a second list
        // means the removal went through.
        QTRY_COMPARE(lists(), 2);
        QCOMPARE(flips(), 1);
        QCOMPARE(m_gateway->requests(kToggle)[0].json["item_id"], devgw::Json(5));
        // The count tells only that the list was asked for. The page must also have taken the
        // answer before its cards are checked.
        QTRY_VERIFY(stateOf(page)->phase() == "loaded");
        QVERIFY(!cardFor(page, 5));
        QVERIFY(cardFor(page, 2));
        QVERIFY(!profileState().favorites.contains(5));
    }

    void aDoublePressFlipsOnce() {
        // With the flip's answer held, the card stays busy for as long as the test needs to press
        // again.
        m_gateway->setOverrideOnce(kToggle, Override::heldBack());
        QQuickItem* page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(cardFor(page, 5));
        QQuickItem* card = cardFor(page, 5);
        QVERIFY(pressRemove(card));
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QVERIFY(cardStateOf(card)->busy());
        QVERIFY(!item(card, QStringLiteral("favoriteRemoveButton"))->isEnabled());
        // The second press, on the button and straight on the card's state. The busy button
        // keeps the press: it does not reach the card, which would open the title page.
        click(item(card, QStringLiteral("favoriteRemoveButton")));
        QCOMPARE(navigator()->depth(), 2);
        // Calls the state directly, past the disabled button, so the state's own guard against a
        // second removal is tested too.
        QMetaObject::invokeMethod(cardStateOf(card), "removeFavorite");
        m_gateway->releaseHeld();
        QTRY_COMPARE(lists(), 2);
        QCOMPARE(flips(), 1);
        QCOMPARE(navigator()->depth(), 2);
        QCOMPARE(navigator()->currentItem(), page);
        // No detail request was sent, so the second press did not open the title page even for a
        // moment.
        QCOMPARE(m_gateway->count(QStringLiteral("player_catalog_detalhe")), 0);
    }

    void aFailedRemovalIsSilent() {
        m_gateway->setOverride(kToggle, Override::error(QStringLiteral("Nao deu.")));
        QQuickItem* page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(cardFor(page, 5));
        QQuickItem* card = cardFor(page, 5);
        QVERIFY(pressRemove(card));
        // The gateway counts the request although its answer is an error.
        QTRY_COMPARE(flips(), 1);
        QTRY_VERIFY(!cardStateOf(card)->busy());
        // A failed flip must not reload the list, so the count stays at the load on opening.
        QCOMPARE(lists(), 1);
        QCOMPARE(stateOf(page)->phase(), QStringLiteral("loaded"));
        QVERIFY(!item(page, QStringLiteral("favoritesError"))->isVisible());
        // The very same item, so the card was neither removed nor rebuilt.
        QCOMPARE(cardFor(page, 5), card);
        QVERIFY(item(card, QStringLiteral("favoriteRemoveButton"))->isEnabled());
    }

    void aTitleRemovedElsewhereStaysRemoved() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(cardFor(page, 5));
        // Removed on another screen after this page loaded.
        profileState().favorites.remove(5);
        // The page still shows card 5 from its old list, although the gateway no longer has it as
        // a favourite.
        QVERIFY(pressRemove(cardFor(page, 5)));
        QTRY_COMPARE(lists(), 2);
        // The action toggles, so the first flip puts 5 back and a second one is needed to take it
        // out again. The list is then loaded once, as after an ordinary removal.
        QCOMPARE(flips(), 2);
        QTRY_VERIFY(stateOf(page)->phase() == "loaded");
        QVERIFY(!cardFor(page, 5));
        QVERIFY(!profileState().favorites.contains(5));
    }

    void removingTheLastOneEmptiesThePage() {
        setFavorites({channelId(0)});
        QQuickItem* page = openPage();
        QVERIFY(page);
        QTRY_COMPARE(cards(page).size(), 1);
        QVERIFY(pressRemove(cards(page).first()));
        QTRY_VERIFY(shown(item(page, QStringLiteral("favoritesEmpty"))));
        QCOMPARE(flips(), 1);
        QCOMPARE(lists(), 2);
    }

    void arrowsScrollByTheVisibleWidth() {
        QList<qint64> movies;
        // Twelve cards of 178 with 13 or 14 pixel rounding aside take 12 x 178 + 11 x 14 = 2290
        // pixels, more than twice the width of the 1120 panel.
        for (qint64 id = 1; id <= 12; ++id) {
            movies.append(id);
        }
        setFavorites(movies + QList<qint64>{channelId(0)});
        QQuickItem* page = openPage();
        QVERIFY(page);
        QQuickItem* row = section(page, "Movies");
        QTRY_VERIFY(shown(row));
        QQuickItem* left = item(row, QStringLiteral("favoriteArrowLeft"));
        QQuickItem* right = item(row, QStringLiteral("favoriteArrowRight"));
        QVERIFY(!left->isVisible() && !right->isVisible());
        // The title counts as the section too.
        QVERIFY(hoverUntilHovered(row));
        QTRY_VERIFY(left->isVisible() && right->isVisible());

        QQuickItem* list = item(row, QStringLiteral("favoriteSectionList"));
        const qreal start = list->property("contentX").toReal();
        const qreal viewport = list->width();
        // The largest contentX the list can reach. originX is included because a ListView's
        // content does not have to start at 0.
        const qreal end =
            list->property("originX").toReal() + list->property("contentWidth").toReal() - viewport;
        // Makes sure there is more than one full width to scroll, so the first right press moves
        // by exactly the viewport and is not cut short by the end.
        QVERIFY(end > start + viewport);
        // The arrows are QML items whose clicked signal has no C++ member to point to, hence the
        // string form.
        QSignalSpy leftPresses(left, SIGNAL(clicked()));
        QSignalSpy rightPresses(right, SIGNAL(clicked()));
        // A press that "changes nothing" is checked once the press was taken and the row's
        // scroll, if one started, has run to its end.
        auto settledAt = [&](QSignalSpy& presses, int count) {
            return presses.size() == count && !row->property("scrolling").toBool();
        };
        // At the start, left changes nothing.
        click(left);
        QTRY_VERIFY(settledAt(leftPresses, 1));
        QCOMPARE(list->property("contentX").toReal(), start);
        click(right);
        QTRY_VERIFY(settledAt(rightPresses, 1));
        QCOMPARE(list->property("contentX").toReal(), start + viewport);
        // Presses 2 to 5, more than the row needs, so the later ones also show that scrolling
        // stops at the end and does not run past it.
        for (int i = 0; i < 4; ++i) {
            click(right);
            QTRY_VERIFY(settledAt(rightPresses, 2 + i));
        }
        QCOMPARE(list->property("contentX").toReal(), end);
        // At the end, right changes nothing.
        click(right);
        QTRY_VERIFY(settledAt(rightPresses, 6));
        QCOMPARE(list->property("contentX").toReal(), end);

        // Over a row with one card the arrows show all the same; a row with none has none.
        QQuickItem* tv = section(page, "Tv");
        QQuickItem* series = section(page, "Series");
        reveal(tv);
        hover(item(tv, QStringLiteral("favoriteSectionTitle")));
        QTRY_VERIFY(tv->property("hovered").toBool());
        QTRY_VERIFY(item(tv, QStringLiteral("favoriteArrowRight"))->isVisible());
        // Each row is scrolled into view first, since a row outside the visible area cannot be
        // hovered.
        reveal(series);
        hover(item(series, QStringLiteral("favoriteSectionRow")));
        // Waiting for the hover first gives the next check its meaning: without it the arrow could
        // be hidden just because the mouse had not arrived yet.
        QTRY_VERIFY(series->property("hovered").toBool());
        QVERIFY(!item(series, QStringLiteral("favoriteArrowRight"))->isVisible());
    }

    void aCardOpensTheTitlePage() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(cardFor(page, 2));
        // Clicks the title text, so the press has to count for the whole card and not only its
        // picture.
        click(item(cardFor(page, 2), QStringLiteral("favoriteCardTitle")));
        QTRY_COMPARE(navigator()->depth(), 3);
        QCOMPARE(navigator()->currentItem()->objectName(), QStringLiteral("catalogDetailView"));
        // Unlike the favourites page, the title page is pushed as a full page and not as an
        // overlay.
        QCOMPARE(navigator()->isOverlayAt(2), false);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_COMPARE(navigator()->depth(), 2);
        QCOMPARE(navigator()->currentItem(), page);
        // No reload when the title page closes.
        QCOMPARE(lists(), 1);
        QCOMPARE(flips(), 0);
    }

    void onlyTheNewestAnswerShows() {
        devgw::Json old = devgw::Json::object();
        // Id 901 exists only in this scripted answer, so a card with that id could come from
        // nowhere else.
        old["movies"] = devgw::Json::array({favoriteItem(901, "movie", false)});
        Override stale = Override::success(old);
        // Held together with its own content: the first load gets this old answer late, while the
        // reload gets the gateway's real favourites.
        stale.held = true;
        m_gateway->setOverrideOnce(kList, stale);
        QQuickItem* page = openPage(QSize(1280, 800), false);
        QVERIFY(page);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        click(item(page, QStringLiteral("favoritesReloadButton")));
        QTRY_VERIFY(cardFor(page, 5));
        // The capture must start before the release, or the line about the dropped answer could be
        // missed. Waiting for that line proves the old answer did arrive, so the missing card is
        // not just a matter of timing.
        LogCapture log;
        m_gateway->releaseHeld();
        QTRY_VERIFY(
            log.joined().contains(QStringLiteral("[Favoritos] answer of an older load dropped")));
        QVERIFY(!cardFor(page, 901));
        QVERIFY(cardFor(page, 5));
    }

    void escapeAndBackPopWithNoValue_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Voltar") << false;
    }
    void escapeAndBackPopWithNoValue() {
        QFETCH(bool, escape);
        m_home = openHome();
        QVERIFY(m_home);
        // Two levels: an empty optional means the push has not finished, while an optional holding
        // an invalid QVariant means the page closed without a value.
        std::optional<QVariant> result;
        // The coroutine writes through references captured by this lambda, so the lambda and
        // result must outlive it. Naming the lambda keeps it alive for the whole test, which a
        // temporary would not do.
        auto waiter = [&]() -> QCoro::Task<void> {
            result = co_await navigator()->push(favoritesPageRoute(demoSession()));
        };
        // Runs at once up to its first wait, so the page is already on the stack at the next line.
        // openPage is not used because the test needs the value the push returns.
        waiter();
        QCOMPARE(navigator()->depth(), 2);
        QQuickItem* page = navigator()->currentItem();
        QTRY_VERIFY(stateOf(page)->phase() != "loading");
        if (escape) {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else {
            click(item(page, QStringLiteral("favoritesBackButton")));
        }
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->isValid());
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(navigator()->currentItem(), m_home);
        // The home was hidden once the backdrop covered it, so it must be drawn itself again after
        // the page closes.
        QVERIFY(m_home->isVisible());
    }
};

QTEST_MAIN(TestFavoritesView)
#include "tst_favorites_view.moc"
