// The Trakt page's reconciliation review through TraktViewState against the development
// gateway's 45 entries: the range and paging, rows held while a load runs, sending and
// ignoring one entry, sending a page, failures that reload nothing, loads dropped while
// one runs, and the export panel's gating.
#include <QTest>

#include "fake_gateway.h"
#include "run_task.h"
#include "store/auth_store.h"
#include "store/demo_catalog.h"
#include "test_env.h"
#include "trakt_test_util.h"
#include "view/trakt/trakt_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The endpoint names serve both as override keys and as request log filters. A mistyped one would
// let a check for zero requests pass without testing anything.
const QString kList = QStringLiteral("trakt_reconciliation_list");
const QString kSend = QStringLiteral("trakt_reconciliation_send");
const QString kIgnore = QStringLiteral("trakt_reconciliation_ignore");
const QString kSendPage = QStringLiteral("trakt_reconciliation_send_page");

// Builds a list answer by hand. Ids count up from 501 and the total is free of the number of
// items, so pageAnswer(3, 40, {}) is an empty third page of a list said to hold 40.
devgw::Json pageAnswer(int page, int total, const QStringList& confidences) {
    devgw::Json items = devgw::Json::array();
    int id = 500;
    for (const QString& c : confidences) {
        devgw::Json item = devgw::Json::object();
        item["id"] = ++id;
        item["candidate"] = devgw::Json::object();
        // The confidence goes in exactly as given, so a test can pass an empty string or odd
        // letter case.
        item["candidate"]["match_confidence"] = c.toStdString();
        items.push_back(item);
    }
    devgw::Json dados = devgw::Json::object();
    dados["page"] = page;
    dados["page_size"] = 20;
    dados["total"] = total;
    dados["items"] = items;
    return dados;
}

}  // namespace

