// The import controller against the development gateway, with the import queue stepped
// by hand: the feedback it shows while a job moves on, when it polls and when it stops,
// its failure texts, and that polls never overlap and an older answer never replaces a
// newer one; a first status that fails still follows the queued job, and the overlay
// that queued it holds its button meanwhile; nothing after dispose.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "controller/import_controller.h"
#include "fake_gateway.h"
#include "import_m3u/import_recovery_overlay_state.h"
#include "import_test_util.h"
#include "run_task.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Drives the import controller through whole operations while the test moves the gateway's queue
// by hand, so each stage holds still until the controller has shown it. A case usually awaits one
// operation, lets the controller's own timer poll on the event loop, and then checks the feedback,
// the followed job and the requests in the gateway's log. Overrides replace the answer of one
// endpoint, to fail it, delay it or hold it back. The gateway and its job store are shared by all
// cases, so a case that needs an empty queue relies on earlier ones having ended their jobs.
const QString kStatus = QStringLiteral("player_m3u_status_importacao");
const QString kSchedule = QStringLiteral("player_m3u_agendar_url");
const QString kRecover = QStringLiteral("player_m3u_recuperar_ultima_importacao");
// Short enough for several polls to fit in one case. The waits below are multiples of it, so a
// change here scales them too; 5 intervals are 600 ms.
constexpr std::chrono::milliseconds kInterval{120};

// The feedback texts in the order the screen saw them, repeats folded.
class FeedbackLog {
public:
    // The connection lasts as long as the controller, and the lambda holds the log's address, so
    // the log must stay in place while the controller can still emit.
    explicit FeedbackLog(ImportController& c) {
        QObject::connect(&c, &ImportController::changed, &c, [this, &c] {
            ++notifications;
            // Only neighbouring repeats are folded: A, A, B, A is kept as A, B, A. A text that
            // comes back later therefore still shows up in the comparison.
            if (texts.isEmpty() || texts.last() != c.feedback()) {
                texts.append(c.feedback());
            }
        });
    }
    QStringList texts;
    int notifications = 0;
};

// Gives -1 when the request names no job, as the one sent by loadLast does, so a comparison with a
// real id fails plainly. The key is read only after contains has confirmed it.
qint64 jobIdOf(const LoggedRequest& r) {
    return r.json.contains("job_id") ? r.json["job_id"].get<qint64>() : -1;
}

// Builds the smallest status answer used here. It carries no progress message, so the feedback
// comes from the status alone, and its id is the 77 that the overridden schedule answer also
// gives.
Json jobAnswer(const char* status) {
    Json job = Json::object();
    job["id"] = 77;
    job["account_id"] = 1;
    job["status"] = status;
    Json dados = Json::object();
    dados["job"] = job;
    dados["manual_reimport"] = Json::object();
    return dados;
}

}  // namespace

// Cases run in declaration order against one job store. Those that queue a real job run it to its
// end or mark it failed, which leaves the queue empty for the next; nothingAfterDispose leaves two
// jobs waiting and comes last. A new case placed after it would not find its own job at position
// 0.
class TestImportController : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    // Holds a reference to the gateway, so it is declared after it: members are destroyed in
    // reverse order, and the hand goes first.
    std::unique_ptr<ImportGatewayHand> m_hand;

    std::unique_ptr<ImportController> controller() {
        return std::make_unique<ImportController>(ImportTimings{kInterval});
    }

