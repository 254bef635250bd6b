// The continue-watching row on the home screen, with real mouse input: no space until it
// has titles, removal with its rollback and message, direct play through the gateway's
// choice or the detail's, the refresh after the player, the arrows and the wheel.

#include <QTest>

#include "home_fixture.h"
#include "service/gateway/api_exception.h"
#include "view/catalog/catalog_card_state.h"
#include "view/home/continue_watching_section_state.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Only the two-source detail in playPicksTheSource uses these stamps. The source with the larger
// position gets the older one, so a choice by progress and a choice by date give different ids.
const QString kLastWeek = QStringLiteral("2024-05-01 20:15:00");
const QString kToday = QStringLiteral("2024-05-08 09:00:00");

// QVariant gives a null pointer when the property is missing or holds another type, and the
// callers use the result unchecked. Pass only items found under the name catalogCard.
CatalogCardState* cardStateOf(QQuickItem* card) {
    return card->property("cardState").value<CatalogCardState*>();
}

}  // namespace

class TestContinueWatching : public HomeScreenTest {
    Q_OBJECT

    QQuickItem* sectionOf(QQuickItem* home) {
        return item(home, QStringLiteral("continueWatchingSection"));
    }
    ContinueWatchingSectionState* rowOf(QQuickItem* home) {
        return sectionOf(home)->property("sectionState").value<ContinueWatchingSectionState*>();
    }
    QQuickItem* listOf(QQuickItem* home) {
        return item(sectionOf(home), QStringLiteral("continueWatchingList"));
    }
    // The search starts at the section, so cards elsewhere on the page are not counted. Call it
    // again after a removal or a reload instead of keeping the list: a removed card's item is
    // destroyed.
    QList<QQuickItem*> cards(QQuickItem* home) {
        return shownInWindow(sectionOf(home), QStringLiteral("catalogCard"));
    }
    // Null means that no shown card has the id, which the removal case uses as its check.
    // Elsewhere, wait for the expected number of cards first, because the result is used directly.
    QQuickItem* cardFor(QQuickItem* home, qint64 id) {
        for (auto* card : cards(home)) {
            if (cardStateOf(card)->item().id == id) {
                return card;
            }
        }
        return nullptr;
    }
    // Sorted by id so that a comparison does not depend on the order in which the items are found.
    // It therefore proves nothing about the row's order; for that, read the items of the section
    // state.
    QList<qint64> shownIds(QQuickItem* home) {
        QList<qint64> ids;
        for (auto* card : cards(home)) {
            ids.append(cardStateOf(card)->item().id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QObject* snackbarHost(QQuickItem* home) { return findByName(home, "snackbarHost"); }
    // True when neither the row nor the listing is loading, whether the loads succeeded or failed.
    // It cannot tell a finished load from one that has not begun, so after a refresh wait for the
    // gateway's request count first.
    bool settled(QQuickItem* home) {
        auto* controller = stateOf(home)->home();
        return !controller->continueWatchingLoading() && !controller->catalog()->loading();
    }

private Q_SLOTS:
    // Qt Test calls this once, but init and cleanup around every test function and every data row,
    // so an override set for one row has to be set again for the next.
    void initTestCase() { startHomeTests("corvane-test-continue-watching"); }
    void init() { startHomeCase(); }
    void cleanup() { endHomeCase(); }

    void takesNoSpaceUntilItHasTitles_data() {
        QTest::addColumn<QString>("load");
        QTest::newRow("pending, then answered") << "pending";
        QTest::newRow("empty") << "empty";
        QTest::newRow("failed") << "failed";
    }
    void takesNoSpaceUntilItHasTitles() {
        QFETCH(QString, load);
        if (load == QLatin1String("pending")) {
            // Only the first request is held. Nothing replaces the gateway's own answer, which is
            // why three cards appear after the release.
            m_gateway->setOverrideOnce(kContinue, Override::heldBack());
        } else if (load == QLatin1String("empty")) {
            m_gateway->setOverride(kContinue, Override::success(itemsAnswer(0)));
        } else {
            m_gateway->setOverride(kContinue, Override::error(QStringLiteral("Sem historico.")));
        }
        auto* home = openHome();
        QVERIFY(home);
        // Once the listing has items the page is really up. Without this wait the checks for a
        // hidden row could pass before anything had arrived.
        QTRY_VERIFY(!stateOf(home)->catalog()->items().isEmpty());
        if (load == QLatin1String("pending")) {
            // The held load keeps continueWatchingLoading true, so settled could not become true
            // here; the held request is the sign to go on.
            QTRY_COMPARE(m_gateway->heldCount(), 1);
        } else {
            QTRY_VERIFY(settled(home));
        }
        auto* section = sectionOf(home);
        auto* title = item(section, QStringLiteral("continueWatchingTitle"));
        QTRY_VERIFY(!rowOf(home)->shown());
        // The height is checked as well as the title's visibility, since a hidden title alone
        // could still leave an empty band on the page.
        QCOMPARE(section->height(), 0.0);
        QVERIFY(!title->isVisible());
        QVERIFY(cards(home).isEmpty());
        // For the empty and the failed load the hidden row is the final state. Only the pending
        // load has an answer still to come.
        if (load != QLatin1String("pending")) {
            return;
        }
        QCOMPARE(m_gateway->releaseHeld(), 1);
        QTRY_COMPARE(cards(home).size(), 3);
        QVERIFY(section->height() > 248);
        // It arrived after the cards: the page still shows its top, the row in view.
        auto* grid = item(home, QStringLiteral("catalogGrid"));
        // The top is measured from the grid's origin because content added above can move that
        // origin away from 0. With an originY of -300 and a topMargin of 20, the top is at -320.
        QCOMPARE(grid->property("contentY").toReal(),
                 grid->property("originY").toReal() - grid->property("topMargin").toReal());
        QVERIFY(title->mapToScene(QPointF(0, 0)).y() >= 0);
        QVERIFY(title->isVisible());
        QCOMPARE(title->property("text").toString(), QStringLiteral("Continuar assistindo"));
    }

    void cardsAreInContinueMode() {
        auto* home = openHome();
        QTRY_COMPARE(cards(home).size(), 3);
        // The gateway's order: the latest play first.
        QCOMPARE(rowOf(home)->items()->items().first().id,
                 devgw::DemoStartingTitles::kMovieInProgress);
        auto* card = cardFor(home, devgw::DemoStartingTitles::kMovieInProgress);
        auto* overlay = item(card, QStringLiteral("continuePlayOverlay"));
        QVERIFY(!overlay->isVisible());
        QVERIFY(hoverUntilHovered(card));
        // Visibility alone would already hold partway through a fade, so full opacity is awaited
        // too.
        QTRY_VERIFY(overlay->isVisible() && overlay->opacity() == 1.0);
        QVERIFY(item(card, QStringLiteral("continueRemoveButton"))->isVisible());
        QVERIFY(!item(card, QStringLiteral("favoriteButton"))->isVisible());
        moveAway();
        QTRY_VERIFY(!overlay->isVisible());
    }

    void removedCardLeavesAtOnceAndARefusalBringsItBack() {
        Override refusal = Override::error(QStringLiteral("Agora nao."));
        // Holding the refusal keeps the time between click and answer open, so that the row with
        // two cards can be seen before the rollback.
        refusal.held = true;
        m_gateway->setOverride(kRemove, refusal);
        auto* home = openHome();
        QTRY_COMPARE(cards(home).size(), 3);
        // The spy has to exist before the click to catch every message. The host is known here
        // only as a QObject, so its signal is named by string and looked up at run time.
        QSignalSpy messages(snackbarHost(home), SIGNAL(shown(QString)));

        // QPointer turns null when the card is destroyed, which is what the later check waits for.
        // A plain pointer would dangle.
        QPointer<QQuickItem> card = cardFor(home, devgw::DemoStartingTitles::kSeriesInProgress);
        QVERIFY(hoverUntilHovered(card));
        auto* remove = item(card, QStringLiteral("continueRemoveButton"));
        QTRY_VERIFY(remove->isVisible());
        click(remove);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QTRY_COMPARE(cards(home).size(), 2);
        QVERIFY(!cardFor(home, devgw::DemoStartingTitles::kSeriesInProgress));
        // The card is let go once its click has returned, not inside it.
        QTRY_VERIFY(card.isNull());
        // The removal is still unanswered at this point, so there is nothing to report yet.
        QCOMPARE(messages.size(), 0);

        QCOMPARE(m_gateway->releaseHeld(), 1);
        QTRY_COMPARE(cards(home).size(), 3);
        QTRY_COMPARE(messages.size(), 1);
        // The row shows its own wording, not the text of the gateway's error.
        QCOMPARE(messages.first().first().toString(),
                 QStringLiteral("Nao foi possivel remover agora."));
        QCOMPARE(snackbarHost(home)->property("text").toString(),
                 QStringLiteral("Nao foi possivel remover agora."));
        QVERIFY(rowOf(home)->hiddenIds().isEmpty());
        QCOMPARE(messages.size(), 1);
    }

    void removedTitleStaysAwayAndANewLoadClearsHiddenIds() {
        auto* home = openHome();
        QTRY_COMPARE(cards(home).size(), 3);
        const qint64 removed = devgw::DemoStartingTitles::kSeriesInProgress;
        auto* card = cardFor(home, removed);
        QVERIFY(hoverUntilHovered(card));
        click(item(card, QStringLiteral("continueRemoveButton")));
        // The card goes before the gateway has answered, so its absence does not prove that a
        // request was sent; the count does.
        QTRY_COMPARE(m_gateway->count(kRemove), 1);
        QTRY_COMPARE(cards(home).size(), 2);
        QCOMPARE(m_gateway->requests(kRemove).first().json.value("item_id", 0), removed);
        // A successful removal leaves the id hidden. It is the next load that clears it.
        QVERIFY(rowOf(home)->hiddenIds().contains(removed));

        // Back from the player: a new load, which the gateway answers without the title.
        m_gateway->clearLog();
        stateOf(home)->refreshAfterPlaybackReturn();
        QTRY_COMPARE(m_gateway->count(kContinue), 1);
        QTRY_VERIFY(settled(home));
        // With no hidden ids left, the two cards below can only come from the gateway's new
        // answer, not from the row's own filter.
        QTRY_VERIFY(rowOf(home)->hiddenIds().isEmpty());
        QTRY_COMPARE(cards(home).size(), 2);
        QVERIFY(!shownIds(home).contains(removed));

        // A later load that lists it again shows it again.
        devgw::Json again = itemsAnswer(0);
        // The answer holds this one title, so an id that was still hidden would leave the row
        // empty and the comparison would fail.
        again["items"].push_back(itemJson(removed, QStringLiteral("series")));
        m_gateway->setOverride(kContinue, Override::success(again));
        stateOf(home)->refreshAfterPlaybackReturn();
        QTRY_COMPARE(shownIds(home), QList<qint64>{removed});
    }

    void anotherProfileClearsHiddenIds() {
        Override refusal = Override::error(QStringLiteral("Agora nao."));
        refusal.held = true;
        m_gateway->setOverride(kRemove, refusal);
        auto* home = openHome();
        QTRY_COMPARE(cards(home).size(), 3);
        auto* row = rowOf(home);
        auto* card = cardFor(home, devgw::DemoStartingTitles::kMovieInProgress);
        QVERIFY(hoverUntilHovered(card));
        click(item(card, QStringLiteral("continueRemoveButton")));
        QTRY_COMPARE(cards(home).size(), 2);
        row->setSession(QVariant::fromValue(demoSession(m_profileId)));
        QVERIFY(!row->hiddenIds().isEmpty());  // the same profile keeps them
        // The refusal is still held, so it is the change of profile that empties the hidden ids
        // and brings the third card back, not the rollback.
        row->setSession(QVariant::fromValue(demoSession(m_profileId + 1)));
        QVERIFY(row->hiddenIds().isEmpty());
        QTRY_COMPARE(cards(home).size(), 3);
        // The refusal goes out only once the request is in: one arriving after this case
        // would meet the next case's gateway, which removes the title for real.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QCOMPARE(m_gateway->releaseHeld(), 1);
    }

    void favouriteMadeElsewhereShowsWithoutANewLoad() {
        auto* home = openHome();
        QTRY_COMPARE(cards(home).size(), 3);
        QTRY_VERIFY(settled(home));
        // Taken after both loads have ended, so an equal count at the end means that the favourite
        // reached the card without another request.
        const int loads = m_gateway->count(kContinue);
        auto* card = cardFor(home, devgw::DemoStartingTitles::kMovieInProgress);
        QVERIFY(!cardStateOf(card)->favorite());
        stateOf(home)->home()->updateFavoriteFromExternal(cardStateOf(card)->item(), true);
        QTRY_VERIFY(cardStateOf(card)->favorite());
        QCOMPARE(m_gateway->count(kContinue), loads);
    }

    void arrowsShowOnHoverOnlyWhenTheListScrolls_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("arrows");
        QTest::newRow("3 cards") << 3 << false;
        QTest::newRow("20 cards") << 20 << true;
    }
    void arrowsShowOnHoverOnlyWhenTheListScrolls() {
        QFETCH(int, count);
        QFETCH(bool, arrows);
        m_gateway->setOverride(kContinue, Override::success(itemsAnswer(count)));
        auto* home = openHome();
        // The model is counted, not the cards, because twenty cards need not all be shown in the
        // window.
        QTRY_COMPARE(rowOf(home)->items()->count(), count);
        QTRY_VERIFY(rowOf(home)->shown());
        auto* section = sectionOf(home);
        auto* list = listOf(home);
        auto* left = item(section, QStringLiteral("continueArrowLeft"));
        auto* right = item(section, QStringLiteral("continueArrowRight"));
        moveAway();
        QTRY_COMPARE(section->property("canScroll").toBool(), arrows);
        // The pointer may have rested on the row when the home came up: the arrows fade out
        // once it has left.
        QTRY_VERIFY(!right->isVisible() && !left->isVisible());
        QVERIFY(hoverUntilHovered(section));
        if (!arrows) {
            QVERIFY(!right->isVisible() && !left->isVisible());
            return;
        }
        // Shown at the start too, left arrow included.
        QTRY_VERIFY(right->isVisible() && right->opacity() == 1.0 && left->isVisible());
        const qreal start = list->property("contentX").toReal();
        const qreal viewport = list->width();
        const qreal end = section->property("maxX").toReal();
        // Makes sure that one full step fits before the end. The first click right and the last
        // click left both rely on it, as they expect an unshortened move.
        QVERIFY(end > start + viewport);
        click(right);
        QTRY_COMPARE(list->property("contentX").toReal(), start + viewport);
        // Each click moves one viewport and the last one stops at the end. From 0, with a viewport
        // of 1000 and an end of 2600, the stops are 1000, 2000 and 2600, and the click left then
        // gives 1600. The limit of ten ends the loop if the end is never reached, and the
        // comparison after it fails.
        for (int i = 0; i < 10 && list->property("contentX").toReal() < end; ++i) {
            const qreal before = list->property("contentX").toReal();
            click(right);
            QTRY_COMPARE(list->property("contentX").toReal(), std::min(end, before + viewport));
        }
        QCOMPARE(list->property("contentX").toReal(), end);
        click(left);
        QTRY_COMPARE(list->property("contentX").toReal(), end - viewport);
        moveAway();
        QTRY_VERIFY(!right->isVisible());
    }

    // A vertical wheel over the row scrolls the page, a horizontal one the row; also when a
    // loaded machine handles the wheel in the same turn as the row's answer, before the next
    // frame has laid the new cards out.
    void wheelOverTheRow_data() {
        QTest::addColumn<bool>("withTheAnswer");
        QTest::newRow("once the row is shown") << false;
        QTest::newRow("in the turn of the row's answer") << true;
    }
    void wheelOverTheRow() {
        QFETCH(bool, withTheAnswer);
        Override answer = Override::success(itemsAnswer(20));
        answer.held = withTheAnswer;
        m_gateway->setOverride(kContinue, answer);
        auto* home = openHome();
        QVERIFY(home);
        auto* grid = item(home, QStringLiteral("catalogGrid"));
        auto* list = listOf(home);
        qreal pageY = 0;
        qreal listX = 0;
        bool wheeled = false;
        // The positions are read just before the wheel events, so the expected values hold
        // wherever the page and the row stand at that moment.
        auto wheelBothWays = [&] {
            pageY = grid->property("contentY").toReal();
            listX = list->property("contentX").toReal();
            wheel(centreOf(list), QPoint(0, -120));
            wheel(centreOf(list), QPoint(-120, 0));
            wheeled = true;
        };
        if (withTheAnswer) {
            QTRY_COMPARE(m_gateway->heldCount(), 1);
            // The listing has to be in first, so that the row's answer is the only load
            // outstanding when it is released.
            QTRY_VERIFY(!stateOf(home)->catalog()->loading());
            // The row shows its cards as soon as they are in its list; the wheel comes then.
            connect(rowOf(home), &ContinueWatchingSectionState::shownChanged, this, [&] {
                if (!wheeled && rowOf(home)->shown()) {
                    wheelBothWays();
                }
            });
            m_gateway->releaseHeld();
            QTRY_VERIFY(wheeled);
            // The handler refers to local variables of this function, while its context, the test
            // object, outlives the call. Left connected, a later signal would reach variables that
            // no longer exist.
            disconnect(rowOf(home), &ContinueWatchingSectionState::shownChanged, this, nullptr);
        } else {
            QTRY_VERIFY(rowOf(home)->shown());
            QTRY_VERIFY(settled(home));
            wheelBothWays();
        }
        // Each event may move only its own axis. From 0 and 0 both end at 120; had the row taken
        // the vertical event as well, its position would differ.
        QTRY_COMPARE(list->property("contentX").toReal(), listX + 120);
        QCOMPARE(grid->property("contentY").toReal(), pageY + 120);
        QTRY_VERIFY(settled(home));
        // Checked again once everything has loaded, because a late layout of the new cards must
        // not shift the page.
        QCOMPARE(grid->property("contentY").toReal(), pageY + 120);
    }

    void playPicksTheSource_data() {
        QTest::addColumn<QString>("resolve");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<qint64>("expected");  // -1: nothing plays
        // The value unused matches no branch in the test, so the detail gets no override, and the
        // test expects no request for it.
        QTest::newRow("resolve answered: its source") << "answer"
                                                      << "unused" << qint64(4242);
        QTest::newRow("resolve failing: the detail's newest started source")
            << "fail"
            << "two started" << qint64(502);
        QTest::newRow("resolve failing, no active source: nothing") << "fail"
                                                                    << "inactive" << qint64(-1);
        QTest::newRow("resolve and detail failing: nothing, busy cleared") << "fail"
                                                                           << "fail" << qint64(-1);
    }
    void playPicksTheSource() {
        QFETCH(QString, resolve);
        QFETCH(QString, detail);
        QFETCH(qint64, expected);
        const qint64 id = 7000;
        m_gateway->setOverride(kContinue, Override::success(itemsAnswer(1, id)));
        if (resolve == QLatin1String("answer")) {
            devgw::Json dados = devgw::Json::object();
            dados["item"] = itemJson(id);
            // No other source in this test has the id 4242, so a player opened with it must have
            // taken the source from the resolve answer.
            dados["source"] = sourceJson(id, {.id = 4242, .position = 70});
            dados["strategy"] = "continue_source";
            m_gateway->setOverride(kResolve, Override::success(dados));
        } else {
            m_gateway->setOverride(kResolve, Override::error(QStringLiteral("Sem escolha.")));
        }
        // Source 501 is further along, at 600, but was played last week; 502 is only at 30 but was
        // played today. Expecting 502 shows that the date decides, not the progress.
        if (detail == QLatin1String("two started")) {
            m_gateway->setOverride(kDetail,
                                   Override::success(detailAnswer(
                                       id, {{.id = 501, .position = 600, .lastPlayed = kLastWeek},
                                            {.id = 502, .position = 30, .lastPlayed = kToday}})));
        } else if (detail == QLatin1String("inactive")) {
            // The one source has progress but is not active, so it must be passed over even with
            // no other to choose.
            m_gateway->setOverride(
                kDetail, Override::success(
                             detailAnswer(id, {{.id = 501, .position = 600, .active = false}})));
        } else if (detail == QLatin1String("fail")) {
            m_gateway->setOverride(kDetail, Override::error(QStringLiteral("Sem detalhe.")));
        }
        auto* home = openHome();
        QTRY_COMPARE(cards(home).size(), 1);
        QTRY_VERIFY(settled(home));
        auto* card = cards(home).first();
        auto* state = cardStateOf(card);
        QVERIFY(hoverUntilHovered(card));
        auto* play = item(card, QStringLiteral("continuePlayButton"));
        QTRY_VERIFY(play->isVisible());
        click(play);
        QTRY_COMPARE(m_gateway->count(kResolve), 1);
        // The request has to carry the item's continue source, which for item 7000 is 70000. A
        // missing key reads as 0 and fails the comparison.
        QCOMPARE(m_gateway->requests(kResolve).first().json.value("continue_source_id", 0),
                 id * 10);

        if (expected < 0) {
            // The detail request is awaited first, so that playing is read after the fallback has
            // begun and not before the click has taken effect. The depth of 1 then shows that no
            // player was opened.
            QTRY_COMPARE(m_gateway->count(kDetail), 1);
            QTRY_VERIFY(!state->playing());
            QCOMPARE(navigator()->depth(), 1);
            return;
        }
        QTRY_COMPARE(navigator()->depth(), 2);
        auto* player = navigator()->currentItem();
        QCOMPARE(player->objectName(), QStringLiteral("playerView"));
        QCOMPARE(player->property("source").value<CatalogSourceModel>().id, expected);
        QCOMPARE(player->property("item").value<CatalogItemModel>().id, id);
        QCOMPARE(player->property("startFullscreen").toBool(), false);
        // The detail is a fallback: it is requested once when resolve fails and not at all when
        // resolve answers.
        QCOMPARE(m_gateway->count(kDetail), resolve == QLatin1String("answer") ? 0 : 1);
        QVERIFY(state->playing());

        // Closing the player reloads the row and the listing, once each.
        m_gateway->clearLog();
        QVERIFY(navigator()->pop());
        QTRY_COMPARE(navigator()->depth(), 1);
        QTRY_COMPARE(m_gateway->count(kContinue), 1);
        QTRY_COMPARE(m_gateway->count(kListing), 1);
        QTRY_VERIFY(settled(home));
        // The card is looked up again, because the reload may have replaced the one that was
        // clicked along with its state.
        QTRY_VERIFY(!cards(home).isEmpty() && !cardStateOf(cards(home).first())->playing());
        // The waits above pass as soon as a count reaches 1. Comparing again after both loads have
        // ended catches a second request.
        QCOMPARE(m_gateway->count(kContinue), 1);
        QCOMPARE(m_gateway->count(kListing), 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class; without it the test would not link.
QTEST_MAIN(TestContinueWatching)
#include "tst_continue_watching.moc"
