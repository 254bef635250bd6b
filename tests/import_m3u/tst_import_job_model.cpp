// The import job record and the import service: how a job object is read (every key's
// type checked, defaults, truncation), the request bodies in their member order, the
// status answer's merge of "manual_reimport", and what may reach a log line of a link.

#include <QTest>

#include "../catalog/catalog_test_util.h"
#include "fake_gateway.h"
#include "log_capture.h"
#include "model/import_job_model.h"
#include "service/gateway/import_service.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kToken = QStringLiteral("tok-import");
const QString kSchedule = QStringLiteral("player_m3u_agendar_url");
const QString kRecover = QStringLiteral("player_m3u_recuperar_ultima_importacao");
const QString kStatus = QStringLiteral("player_m3u_status_importacao");
const QString kPending = QStringLiteral("player_m3u_recuperacao_onboarding_pendente");

QString opt(const std::optional<QString>& v) {
    return v ? QLatin1Char('"') + *v + QLatin1Char('"') : QStringLiteral("-");
}
QString opt(const std::optional<qint64>& v) {
    return v ? QString::number(*v) : QStringLiteral("-");
}

QString yesNo(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Every field of a job in one line, absent values as "-".
QString describe(const ImportJobModel& j) {
    return QStringLiteral(
               "id=%1 origin=%2 status=\"%3\" url=%4 counts=%5/%6/%7/%8 new=%9/%10/%11 "
               "est=%12 queue=%13 msg=%14 finished=%15 updated=%16 recoverable=%17 "
               "allowed=%18 days=%19 next=%20")
        .arg(j.id)
        .arg(j.originContext, j.status, opt(j.sourceUrl))
        .arg(j.importedCount)
        .arg(j.movieCount)
        .arg(j.seriesCount)
        .arg(j.liveCount)
        .arg(j.newMovieCount)
        .arg(j.newSeriesCount)
        .arg(j.newLiveCount)
        .arg(j.estimatedItems)
        .arg(opt(j.queuePosition), opt(j.progressMessage), opt(j.finishedAt), opt(j.updatedAt))
        .arg(yesNo(j.recoverable), yesNo(j.manualReimportAllowed))
        .arg(j.manualReimportIntervalDays)
        .arg(opt(j.manualReimportNextAllowedAt));
}

QString readOutcome(const QString& text) {
    try {
        return describe(ImportJobModel::fromJson(parse(text)));
    } catch (const JsonTypeError&) {
        return QStringLiteral("type-error");
    }
}

QString jobOutcome(QCoro::Task<std::optional<ImportJobModel>> task) {
    return outcome<std::optional<ImportJobModel>>(
        std::move(task), [](const std::optional<ImportJobModel>& job) {
            return job ? describe(*job) : QStringLiteral("none");
        });
}

QString idOutcome(QCoro::Task<qint64> task) {
    return outcome<qint64>(std::move(task), [](const qint64& id) { return QString::number(id); });
}

const char* kMinimal = "{\"id\": 1, \"account_id\": 2}";
const char* kMinimalRead =
    "id=1 origin=manual_reimport status=\"\" url=- counts=0/0/0/0 new=0/0/0 est=0 queue=- "
    "msg=- finished=- updated=- recoverable=false allowed=true days=7 next=-";

}  // namespace

class TestImportJobModel : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;

