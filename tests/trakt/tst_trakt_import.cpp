// The Trakt page's watched-history import through TraktViewState against the development
// gateway: the loop's limit of processing calls and its pauses, the ways it stops, the
// feedback lines, the list reload after a run, failures, the controls it holds back,
// and the page closing mid-run.
#include <QTest>

#include "fake_gateway.h"
#include "run_task.h"
#include "store/demo_catalog.h"
#include "test_env.h"
#include "trakt_test_util.h"
#include "view/trakt/trakt_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The same names pick the endpoint to override and the log entries to count, so an override and
// its call count always speak of the same endpoint.
const QString kStart = QStringLiteral("trakt_import_watched_start");
const QString kProcess = QStringLiteral("trakt_import_watched_process_next");
const QString kStatus = QStringLiteral("trakt_import_watched_status");
const QString kList = QStringLiteral("trakt_reconciliation_list");

// Without a page count the key is sent as null, not left out, and the page then drops the "de N"
// part: ("shows", 2, 5) reads "series pagina 2 de 5", ("movies", 3) reads "filmes pagina 3".
devgw::Json jobJson(const char* status, const char* type = "movies", int page = 1,
                    std::optional<int> pageCount = std::nullopt) {
    devgw::Json job = devgw::Json::object();
    job["status"] = status;
    job["current_type"] = type;
    job["current_page"] = page;
    // Both branches are wrapped in Json because int and nullptr have no common type for the
    // conditional operator.
    job["page_count"] = pageCount ? devgw::Json(*pageCount) : devgw::Json(nullptr);
    return job;
}

devgw::Json startAnswer(const devgw::Json& job) {
    devgw::Json dados = devgw::Json::object();
    dados["job"] = job;
    dados["worker_started"] = false;
    return dados;
}

// Passing nullopt leaves the "job" key out altogether, which is the answer
// answerWithoutJobKeepsTheLast needs.
devgw::Json processAnswer(bool processed, std::optional<devgw::Json> job) {
    devgw::Json dados = devgw::Json::object();
    dados["processed"] = processed;
    if (job) {
        dados["job"] = *job;
    }
    return dados;
}

// The closing line of a run that stops while its job is still unfinished, whether the call limit
// or a "processed": false ended it.
const QString kContinues = QStringLiteral(
    "A importacao continua em andamento. Toque em importar novamente para continuar.");

}  // namespace

// One gateway serves all the cases, while each case opens its own page. A case sets its overrides
// first, opens the page, takes its baseline counts, calls importWatched() and waits for
// importing() to fall before it checks counts and feedback.
class TestTraktImport : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    // Declared after the gateway, so it is destroyed before it.
    std::unique_ptr<TraktViewState> m_state;
    // Feedback lines in the order they appeared. A later line replaces an earlier one on the page,
    // so progress lines can be checked only from this record.
    QStringList m_feedbacks;

    // Gives null when the page does not get ready in time, so each caller checks the pointer
    // before using it. The list load must be over by then, or the baselines the cases take next
    // could still move.
    TraktViewState* openPage() {
        m_state = std::make_unique<TraktViewState>(fastTraktTimings());
        m_state->setSession(traktSession(*m_gateway));
        m_feedbacks.clear();
        // Connected before start() so that no line is missed. The m_state test matters during
        // cleanup: reset() empties the pointer before it deletes the page, so a late signal finds
        // null.
        connect(m_state.get(), &TraktViewState::changed, this, [this] {
            // The signal can fire again with the feedback unchanged; only a line that differs from
            // the last one is added.
            if (m_state && m_state->hasFeedback() &&
                (m_feedbacks.isEmpty() || m_feedbacks.last() != m_state->feedback())) {
                m_feedbacks.append(m_state->feedback());
            }
        });
        m_state->start();
        const bool ready = waitUntil([&] {
            return m_state->phase() == QLatin1String("loaded") &&
                   !m_state->reconciliationLoading() && m_gateway->count(kStatus) == 1;
        });
        return ready ? m_state.get() : nullptr;
    }

    // Makes one full round trip, so that requests sent earlier have had time to reach the
    // gateway's log. It adds one trakt_status request of its own, which a case counting that
    // endpoint must allow for.
    void settle() {
        const QString token = m_gateway->demoToken();
        (void)runTask(TraktService().status(token));
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void limitOfProcessingCalls();
    void processedFalseStopsWithoutPause();
    void answerWithoutJobKeepsTheLast();
    void jobNotRunningAtStartMakesNoCall();
    void runAgainstTheDemoGateway();
    void failureReloadsTheStatusNotTheList_data();
    void failureReloadsTheStatusNotTheList();
    void controlsHeldBackWhileImporting();
    void closeMidLoopCallsNothingMore();
    void statusLoadFailureIsSilent();
};

