// The history page, real QML offscreen over the home screen: an overlay with the home
// blurred and darkened beneath, the panel's size, each body state, the search (typing
// sends nothing; Enter, "Atualizar", the retry and the clear button load with the current
// text), the tiles' subtitle and pills, a tile opening the title page, only the newest
// load's answer shown, and the ways out.

#include <QTest>

#include "../home/home_fixture.h"
#include "history_test_util.h"
#include "log_capture.h"
#include "run_task.h"
#include "view/history/history_page_opener.h"
#include "view/history/history_view_state.h"

using namespace corvane;
using namespace corvane::test;

// Drives the history page with real mouse and key input and checks both what it shows and what it
// sends. A case that needs a particular answer sets a gateway override for kHistoryOp first, then
// openPage() builds the home, empties the request log and pushes the page. Results are read back
// through lookups by objectName, the page's HistoryViewState and historyRequests(). Since the log
// is emptied just before the push, request 0 is the opening load and later loads count up from
// there. The Json metatype declared here lets whole gateway answers travel as test data columns.
Q_DECLARE_METATYPE(devgw::Json)

namespace {

// Takes null, so a failed lookup reads as not shown. An item with no area can still report itself
// visible, hence the size test first. Opacity and position in the window are not looked at.
bool shown(QQuickItem* item) {
    if (!item || item->width() <= 0 || item->height() <= 0) {
        return false;
    }
    // Visible itself and through every ancestor.
    return item->isVisible();
}

}  // namespace

class TestHistoryView : public HomeScreenTest {
    Q_OBJECT

    QQuickItem* m_home = nullptr;

    // The home screen, then the history page over it, loaded.
    QQuickItem* openPage(QSize size = QSize(1280, 800), bool waitLoaded = true) {
        m_home = openHome(size);
        if (!m_home) {
            return nullptr;
        }
        // Must come before the push: emptied afterwards, the log could lose the opening load, and
        // the cases index their requests from it.
        m_gateway->clearLog();
        pushHistoryPage(*navigator(), demoSession());
        if (navigator()->depth() != 2) {
            return nullptr;
        }
        QQuickItem* page = navigator()->currentItem();
        // Waits for any phase other than loading, so a failed load also returns the page and the
        // error cases can use this. A case that holds the first answer back must pass waitLoaded =
        // false, or the wait runs out and it gets null.
        if (waitLoaded && !waitUntil([&] { return stateOf(page)->phase() != "loading"; })) {
            return nullptr;
        }
        return page;
    }
    // Hides the base class's stateOf(), which reads the same property as a HomeViewState.
    static HistoryViewState* stateOf(QQuickItem* page) {
        return page->property("viewState").value<HistoryViewState*>();
    }
    // Finds the tiles the list has created so far, which can be fewer than the entries loaded.
    QList<QQuickItem*> tiles(QQuickItem* page) {
        return all(page, QStringLiteral("historyEntryTile"));
    }
    // The tile whose title is text.
    QQuickItem* tileTitled(QQuickItem* page, const QString& text) {
        for (auto* tile : tiles(page)) {
            if (item(tile, QStringLiteral("historyTileTitle"))->property("text") == text) {
                return tile;
            }
        }
        return nullptr;
    }
    static QString textOf(QQuickItem* root, const QString& name) {
        return item(root, name)->property("text").toString();
    }
    // Goes through the pill first because the text inside each pill has the same objectName; a
    // search from the tile could find another pill's text.
    static QString pillText(QQuickItem* tile, const QString& pill) {
        return textOf(item(tile, pill), QStringLiteral("historyPillText"));
    }
    // The click gives the field focus, as the keys go to the window and from there to the focused
    // item. Characters pass through toLatin1(), so text outside Latin-1 can't be typed this way.
    void typeInSearch(QQuickItem* page, const QString& text) {
        click(item(page, QStringLiteral("historySearchField")));
        for (const QChar c : text) {
            QTest::keyClick(m_window.get(), c.toLatin1());
        }
    }
    QList<LoggedRequest> historyRequests() const { return m_gateway->requests(kHistoryOp); }

private Q_SLOTS:
    void initTestCase() { startHomeTests("tst_history_view"); }
    void init() { startHomeCase(); }
    void cleanup() {
        // openHome() stops waiting as soon as any answer is held, so one left behind by a case
        // that failed midway could make the next case start on an unsettled home.
        m_gateway->releaseHeld();
        endHomeCase();
    }