private Q_SLOTS:
    void initTestCase() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_hand = std::make_unique<ImportGatewayHand>(*m_gateway);
    }
    // Qt Test runs this before every test function and every data row, so request counts start
    // from zero each time. Accounts and jobs in the store are not reset, which is why cases sign
    // in with fresh accounts.
    void init() {
        m_gateway->clearOverrides();
        m_gateway->clearLog();
    }

    // The text before any operation is the prompt for a link, not the "nao localizada" text that
    // feedbackFor gives for a missing job. The two states must stay distinct.
    void initialState() {
        ImportController c;
        QVERIFY(!c.busy());
        QVERIFY(!c.error().has_value());
        QCOMPARE(c.feedback(), QStringLiteral("Informe o link da lista M3U."));
        QVERIFY(!c.job().has_value());
        QVERIFY(!c.following());
    }

    // A job followed from the queue to its end, one stage per step.
    void feedbackFollowsTheJob() {
        const QString token = m_hand->freshAccount();
        auto c = controller();
        FeedbackLog log(*c);
        // The operation covers both the scheduling and the first status request, so the job is
        // already known when it returns, without waiting an interval.
        runTask(c->scheduleUrl(token, "manual_reimport", m_hand->store().demoListUrl()));
        QVERIFY(!c->busy());
        QVERIFY(c->following());
        QVERIFY(c->job().has_value());
        const qint64 id = c->job()->id;
        QCOMPARE(c->job()->status, QStringLiteral("pending"));
        // Position 0 holds only because no other job is waiting or running in the shared store.
        QCOMPARE(c->job()->queuePosition, std::optional<qint64>(0));
        // One text for each phase of the operation: before the link is sent, after the gateway has
        // queued it, and after the first status has come.
        QCOMPARE(log.texts, QStringList({"Verificando o link informado.",
                                         "Importacao agendada. Consultando posicao na fila.",
                                         "Aguardando inicio da importacao."}));
        // The bound of 20 keeps a job that never ends from looping for ever. The gateway is
        // stepped again only once the controller has shown the current stage; faster steps could
        // pass a stage between two polls and its text would be missing from the log.
        for (int i = 0; i < 20 && m_hand->store().job(id)->running(); ++i) {
            QVERIFY(m_hand->step(id));
            const QString now = m_hand->status(id);
            const qint64 count = m_hand->store().job(id)->importedCount;
            // The count is compared as well as the status because a job stays in "importing" over
            // several steps; the status alone would match before the new poll had arrived.
            QTRY_VERIFY2(c->job() && c->job()->status == now && c->job()->importedCount == count,
                         qPrintable(now));
        }
        QTRY_VERIFY(!c->following());
        QVERIFY(c->job()->isFinished());
        const QStringList expectedStart = {
            "Verificando o link informado.", "Importacao agendada. Consultando posicao na fila.",
            "Aguardando inicio da importacao.", "Verificando o link da lista.",
            "Baixando a lista para o servidor."};
        QCOMPARE(log.texts.mid(0, 5), expectedStart);
        // The gateway's progress message wins while importing, then the end.
        QVERIFY2(log.texts.at(5).startsWith(QStringLiteral("Importando ")),
                 qPrintable(log.texts.join('|')));
        QCOMPARE(log.texts.last(), QStringLiteral("Importacao concluida."));
        QVERIFY(!c->error().has_value());
    }

    // A job already ended at the first look is looked at once more, an interval later,
    // and that look stops the polling.
    void endedAtFirstPollIsPolledOnceMore() {
        // Both endpoints are overridden, so no real job exists and the link is never fetched. The
        // same id, 77, in both answers lets the loop at the end check that each poll asks for the
        // job that was queued.
        Json dados = Json::object();
        dados["job_id"] = 77;
        m_gateway->setOverride(kSchedule, Override::success(dados));
        m_gateway->setOverride(kStatus, Override::success(jobAnswer("finished")));
        auto c = controller();
        runTask(c->scheduleUrl("tok", "manual_reimport", "http://127.0.0.1:1/x"));
        // The first look is part of the operation, so exactly one status request has gone out
        // here. The timer sends the second, and the count of 2 after following has ended shows
        // that it was the last.
        QCOMPARE(m_gateway->count(kStatus), 1);
        QVERIFY(c->following());
        QCOMPARE(c->feedback(), QStringLiteral("Importacao concluida."));
        QTRY_VERIFY(!c->following());
        QCOMPARE(m_gateway->count(kStatus), 2);
        for (const LoggedRequest& r : m_gateway->requests(kStatus)) {
            QCOMPARE(jobIdOf(r), 77);
        }
    }

    void loadLastWithoutImport() {
        const QString token = m_hand->freshAccount();
        auto c = controller();
        FeedbackLog log(*c);
        runTask(c->loadLast(token));
        QVERIFY(!c->job().has_value());
        QCOMPARE(c->feedback(), QStringLiteral("Importacao ainda nao localizada."));
        QVERIFY(!c->following());
        QCOMPARE(log.texts, QStringList({"Carregando ultima importacao.",
                                         "Importacao ainda nao localizada."}));
        // Leaving job_id out is how the last import is asked for. A null or zero id in the request
        // would fail this check.
        const auto sent = m_gateway->requests(kStatus);
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent.first().json.contains("job_id"));
    }

    // A running job found by loadLast is polled only after the interval.
    void loadLastPollsOnlyAfterTheInterval() {
        qint64 account = 0;
        const QString token = m_hand->freshAccount(&account);
        QString reason;
        // Queued straight in the store, so no controller has followed the job before loadLast
        // finds it. The result is dereferenced at once, which needs the store to accept the job; a
        // fresh account with nothing running meets that.
        const qint64 id = *m_hand->store().schedule(account, "manual_reimport",
                                                    m_hand->store().demoListUrl(), &reason);
        m_hand->store().step();  // checking_link
        // An interval longer than the usual one makes the gap measurable. The check below asks for
        // 350 ms of the 400 because the clock starts only after loadLast has returned, slightly
        // later than the interval may have begun.
        auto c = std::make_unique<ImportController>(ImportTimings{std::chrono::milliseconds(400)});
        runTask(c->loadLast(token));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(m_gateway->count(kStatus), 1);
        QVERIFY(c->following());
        QCOMPARE(c->job()->status, QStringLiteral("checking_link"));
        QCOMPARE(c->feedback(), QStringLiteral("Verificando o link da lista."));
        QTRY_COMPARE(m_gateway->count(kStatus), 2);
        QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));
        // The first request came from loadLast and names no job; the timer's poll, at index 1,
        // must name the one that was found.
        QCOMPARE(jobIdOf(m_gateway->requests(kStatus).at(1)), id);
        QVERIFY(m_hand->runToEnd(id));
        QTRY_VERIFY(!c->following());
    }

    // An empty gatewayError stands for a successful answer with an empty object, which tests a
    // missing job_id rather than a refusal. The feedback column shows a difference between
    // operations: a failed schedule keeps its "Verificando" text, while recover and load replace
    // theirs with a failure text.
    void failures_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("gatewayError");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("feedback");
        QTest::newRow("schedule") << "schedule" << kSchedule << "Link recusado."
                                  << "Link recusado."
                                  << "Verificando o link informado.";
        QTest::newRow("schedule without job_id") << "schedule" << kSchedule << ""
                                                 << "Dados inesperados retornados pelo servidor."
                                                 << "Verificando o link informado.";
        QTest::newRow("recover") << "recover" << kRecover << "Nada para recuperar."
                                 << "Nada para recuperar."
                                 << "Nao foi possivel recuperar a importacao agora.";
        QTest::newRow("load") << "load" << kStatus << "Sessao invalida."
                              << "Sessao invalida."
                              << "Nao foi possivel carregar a ultima importacao.";
    }
    void failures() {
        QFETCH(QString, operation);
        QFETCH(QString, endpoint);
        QFETCH(QString, gatewayError);
        QFETCH(QString, error);
        QFETCH(QString, feedback);
        auto c = controller();
        // A job is on screen before the failing operation.
        m_gateway->setOverride(kStatus, Override::success(jobAnswer("failed")));
        // Puts job 77 on screen in a failed state, so the checks below can tell an operation that
        // clears the job from one that keeps it. A failed job is not followed afterwards either,
        // so no polling mixes into the row.
        runTask(c->loadLast("tok"));
        QVERIFY(c->job().has_value());
        if (gatewayError.isEmpty()) {
            m_gateway->setOverride(endpoint, Override::success(Json::object()));
        } else {
            // In the "load" row the endpoint is the status one, so this replaces the answer set
            // above; in the other rows the two overrides stand side by side.
            m_gateway->setOverride(endpoint, Override::error(gatewayError));
        }
        if (operation == QLatin1String("schedule")) {
            runTask(c->scheduleUrl("tok", "manual_reimport", "http://127.0.0.1:1/x"));
        } else if (operation == QLatin1String("recover")) {
            runTask(c->recoverLast("tok", "manual_recovery"));
        } else {
            runTask(c->loadLast("tok"));
        }
        QVERIFY(!c->busy());
        QCOMPARE(c->errorText(), error);
        QCOMPARE(c->feedback(), feedback);
        QVERIFY(!c->following());
        // Queuing clears the job at its start; loading keeps it.
        QCOMPARE(c->job().has_value(), operation == QLatin1String("load"));
        // The next operation clears the error.
        m_gateway->clearOverrides();
        // A fresh account has no import, so this load succeeds without finding a job. That is
        // enough to clear the error.
        runTask(c->loadLast(m_hand->freshAccount()));
        QVERIFY(!c->error().has_value());
    }

    // Starting to follow another job replaces the first polling: only the new job is asked.
    void secondPollingReplacesTheFirst() {
        qint64 account = 0;
        const QString token = m_hand->freshAccount(&account);
        QString reason;
        const qint64 first = *m_hand->store().schedule(account, "manual_reimport",
                                                       m_hand->store().demoListUrl(), &reason);
        auto c = controller();
        runTask(c->loadLast(token));
        // The second request is the first one sent by the timer. Waiting for it proves that
        // polling of the first job is really under way before it gets replaced.
        QTRY_VERIFY(m_gateway->count(kStatus) >= 2);
        QCOMPARE(jobIdOf(m_gateway->requests(kStatus).last()), first);
        // The first job stops on the gateway unseen; a recovery of it is queued.
        m_hand->store().job(first)->status = QStringLiteral("failed");
        runTask(c->recoverLast(token, "manual_recovery"));
        const qint64 second = c->job()->id;
        QVERIFY(second != first);
        // Drops the polls of the first job, so every request left in the log was sent after the
        // switch. Three of them give a leftover timer time to show itself with the old id.
        m_gateway->clearLog();
        QTRY_VERIFY(m_gateway->count(kStatus) >= 3);
        for (const LoggedRequest& r : m_gateway->requests(kStatus)) {
            QCOMPARE(jobIdOf(r), second);
        }
        QVERIFY(m_hand->runToEnd(second));
        QTRY_VERIFY(!c->following());
    }

    // An answer slower than the interval: no tick sends another poll while one is in
    // flight.
    void slowAnswerIsNotOverlapped() {
        qint64 account = 0;
        const QString token = m_hand->freshAccount(&account);
        QString reason;
        const qint64 id = *m_hand->store().schedule(account, "manual_reimport",
                                                    m_hand->store().demoListUrl(), &reason);
        auto c = controller();
        runTask(c->loadLast(token));
        // Set only after loadLast has had its answer, so the request held back is the timer's
        // first poll.
        m_gateway->setOverride(kStatus, Override::heldBack());
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        // Many intervals pass with the poll held: no second one is sent.
        QElapsedTimer clock;
        clock.start();
        // The wait is expected to run out: over 600 ms the count must stay at 2, one request from
        // loadLast and one held. Checking the count at once would prove nothing about later ticks.
        QVERIFY(!waitUntil([&] { return m_gateway->count(kStatus) > 2; },
                           std::chrono::milliseconds(kInterval * 5)));
        QCOMPARE(m_gateway->count(kStatus), 2);
        // Must be set before the release, since the next poll may leave soon after it. The delay
        // is 3 x 120 = 360 ms, so polling is also seen to go on after a slow answer.
        m_gateway->setOverride(kStatus, Override::delayed(int(kInterval.count() * 3)));
        QCOMPARE(m_gateway->releaseHeld(), 1);
        QTRY_COMPARE(m_gateway->count(kStatus), 3);
        QTRY_COMPARE(m_gateway->count(kStatus), 4);
        // Each request left only after the previous one's answer (delayed 3 intervals).
        m_gateway->clearOverrides();
        QVERIFY(m_hand->runToEnd(id));
        QTRY_VERIFY(!c->following());
        QVERIFY(c->job()->isFinished());
    }

    // An older answer landing after a newer one changes nothing, and nothing changes the
    // job once the polling has stopped.
    void olderAnswerIsIgnored() {
        qint64 account = 0;
        const QString token = m_hand->freshAccount(&account);
        QString reason;
        const qint64 id = *m_hand->store().schedule(account, "manual_reimport",
                                                    m_hand->store().demoListUrl(), &reason);
        // With an interval of an hour the timer never fires during the case, and the two polls
        // compared here are the only ones that can change the job.
        auto c = std::make_unique<ImportController>(ImportTimings{std::chrono::hours(1)});
        runTask(c->loadLast(token));
        QVERIFY(c->following());
        // Applies to one request only: the older poll is held, and the newer one sent further down
        // is answered normally.
        m_gateway->setOverrideOnce(kStatus, Override::heldBack());
        QCoro::Task<void> older = c->poll(token, id);
        QTRY_COMPARE(m_gateway->heldCount(), 1);  // answers "pending"
        QVERIFY(m_hand->runToEnd(id));
        runTask(c->poll(token, id));
        QVERIFY(c->job()->isFinished());
        QVERIFY(!c->following());
        // Created after the newer answer has been handled, so it counts only what the older one
        // causes. The older task is then run to its end before the checks, otherwise they could
        // pass before its answer had arrived.
        QSignalSpy changed(c.get(), &ImportController::changed);
        QCOMPARE(m_gateway->releaseHeld(), 1);
        runTask(std::move(older));
        QVERIFY(c->job()->isFinished());
        QCOMPARE(c->feedback(), QStringLiteral("Importacao concluida."));
        QCOMPARE(changed.count(), 0);
    }

    // The job is queued but its first look fails once: the job is followed anyway, with no
    // error and the "agendada" feedback kept.
    // The job is queued but its first status fails: the controller follows it all the
    // same, and the overlay that queued it (recovering a failed onboarding import) keeps
    // its button held until a status has come, so a second press queues nothing.
    void firstStatusFailingOnceStillFollows() {
        qint64 account = 0;
        const QString token = m_hand->freshAccount(&account);
        QString reason;
        const qint64 failedId = *m_hand->store().schedule(account, "onboarding_initial",
                                                          m_hand->store().demoListUrl(), &reason);
        m_hand->store().job(failedId)->status = QStringLiteral("failed");
        // The model is built from the gateway's own JSON and then marked recoverable by hand. Only
        // this copy changes; the stored job keeps its data.
        ImportJobModel failed =
            ImportJobModel::fromJson(m_hand->store().jobJson(*m_hand->store().job(failedId)));
        failed.recoverable = true;

        ImportRecoveryOverlayState overlay(
            ImportOverlayTimings{std::chrono::milliseconds(25), ImportTimings{kInterval}});
        AuthSessionModel session;
        session.accessToken = token;
        overlay.setSession(session);
        overlay.setModeValue(ImportOverlayMode::OnboardingRecovery);
        overlay.setGivenJob(failed);
        overlay.start();
        // Checks the starting point: with a failed, recoverable job in recovery mode the button
        // offers the recovery, so the click below queues one.
        QCOMPARE(overlay.onboardingButtonText(), QStringLiteral("Retomar recuperacao"));

        // Every status fails until the test lets them through.
        m_gateway->setOverride(kStatus, Override::body(500, "down"));
        overlay.onboardingButtonClicked();
        ImportController* c = overlay.controller();
        // Both conditions are needed. The count rises when the request is sent, while busy ends
        // only when its failure has been handled; with the count alone, the checks could run too
        // early.
        QTRY_VERIFY(m_gateway->count(kStatus) >= 1 && !c->busy());
        QVERIFY(!c->error().has_value());
        QCOMPARE(c->feedback(),
                 QStringLiteral("Recuperacao agendada. Consultando posicao na fila."));
        QVERIFY(!c->job().has_value());
        QVERIFY(c->following());
        QVERIFY(!overlay.onboardingButtonEnabled());
        // Calls the handler although the button is disabled, so the overlay itself has to refuse
        // the press and not rely on the screen to block it. The single recovery request counted
        // below confirms that it does.
        overlay.onboardingButtonClicked();
        // The failing ticks go on, and no second recovery went out meanwhile.
        QTRY_VERIFY(m_gateway->count(kStatus) >= 3);
        QCOMPARE(m_gateway->count(kRecover), 1);
        QVERIFY(!overlay.onboardingButtonEnabled());

        m_gateway->clearOverride(kStatus);
        QTRY_VERIFY(c->job().has_value());
        QCOMPARE(c->job()->status, QStringLiteral("pending"));
        // The recovery is a new job with its own id. Showing the failed job again would also end
        // the "no job" state, so the id has to be compared.
        QVERIFY(c->job()->id != failedId);
        QCOMPARE(overlay.onboardingButtonText(), QStringLiteral("Ocultar esta tela"));
        QVERIFY(overlay.onboardingButtonEnabled());
        QVERIFY(m_hand->runToEnd(c->job()->id));
        QTRY_VERIFY(!c->following());
        QCOMPARE(m_gateway->count(kRecover), 1);
        overlay.end();
    }

    // A failed poll leaves everything as it was: no notification, no error, and the polling goes
    // on. This differs from loadLast, whose failure is shown to the user.
    void tickFailuresAreSilent() {
        qint64 account = 0;
        const QString token = m_hand->freshAccount(&account);
        QString reason;
        const qint64 id = *m_hand->store().schedule(account, "manual_reimport",
                                                    m_hand->store().demoListUrl(), &reason);
        auto c = controller();
        runTask(c->loadLast(token));
        QSignalSpy changed(c.get(), &ImportController::changed);
        m_gateway->setOverride(kStatus, Override::error(QStringLiteral("Instavel.")));
        // The first of the four requests is loadLast's, which succeeded. As polls do not overlap,
        // the second and third have already failed by the time the fourth is sent.
        QTRY_VERIFY(m_gateway->count(kStatus) >= 4);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!c->error().has_value());
        QVERIFY(c->following());
        m_gateway->clearOverrides();
        QVERIFY(m_hand->runToEnd(id));
        QTRY_VERIFY(!c->following());
    }

    // The "-" marker keeps an absent message apart from an empty one, since a QString column has
    // to hold both cases. An empty message falls back to the text for the status, while one with
    // text wins over any status, even an ended one.
    void feedbackTable_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");  // "-" for none
        QTest::addColumn<QString>("expected");
        QTest::newRow("pending") << "pending"
                                 << "-"
                                 << "Aguardando inicio da importacao.";
        QTest::newRow("checking") << "checking_link"
                                  << "-"
                                  << "Verificando o link da lista.";
        QTest::newRow("downloading") << "downloading"
                                     << "-"
                                     << "Baixando a lista para o servidor.";
        QTest::newRow("importing") << "importing"
                                   << "-"
                                   << "Importando itens para o catalogo.";
        QTest::newRow("importing blank message") << "importing"
                                                 << ""
                                                 << "Importando itens para o catalogo.";
        QTest::newRow("importing with message") << "importing"
                                                << "Lendo 3 de 9"
                                                << "Lendo 3 de 9";
        QTest::newRow("message wins over finished") << "finished"
                                                    << "Fim"
                                                    << "Fim";
        QTest::newRow("message wins over failed") << "failed"
                                                  << "Parou"
                                                  << "Parou";
        QTest::newRow("finished") << "finished"
                                  << "-"
                                  << "Importacao concluida.";
        QTest::newRow("failed")
            << "failed"
            << "-"
            << "A importacao encontrou uma falha temporaria. Tentar novamente e uma boa ideia.";
        // Statuses are matched with their case: "FINISHED" is not "finished" and gets the generic
        // text. The rows after it show that unknown and empty statuses are also quoted as they
        // came.
        QTest::newRow("capitals") << "FINISHED"
                                  << "-"
                                  << "Status atual: FINISHED.";
        QTest::newRow("unknown") << "paused"
                                 << "-"
                                 << "Status atual: paused.";
        QTest::newRow("empty") << ""
                               << "-"
                               << "Status atual: .";
    }
    void feedbackTable() {
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        ImportJobModel job;
        job.status = status;
        if (message != QLatin1String("-")) {
            job.progressMessage = message;
        }
        QCOMPARE(ImportController::feedbackFor(job), expected);
        QCOMPARE(ImportController::feedbackFor(std::nullopt),
                 QStringLiteral("Importacao ainda nao localizada."));
    }

    // After dispose nothing is notified or started, also by an operation in flight.
    void nothingAfterDispose() {
        const QString token = m_hand->freshAccount();
        // Only the first status is held back. The scheduling itself goes through, so dispose
        // arrives while the operation is waiting in its middle, with the job already queued on the
        // gateway.
        m_gateway->setOverrideOnce(kStatus, Override::heldBack());
        auto c = controller();
        QSignalSpy changed(c.get(), &ImportController::changed);
        QCoro::Task<void> scheduling =
            c->scheduleUrl(token, "manual_reimport", m_hand->store().demoListUrl());
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        const int before = changed.count();
        c->dispose();
        QCOMPARE(m_gateway->releaseHeld(), 1);
        // Lets the interrupted operation run to its end after the release. Only then does an
        // unchanged notification count show that the late answer was dropped.
        runTask(std::move(scheduling));
        QCOMPARE(changed.count(), before);
        QVERIFY(!c->following());
        QVERIFY(!c->job().has_value());
        runTask(c->loadLast(token));
        QCOMPARE(changed.count(), before);
        // One request is the one that was held. Three intervals without another show that neither
        // the resumed operation nor the refused loadLast started a poll.
        QVERIFY(!waitUntil([&] { return m_gateway->count(kStatus) > 1; },
                           std::chrono::milliseconds(kInterval * 3)));

        // Disposed while polling: the timer stops.
        auto d = controller();
        // Uses another account because the first one still has its job waiting, and an account
        // can't queue a second job while one is under way.
        runTask(d->scheduleUrl(m_hand->freshAccount(), "manual_reimport",
                               m_hand->store().demoListUrl()));
        QVERIFY(d->following());
        d->dispose();
        QVERIFY(!d->following());
    }
};

QTEST_GUILESS_MAIN(TestImportController)
#include "tst_import_controller.moc"
