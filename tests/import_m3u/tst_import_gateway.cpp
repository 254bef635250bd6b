// The development gateway's import jobs through the app's import service: a job really
// fetches and parses the list from the loopback list server, one stage per step, with
// counts that match the catalogue; links elsewhere fail; the manual reimport interval,
// recovery of the last link, the queue, and the seeded recovery account.

#include <QTest>

#include "fake_gateway.h"
#include "run_task.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/catalog_service.h"
#include "service/gateway/import_service.h"
#include "store/auth_store.h"
#include "store/import_store.h"

using namespace corvane;
using namespace corvane::test;

// Runs import jobs end to end through the app's service classes, while the queue behind them is
// stepped directly in the gateway's store. A case signs in an account, schedules or recovers a
// job, steps it until it ends, and compares what the service reports with the store, the account
// or the catalogue. All cases share one gateway and one queue, so they use separate logins and
// finish the jobs they queue; a job left running would shift the positions that later cases
// expect.
class TestImportGateway : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;

    devgw::ImportStore& store() { return m_gateway->gateway().state<devgw::ImportStore>(); }
    devgw::AuthStore& auth() { return m_gateway->gateway().state<devgw::AuthStore>(); }

    // A signed-in token of a fresh account, so each case starts with no import.
    QString freshAccount(const QString& login, qint64* accountId = nullptr) {
        devgw::DevAccount& account = auth().createAccount(login, QStringLiteral("senha123"));
        // Starts the account as one still waiting for its first list, so that the change to
        // "ready" after a finished onboarding import can be seen.
        account.catalogSetupStatus = QStringLiteral("pending_m3u");
        if (accountId) {
            *accountId = account.id;
        }
        return auth().issueAccessToken(account.id, 0);
    }

    // Throws when the answer holds no job, so callers can use the result without checking it.
    // Asking through the service and not the store means every status read also tests the app's
    // parsing.
    ImportJobModel statusOf(const QString& token, qint64 id) {
        const auto job = runTask(ImportService().status(token, id));
        if (!job) {
            throw std::runtime_error("no job");
        }
        return *job;
    }

    // Steps the queue until the job has left the given status (a download waits for its
    // fetch, which runs on the event loop).
    bool stepPast(qint64 id, const QString& status) {
        // Steps on each try, but stops as soon as the status differs, so the job is left at the
        // stage right after the given one. An unknown id never satisfies the condition, and the
        // wait ends in false.
        return waitUntil([&] {
            store().step();
            const devgw::DevImportJob* job = store().job(id);
            return job && job->status != status;
        });
    }

    // Runs a job through every stage, recording each status and imported count.
    QStringList runToEnd(const QString& token, qint64 id) {
        // Each entry is recorded before the step that follows it, as "status:count", for example
        // "importing:0". The list so begins with the state on entry and, unless it got stuck or
        // hit the guard of 20, closes with the ended state.
        QStringList seen;
        for (int guard = 0; guard < 20; ++guard) {
            const ImportJobModel job = statusOf(token, id);
            seen.append(QStringLiteral("%1:%2").arg(job.status).arg(job.importedCount));
            if (!job.isRunning()) {
                break;
            }
            // A download waits for its fetch; every other stage moves on at each step.
            if (job.status == QLatin1String("downloading")) {
                if (!stepPast(id, job.status)) {
                    seen.append(QStringLiteral("stuck"));
                    break;
                }
            } else {
                store().step();
            }
        }
        return seen;
    }