// One gateway serves the whole run, while each test that opens the page gets its own
// TraktViewState. The usual order in a test is importDone(), then openReview(), then overrides for
// the step under test.
class TestTraktReview : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    // Owns the page under test. The helpers return plain pointers into it, which stay valid until
    // cleanup() or another openPage().
    std::unique_ptr<TraktViewState> m_state;

    // The profile is linked and its import done: the gateway holds the list.
    void importDone() {
        // Writes straight into the gateway's state, with no request made. A page that is already
        // open sees nothing of it until it loads again, which is why exportPanelGating() reloads
        // after this call.
        devgw::TraktProfileState& profile = traktProfile(*m_gateway);
        devgw::TraktImportJob job;
        job.id = 1;
        job.status = QStringLiteral("done");
        profile.job = job;
        // The list is derived from the demo catalogue for the demo account and its first profile.
        // The 45 entries and the "de 45" texts in the tests rest on this result.
        auto& auth = m_gateway->gateway().state<devgw::AuthStore>();
        m_gateway->gateway().state<devgw::TraktStore>().buildReconciliation(
            profile, m_gateway->gateway().state<devgw::DemoCatalog>(), auth.demoAccountId(),
            m_gateway->demoProfileId(0));
    }

    // Returns null when the page does not get ready in time. QVERIFY can only leave a void
    // function, so callers check the pointer themselves before using it.
    TraktViewState* openPage() {
        m_state = std::make_unique<TraktViewState>(fastTraktTimings());
        m_state->setSession(traktSession(*m_gateway));
        m_state->start();
        // Waits for the list to be in and for one status request to be logged. The count of
        // exactly 1 depends on init() having emptied the log, so the page is opened once per test.
        const bool ready = waitUntil([&] {
            return m_state->phase() == QLatin1String("loaded") && m_state->reconciliationPage() &&
                   !m_state->reconciliationLoading() &&
                   m_gateway->count(QStringLiteral("trakt_import_watched_status")) == 1;
        });
        return ready ? m_state.get() : nullptr;
    }

    // Needs importDone() beforehand. Without a finished job the wait below runs out and the caller
    // gets null.
    TraktViewState* openReview() {
        TraktViewState* state = openPage();
        if (!state) {
            return nullptr;
        }
        // The status answer may come after the list's; the review needs the job.
        if (!waitUntil([&] { return state->importDone(); })) {
            return nullptr;
        }
        // Both conditions are awaited because a running load disables every row, and a test that
        // read its buttons too early would see them all off.
        state->openReconciliation();
        const bool open =
            waitUntil([&] { return state->gridVisible() && !state->reconciliationLoading(); });
        return open ? state : nullptr;
    }

    // Gives an unwanted request time to show up before a test claims that there was none. A full
    // round trip to the gateway is made, and then the pending events run. It adds a trakt_status
    // request to the log, which the counts taken after it do not look at.
    void settle() {
        const QString token = m_gateway->demoToken();
        (void)runTask(TraktService().status(token));
        QCoreApplication::processEvents();
    }

    // An index past the end gives an empty map, whose fields read as false, 0 or "". Tests that
    // expect false therefore check the number of rows first or know that the row exists.
    QVariantMap row(int index) const { return m_state->rows().value(index).toMap(); }

    // The ids of the reliable rows on screen, in order.
    QList<qint64> reliableShown() const {
        // Reads the rows as they are now. A successful send reloads the page, so a test must take
        // this list before it sends.
        QList<qint64> ids;
        for (const QVariant& r : m_state->rows()) {
            if (r.toMap()["confidenceHigh"].toBool()) {
                ids.append(r.toMap()["id"].toLongLong());
            }
        }
        return ids;
    }
    // Lists the ids in the order they reached the gateway, refused sends included, so it can be
    // compared directly with reliableShown().
    QList<qint64> sentIds() const {
        QList<qint64> ids;
        for (const auto& request : m_gateway->requests(kSend)) {
            ids.append(request.json["id"].get<qint64>());
        }
        return ids;
    }
    // Asks the gateway's own list rather than the rows on screen, which can be out of date.
    bool onGateway(qint64 id) {
        for (const auto& entry : traktProfile(*m_gateway).reconciliation) {
            if (entry.id == id) {
                return true;
            }
        }
        return false;
    }
    // Shows the second page and waits for it.
    bool secondPage(TraktViewState* state) {
        // Works from page 1 of the untouched list. After an entry has gone the text would end in
        // "de 44" and this wait would run out.
        state->nextPage();
        return waitUntil([&] {
            return state->rangeText() == QLatin1String("21-40 de 45") &&
                   !state->reconciliationLoading();
        });
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportPanelGating();
    void rangeAndPaging();
    void shrunkenLastPage();
    void noReliableEntry();
    void loadInFlightHoldsEveryRow();
    void loadDuringLoadIsDropped();
    void sendOneEntry();
    void ignoreOneEntry();
    void itemFailureReloadsNothing_data();
    void itemFailureReloadsNothing();
    void sendPage();
    void sendPageFailureReloadsNothing();
    void sendPageSendsOnlyTheEntriesShown();
    void sendPageHeldBackWhileTheListMayChange_data();
    void sendPageHeldBackWhileTheListMayChange();
    void emptyListShowsNoGrid();
    void reloadReturnsToPageOne();
    void closedPageTakesNoAnswer();
};

void TestTraktReview::initTestCase() {
    // The gateway is put in place before any test builds a view state or a service that would call
    // it.
    m_gateway = std::make_unique<FakeGateway>();
    m_gateway->useAsGateway();
}

// Counts start at zero and no answer is left over from the test before. The link is made after the
// reset so that it stands. There is no import yet, so a test that needs the list calls
// importDone().
void TestTraktReview::init() {
    m_gateway->clearOverrides();
    m_gateway->clearLog();
    resetTrakt(*m_gateway);
    linkTrakt(*m_gateway);
}

void TestTraktReview::cleanup() {
    // The page goes first, so that an answer released on the next line finds no state from the
    // finished test. Releasing then keeps held requests out of the next test's heldCount().
    m_state.reset();
    m_gateway->releaseHeld();
}

