// The import overlay the home screen hosts: the delayed check for a pending onboarding
// import, the manual overlay over the recovery one, hiding a running recovery and its
// watch, the reports the overlay sends, and the end of a recovery (once per arming, a
// failed re-selection that leaves the home usable). The recovery logic is driven as the
// overlay would drive it; the last cases host the real overlay in the home screen.

#include <QTest>

#include "home_fixture.h"
#include "import_m3u/import_presentation.h"
#include "import_m3u/import_recovery_overlay_state.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/import_service.h"
#include "store/import_store.h"
#include "view/home/home_import_recovery.h"
#include "view/home/title_page_opener.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// These three action names key the gateway's overrides, request log and counts, so a stub and the
// count that checks it must use the same string.
const QString kPending = QStringLiteral("player_m3u_recuperacao_onboarding_pendente");
const QString kStatus = QStringLiteral("player_m3u_status_importacao");
const QString kSelect = QStringLiteral("player_perfil_selecionar");

// The account and the imported count are fixed, so two jobs built here differ only by id, status
// and origin. The default origin is one of the three that updateOnboardingRecoveryJob accepts as a
// replacement for the shown job.
devgw::Json jobJson(qint64 id, const QString& status,
                    const QString& origin = QStringLiteral("onboarding_initial")) {
    devgw::Json job = devgw::Json::object();
    job["id"] = id;
    job["account_id"] = 1;
    job["origin_context"] = origin.toStdString();
    job["status"] = status.toStdString();
    job["imported_count"] = 10;
    return job;
}

// Passing nullptr yields an answer whose "job" is JSON null, which is how the cases below say that
// no import is pending.
devgw::Json jobAnswer(const devgw::Json& job) {
    devgw::Json dados = devgw::Json::object();
    dados["job"] = job;
    return dados;
}

// Goes through the same JSON as the stubbed answers, so a report made here compares with a job the
// gateway delivered field by field, without a second way of building one.
ImportJobModel jobModel(qint64 id, const QString& status, const QString& origin) {
    return ImportJobModel::fromJson(jobJson(id, status, origin));
}

// Answers come in order: once a client call made after the one under test has its answer
// (or its failure), that one has been handled too.
void drainAnswers(const QString& token) {
    try {
        // This request goes out for job 1 and lands in the log of status requests as well. Counts
        // taken after a drain should therefore go through statusAsks, which filters by job. Cases
        // that held status answers back put another override in place before they drain, so that
        // this call gets an answer of its own.
        runTask(ImportService().status(token, 1));
    } catch (const std::exception&) {
    }
}

// 150 ms is long enough to look at the state between start() and the check, and 80 ms lets several
// ticks of the hidden watch pass within one wait. The defaults of 4000 and 3000 ms would make each
// case take seconds; thePendingCheckWaitsBeforeAsking pins them instead.
HomeTimings shortTimings() {
    HomeTimings timings;
    timings.recoveryCheckDelay = std::chrono::milliseconds(150);
    timings.hiddenRecoveryInterval = std::chrono::milliseconds(80);
    return timings;
}

}  // namespace

// The first cases drive a HomeImportRecovery of their own, held in m_recovery; the pointers that
// makeRecovery and shownRecovery return are borrowed and dangle once m_recovery is reset or
// replaced. The cases that open a home leave m_recovery empty and shorten HomeTimings::standard()
// instead, because there the home screen brings its own recovery.
class TestImportRecovery : public HomeScreenTest {
    Q_OBJECT

    std::unique_ptr<HomeImportRecovery> m_recovery;

    // Status requests sent for one job.
    int statusAsks(qint64 jobId) const {
        int n = 0;
        for (const LoggedRequest& r : m_gateway->requests(kStatus)) {
            // A request without a job_id reads as -1 and so counts for no job.
            n += r.json.value("job_id", qint64(-1)) == jobId ? 1 : 0;
        }
        return n;
    }

    HomeImportRecovery* makeRecovery(const AuthSessionModel& session) {
        // Assigning a new recovery destroys the one made before it. The session is set here, ahead
        // of the caller's start(), because the pending check sends that session's token.
        m_recovery = std::make_unique<HomeImportRecovery>(shortTimings());
        m_recovery->setSession(session);
        return m_recovery.get();
    }