void TestTraktImport::initTestCase() {
    m_gateway = std::make_unique<FakeGateway>();
    m_gateway->useAsGateway();
}

void TestTraktImport::init() {
    m_gateway->clearOverrides();
    m_gateway->clearLog();
    resetTrakt(*m_gateway);
    // Must follow resetTrakt(), which replaces the whole profile state and would wipe the link.
    linkTrakt(*m_gateway);
}

// Runs after a failed case too. The page goes first, so answers released here find no page that
// could react to them and send more requests into the next case.
void TestTraktImport::cleanup() {
    m_state.reset();
    m_gateway->releaseHeld();
}

// The processing answer never changes and never finishes the job, so nothing but the call limit
// can end this loop.
void TestTraktImport::limitOfProcessingCalls() {
    m_gateway->setOverride(kStart, Override::success(startAnswer(jobJson("pending"))));
    m_gateway->setOverride(
        kProcess, Override::success(processAnswer(true, jobJson("processing", "shows", 2, 5))));
    TraktViewState* state = openPage();
    QVERIFY(state);
    const int lists = m_gateway->count(kList);
    state->importWatched();
    // No event loop has run since importWatched(), so this shows that the busy state is set at
    // once, before the first answer.
    QVERIFY(state->importing());
    QVERIFY(state->traktOperationBusy());
    // The run makes kMaxProcessCalls round trips with a 5 ms pause after each, hence a time limit
    // of its own.
    QVERIFY(waitUntil([&] { return !state->importing(); }, 30s));
    QCOMPARE(m_gateway->count(kProcess), TraktViewState::kMaxProcessCalls);
    // As many pauses as calls: the last permitted call is followed by a pause as well, unlike a
    // run that finishes its job.
    QCOMPARE(state->importPausesTaken(), TraktViewState::kMaxProcessCalls);
    QCOMPARE(state->feedback(), kContinues);
    QVERIFY(m_feedbacks.contains(
        QStringLiteral("Importacao criada. Processando historico do Trakt...")));
    QVERIFY(m_feedbacks.contains(QStringLiteral("Processando series pagina 2 de 5.")));
    QCOMPARE(m_gateway->count(kList), lists + 1);
    // The reload after a run asks for the first page of the list.
    QCOMPARE(m_gateway->requests(kList).last().json["page"], devgw::Json(1));
    QVERIFY(state->importStatusLine().startsWith(QLatin1String("Series pagina 2 de 5. Recebidos")));
}

// "processed": false ends the loop even though the job still says "processing": one call, no
// pause.
void TestTraktImport::processedFalseStopsWithoutPause() {
    m_gateway->setOverride(kStart, Override::success(startAnswer(jobJson("pending"))));
    m_gateway->setOverride(kProcess,
                           Override::success(processAnswer(false, jobJson("processing"))));
    TraktViewState* state = openPage();
    QVERIFY(state);
    state->importWatched();
    QTRY_VERIFY(!state->importing());
    QCOMPARE(m_gateway->count(kProcess), 1);
    QCOMPARE(state->importPausesTaken(), 0);
    QCOMPARE(state->feedback(), kContinues);
}