void TestTraktReview::exportPanelGating() {
    // Before any import the gateway has no list and the review cannot open.
    TraktViewState* state = openPage();
    QVERIFY(state);
    QCOMPARE(
        state->exportText(),
        QStringLiteral("Importe primeiro o historico do Trakt para calcular a diferenca local."));
    QVERIFY(!state->reviewButtonEnabled());
    importDone();
    // The finished import exists only on the gateway so far; the open page learns of it through
    // this reload.
    state->reload();
    QTRY_VERIFY(state->importDone());
    // The page pointer can be followed here because openPage() waited for a first page, even
    // though that one came before the import.
    QTRY_COMPARE(state->reconciliationPage()->total, qint64(45));
    QCOMPARE(state->exportText(),
             QStringLiteral("45 item(ns) locais podem ser revisados antes de qualquer envio."));
    QVERIFY(state->reviewButtonEnabled());
    QVERIFY(!state->gridVisible());
    state->openReconciliation();
    // Opening takes effect before any event runs: the review is open and its button is off at
    // once, while the grid is waited for below.
    QVERIFY(state->reconciliationOpen());
    QVERIFY(!state->reviewButtonEnabled());
    QTRY_VERIFY(state->gridVisible());
}

void TestTraktReview::rangeAndPaging() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    QCOMPARE(state->rangeText(), QStringLiteral("1-20 de 45"));
    QCOMPARE(state->rows().size(), qsizetype(20));
    QVERIFY(!state->previousEnabled());
    QVERIFY(state->nextEnabled());
    state->nextPage();
    // Next is off here because a load has just begun, not because the end is reached: page 2 of 3
    // is still to come.
    QVERIFY(!state->nextEnabled());
    QTRY_COMPARE(state->rangeText(), QStringLiteral("21-40 de 45"));
    // The range alone is not enough to go on. Another page asked for while a load runs is dropped,
    // and the test would then wait in vain for 41-45.
    QTRY_VERIFY(!state->reconciliationLoading());
    state->nextPage();
    // Page 3 begins at (3 - 1) * 20 + 1 = 41 and would end at 60, but the total cuts it to 45.
    // That leaves 5 rows and no next page.
    QTRY_COMPARE(state->rangeText(), QStringLiteral("41-45 de 45"));
    QTRY_VERIFY(!state->reconciliationLoading());
    QCOMPARE(state->rows().size(), qsizetype(5));
    QVERIFY(!state->nextEnabled());
    QVERIFY(state->previousEnabled());
    state->previousPage();
    QTRY_COMPARE(state->rangeText(), QStringLiteral("21-40 de 45"));
    const auto pages = m_gateway->requests(kList);
    // The text could also come from a kept page, so the log confirms that going back asked the
    // gateway for page 2 again.
    QCOMPARE(pages.last().json["page"], devgw::Json(2));
}

void TestTraktReview::shrunkenLastPage() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    // Plays a list that shrank to 40 entries while the user was moving to page 3, which then has
    // nothing on it.
    m_gateway->setOverride(kList, Override::success(pageAnswer(3, 40, {})));
    runTask(state->loadReconciliation(3));
    QCOMPARE(state->rows().size(), qsizetype(0));
    // The start comes from the page number, 2 * 20 + 1 = 41, and the end is cut to the total of
    // 40, so the range runs backwards. The grid stays because the total is above zero, and
    // Previous is the way out.
    QCOMPARE(state->rangeText(), QStringLiteral("41-40 de 40"));
    QVERIFY(state->gridVisible());
    QVERIFY(state->previousEnabled());
    QVERIFY(!state->nextEnabled());
    // With the override gone the real list answers again, hence 45 and not 40 in the last check.
    m_gateway->clearOverride(kList);
    state->previousPage();
    QTRY_COMPARE(state->rangeText(), QStringLiteral("21-40 de 45"));
}

void TestTraktReview::noReliableEntry() {
    importDone();
    // Set before the page opens, since the first load already happens there. "High" with a capital
    // and an empty value both count as unreliable: the match is on the exact word "high".
    m_gateway->setOverride(kList, Override::success(pageAnswer(1, 3, {"medium", "High", ""})));
    TraktViewState* state = openReview();
    QVERIFY(state);
    QCOMPARE(state->rows().size(), qsizetype(3));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(row(i)["sendEnabled"].toBool(), false);
        QCOMPARE(row(i)["ignoreEnabled"].toBool(), true);
        QCOMPARE(row(i)["confidenceHigh"].toBool(), false);
    }
    // Sending a page needs at least one reliable entry on it, and this page has three rows but
    // none to send.
    QVERIFY(!state->sendPageEnabled());
}