    // A recovery shown for a pending running job, after the delayed check.
    HomeImportRecovery* shownRecovery(qint64 jobId = 41) {
        // The override stays in force after this helper returns, so a later pending check finds
        // the same job again. The cases about the manual overlay rely on that to see the recovery
        // come back.
        m_gateway->setOverride(kPending, Override::success(jobAnswer(jobJson(jobId, "importing"))));
        auto* recovery = makeRecovery(demoSession());
        recovery->start();
        // QVERIFY cannot be used in a function that returns a value, so a timeout is reported as a
        // null pointer, and each caller verifies the pointer before using it.
        if (!QTest::qWaitFor(
                [&] { return recovery->overlay() == HomeImportRecovery::Overlay::Recovery; },
                kWaitMs)) {
            return nullptr;
        }
        return recovery;
    }

private Q_SLOTS:
    void initTestCase() { startHomeTests("tst_import_recovery"); }
    void init() {
        // The home hosts the overlay in a Loader bound to its state: a notification while
        // the overlay is being made would re-enter that binding.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop detected")));
        startHomeCase();
        runTask(SessaoService::instance().save(demoSession()));
    }
    void cleanup() {
        // The recovery goes before the fixture ends the case, so none of its timers can fire
        // during the teardown. The standard timings are shared by the whole process: left short,
        // they would carry over into the next case.
        m_recovery.reset();
        HomeTimings::standard() = HomeTimings{};
        endHomeCase();
    }

    void thePendingCheckWaitsBeforeAsking() {
        // The cases run with shortened timings, so this is the place where a change of the real
        // delays shows up.
        QCOMPARE(HomeTimings{}.recoveryCheckDelay, std::chrono::milliseconds(4000));
        QCOMPARE(HomeTimings{}.hiddenRecoveryInterval, std::chrono::milliseconds(3000));
        m_gateway->setOverride(kPending, Override::success(jobAnswer(jobJson(41, "importing"))));
        auto* recovery = makeRecovery(demoSession());
        recovery->start();
        // No event loop runs between start() and these three checks, so the timer cannot have
        // fired yet: the check is scheduled, nothing is shown and no request has left.
        QVERIFY(recovery->checkScheduled());
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
        QCOMPARE(m_gateway->count(kPending), 0);
        QTRY_COMPARE(recovery->overlay(), HomeImportRecovery::Overlay::Recovery);
        QCOMPARE(recovery->recoveryJob()->id, 41);
        QCOMPARE(m_gateway->count(kPending), 1);
        // The check must carry the token of the session given to setSession, and one request is
        // all it takes to show the job.
        QCOMPARE(m_gateway->requests(kPending).first().header("Authorization"),
                 "Bearer " + m_token.toUtf8());
    }