// The job from the start answer, at page 3, has to survive a processing answer that carries none.
void TestTraktImport::answerWithoutJobKeepsTheLast() {
    m_gateway->setOverride(kStart,
                           Override::success(startAnswer(jobJson("processing", "movies", 3))));
    m_gateway->setOverride(kProcess, Override::success(processAnswer(false, std::nullopt)));
    TraktViewState* state = openPage();
    QVERIFY(state);
    state->importWatched();
    QTRY_VERIFY(!state->importing());
    QVERIFY(m_feedbacks.contains(QStringLiteral("Processando filmes pagina 3.")));
    QVERIFY(state->importJob());
    QCOMPARE(state->importJob()->currentPage, qint64(3));
    QVERIFY(state->importStatusLine().startsWith(QLatin1String("Filmes pagina 3. Recebidos")));
    QCOMPARE(state->feedback(), kContinues);
}

// A job already done when it is created skips the loop, so the "created" line stays as the last
// feedback, but the list is still reloaded.
void TestTraktImport::jobNotRunningAtStartMakesNoCall() {
    m_gateway->setOverride(kStart, Override::success(startAnswer(jobJson("done"))));
    TraktViewState* state = openPage();
    QVERIFY(state);
    const int lists = m_gateway->count(kList);
    state->importWatched();
    QTRY_VERIFY(!state->importing());
    QCOMPARE(m_gateway->count(kProcess), 0);
    QCOMPARE(state->feedback(),
             QStringLiteral("Importacao criada. Processando historico do Trakt..."));
    QCOMPARE(m_gateway->count(kList), lists + 1);
}

void TestTraktImport::runAgainstTheDemoGateway() {
    TraktViewState* state = openPage();
    QVERIFY(state);
    QVERIFY(!state->hasImportJob());
    QVERIFY(!state->reviewButtonEnabled());
    state->importWatched();
    QTRY_VERIFY(!state->importing());
    QCOMPARE(state->feedback(), QStringLiteral("Historico do Trakt processado."));
    QVERIFY(state->importDone());
    // Movies, then shows, page by page; a pause after every step but the last.
    const int steps = m_gateway->count(kProcess);
    QVERIFY(steps >= 3);
    // The step that finishes the job ends the loop before its pause: 4 steps would give 3 pauses.
    QCOMPARE(state->importPausesTaken(), steps - 1);
    QVERIFY(m_feedbacks.contains(QStringLiteral("Processando series pagina 1.")));
    const TraktImportJobModel job = *state->importJob();
    QVERIFY(job.totalReceived > 0);
    // Each received item counts either as matched or as not found.
    QCOMPARE(job.totalReceived, job.matchedCount + job.notFoundCount);
    // Once the job is done the line loses its type and page prefix and begins with the totals.
    QVERIFY(state->importStatusLine().startsWith(QLatin1String("Recebidos ")));
    // The list, computed by the import, came with the reload after it.
    QVERIFY(state->reconciliationPage());
    QVERIFY(state->reconciliationPage()->total > 0);
    QVERIFY(state->reviewButtonEnabled());
}

void TestTraktImport::failureReloadsTheStatusNotTheList_data() {
    QTest::addColumn<QString>("failing");
    QTest::newRow("start") << kStart;
    QTest::newRow("processing") << kProcess;
}