void TestTraktReview::loadInFlightHoldsEveryRow() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    // The starting point matters: if row 0 could not be sent now, finding it disabled during the
    // load would prove nothing.
    QVERIFY(row(0)["sendEnabled"].toBool());
    QVERIFY(state->sendPageEnabled());
    m_gateway->setOverride(kList, Override::heldBack());
    state->nextPage();
    // Waits until the request is really parked at the gateway, so the checks that follow run in
    // the middle of a load.
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    QVERIFY(state->reconciliationLoading());
    for (const QVariant& r : state->rows()) {
        QVERIFY(r.toMap()["busy"].toBool());
        QVERIFY(!r.toMap()["sendEnabled"].toBool());
        QVERIFY(!r.toMap()["ignoreEnabled"].toBool());
    }
    QVERIFY(!state->previousEnabled());
    QVERIFY(!state->nextEnabled());
    QVERIFY(!state->sendPageEnabled());
    m_gateway->releaseHeld();
    QTRY_VERIFY(!state->reconciliationLoading());
    QVERIFY(!row(0)["busy"].toBool());
}

void TestTraktReview::loadDuringLoadIsDropped() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    const int before = m_gateway->count(kList);
    m_gateway->setOverride(kList, Override::heldBack());
    (void)state->loadReconciliation(2);
    (void)state->loadReconciliation(3);
    // The two calls above ran back to back with no events between them, so the second met a load
    // already started. Just one request may be waiting.
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    // Cleared before the release, so that a second load starting late would be answered and
    // counted instead of being held out of sight.
    m_gateway->clearOverride(kList);
    m_gateway->releaseHeld();
    QTRY_VERIFY(!state->reconciliationLoading());
    settle();
    QCOMPARE(m_gateway->count(kList), before + 1);
    // Page 2 on screen shows that the first request won and that the one for page 3 was dropped,
    // not queued for later.
    QCOMPARE(state->reconciliationPage()->page, qint64(2));
}

void TestTraktReview::sendOneEntry() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    // The test works on page 2 so that a reload falling back to page 1 would be noticed.
    state->nextPage();
    QTRY_COMPARE(state->rangeText(), QStringLiteral("21-40 de 45"));
    QTRY_VERIFY(!state->reconciliationLoading());
    // The first reliable entry of the page.
    int index = 0;
    while (!row(index)["confidenceHigh"].toBool()) {
        ++index;
    }
    const qint64 id = row(index)["id"].toLongLong();
    // Holds one send only. A wrongly repeated send would get a normal answer and raise the count.
    m_gateway->setOverrideOnce(kSend, Override::heldBack());
    state->sendItem(id);
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    QVERIFY(row(index)["busy"].toBool());
    QVERIFY(!row(index)["sendEnabled"].toBool());
    // A single entry on its way also counts as a Trakt operation, and the account cannot be
    // disconnected until it is over.
    QVERIFY(state->traktOperationBusy());
    QVERIFY(!state->disconnectEnabled());
    // Other rows stay usable; the same entry cannot go twice.
    const int other = index == 0 ? 1 : 0;
    QVERIFY(row(other)["ignoreEnabled"].toBool());
    state->sendItem(id);
    // A second send would have reached the gateway before this later call came back.
    settle();
    QCOMPARE(m_gateway->count(kSend), 1);
    QCOMPARE(m_gateway->heldCount(), 1);
    // Taken before the release, since the reload follows the successful answer.
    const int lists = m_gateway->count(kList);
    m_gateway->releaseHeld();
    QTRY_VERIFY(state->busyItemIds().isEmpty());
    settle();
    QCOMPARE(m_gateway->count(kSend), 1);
    QCOMPARE(state->feedback(), QStringLiteral("Registro enviado ao Trakt."));
    // The page on screen came again, without the entry.
    QCOMPARE(m_gateway->count(kList), lists + 1);
    QCOMPARE(m_gateway->requests(kList).last().json["page"], devgw::Json(2));
    // One entry less makes 44, and page 2 is still full because an entry from page 3 moved up.
    QCOMPARE(state->rangeText(), QStringLiteral("21-40 de 44"));
    for (const QVariant& r : state->rows()) {
        QVERIFY(r.toMap()["id"].toLongLong() != id);
    }
}