private Q_SLOTS:
    void initTestCase() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        // Without a list server port, the links built by the cases could not be fetched, so the
        // whole run stops here.
        QVERIFY(store().listPort() != 0);
    }

    void demoListImportsTheCatalogue() {
        qint64 accountId = 0;
        const QString token = freshAccount(QStringLiteral("nova1"), &accountId);
        ImportService service;
        const qint64 id =
            runTask(service.scheduleUrl(token, "onboarding_initial", store().demoListUrl()));
        const QStringList seen = runToEnd(token, id);
        // Four entries up to "importing:0" and the finished one make five, so seven means at least
        // two more importing steps in between. Without them, the check for growing counts would
        // have little to compare.
        QVERIFY2(seen.size() >= 7, qPrintable(seen.join(' ')));
        QCOMPARE(seen.at(0), QStringLiteral("pending:0"));
        QCOMPARE(seen.at(1), QStringLiteral("checking_link:0"));
        QCOMPARE(seen.at(2), QStringLiteral("downloading:0"));
        QCOMPARE(seen.at(3), QStringLiteral("importing:0"));
        QVERIFY2(seen.last().startsWith(QStringLiteral("finished:")), qPrintable(seen.join(' ')));
        // The counts grow from step to step.
        qint64 previous = -1;
        // Starts at index 3, the first importing entry, because the earlier stages all stand at 0.
        // The finished entry is included, so the last step must add items too.
        for (int i = 3; i < seen.size(); ++i) {
            const qint64 count = seen.at(i).section(':', 1).toLongLong();
            QVERIFY2(count > previous || i == 3, qPrintable(seen.join(' ')));
            previous = count;
        }
        const ImportJobModel done = statusOf(token, id);
        const CatalogSummaryModel summary = runTask(CatalogService().summary(token));
        QCOMPARE(done.movieCount, summary.movie);
        QCOMPARE(done.seriesCount, summary.series);
        QCOMPARE(done.liveCount, summary.live);
        QCOMPARE(done.importedCount, done.estimatedItems);
        // The imported count is larger than movies, series and channels together, so it is not a
        // count of catalogue titles. Code that shows progress must compare it with estimatedItems,
        // as the line above does.
        QVERIFY(done.importedCount > summary.movie + summary.series + summary.live);
        QVERIFY(done.finishedAt.has_value());
        QVERIFY(!done.progressMessage.has_value());
        // A finished onboarding import makes the account ready.
        QCOMPARE(auth().account(accountId)->catalogSetupStatus, QStringLiteral("ready"));
        QVERIFY(!runTask(service.pendingOnboardingRecovery(token)).has_value());
    }

    // The %1 in a link is filled with the list server's port, known only at run time. The first
    // two links are refused by their form, while checking; the other two reach the server and fail
    // on its answer, while downloading.
    void failingLinks_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("failedAt");
        QTest::newRow("not loopback")
            << "http://lista.example.com/get.php?username=a&password=b"
            << "O servidor de desenvolvimento so busca listas em 127.0.0.1."
            << "checking_link";
        QTest::newRow("file scheme") << "file:///etc/passwd"
                                     << "O link informado nao e um endereco http."
                                     << "checking_link";
        QTest::newRow("wrong password")
            << "http://127.0.0.1:%1/get.php?username=demo&password=errada"
            << "O servidor da lista recusou o usuario ou a senha."
            << "downloading";
        QTest::newRow("not a list") << "http://127.0.0.1:%1/outra.txt"
                                    << "O servidor da lista respondeu HTTP 404."
                                    << "downloading";
    }
    void failingLinks() {
        QFETCH(QString, url);
        QFETCH(QString, message);
        QFETCH(QString, failedAt);
        // The row's name goes into the login, so each row has its own account and no row meets the
        // job of another.
        const QString token =
            freshAccount(QStringLiteral("falha-") + QString::fromLatin1(QTest::currentDataTag()));
        // Links without the placeholder are used as they are, because QString::arg prints a
        // warning when it finds nothing to replace.
        const QString link = url.contains("%1") ? url.arg(store().listPort()) : url;
        const qint64 id = runTask(ImportService().scheduleUrl(token, "manual_reimport", link));
        const QStringList seen = runToEnd(token, id);
        QVERIFY2(seen.last().startsWith(QStringLiteral("failed")), qPrintable(seen.join(' ')));
        // The last entry is the failure, so the one before it names the stage that failed. With
        // pending:0, checking_link:0, failed:0 that is "checking_link".
        QCOMPARE(seen.at(seen.size() - 2).section(':', 0, 0), failedAt);
        const devgw::DevImportJob* job = store().job(id);
        QCOMPARE(job->errorMessage, message);
        QVERIFY(statusOf(token, id).recoverable);
    }

    void manualReimportWaitsTheInterval() {
        const QString token = freshAccount(QStringLiteral("manual1"));
        ImportService service;
        const qint64 first =
            runTask(service.scheduleUrl(token, "manual_reimport", store().demoListUrl()));
        // While one runs, nothing else may be queued for the account.
        QVERIFY_THROWS_EXCEPTION(
            ApiBusinessException,
            runTask(service.scheduleUrl(token, "manual_reimport", store().demoListUrl())));
        QVERIFY(runToEnd(token, first).last().startsWith(QStringLiteral("finished")));
        const ImportJobModel done = statusOf(token, first);
        QVERIFY(!done.manualReimportAllowed);
        QCOMPARE(done.manualReimportIntervalDays, 7);
        const QDateTime finished =
            QDateTime::fromString(*done.finishedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The interval counts from the end of the job, not from its scheduling: a job finished on
        // the 1st allows the next manual import on the 8th, at the same time of day.
        QCOMPARE(QDateTime::fromString(*done.manualReimportNextAllowedAt,
                                       QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 finished.addDays(7));
        // A first import brings everything as new; the same list again would bring nothing.
        QVERIFY(done.newMovieCount > 0 && done.newSeriesCount > 0 && done.newLiveCount > 0);
        // Written as try and catch because the text of the refusal is checked too, which tells it
        // apart from the refusal for a job already running.
        try {
            runTask(service.scheduleUrl(token, "manual_reimport", store().demoListUrl()));
            QFAIL("a second manual reimport was queued within the interval");
        } catch (const ApiException& e) {
            QCOMPARE(e.message(), QStringLiteral("Reimportacao manual disponivel a cada 7 dias."));
        }
        // A recovery of the last link is still possible.
        const qint64 again = runTask(service.recoverLast(token, "manual_recovery"));
        QVERIFY(again != first);
        const ImportJobModel recovered = statusOf(token, again);
        QCOMPARE(recovered.sourceUrl, done.sourceUrl);
        QCOMPARE(recovered.originContext, QStringLiteral("manual_recovery"));
        QVERIFY(runToEnd(token, again).last().startsWith(QStringLiteral("finished")));
        const ImportJobModel second = statusOf(token, again);
        // The recovery reads the same link again, and its items are already in the catalogue from
        // the first import, so none counts as new.
        QCOMPARE(second.newMovieCount + second.newSeriesCount + second.newLiveCount, 0);
    }

    void queuePositions() {
        const QString a = freshAccount(QStringLiteral("fila-a"));
        const QString b = freshAccount(QStringLiteral("fila-b"));
        const QString c = freshAccount(QStringLiteral("fila-c"));
        ImportService service;
        const qint64 first =
            runTask(service.scheduleUrl(a, "manual_reimport", store().demoListUrl()));
        QCOMPARE(statusOf(a, first).queuePosition, std::optional<qint64>(0));
        // Moves the first job out of waiting and into its first stage. From then on it has no
        // position of its own, yet it still counts as one ahead of the others: the second job gets
        // 1 and the third 2.
        store().step();  // the first one leaves the queue
        QCOMPARE(statusOf(a, first).queuePosition, std::nullopt);
        const qint64 second =
            runTask(service.scheduleUrl(b, "manual_reimport", store().demoListUrl()));
        const qint64 third =
            runTask(service.scheduleUrl(c, "manual_reimport", store().demoListUrl()));
        QCOMPARE(statusOf(b, second).queuePosition, std::optional<qint64>(1));
        QCOMPARE(statusOf(c, third).queuePosition, std::optional<qint64>(2));
        QVERIFY(runToEnd(a, first).last().startsWith(QStringLiteral("finished")));
        // Once the first job has ended, both waiting jobs move up by one, from 1 and 2 to 0 and 1.
        // The two are then run to their end, which leaves the queue empty for later cases.
        QCOMPARE(statusOf(b, second).queuePosition, std::optional<qint64>(0));
        QCOMPARE(statusOf(c, third).queuePosition, std::optional<qint64>(1));
        QVERIFY(runToEnd(b, second).last().startsWith(QStringLiteral("finished")));
        QVERIFY(runToEnd(c, third).last().startsWith(QStringLiteral("finished")));
        // Another account's job is not found.
        QVERIFY_THROWS_EXCEPTION(ApiBusinessException, runTask(service.status(a, second)));
    }

    void seededAccounts() {
        ImportService service;
        // The demo account's last import is a finished manual one from two days ago.
        const QString demo = m_gateway->demoToken();
        // Called without an id, the status is that of the account's last import. It may hold no
        // job, hence the check before it is used.
        const auto last = runTask(service.status(demo));
        QVERIFY(last.has_value());
        QVERIFY(last->isFinished() && last->isManualReimport());
        QVERIFY(!last->manualReimportAllowed);
        QCOMPARE(last->newMovieCount, 3);
        QCOMPARE(last->newSeriesCount, 12);
        QVERIFY(!runTask(service.pendingOnboardingRecovery(demo)).has_value());

        // The recovery account has a failed, recoverable onboarding import.
        const QString token = auth().issueAccessToken(store().recoveryAccountId(), 0);
        QVERIFY(auth().accountByLogin(devgw::ImportStore::recoveryLogin()));
        const auto pending = runTask(service.pendingOnboardingRecovery(token));
        QVERIFY(pending.has_value());
        QVERIFY(pending->isFailed() && pending->recoverable);
        QCOMPARE(pending->originContext, QStringLiteral("onboarding_initial"));
        // Uses up the seeded failure: after this run the shared gateway has no pending recovery
        // for that account, so a case that needs it must come earlier or start its own gateway.
        const qint64 id = runTask(service.recoverLast(token, "onboarding_auto_recovery"));
        // While the recovery runs it is the pending one; once finished there is none.
        const auto running = runTask(service.pendingOnboardingRecovery(token));
        QVERIFY(running.has_value());
        QCOMPARE(running->id, id);
        QVERIFY(runToEnd(token, id).last().startsWith(QStringLiteral("finished")));
        QVERIFY(!runTask(service.pendingOnboardingRecovery(token)).has_value());
    }

    // A bad token raises the session exception and not the business one, so callers can tell a
    // lost sign-in from a refused request.
    void operationsNeedASignedInCaller() {
        QVERIFY_THROWS_EXCEPTION(ApiSessionExpiredException,
                                 runTask(ImportService().status(QStringLiteral("bad"))));
    }

    void parserReadsKindsAndTitles() {
        qint64 lines = 0;
        // The sample holds the awkward parts of a list: an empty line before the header, a comma
        // inside a quoted attribute, an episode mark in a title, and a link with no #EXTINF line
        // before it.
        const auto entries = devgw::parseM3u(
            "\n#EXTM3U\n#EXTINF:-1 group-title=\"A, B\",Filme Um\nhttp://h/movie/u/p/1.mp4\n"
            "#EXTINF:-1,Serie X S01E02\nhttp://h/series/u/p/9.mp4\n#EXTINF:-1,Canal\n"
            "http://h/live/u/p/3.ts\nhttp://h/orphan\n",
            &lines);
        QVERIFY(entries.has_value());
        // Four links but three entries, as the one without an #EXTINF line is dropped. The title
        // starts after the comma outside the quotes, giving "Filme Um", and "Serie X S01E02" loses
        // its episode mark.
        QCOMPARE(entries->size(), 3);
        QCOMPARE(entries->at(0).title, QStringLiteral("Filme Um"));
        QCOMPARE(entries->at(0).kind, QStringLiteral("movie"));
        QCOMPARE(entries->at(1).title, QStringLiteral("Serie X"));
        QCOMPARE(entries->at(1).kind, QStringLiteral("series"));
        QCOMPARE(entries->at(2).kind, QStringLiteral("live"));
        // Text that is not a playlist gives no value at all, so a caller can tell a wrong file
        // from a list.
        QVERIFY(!devgw::parseM3u("<html>nope</html>", &lines).has_value());
    }
};

QTEST_GUILESS_MAIN(TestImportGateway)
#include "tst_import_gateway.moc"