// With "start" failing, the gateway never creates a job. With "processing" failing, the real start
// has already stored one, which the status load then brings back.
void TestTraktImport::failureReloadsTheStatusNotTheList() {
    QFETCH(QString, failing);
    m_gateway->setOverride(failing, Override::error(QStringLiteral("Trakt recusou o pedido.")));
    TraktViewState* state = openPage();
    QVERIFY(state);
    const int statuses = m_gateway->count(kStatus);
    const int lists = m_gateway->count(kList);
    state->importWatched();
    QTRY_VERIFY(!state->importing());
    QCOMPARE(state->feedback(), QStringLiteral("Trakt recusou o pedido."));
    QCOMPARE(m_gateway->count(kStatus), statuses + 1);
    QCOMPARE(m_gateway->count(kList), lists);
    // The status load found the job the gateway kept, when there is one.
    QCOMPARE(state->hasImportJob(), failing == kProcess);
}

void TestTraktImport::controlsHeldBackWhileImporting() {
    m_gateway->setOverride(kStart, Override::success(startAnswer(jobJson("pending"))));
    // Holding the first processing call freezes the run midway for as long as the checks need.
    m_gateway->setOverride(kProcess, Override::heldBack());
    TraktViewState* state = openPage();
    QVERIFY(state);
    state->importWatched();
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    QVERIFY(state->traktOperationBusy());
    QVERIFY(!state->disconnectEnabled());
    const int statusLoads = m_gateway->count(QStringLiteral("trakt_status"));
    const int jobLoads = m_gateway->count(kStatus);
    const int lists = m_gateway->count(kList);
    const QString feedback = state->feedback();
    state->reload();
    state->importWatched();
    // A reload would have cleared the feedback at once.
    QCOMPARE(state->feedback(), feedback);
    // Whatever they sent would have reached the gateway before settle's own status call
    // came back.
    settle();
    // The one extra request is settle's own.
    QCOMPARE(m_gateway->count(QStringLiteral("trakt_status")), statusLoads + 1);
    QCOMPARE(m_gateway->count(kStatus), jobLoads);
    QCOMPARE(m_gateway->count(kList), lists);
    QCOMPARE(m_gateway->count(kStart), 1);
    QCOMPARE(m_gateway->heldCount(), 1);
    // Cleared before the release; otherwise a further processing call would be held in its turn
    // and the run could not end.
    m_gateway->clearOverride(kProcess);
    m_gateway->releaseHeld();
    QTRY_VERIFY(!state->importing());
    QVERIFY(!state->traktOperationBusy());
}

void TestTraktImport::closeMidLoopCallsNothingMore() {
    m_gateway->setOverride(kStart, Override::success(startAnswer(jobJson("pending"))));
    m_gateway->setOverride(kProcess, Override::heldBack());
    TraktViewState* state = openPage();
    QVERIFY(state);
    state->importWatched();
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    const QString feedback = state->feedback();
    state->dispose();
    // This answer would make a live loop call again, so a count that stays at 1 shows that closing
    // stopped it.
    m_gateway->setOverride(kProcess, Override::success(processAnswer(true, jobJson("processing"))));
    m_gateway->releaseHeld();
    settle();
    settle();
    QCOMPARE(m_gateway->count(kProcess), 1);
    QCOMPARE(state->feedback(), feedback);
    // The closed page is frozen as it was: the end of the run, which would clear this flag, no
    // longer touches it.
    QVERIFY(state->importing());
}

void TestTraktImport::statusLoadFailureIsSilent() {
    m_gateway->setOverride(kStart, Override::success(startAnswer(jobJson("done"))));
    TraktViewState* state = openPage();
    QVERIFY(state);
    state->importWatched();
    QTRY_VERIFY(state->importDone());
    // The job is done before the run is over, and reload() does nothing while importing, so both
    // waits are needed.
    QTRY_VERIFY(!state->importing());
    m_gateway->setOverride(kStatus, Override::error(QStringLiteral("Falhou.")));
    state->reload();
    // One load from opening the page and one from reload(); a successful import adds none.
    QTRY_COMPARE(m_gateway->count(kStatus), 2);
    settle();
    QVERIFY(state->importDone());
    QVERIFY(state->feedback().isEmpty());
}

QTEST_GUILESS_MAIN(TestTraktImport)
#include "tst_trakt_import.moc"