void TestTraktReview::ignoreOneEntry() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    int index = 0;
    while (row(index)["confidenceHigh"].toBool()) {
        ++index;
    }
    const qint64 id = row(index)["id"].toLongLong();
    // An entry that needs review can only be ignored.
    QVERIFY(!row(index)["sendEnabled"].toBool());
    QVERIFY(row(index)["ignoreEnabled"].toBool());
    state->ignoreItem(id);
    // The next checks do not wait, so they rely on the id staying busy until the reloaded page is
    // in. The range then already shows 44.
    QTRY_VERIFY(state->busyItemIds().isEmpty());
    QCOMPARE(state->feedback(), QStringLiteral("Item removido da lista de envio ao Trakt."));
    QCOMPARE(state->rangeText(), QStringLiteral("1-20 de 44"));
}

void TestTraktReview::itemFailureReloadsNothing_data() {
    QTest::addColumn<bool>("send");
    QTest::newRow("send") << true;
    QTest::newRow("ignore") << false;
}

void TestTraktReview::itemFailureReloadsNothing() {
    QFETCH(bool, send);
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    // Stays in force for the whole test, so a hidden second try would fail as well.
    m_gateway->setOverride(send ? kSend : kIgnore,
                           Override::error(QStringLiteral("Trakt indisponivel.")));
    const int lists = m_gateway->count(kList);
    // The first row of page 1 is a reliable entry, so the same row can be used for both sending
    // and ignoring.
    const qint64 id = row(0)["id"].toLongLong();
    if (send) {
        state->sendItem(id);
    } else {
        state->ignoreItem(id);
    }
    QTRY_VERIFY(state->busyItemIds().isEmpty());
    QCOMPARE(state->feedback(), QStringLiteral("Trakt indisponivel."));
    QCOMPARE(m_gateway->count(kList), lists);
    QCOMPARE(row(0)["id"].toLongLong(), id);
    // The entry is free again after the failure, and the user can try once more or ignore it.
    QVERIFY(row(0)["ignoreEnabled"].toBool());
}

void TestTraktReview::sendPage() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    QVERIFY(secondPage(state));
    const QList<qint64> reliable = reliableShown();
    // With more than two entries, one refusal still leaves several successes, and the two numbers
    // in the feedback cannot be mixed up.
    QVERIFY(reliable.size() > 2);
    // The first entry's send is held, then refused; the others go.
    Override refused = Override::error(QStringLiteral("Trakt indisponivel."));
    // Held and refused together: the first send waits, which gives time to look at the busy state,
    // and fails once released.
    refused.held = true;
    m_gateway->setOverrideOnce(kSend, refused);
    const int lists = m_gateway->count(kList);
    state->sendPage();
    QVERIFY(state->sendingPage());
    QVERIFY(!state->sendPageEnabled());
    QVERIFY(state->traktOperationBusy());
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    // The entry on its way shows it in its row.
    QVERIFY(state->busyItemIds().contains(reliable.first()));
    // A second press while the page is being sent must do nothing. Otherwise ids would appear
    // twice in sentIds() below.
    state->sendPage();
    m_gateway->releaseHeld();
    QTRY_VERIFY(!state->sendingPage());
    // The page goes out as single sends, one request per reliable entry, and the gateway's own
    // page operation is not used.
    QCOMPARE(m_gateway->count(kSendPage), 0);
    QCOMPARE(sentIds(), reliable);
    QCOMPARE(
        state->feedback(),
        QStringLiteral("Pagina processada: %1 enviado(s), 1 falha(s).").arg(reliable.size() - 1));
    // One reload for the whole page, not one per entry. With 5 reliable entries, 4 would leave the
    // list and the total would be 45 - 4 = 41.
    QCOMPARE(m_gateway->count(kList), lists + 1);
    QCOMPARE(m_gateway->requests(kList).last().json["page"], devgw::Json(2));
    QCOMPARE(state->reconciliationPage()->total, qint64(45 - (reliable.size() - 1)));
    QVERIFY(onGateway(reliable.first()));
    QVERIFY(state->busyItemIds().isEmpty());
    // The refused entry is still on the reloaded page, so there is something left to send.
    QVERIFY(state->sendPageEnabled());
}