    void opensOverTheBlurredHome() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("historyView"));
        QVERIFY(navigator()->isOverlayAt(1));
        QCOMPARE(page->property("backdropSource").value<QQuickItem*>(), m_home);
        // Once faded in, the backdrop covers the home: the home is no longer drawn itself
        // (the blur shows it), so nothing of it moves.
        QTRY_VERIFY(!m_home->isVisible());
        QCOMPARE(page->opacity(), 1.0);
        QQuickItem* dim = item(page, QStringLiteral("historyBackdrop"));
        const QColor colour = dim->property("color").value<QColor>();
        // Colour channels are stored as integers, so 0.42 needn't come back exactly: in 8 bits it
        // would be 107/255, about 0.4196, well inside the tolerance.
        QVERIFY(qAbs(colour.alphaF() - 0.42) < 0.003);
        // rgb() reports the colour as opaque, so the top byte is masked off and the remaining zero
        // means pure black.
        QCOMPARE(colour.rgb() & 0xFFFFFF, QRgb(0));
        QQuickItem* blur = item(dim, QStringLiteral("overlayBackdropBlur"));
        QVERIFY(shown(blur));
        QCOMPARE(blur->property("deviation").toReal(), 14.0);
        QVERIFY(page->hasActiveFocus());
        // The first load asks for the whole history.
        QCOMPARE(historyRequests().size(), 1);
        // The key has to be absent, not present with an empty text.
        QVERIFY(!historyRequests()[0].json.contains("q"));
    }

    void panelSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSizeF>("panel");
        // The panel is 1120 x 760 at most and keeps 28 px free on each side. Here both limits fit.
        // At 1280 x 720 the width still does (1280 - 56 = 1224), but the height drops to 720 - 56
        // = 664. At 800 x 450 both shrink, to 744 and 394.
        QTest::newRow("1600 x 1000") << QSize(1600, 1000) << QSizeF(1120, 760);
        QTest::newRow("1280 x 720") << QSize(1280, 720) << QSizeF(1120, 664);
        QTest::newRow("800 x 450") << QSize(800, 450) << QSizeF(744, 394);
    }
    void panelSize() {
        QFETCH(QSize, window);
        QQuickItem* page = openPage(window);
        QVERIFY(page);
        QQuickItem* panel = item(page, QStringLiteral("historyPanel"));
        QTEST(panel->size(), "panel");
        const QPointF corner = panel->mapToScene(QPointF(0, 0));
        QVERIFY(corner.x() >= 28 && corner.y() >= 28);
    }

    void loadingThenErrorThenRetry() {
        // Applies to one request, so the opening load hangs and the reload further down gets
        // whatever override is set by then.
        m_gateway->setOverrideOnce(kHistoryOp, Override::heldBack());
        QQuickItem* page = openPage(QSize(1280, 800), false);
        QVERIFY(page);
        QTRY_VERIFY(shown(item(page, QStringLiteral("historyLoading"))));
        QCOMPARE(item(page, QStringLiteral("historyLoading"))->property("text").toString(),
                 QStringLiteral("Carregando historico..."));
        // The request has to reach the gateway before the release, otherwise there would be
        // nothing to let go and the page would stay loading.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();
        QTRY_VERIFY(shown(item(page, QStringLiteral("historyList"))));
        // Stays in force until cleared, unlike the one-time override above, so it has to be
        // removed before the retry can succeed.
        m_gateway->setOverride(kHistoryOp, Override::error(QStringLiteral("Falha no historico.")));

        QQuickItem* reload = item(page, QStringLiteral("historyReloadButton"));
        click(reload);
        QQuickItem* error = item(page, QStringLiteral("historyError"));
        QTRY_VERIFY(shown(error));
        QCOMPARE(textOf(error, QStringLiteral("errorStateTitle")),
                 QStringLiteral("Nao foi possivel carregar o historico"));
        QCOMPARE(textOf(error, QStringLiteral("errorStateMessage")),
                 QStringLiteral("Falha no historico."));
        QVERIFY(!item(page, QStringLiteral("historyList"))->isVisible());

        m_gateway->clearOverride(kHistoryOp);
        // The opening load and the failed reload are already in the log, so the retry is measured
        // as a difference.
        const int before = historyRequests().size();
        click(item(error, QStringLiteral("retryButton")));
        QTRY_VERIFY(shown(item(page, QStringLiteral("historyList"))));
        QCOMPARE(historyRequests().size(), before + 1);
        QVERIFY(!error->isVisible());
    }

    void emptyHistory() {
        m_gateway->setOverride(kHistoryOp, Override::success(historyAnswer(devgw::Json::array())));
        QQuickItem* page = openPage();
        QVERIFY(page);
        QQuickItem* empty = item(page, QStringLiteral("historyEmpty"));
        QTRY_VERIFY(shown(empty));
        QCOMPARE(textOf(empty, QStringLiteral("emptyStateTitle")),
                 QStringLiteral("Historico vazio"));
        QCOMPARE(textOf(empty, QStringLiteral("emptyStateMessage")),
                 QStringLiteral("Nenhum item assistido neste perfil ainda."));
        QVERIFY(tiles(page).isEmpty());
    }

    void malformedAnswersShowTheirMessage_data() {
        QTest::addColumn<devgw::Json>("dados");
        // Each row breaks one part of the answer's shape: the list itself, a required field, or
        // the type of a number.
        QTest::newRow("entries an object") << historyAnswer(devgw::Json::object());
        devgw::Json noProgress = historyEntry(historyItem(1), historyProgress(1));
        noProgress.erase("progress");
        QTest::newRow("an entry without progress")
            << historyAnswer(devgw::Json::array({noProgress}));
        const devgw::Json textSeason = historySource("2", 1, "x");
        QTest::newRow("season_number a text") << historyAnswer(devgw::Json::array(
            {historyEntry(historyItem(1, "series"), historyProgress(1), &textSeason)}));
        // Starts as a well-formed source and has its id alone replaced, so the id is the one thing
        // that can be refused.
        devgw::Json textId = historySource(1, 1, "x");
        textId["id"] = "x";
        QTest::newRow("source id a text") << historyAnswer(devgw::Json::array(
            {historyEntry(historyItem(1, "series"), historyProgress(1), &textId)}));
    }
    void malformedAnswersShowTheirMessage() {
        QFETCH(devgw::Json, dados);
        // The gateway reports success, so the error has to come from the page's side reading the
        // content.
        m_gateway->setOverride(kHistoryOp, Override::success(dados));
        QQuickItem* page = openPage();
        QVERIFY(page);
        QQuickItem* error = item(page, QStringLiteral("historyError"));
        QTRY_VERIFY(shown(error));
        QCOMPARE(textOf(error, QStringLiteral("errorStateMessage")),
                 QStringLiteral("Dados inesperados retornados pelo servidor."));
    }

    void typingSendsNothingAndEnterSearches() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        QQuickItem* clear = item(page, QStringLiteral("historyClearButton"));
        QVERIFY(!clear->isVisible());
        typeInSearch(page, QStringLiteral("abc"));
        // Waits for the typed text to arrive in the view state, which shows that the keys were
        // handled before the requests are counted.
        QTRY_COMPARE(stateOf(page)->searchText(), QStringLiteral("abc"));
        QVERIFY(clear->isVisible());
        // Only the opening load so far.
        QCOMPARE(historyRequests().size(), 1);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE(historyRequests().size(), 2);
        // Index 0 is the opening load, so index 1 is the search.
        QCOMPARE(historyRequests()[1].json["q"], devgw::Json("abc"));
        QCOMPARE(historyRequests()[1].json["limit"], devgw::Json(120));
        // "Atualizar" loads with the current text too.
        QTRY_VERIFY(stateOf(page)->phase() != "loading");
        click(item(page, QStringLiteral("historyReloadButton")));
        QTRY_COMPARE(historyRequests().size(), 3);
        QCOMPARE(historyRequests()[2].json["q"], devgw::Json("abc"));
    }

    void blanksShowTheClearButtonAndLoadEverything() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        // Three blanks count as text for the clear button but not as a search: the request below
        // carries no "q".
        typeInSearch(page, QStringLiteral("   "));
        QTRY_COMPARE(stateOf(page)->searchText(), QStringLiteral("   "));
        QVERIFY(item(page, QStringLiteral("historyClearButton"))->isVisible());
        // Key_Enter is the keypad's key; the other search cases press Key_Return, so both are
        // covered.
        QTest::keyClick(m_window.get(), Qt::Key_Enter);
        QTRY_COMPARE(historyRequests().size(), 2);
        QVERIFY(!historyRequests()[1].json.contains("q"));
        QTRY_VERIFY(shown(item(page, QStringLiteral("historyList"))));
    }

    void clearEmptiesTheFieldAndReloads() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        typeInSearch(page, QStringLiteral("zzz-nada"));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        // A search that finds nothing: the same panel as an empty history.
        QTRY_VERIFY(shown(item(page, QStringLiteral("historyEmpty"))));
        // The opening load and the search, with no request sent for the single letters.
        QCOMPARE(historyRequests().size(), 2);
        QQuickItem* clear = item(page, QStringLiteral("historyClearButton"));
        // No Enter follows: the click alone has to empty the field and send the third request.
        click(clear);
        QTRY_COMPARE(historyRequests().size(), 3);
        QVERIFY(!historyRequests()[2].json.contains("q"));
        QCOMPARE(item(page, QStringLiteral("historySearchField"))->property("text").toString(),
                 QString());
        QVERIFY(!clear->isVisible());
        QTRY_VERIFY(shown(item(page, QStringLiteral("historyList"))));
    }

    void tilesShowSubtitlesAndPills() {
        devgw::Json entries = devgw::Json::array();
        // 8.46 is shown with one decimal, as "8.5".
        entries.push_back(historyEntry(historyItem(1, "movie", "Acao", 8.46), historyProgress(1)));
        const devgw::Json episode = historySource(1, 2, "abc");
        // A series with a source shows season, episode and the source's text: 1, 2 and "abc" give
        // "T01:E02 - abc", ahead of "Drama". The null rating leaves its pill out, and 2024-03-05
        // turns into 05/03/2024.
        entries.push_back(historyEntry(historyItem(2, "series", "Drama", nullptr),
                                       historyProgress(2, "2024-03-05"), &episode));
        // Without a source a series has an empty subtitle; "Drama" is not used in its place.
        entries.push_back(historyEntry(historyItem(3, "series", "Drama"), historyProgress(3)));
        entries.push_back(historyEntry(historyItem(4, "live", nullptr), historyProgress(4)));
        // A movie ignores its source: the subtitle falls back to "Filme" and this text must not
        // appear.
        const devgw::Json movieSource = historySource(4, 5, "nao usado");
        entries.push_back(
            historyEntry(historyItem(5, "movie", nullptr), historyProgress(5), &movieSource));
        // An empty text is kept as it is, while null brings in a word for the type, as in the
        // entries around it. A date that can't be read is shown unchanged, here "abc".
        entries.push_back(historyEntry(historyItem(6, "other", ""), historyProgress(6, "abc")));
        // A type with no word of its own gets the general "Catalogo".
        entries.push_back(historyEntry(historyItem(7, "documentary", nullptr), historyProgress(7)));
        m_gateway->setOverride(kHistoryOp, Override::success(historyAnswer(entries)));
        QQuickItem* page = openPage(QSize(1280, 1000));
        QVERIFY(page);
        // Every tile built, not only those in view.
        item(page, QStringLiteral("historyList"))->setProperty("cacheBuffer", 4000);
        QTRY_COMPARE(tiles(page).size(), 7);

        // What one tile should show; an empty date or rating means that its pill must be hidden,
        // not blank.
        struct Expect {
            qint64 id;
            QString subtitle;
            QString date;    // empty: no date pill
            QString rating;  // empty: no rating pill
            QString bucket;
        };
        const QList<Expect> expected = {
            {1, "Acao", "", "8.5", "posters"},  {2, "T01:E02 - abc", "05/03/2024", "", "posters"},
            {3, "", "", "", "posters"},         {4, "TV", "", "", "live_logos"},
            {5, "Filme", "", "", "posters"},    {6, "", "abc", "", "posters"},
            {7, "Catalogo", "", "", "posters"},
        };
        for (const Expect& e : expected) {
            // Looked up by title, so the check doesn't depend on the order in which the list
            // created its tiles.
            QQuickItem* tile = tileTitled(page, QStringLiteral("Titulo %1").arg(e.id));
            QVERIFY2(tile, qPrintable(QString::number(e.id)));
            QCOMPARE(textOf(tile, QStringLiteral("historyTileSubtitle")), e.subtitle);
            QCOMPARE(pillText(tile, QStringLiteral("historyWatchedPill")),
                     QStringLiteral("Assistido"));
            QVERIFY(item(tile, QStringLiteral("historyWatchedPill"))->isVisible());
            QCOMPARE(item(tile, QStringLiteral("historyDatePill"))->isVisible(), !e.date.isEmpty());
            if (!e.date.isEmpty()) {
                QCOMPARE(pillText(tile, QStringLiteral("historyDatePill")), e.date);
            }
            QCOMPARE(item(tile, QStringLiteral("historyRatingPill"))->isVisible(),
                     !e.rating.isEmpty());
            if (!e.rating.isEmpty()) {
                QCOMPARE(pillText(tile, QStringLiteral("historyRatingPill")), e.rating);
            }
            QQuickItem* image = item(tile, QStringLiteral("historyTileImage"));
            QCOMPARE(image->property("bucket").toString(), e.bucket);
            // Live entries take their picture from another bucket and get a smaller box, 66 x 104
            // against 82 x 120.
            QCOMPARE(image->size(), e.bucket == "live_logos" ? QSizeF(66, 104) : QSizeF(82, 120));
        }
        // Outside text stays plain.
        QCOMPARE(item(tiles(page)[0], QStringLiteral("historyTileTitle"))
                     ->property("textFormat")
                     .toInt(),
                 int(Qt::PlainText));
    }

    void aTileOpensTheTitlePage() {
        QQuickItem* page = openPage();
        QVERIFY(page);
        QTRY_VERIFY(!tiles(page).isEmpty());
        // Counted before the click, so any extra load while going to the title page and back would
        // show up below.
        const int requests = historyRequests().size();
        click(tiles(page).first());
        QTRY_COMPARE(navigator()->depth(), 3);
        QCOMPARE(navigator()->currentItem()->objectName(), QStringLiteral("catalogDetailView"));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_COMPARE(navigator()->depth(), 2);
        // The same item as before, so the page was kept underneath and not built anew.
        QCOMPARE(navigator()->currentItem(), page);
        // The history is not loaded again when the title page closes.
        QCOMPARE(historyRequests().size(), requests);
    }

    void onlyTheNewestAnswerShows() {
        devgw::Json old = devgw::Json::array();
        // Id 901 marks the stale answer, so its title appearing anywhere shows that the old load
        // won.
        old.push_back(historyEntry(historyItem(901), historyProgress(901)));
        Override stale = Override::success(historyAnswer(old));
        // Held but with real content, so on release it arrives as a valid answer that the page has
        // to turn down because of its age. The one-time override is used up by the first load,
        // which lets the second be answered at once.
        stale.held = true;
        m_gateway->setOverrideOnce(kHistoryOp, stale);
        QQuickItem* page = openPage(QSize(1280, 800), false);
        QVERIFY(page);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        // A second load while the first is still on its way.
        click(item(page, QStringLiteral("historyReloadButton")));
        QTRY_VERIFY(shown(item(page, QStringLiteral("historyList"))));
        // The entries the page holds, not the tiles made so far: the list makes more as
        // it lays out.
        const QVariantList shownEntries = stateOf(page)->entries();
        QVERIFY(!shownEntries.isEmpty());
        QVERIFY(!tileTitled(page, QStringLiteral("Titulo 901")));
        // Has to exist before the release, so that the line logged when the late answer is dropped
        // gets captured.
        LogCapture log;
        m_gateway->releaseHeld();
        // Dropping an answer changes nothing on the page, so the log line is the sign that it has
        // arrived. Without this wait the checks below could pass before it came in.
        QTRY_VERIFY(
            log.joined().contains(QStringLiteral("[Historico] answer of an older load dropped")));
        QCOMPARE(stateOf(page)->entries(), shownEntries);
        QVERIFY(!tileTitled(page, QStringLiteral("Titulo 901")));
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
        // Pushes the route itself instead of calling openPage(), because the case needs the task
        // that finishes when the page is popped.
        const auto result = start(navigator()->push(historyPageRoute(demoSession())));
        QCOMPARE(navigator()->depth(), 2);
        QQuickItem* page = navigator()->currentItem();
        QTRY_VERIFY(stateOf(page)->phase() != "loading");
        if (escape) {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else {
            click(item(page, QStringLiteral("historyBackButton")));
        }
        QTRY_VERIFY(result.succeeded());
        // An invalid QVariant means that the page closed without handing a value to whoever opened
        // it.
        QVERIFY(!result.value().isValid());
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(navigator()->currentItem(), m_home);
        // The backdrop hides the home while the page is open, so leaving has to make it visible
        // again.
        QVERIFY(m_home->isVisible());
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output is included below for the slots to
// be found and linked.
QTEST_MAIN(TestHistoryView)
#include "tst_history_view.moc"