private Q_SLOTS:
    void initTestCase() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
    }
    void init() {
        m_gateway->clearOverrides();
        m_gateway->clearLog();
    }

    void fromJson_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("defaults") << kMinimal << kMinimalRead;
        QTest::newRow("every key")
            << R"({"manual_reimport": {"allowed": false, "interval_days": 3,)"
               R"( "next_allowed_at": "2024-05-01 18:30:00", "remaining_seconds": 99},)"
               R"( "id": 7, "account_id": 2, "job_type": "m3u_url", "origin_context": "onboarding_initial",)"
               " \"status\": \"importing\", \"file_path\": \"/tmp/x\", \"source_url\": "
               "\"http://h/get.php\","
               R"( "limit_rows": 0, "read_count": 10, "imported_count": 12, "movie_count": 5,)"
               R"( "series_count": 4, "live_count": 3, "new_movie_count": 1, "new_series_count": 2,)"
               R"( "new_live_count": 0, "total_lines": 40, "estimated_items": 20, "queue_position": 0,)"
               R"( "progress_message": "Lendo", "error_message": "e", "started_at": "s",)"
               R"( "finished_at": "2024-05-01 10:00:00", "created_at": "c", "updated_at": "u",)"
               R"( "can_retry": true, "recoverable": true, "onboarding_recoverable": 1,)"
               R"( "failure_kind": "network"})"
            << "id=7 origin=onboarding_initial status=\"importing\" "
               "url=\"http://h/get.php\" counts=12/5/4/3 new=1/2/0 est=20 "
               "queue=0 msg=\"Lendo\" finished=\"2024-05-01 10:00:00\" "
               "updated=\"u\" recoverable=true allowed=false days=3 "
               "next=\"2024-05-01 18:30:00\"";
        QTest::newRow("reals truncated toward zero")
            << R"({"id": 9.9, "account_id": 2.5, "imported_count": -3.7, "queue_position": 2.9,)"
               R"( "manual_reimport": {"interval_days": 7.9}})"
            << "id=9 origin=manual_reimport status=\"\" url=- counts=-3/0/0/0 new=0/0/0 est=0 "
               "queue=2 msg=- finished=- updated=- recoverable=false allowed=true days=7 next=-";
        QTest::newRow("nulls read as missing")
            << R"({"id": 1, "account_id": 2, "origin_context": null, "status": null,)"
               R"( "queue_position": null, "manual_reimport": null, "source_url": null})"
            << kMinimalRead;
        QTest::newRow("allowed null still allowed")
            << R"({"id": 1, "account_id": 2, "manual_reimport": {"allowed": null}})"
            << kMinimalRead;
        QTest::newRow("allowed 0 still allowed")
            << R"({"id": 1, "account_id": 2, "manual_reimport": {"allowed": 0}})" << kMinimalRead;
        QTest::newRow("recoverable only for true")
            << R"({"id": 1, "account_id": 2, "recoverable": "yes"})" << kMinimalRead;
        QTest::newRow("can_retry any value passes")
            << R"({"id": 1, "account_id": 2, "can_retry": "x", "onboarding_recoverable": [1]})"
            << kMinimalRead;
        QTest::newRow("no account_id") << R"({"id": 1})"
                                       << "type-error";
        QTest::newRow("account_id as text") << R"({"id": 1, "account_id": "2"})"
                                            << "type-error";
        QTest::newRow("id null") << R"({"id": null, "account_id": 2})"
                                 << "type-error";
        QTest::newRow("id as text") << R"({"id": "1", "account_id": 2})"
                                    << "type-error";
        QTest::newRow("status 5") << R"({"id": 1, "account_id": 2, "status": 5})"
                                  << "type-error";
        QTest::newRow("failure_kind 3") << R"({"id": 1, "account_id": 2, "failure_kind": 3})"
                                        << "type-error";
        QTest::newRow("job_type not kept but checked")
            << R"({"id": 1, "account_id": 2, "job_type": false})"
            << "type-error";
        QTest::newRow("read_count as text") << R"({"id": 1, "account_id": 2, "read_count": "10"})"
                                            << "type-error";
        QTest::newRow("created_at as number") << R"({"id": 1, "account_id": 2, "created_at": 5})"
                                              << "type-error";
        QTest::newRow("manual_reimport as text")
            << R"({"id": 1, "account_id": 2, "manual_reimport": "x"})"
            << "type-error";
        QTest::newRow("interval_days as text")
            << R"({"id": 1, "account_id": 2, "manual_reimport": {"interval_days": "7"}})"
            << "type-error";
        QTest::newRow("remaining_seconds as text")
            << R"({"id": 1, "account_id": 2, "manual_reimport": {"remaining_seconds": "9"}})"
            << "type-error";
        QTest::newRow("not an object") << "[1]"
                                       << "type-error";
    }
    void fromJson() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(readOutcome(json), expected);
    }

    void getters_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("expected");  // failed finished running manual onboarding
        QTest::newRow("failed") << "failed"
                                << "manual_reimport"
                                << "10010";
        QTest::newRow("FAILED in capitals runs") << "FAILED"
                                                 << "manual_reimport"
                                                 << "00110";
        QTest::newRow("finished") << "finished"
                                  << "onboarding_initial"
                                  << "01001";
        QTest::newRow("empty runs") << ""
                                    << "onboarding_recovery"
                                    << "00101";
        QTest::newRow("auto recovery") << "importing"
                                       << "onboarding_auto_recovery"
                                       << "00101";
        QTest::newRow("manual recovery") << "pending"
                                         << "manual_recovery"
                                         << "00100";
        QTest::newRow("origin case matters") << "pending"
                                             << "Onboarding_initial"
                                             << "00100";
        QTest::newRow("manual case matters") << "pending"
                                             << "MANUAL_REIMPORT"
                                             << "00100";
    }
    void getters() {
        QFETCH(QString, status);
        QFETCH(QString, origin);
        QFETCH(QString, expected);
        ImportJobModel job;
        job.status = status;
        job.originContext = origin;
        const QString bits = QString::number(job.isFailed()) + QString::number(job.isFinished()) +
                             QString::number(job.isRunning()) +
                             QString::number(job.isManualReimport()) +
                             QString::number(ImportJobModel::isOnboardingOrigin(origin));
        QCOMPARE(bits, expected);
        QCOMPARE(job.isOnboardingJob(), ImportJobModel::isOnboardingOrigin(origin));
    }

    // The request bodies, byte for byte: "endpoint" first, then the payload in its order.
    void requestBodies_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("schedule")
            << "schedule" << kSchedule
            << QByteArray(
                   "{\"endpoint\":\"player_m3u_agendar_url\",\"url\":\"http://127.0.0.1:9/"
                   "get.php?username=a&password=b\",\"origin_context\":\"manual_reimport\"}");
        QTest::newRow("recover")
            << "recover" << kRecover
            << QByteArray(
                   R"({"endpoint":"player_m3u_recuperar_ultima_importacao","origin_context":"onboarding_auto_recovery"})");
        QTest::newRow("status without id")
            << "status" << kStatus << QByteArray(R"({"endpoint":"player_m3u_status_importacao"})");
        QTest::newRow("status with id")
            << "status 41" << kStatus
            << QByteArray(R"({"endpoint":"player_m3u_status_importacao","job_id":41})");
        QTest::newRow("pending")
            << "pending" << kPending
            << QByteArray(R"({"endpoint":"player_m3u_recuperacao_onboarding_pendente"})");
    }
    void requestBodies() {
        QFETCH(QString, call);
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, body);
        Json dados = Json::object();
        dados["job_id"] = 41;
        dados["job"] = nullptr;
        m_gateway->setOverride(endpoint, Override::success(dados));
        ImportService service;
        if (call == QLatin1String("schedule")) {
            QCOMPARE(
                idOutcome(service.scheduleUrl(kToken, "manual_reimport",
                                              "http://127.0.0.1:9/get.php?username=a&password=b")),
                QStringLiteral("41"));
        } else if (call == QLatin1String("recover")) {
            QCOMPARE(idOutcome(service.recoverLast(kToken, "onboarding_auto_recovery")),
                     QStringLiteral("41"));
        } else if (call == QLatin1String("status")) {
            QCOMPARE(jobOutcome(service.status(kToken)), QStringLiteral("none"));
        } else if (call == QLatin1String("status 41")) {
            QCOMPARE(jobOutcome(service.status(kToken, 41)), QStringLiteral("none"));
        } else {
            QCOMPARE(jobOutcome(service.pendingOnboardingRecovery(kToken)), QStringLiteral("none"));
        }
        const auto sent = m_gateway->requests(endpoint);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
        QCOMPARE(sent.first().header("authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        QCOMPARE(sent.first().path, QStringLiteral("/corvane/api/import_service_v1.php"));
    }

    void jobIdAnswers_data() {
        QTest::addColumn<QString>("dados");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << R"({"job_id": 12})"
                               << "12";
        QTest::newRow("real truncated") << R"({"job_id": 12.8})"
                                        << "12";
        QTest::newRow("missing") << R"({"queued": true})"
                                 << "type-error";
        QTest::newRow("null") << R"({"job_id": null})"
                              << "type-error";
        QTest::newRow("text") << R"({"job_id": "12"})"
                              << "type-error";
    }
    void jobIdAnswers() {
        QFETCH(QString, dados);
        QFETCH(QString, expected);
        m_gateway->setOverride(kSchedule, Override::success(parse(dados)));
        m_gateway->setOverride(kRecover, Override::success(parse(dados)));
        ImportService service;
        QCOMPARE(idOutcome(service.scheduleUrl(kToken, "manual_reimport", "http://127.0.0.1/x")),
                 expected);
        QCOMPARE(idOutcome(service.recoverLast(kToken, "manual_recovery")), expected);
    }

    // The status answer puts its own "manual_reimport" into the job; the pending answer
    // reads the job as it is.
    void jobAnswers_data() {
        QTest::addColumn<QString>("dados");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("pending");
        const QString job =
            QStringLiteral(R"("job": {"id": 5, "account_id": 2, "status": "finished",)"
                           R"( "manual_reimport": {"allowed": true, "interval_days": 3}})");
        QTest::newRow("top-level wins")
            << QStringLiteral(
                   "{%1, \"manual_reimport\": {\"allowed\": false, "
                   "\"next_allowed_at\": \"2024-05-01 18:30:00\"}}")
                   .arg(job)
            << "id=5 origin=manual_reimport status=\"finished\" url=- counts=0/0/0/0 new=0/0/0 "
               "est=0 queue=- msg=- finished=- updated=- recoverable=false allowed=false days=7 "
               "next=\"2024-05-01 18:30:00\""
            << "id=5 origin=manual_reimport status=\"finished\" url=- counts=0/0/0/0 new=0/0/0 "
               "est=0 queue=- msg=- finished=- updated=- recoverable=false allowed=true days=3 "
               "next=-";
        QTest::newRow("top-level not an object keeps the job's")
            << QStringLiteral("{%1, \"manual_reimport\": \"x\"}").arg(job)
            << "id=5 origin=manual_reimport status=\"finished\" url=- counts=0/0/0/0 new=0/0/0 "
               "est=0 queue=- msg=- finished=- updated=- recoverable=false allowed=true days=3 "
               "next=-"
            << "id=5 origin=manual_reimport status=\"finished\" url=- counts=0/0/0/0 new=0/0/0 "
               "est=0 queue=- msg=- finished=- updated=- recoverable=false allowed=true days=3 "
               "next=-";
        QTest::newRow("job null") << R"({"job": null, "manual_reimport": {"allowed": false}})"
                                  << "none"
                                  << "none";
        QTest::newRow("job missing") << R"({"manual_reimport": {"allowed": false}})"
                                     << "none"
                                     << "none";
        QTest::newRow("job text") << R"({"job": "5"})"
                                  << "type-error"
                                  << "type-error";
        QTest::newRow("job list") << R"({"job": [5]})"
                                  << "type-error"
                                  << "type-error";
        QTest::newRow("job without account") << R"({"job": {"id": 5}})"
                                             << "type-error"
                                             << "type-error";
    }
    void jobAnswers() {
        QFETCH(QString, dados);
        QFETCH(QString, status);
        QFETCH(QString, pending);
        m_gateway->setOverride(kStatus, Override::success(parse(dados)));
        m_gateway->setOverride(kPending, Override::success(parse(dados)));
        ImportService service;
        QCOMPARE(jobOutcome(service.status(kToken, 5)), status);
        QCOMPARE(jobOutcome(service.pendingOnboardingRecovery(kToken)), pending);
    }

    void gatewayFailuresPassOn() {
        m_gateway->setOverride(kSchedule, Override::error(QStringLiteral("Link recusado.")));
        m_gateway->setOverride(kStatus, Override::body(500, "oops"));
        ImportService service;
        QCOMPARE(idOutcome(service.scheduleUrl(kToken, "manual_reimport", "http://127.0.0.1/x")),
                 QStringLiteral("api: Link recusado."));
        QCOMPARE(jobOutcome(service.status(kToken)),
                 QStringLiteral("api: Servidor indisponivel no momento."));
    }

    void loggableLink_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query credentials")
            << "http://lista.example:8080/get.php?username=ana&password=s3nha&type=m3u_plus"
            << "http://lista.example:8080";
        QTest::newRow("path credentials") << "https://h.example/live/ana/s3nha/1.ts"
                                          << "https://h.example";
        QTest::newRow("user info") << "http://ana:s3nha@h.example:81/x"
                                   << "http://h.example:81";
        QTest::newRow("padded") << "  http://127.0.0.1:9/a  "
                                << "http://127.0.0.1:9";
        QTest::newRow("no host") << "ana s3nha"
                                 << "(link sem servidor reconhecivel)";
    }
    void loggableLink() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(ImportService::loggableLink(url), expected);
    }

    // The link's path and query never reach a log line, neither from the service nor from
    // the gateway client under it.
    void scheduleLogsOnlyTheOrigin() {
        Json dados = Json::object();
        dados["job_id"] = 3;
        m_gateway->setOverride(kSchedule, Override::success(dados));
        LogCapture log;
        ImportService service;
        const QString link = QStringLiteral("http://127.0.0.1:9/live/ana/s3nha/get.php?x=1");
        QCOMPARE(idOutcome(service.scheduleUrl(kToken, "manual_reimport", link)),
                 QStringLiteral("3"));
        QVERIFY2(log.joined().contains(QStringLiteral("http://127.0.0.1:9")),
                 qPrintable(log.joined()));
        QVERIFY2(!log.joined().contains(QStringLiteral("s3nha")), qPrintable(log.joined()));
        QVERIFY(!log.joined().contains(QStringLiteral("/live/")));
    }
};

QTEST_GUILESS_MAIN(TestImportJobModel)
#include "tst_import_job_model.moc"