void TestTraktReview::sendPageFailureReloadsNothing() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    m_gateway->setOverride(kSend, Override::error(QStringLiteral("Envio recusado.")));
    const int lists = m_gateway->count(kList);
    state->sendPage();
    QTRY_VERIFY(!state->sendingPage());
    // When no entry gets through, the gateway's message is shown instead of the counts of sent and
    // failed.
    QCOMPARE(state->feedback(), QStringLiteral("Envio recusado."));
    // The first refusal does not stop the run; each reliable entry is tried. Since none left the
    // list, no reload follows.
    QCOMPARE(m_gateway->count(kSend), reliableShown().size());
    QCOMPARE(m_gateway->count(kList), lists);
    QVERIFY(state->sendPageEnabled());
}

// The list shrank on the gateway after the page was shown (an entry of page 1 went
// elsewhere): its page 2 now begins one entry later and ends with the 41st. Only what is
// on screen goes.
void TestTraktReview::sendPageSendsOnlyTheEntriesShown() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    QVERIFY(secondPage(state));
    // A reference to the gateway's own list, so the removal below happens behind the back of the
    // open page.
    auto& list = traktProfile(*m_gateway).reconciliation;
    // Index 40 is the first entry of page 3. Once the first entry is removed it moves to index 39,
    // the last place of page 2, which covers indexes 20 to 39.
    const qint64 fortyFirst = list.at(40).id;
    // It has to be reliable. An unreliable entry would be left out anyway, and its staying behind
    // would say nothing.
    QCOMPARE(list.at(40).candidate["match_confidence"], devgw::Json("high"));
    list.removeFirst();
    const QList<qint64> reliable = reliableShown();
    QVERIFY(!reliable.contains(fortyFirst));
    QVERIFY(state->sendPageEnabled());
    state->sendPage();
    QTRY_VERIFY(!state->sendingPage());
    QCOMPARE(sentIds(), reliable);
    QCOMPARE(m_gateway->count(kSendPage), 0);
    QVERIFY(onGateway(fortyFirst));
    for (const qint64 id : reliable) {
        QVERIFY(!onGateway(id));
    }
    QCOMPARE(state->feedback(),
             QStringLiteral("Pagina processada: %1 enviado(s), 0 falha(s).").arg(reliable.size()));
}

void TestTraktReview::sendPageHeldBackWhileTheListMayChange_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("an entry's send in flight") << "send";
    QTest::newRow("an entry's ignore in flight") << "ignore";
    QTest::newRow("page stale after an ignore") << "stale";
}