    void noJobOrAFailureShowsNothing_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("no job") << false;
        QTest::newRow("failure") << true;
    }
    void noJobOrAFailureShowsNothing() {
        QFETCH(bool, fails);
        // Both rows must end alike: an error and a successful answer with a null job leave the
        // home as it was, and the failure is not reported through changed().
        m_gateway->setOverride(kPending, fails ? Override::error(QStringLiteral("Erro."))
                                               : Override::success(jobAnswer(nullptr)));
        auto* recovery = makeRecovery(demoSession());
        QSignalSpy changes(recovery, &HomeImportRecovery::changed);
        recovery->start();
        // Three waits are needed before "nothing happened" means anything: the request has
        // arrived, the schedule is used up, and the drain proves that the answer was handled.
        // Without the drain the overlay could still be None just because the answer was on its
        // way.
        QTRY_COMPARE(m_gateway->count(kPending), 1);
        QTRY_VERIFY(!recovery->checkScheduled());
        drainAnswers(m_token);
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
        QCOMPARE(changes.count(), 0);
    }

    void hidingARunningJobWatchesItUntilItFinishes() {
        auto* recovery = shownRecovery(41);
        QVERIFY(recovery);
        // Stubbed before the hide, because the watch starts with it and its first tick follows 80
        // ms later.
        m_gateway->setOverride(kStatus, Override::success(jobAnswer(jobJson(41, "importing"))));
        recovery->hideImportRecoveryOverlay();
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
        QVERIFY(recovery->dismissed());
        QVERIFY(recovery->watching());
        // The hidden job's id outlives the overlay: it is what the ticks ask for, as the loop at
        // the end of this case checks request by request.
        QCOMPARE(recovery->hiddenJobId(), std::optional<qint64>(41));
        // A running job keeps the watch going.
        QTRY_VERIFY(m_gateway->count(kStatus) >= 2);
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
        QVERIFY(recovery->watching());
        // From here the next tick learns that job 41 has finished, which brings the recovery back
        // without any call from the test.
        m_gateway->setOverride(kStatus, Override::success(jobAnswer(jobJson(41, "finished"))));

        QTRY_COMPARE(recovery->overlay(), HomeImportRecovery::Overlay::Recovery);
        QVERIFY(recovery->recoveryJob()->isFinished());
        // Reopening undoes all that the hide set: the dismissal, the watch and the remembered id.
        // A leftover dismissal would keep later pending checks from asking.
        QVERIFY(!recovery->dismissed());
        QVERIFY(!recovery->watching());
        QVERIFY(!recovery->hiddenJobId());
        const auto asked = m_gateway->requests(kStatus);
        // At least two requests were answered with the running job, and one more had to bring the
        // finished one, which makes three.
        QVERIFY(asked.size() >= 3);
        for (const auto& request : asked) {
            QCOMPARE(request.json["job_id"].get<qint64>(), 41);
        }
    }

    void aFailedHiddenJobEndsTheWatch() {
        auto* recovery = shownRecovery(42);
        QVERIFY(recovery);
        m_gateway->setOverride(kStatus, Override::success(jobAnswer(jobJson(42, "failed"))));
        QSignalSpy changes(recovery, &HomeImportRecovery::changed);
        recovery->hideImportRecoveryOverlay();
        // A failed job stops the ticks as a finished one does, but the overlay stays away and the
        // dismissal remains. The single changed() counted below shows that the end of the watch is
        // silent.
        QTRY_VERIFY(!recovery->watching());
        QVERIFY(!recovery->hiddenJobId());
        QVERIFY(recovery->dismissed());
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
        QCOMPARE(changes.count(), 1);  // the hide itself
        // No later check reopens it for this home.
        recovery->showManualImportOverlay();
        // Closing the manual overlay schedules a pending check even now. The dismissal left by the
        // hide is what makes that check come to nothing, although the gateway would still answer
        // with job 42.
        recovery->hideManualImportOverlay();
        QTRY_VERIFY(!recovery->checkScheduled());
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
    }

    void hidingAnEndedJobWatchesNothing_data() {
        QTest::addColumn<QString>("status");
        QTest::newRow("finished") << "finished";
        QTest::newRow("failed") << "failed";
    }
    void hidingAnEndedJobWatchesNothing() {
        QFETCH(QString, status);
        auto* recovery = shownRecovery(43);
        QVERIFY(recovery);
        // shownRecovery starts with a running job, so the ended status has to arrive as a report,
        // the way the overlay would deliver it. After that the hide has nothing to wait for and
        // must not start a watch.
        recovery->updateOnboardingRecoveryJob(
            jobModel(43, status, QStringLiteral("onboarding_auto_recovery")));
        recovery->hideImportRecoveryOverlay();
        QVERIFY(!recovery->watching());
        QVERIFY(recovery->dismissed());
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
    }

    // Ticks do not wait for each other: the first answer that ends the job ends the watch.
    void slowAnswersDoNotHoldBackTheTicks() {
        auto* recovery = shownRecovery(44);
        QVERIFY(recovery);
        m_gateway->setOverride(kStatus, Override::heldBack());
        recovery->hideImportRecoveryOverlay();
        // Two held requests prove that the second tick went out while the first was still
        // unanswered. A watch that waited for each answer would stay at one.
        QTRY_VERIFY(m_gateway->heldCount() >= 2);
        m_gateway->setOverride(kStatus, Override::success(jobAnswer(jobJson(44, "finished"))));
        // The spy starts after the hide, so the count of one at the end belongs to the reopening
        // alone.
        QSignalSpy changes(recovery, &HomeImportRecovery::changed);
        QTRY_COMPARE(recovery->overlay(), HomeImportRecovery::Overlay::Recovery);
        QVERIFY(!recovery->watching());
        // The earlier requests get their answers only now, when the watch is over. They must be
        // ignored: handling them would show up as a second changed().
        m_gateway->releaseHeld();
        drainAnswers(m_token);
        QCOMPARE(changes.count(), 1);
    }

    void theManualOverlayWinsAndTheRecoveryComesBack() {
        auto* recovery = shownRecovery(45);
        QVERIFY(recovery);
        recovery->showManualImportOverlay();
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::Manual);
        // The manual overlay drops the recovery's job instead of keeping it underneath, so the way
        // back needs a fresh answer from the gateway.
        QVERIFY(!recovery->recoveryJob());
        const int asked = m_gateway->count(kPending);
        recovery->hideManualImportOverlay();
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
        QVERIFY(recovery->checkScheduled());
        QTRY_COMPARE(recovery->overlay(), HomeImportRecovery::Overlay::Recovery);
        // Exactly one more pending request than before the hide: the recovery returns through the
        // same delayed check as at the start, not from a remembered job.
        QCOMPARE(m_gateway->count(kPending), asked + 1);
    }

    void aHiddenRecoveryStaysHiddenAfterTheManualOverlay() {
        auto* recovery = shownRecovery(46);
        QVERIFY(recovery);
        m_gateway->setOverride(kStatus, Override::success(jobAnswer(jobJson(46, "failed"))));
        recovery->hideImportRecoveryOverlay();
        // The failed answer ends the watch first, so nothing but the pending check could still
        // bring the recovery back.
        QTRY_VERIFY(!recovery->watching());
        const int asked = m_gateway->count(kPending);
        recovery->showManualImportOverlay();
        recovery->hideManualImportOverlay();
        QVERIFY(recovery->checkScheduled());
        // The check does run its course, but for a dismissed recovery it sends no request. That is
        // why the count of pending requests must not move.
        QTRY_VERIFY(!recovery->checkScheduled());
        QCOMPARE(m_gateway->count(kPending), asked);
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
    }

    void thePendingCheckNeverRunsUnderTheManualOverlay() {
        m_gateway->setOverride(kPending, Override::success(jobAnswer(jobJson(47, "importing"))));
        auto* recovery = makeRecovery(demoSession());
        recovery->start();
        recovery->showManualImportOverlay();
        // The manual overlay opened within the 150 ms delay. Once the schedule is gone, whether
        // cancelled or run out, a request count of zero shows that the check did not ask behind
        // the overlay.
        QTRY_VERIFY(!recovery->checkScheduled());
        QCOMPARE(m_gateway->count(kPending), 0);
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::Manual);
    }

    // The origin decides whether a report is taken: the three onboarding origins replace the shown
    // job, the two manual ones are dropped.
    void reportsReplaceTheJobOnlyForOnboardingOrigins_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("taken");
        QTest::newRow("manual_reimport") << "manual_reimport" << false;
        QTest::newRow("manual_recovery") << "manual_recovery" << false;
        QTest::newRow("onboarding_initial") << "onboarding_initial" << true;
        QTest::newRow("onboarding_recovery") << "onboarding_recovery" << true;
        QTest::newRow("onboarding_auto_recovery") << "onboarding_auto_recovery" << true;
    }
    void reportsReplaceTheJobOnlyForOnboardingOrigins() {
        QFETCH(QString, origin);
        QFETCH(bool, taken);
        auto* recovery = shownRecovery(48);
        QVERIFY(recovery);
        // The report has another id than the shown job, so the id tells which one was kept:
        // manual_reimport leaves 48 in place, onboarding_initial puts 99 there.
        recovery->updateOnboardingRecoveryJob(jobModel(99, QStringLiteral("importing"), origin));
        QCOMPARE(recovery->recoveryJob()->id, taken ? 99 : 48);
    }

    // The overlay reports the job it was given as soon as it starts: only a job that
    // differs from the shown one is a change.
    void theShownJobReportedAgainChangesNothing() {
        auto* recovery = shownRecovery(57);
        QVERIFY(recovery);
        QSignalSpy changes(recovery, &HomeImportRecovery::changed);
        // The argument is the shown job itself, equal in each field, so it must not notify. In the
        // hosted overlay a needless changed() would reach the binding that is just creating it.
        recovery->updateOnboardingRecoveryJob(*recovery->recoveryJob());
        QCOMPARE(changes.count(), 0);
        // The id is still 57 and only the status differs. Comparing by id alone would miss this
        // change and leave the overlay on a running job.
        recovery->updateOnboardingRecoveryJob(
            jobModel(57, QStringLiteral("finished"), QStringLiteral("onboarding_initial")));
        QCOMPARE(changes.count(), 1);
        QVERIFY(recovery->recoveryJob()->isFinished());
    }

    void twoFinishesSelectTheProfileOnce() {
        auto* recovery = shownRecovery(49);
        QVERIFY(recovery);
        QSignalSpy replaced(recovery, &HomeImportRecovery::replaceHomeRequested);
        QSignalSpy cleared(recovery, &HomeImportRecovery::clearSearchRequested);
        QSignalSpy scrolled(recovery, &HomeImportRecovery::resetScrollRequested);
        // Both calls come before any answer can arrive, so the second meets a refresh already
        // under way. It must add no request and no signal.
        recovery->refreshHomeAfterOnboardingRecoveryFinished();
        recovery->refreshHomeAfterOnboardingRecoveryFinished();
        QTRY_COMPARE(replaced.count(), 1);
        QCOMPARE(m_gateway->count(kSelect), 1);
        QCOMPARE(m_gateway->requests(kSelect).first().json["profile_id"].get<qint64>(),
                 m_profileId);
        // The search and the scroll position are reset along with the replacement, once for the
        // two calls.
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(scrolled.count(), 1);
        // The signal carries the session the new home is built with, and the selected profile in
        // it must be the one that was re-selected.
        const auto session = replaced.first().first().value<AuthSessionModel>();
        QCOMPARE(session.selectedProfile->id, m_profileId);
    }

    void aFailedReselectionClosesTheOverlayWithAMessage() {
        auto* recovery = shownRecovery(50);
        QVERIFY(recovery);
        // The job is reported finished first, so the closing below happens with an ended job and
        // has no reason to start a watch.
        recovery->updateOnboardingRecoveryJob(
            jobModel(50, QStringLiteral("finished"), QStringLiteral("onboarding_initial")));
        m_gateway->setOverride(kSelect, Override::error(QStringLiteral("Falhou.")));
        QSignalSpy replaced(recovery, &HomeImportRecovery::replaceHomeRequested);
        QSignalSpy failed(recovery, &HomeImportRecovery::refreshFailed);
        recovery->refreshHomeAfterOnboardingRecoveryFinished();
        // As in the successful case the second call is absorbed, so one failure gives one message
        // and one request.
        recovery->refreshHomeAfterOnboardingRecoveryFinished();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("Nao foi possivel recarregar o catalogo agora."));
        QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
        // A failure has to clear the refreshing flag and dismiss the recovery. The user is left
        // with the old home, and the overlay must not return to it on a later check.
        QVERIFY(!recovery->refreshing());
        QVERIFY(recovery->dismissed());
        QVERIFY(!recovery->watching());
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(m_gateway->count(kSelect), 1);
    }

    void withoutAProfileTheCurrentSessionGetsTheNewHome() {
        // A job that is already finished when the check finds it is shown too, so an import that
        // ended before the home opened still gets its overlay.
        m_gateway->setOverride(kPending, Override::success(jobAnswer(jobJson(51, "finished"))));
        AuthSessionModel session = demoSession();
        session.selectedProfile.reset();
        auto* recovery = makeRecovery(session);
        recovery->start();
        QTRY_COMPARE(recovery->overlay(), HomeImportRecovery::Overlay::Recovery);
        QSignalSpy replaced(recovery, &HomeImportRecovery::replaceHomeRequested);
        recovery->refreshHomeAfterOnboardingRecoveryFinished();
        QTRY_COMPARE(replaced.count(), 1);
        // With no profile to select again, the session passes through unchanged and no selection
        // request is sent.
        QCOMPARE(replaced.first().first().value<AuthSessionModel>(), session);
        QCOMPARE(m_gateway->count(kSelect), 0);
    }

    void disposalDuringAStatusRequestChangesNothing_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("disposed") << false;
        QTest::newRow("destroyed") << true;
    }
    void disposalDuringAStatusRequestChangesNothing() {
        QFETCH(bool, destroy);
        auto* recovery = shownRecovery(52);
        QVERIFY(recovery);
        m_gateway->setOverride(kStatus, Override::heldBack());
        recovery->hideImportRecoveryOverlay();
        // One request is in flight when the owner goes away, so its answer arrives for a recovery
        // that has been disposed of or no longer exists.
        QTRY_VERIFY(m_gateway->heldCount() >= 1);
        QSignalSpy changes(recovery, &HomeImportRecovery::changed);
        if (destroy) {
            // From here the local pointer dangles in the "destroyed" row, which is why each later
            // use of it is guarded by !destroy.
            m_recovery.reset();
        } else {
            recovery->dispose();
            QVERIFY(!recovery->watching());
            QVERIFY(!recovery->checkScheduled());
        }
        m_gateway->clearOverride(kStatus);
        // "finished" is the answer that would reopen a live recovery, so it is the one that shows
        // whether a late answer still has an effect.
        m_gateway->setOverride(kStatus, Override::success(jobAnswer(jobJson(52, "finished"))));
        m_gateway->releaseHeld();
        drainAnswers(m_token);
        if (!destroy) {
            QCOMPARE(changes.count(), 0);
            QCOMPARE(recovery->overlay(), HomeImportRecovery::Overlay::None);
        }
        // The watch ended with its owner: while another one ticks three times, job 52 is
        // not asked for again.
        const int asked = statusAsks(52);
        // The witness ticks at the same 80 ms as the watch that ended. Its three requests are
        // therefore time enough for a leftover timer to have asked for job 52 again.
        HomeImportRecovery witness(shortTimings());
        witness.setSession(demoSession());
        // Job 60 keeps the two watches apart in the log, since statusAsks counts by id.
        m_gateway->setOverride(kPending, Override::success(jobAnswer(jobJson(60, "importing"))));
        m_gateway->setOverride(kStatus, Override::success(jobAnswer(jobJson(60, "importing"))));
        witness.start();
        QTRY_COMPARE(witness.overlay(), HomeImportRecovery::Overlay::Recovery);
        witness.hideImportRecoveryOverlay();
        QTRY_VERIFY(statusAsks(60) >= 3);
        QCOMPARE(statusAsks(52), asked);
        witness.dispose();
    }

    // The development gateway's demo recovery: pending and importing once reported, then
    // finished or failed, and no longer pending.
    void theDemoRecoveryEndsAndIsNoLongerPending_data() {
        QTest::addColumn<bool>("finishes");
        QTest::newRow("finishes") << true;
        QTest::newRow("fails") << false;
    }
    void theDemoRecoveryEndsAndIsNoLongerPending() {
        QFETCH(bool, finishes);
        // This case sets no override for the pending check or the status, so the answers come from
        // the gateway's own store.
        auto& store = m_gateway->gateway().state<devgw::ImportStore>();
        store.startScriptedRecovery(finishes, 1200);
        const ImportService service;
        const auto pending = runTask(service.pendingOnboardingRecovery(m_token));
        QVERIFY(pending);
        QCOMPARE(pending->originContext, QStringLiteral("onboarding_auto_recovery"));
        QCOMPARE(pending->status, QStringLiteral("importing"));
        const qint64 id = pending->id;
        // Each try sends a new status request, and the wait ends with the first answer whose job
        // is no longer running. The outcome is then read from a separate request.
        QTRY_VERIFY(!runTask(service.status(m_token, id))->isRunning());
        const auto ended = runTask(service.status(m_token, id));
        QCOMPARE(ended->status, finishes ? QStringLiteral("finished") : QStringLiteral("failed"));
        // An ended recovery must drop out of the pending answer in both rows. Otherwise every new
        // home would show it again.
        QVERIFY(!runTask(service.pendingOnboardingRecovery(m_token)));
    }

    // The home screen hosts the real overlay in its slot, in the mode the state says.
    void theHomeHostsTheOverlay() {
        // Set before the home opens, so that its check uses the short delay; cleanup puts the
        // defaults back.
        HomeTimings::standard() = shortTimings();
        m_gateway->setOverride(kPending, Override::success(jobAnswer(jobJson(53, "importing"))));
        m_gateway->setOverride(kStatus, Override::success(jobAnswer(jobJson(53, "importing"))));
        auto* home = openHome();
        QVERIFY(home);
        auto* slot = item(home, QStringLiteral("importOverlaySlot"));
        // Read anew on each use, because the slot's item can be missing for a while or be replaced
        // when the mode changes.
        auto overlayItem = [&] { return slot->property("item").value<QQuickItem*>(); };
        QTRY_VERIFY(overlayItem());
        QCOMPARE(overlayItem()->objectName(), QStringLiteral("importRecoveryOverlay"));
        QCOMPARE(overlayItem()->property("mode").toInt(),
                 int(ImportOverlayMode::OnboardingRecovery));
        QCOMPARE(ImportPresentation::jobOf(overlayItem()->property("job"))->id, 53);

        // "Importar M3U" puts the manual overlay in its place. Its look at the last import
        // stays unanswered: with the running job in the answer, the overlay would show the
        // job's progress in place of its way back.
        m_gateway->setOverride(kStatus, Override::hanging());
        stateOf(home)->showManualImportOverlay();
        QTRY_COMPARE(overlayItem()->property("mode").toInt(), int(ImportOverlayMode::Manual));
        // The recovery may come back within one look at the slot: the way there is recorded.
        QList<int> states;
        // The context object ends the connection when this case returns. It is declared after the
        // list, so it is destroyed first and the lambda cannot write into a list that is gone.
        QObject watch;
        connect(stateOf(home), &HomeViewState::importOverlayChanged, &watch,
                [&] { states << stateOf(home)->importOverlay(); });
        click(item(overlayItem(), QStringLiteral("importBackButton")));
        QTRY_VERIFY(states.contains(int(HomeViewState::NoImportOverlay)));
        // And the recovery comes back after the delay.
        QTRY_VERIFY(overlayItem());
        QCOMPARE(overlayItem()->property("mode").toInt(),
                 int(ImportOverlayMode::OnboardingRecovery));
    }

    // The overlay the home opened for a running job: a failed status answer shows its
    // error, and the job is still asked for until the overlay learns that it finished.
    // Every status request fails until the error shows: a request of the previous case's
    // overlay may still reach the gateway and would take a one-time failure.
    void aFailedStatusDoesNotEndTheOverlaysFollowUp() {
        HomeTimings::standard() = shortTimings();
        m_gateway->setOverride(kPending, Override::success(jobAnswer(jobJson(56, "importing"))));
        m_gateway->setOverride(kStatus, Override::body(500, "down"));
        auto* home = openHome();
        QVERIFY(home);
        auto* slot = item(home, QStringLiteral("importOverlaySlot"));
        auto overlayItem = [&] { return slot->property("item").value<QQuickItem*>(); };
        QTRY_VERIFY(overlayItem());
        // Looked for on each try: the line is made with the overlay's content, which may
        // come after the overlay itself.
        QQuickItem* error = nullptr;
        QTRY_VERIFY(overlayItem() &&
                    (error = item(overlayItem(), QStringLiteral("importErrorText"))) &&
                    error->isVisible());
        // The overlay shows its own text for a 500 answer, not the body "down" that the gateway
        // sent.
        QCOMPARE(error->property("text").toString(),
                 QStringLiteral("Servidor indisponivel no momento."));
        const int asked = statusAsks(56);
        m_gateway->setOverride(kStatus, Override::success(jobAnswer(jobJson(56, "finished"))));
        // The count was taken with the error on screen, so one more request for job 56 shows that
        // the failure did not stop the asking.
        QTRY_VERIFY(statusAsks(56) > asked);
        auto* state = overlayItem()->property("overlayState").value<ImportRecoveryOverlayState*>();
        QVERIFY(state);
        QTRY_VERIFY(state->jobFinished());
        // The preparation may already be over when the state is looked at, so either stage proves
        // that the finished job led on to the catalogue.
        QTRY_VERIFY(state->preparingCatalog() || state->catalogPrepared());
    }

    // The end of a recovery replaces the home's own route: a page above it closes first.
    void theEndOfARecoveryLeavesOneNewHome() {
        HomeTimings::standard() = shortTimings();
        m_gateway->setOverride(kPending, Override::success(jobAnswer(jobJson(54, "finished"))));
        auto* home = openHome();
        QVERIFY(home);
        QPointer<QQuickItem> oldHome = home;
        QTRY_COMPARE(stateOf(home)->importOverlay(), int(HomeViewState::RecoveryImportOverlay));
        // Holding the selection back leaves time to push a page above the home, so the replacement
        // arrives while the home is not the current page.
        m_gateway->setOverride(kSelect, Override::heldBack());
        stateOf(home)->refreshHomeAfterOnboardingRecoveryFinished();
        const Navigator::Route page = interimPageRoute(QStringLiteral("CatalogDetailView"));
        navigator()->pushPage(page.component, page.properties);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        // The new home runs a pending check of its own. With job 54 still in the answer it would
        // open the recovery overlay again.
        m_gateway->clearOverride(kPending);
        m_gateway->setOverride(kPending, Override::success(jobAnswer(nullptr)));
        m_gateway->releaseHeld();
        // The old home must be destroyed, not just covered. Together with a depth of one this
        // shows that both it and the page above it left the stack.
        QTRY_VERIFY(oldHome.isNull());
        QTRY_COMPARE(navigator()->depth(), 1);
        auto* fresh = navigator()->currentItem();
        QCOMPARE(fresh->objectName(), QStringLiteral("homeView"));
        QCOMPARE(stateOf(fresh)->importOverlay(), int(HomeViewState::NoImportOverlay));
    }

    void aFailedReselectionLeavesTheHomeUsable() {
        HomeTimings::standard() = shortTimings();
        m_gateway->setOverride(kPending, Override::success(jobAnswer(jobJson(55, "finished"))));
        auto* home = openHome();
        QVERIFY(home);
        QTRY_COMPARE(stateOf(home)->importOverlay(), int(HomeViewState::RecoveryImportOverlay));
        m_gateway->setOverride(kSelect, Override::error(QStringLiteral("Falhou.")));
        // The signal is named by string because the snackbar host is found as a plain item, with
        // no C++ signal to point to.
        QSignalSpy messages(findByName(home, "snackbarHost"), SIGNAL(shown(QString)));
        const int listings = m_gateway->count(kListing);
        stateOf(home)->refreshHomeAfterOnboardingRecoveryFinished();
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(),
                 QStringLiteral("Nao foi possivel recarregar o catalogo agora."));
        QCOMPARE(stateOf(home)->importOverlay(), int(HomeViewState::NoImportOverlay));
        // The slot must drop its item as well as the state its mode, as an overlay left there
        // would still lie over the home.
        QTRY_VERIFY(!item(home, QStringLiteral("importOverlaySlot"))
                         ->property("item")
                         .value<QQuickItem*>());
        // The home loads its listing again after the failed selection, and the last check confirms
        // that it is the same home and not a new one.
        QTRY_VERIFY(m_gateway->count(kListing) > listings);
        QCOMPARE(navigator()->currentItem(), home);
    }
};

QTEST_MAIN(TestImportRecovery)
#include "tst_import_recovery.moc"