void TestTraktReview::sendPageHeldBackWhileTheListMayChange() {
    QFETCH(QString, what);
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    QVERIFY(secondPage(state));
    QVERIFY(state->sendPageEnabled());
    const QList<qint64> reliable = reliableShown();
    // A send needs a reliable entry, while an ignore takes whichever row comes first.
    const qint64 id = what == QLatin1String("send") ? reliable.first() : row(0)["id"].toLongLong();
    if (what == QLatin1String("stale")) {
        // The ignore goes through; the reload of the page after it fails.
        m_gateway->setOverride(kList, Override::error(QStringLiteral("Falhou.")));
        state->ignoreItem(id);
        QTRY_VERIFY(state->busyItemIds().isEmpty() && !state->reconciliationLoading());
        QVERIFY(!onGateway(id));
        // The failed reload left the old page up: it still says 45 although the gateway holds one
        // entry less. That mismatch is what makes the page stale.
        QCOMPARE(state->rangeText(), QStringLiteral("21-40 de 45"));
    } else {
        m_gateway->setOverride(what == QLatin1String("send") ? kSend : kIgnore,
                               Override::heldBack());
        what == QLatin1String("send") ? state->sendItem(id) : state->ignoreItem(id);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
    }
    QVERIFY(!state->sendPageEnabled());
    // Calls the method despite the disabled button, to show that the state itself refuses and does
    // not leave it to the view.
    state->sendPage();
    QVERIFY(!state->sendingPage());
    settle();
    // In the send case the one request is the single entry's own; the page added none.
    QCOMPARE(m_gateway->count(kSend), what == QLatin1String("send") ? 1 : 0);
    QCOMPARE(m_gateway->count(kSendPage), 0);
    // Once the page is the gateway's again, the page can go.
    m_gateway->clearOverrides();
    // The overrides are gone by now, so the reload after the released answer reaches the real
    // list.
    m_gateway->releaseHeld();
    QTRY_VERIFY(state->busyItemIds().isEmpty());
    if (what == QLatin1String("stale")) {
        // In the stale case nothing is held and no reload is due, so a fresh page has to be
        // fetched by hand.
        state->previousPage();
        QTRY_VERIFY(state->reconciliationPage()->page == 1 && !state->reconciliationLoading());
    }
    QTRY_VERIFY(!state->reconciliationLoading());
    QVERIFY(state->sendPageEnabled());
}

void TestTraktReview::emptyListShowsNoGrid() {
    importDone();
    // In place before the page opens, so the very first load already reports a total of 0.
    m_gateway->setOverride(kList, Override::success(pageAnswer(1, 0, {})));
    TraktViewState* state = openPage();
    QVERIFY(state);
    QTRY_VERIFY(state->importDone());
    state->openReconciliation();
    QTRY_VERIFY(!state->reconciliationLoading());
    QVERIFY(state->reconciliationOpen());
    // The review counts as open, yet there is no grid. A total of zero hides it, unlike an empty
    // page of a longer list in shrunkenLastPage().
    QVERIFY(!state->gridVisible());
    QCOMPARE(state->exportText(),
             QStringLiteral("Nenhum item local pendente de envio ao Trakt foi encontrado."));
}

void TestTraktReview::reloadReturnsToPageOne() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    state->nextPage();
    QTRY_COMPARE(state->rangeText(), QStringLiteral("21-40 de 45"));
    QTRY_VERIFY(!state->reconciliationLoading());
    // The reload goes back to page 1 but does not close the review.
    state->reload();
    QTRY_COMPARE(state->rangeText(), QStringLiteral("1-20 de 45"));
    QVERIFY(state->reconciliationOpen());
    // A failed load keeps the page on screen.
    m_gateway->setOverride(kList, Override::error(QStringLiteral("Falhou.")));
    state->nextPage();
    QTRY_VERIFY(!state->reconciliationLoading());
    QCOMPARE(state->rangeText(), QStringLiteral("1-20 de 45"));
    // A failed list load leaves no feedback message, unlike a failed send or ignore.
    QVERIFY(!state->hasFeedback());
}

void TestTraktReview::closedPageTakesNoAnswer() {
    importDone();
    TraktViewState* state = openReview();
    QVERIFY(state);
    m_gateway->setOverrideOnce(kSend, Override::heldBack());
    const qint64 id = row(0)["id"].toLongLong();
    state->sendItem(id);
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    // The page is closed while its send is still at the gateway. The object itself lives on in
    // m_state, so it can be examined afterwards.
    state->dispose();
    const int lists = m_gateway->count(kList);
    m_gateway->releaseHeld();
    settle();
    QCOMPARE(m_gateway->count(kList), lists);
    // The late answer is not acted on at all: the id stays marked as busy, and neither feedback
    // nor a reload follows.
    QVERIFY(state->busyItemIds().contains(id));
    QVERIFY(!state->hasFeedback());
}

// No widgets are involved, so a core application is enough; its event loop drives the requests and
// the QTRY waits.
QTEST_GUILESS_MAIN(TestTraktReview)
#include "tst_trakt_review.moc"
