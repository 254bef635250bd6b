// TraktService against the development gateway on loopback: each operation's request
// (endpoint, payload keys in order, bearer), the page size that is always 20, failures
// passed on unchanged (gateway, unreadable bodies, wrong kinds), the longer limit of the
// import's processing step, and device codes kept out of the log.
#include <QTest>

#include "fake_gateway.h"
#include "log_capture.h"
#include "run_task.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/api_service.h"
#include "service/gateway/trakt_service.h"
#include "store/trakt_store.h"
#include "trakt_test_util.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The failure of a task: "" on success, else the kind and its text.
template <typename T>
QString failureOf(QCoro::Task<T> task) {
    // The prefix keeps the two kinds apart: a failed call or unreadable answer is "api", a value
    // of the wrong JSON type is "type". Any other exception passes through and fails the test.
    try {
        // A task can be moved but not copied, so it is handed on to runTask().
        runTask(std::move(task));
        return QString();
    } catch (const ApiException& e) {
        return QStringLiteral("api: ") + e.message();
    } catch (const JsonTypeError& e) {
        return QStringLiteral("type: ") + QString::fromUtf8(e.what());
    }
}

// Keeps the order of the body, which matters to the gateway requests compared here. For
// trakt_complete "endpoint" is expected before "auth_id"; a JSON type that sorts its keys would
// turn them round.
QStringList keysOf(const devgw::Json& body) {
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it) {
        keys << QString::fromStdString(it.key());
    }
    return keys;
}

}  // namespace

// Lets an Override be stored in a test data column. It stands outside the unnamed namespace and
// before the first addColumn<Override>().
Q_DECLARE_METATYPE(corvane::test::Override)

class TestTraktService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    // Fetched anew before each test in init().
    QString m_token;

private slots:
    void initTestCase();
    void init();
    void requests_data();
    void requests();
    void pageSizeIsAlways20();
    void startSendsTheNameAsTyped();
    void failuresReachTheCaller_data();
    void failuresReachTheCaller();
    void processNextHasItsOwnLimit();
    void processNextLimitDefault();
    void deviceCodesStayOutOfTheLog();
    void gatewayReadsHugePageNumbers_data();
    void gatewayReadsHugePageNumbers();
};

void TestTraktService::initTestCase() {
    m_gateway = std::make_unique<FakeGateway>();
    m_gateway->useAsGateway();
}

// Clears answers and log but leaves the gateway's Trakt state alone. A test that depends on that
// state resets it itself or overrides the answer.
void TestTraktService::init() {
    m_gateway->clearOverrides();
    m_gateway->clearLog();
    m_token = m_gateway->demoToken();
}

void TestTraktService::requests_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QStringList>("keys");
    // The whole body as text. It is left empty where the endpoint is the one key sent, since the
    // key list then already says everything.
    QTest::addColumn<QString>("values");
    QTest::newRow("status") << "status"
                            << "trakt_status" << QStringList{"endpoint"} << "";
    // The blanks around the name are deliberate: the service must pass them on without trimming.
    QTest::newRow("start") << "start"
                           << "trakt_start" << QStringList{"endpoint", "username"}
                           << R"({"endpoint":"trakt_start","username":" ana "})";
    QTest::newRow("complete") << "complete"
                              << "trakt_complete" << QStringList{"endpoint", "auth_id", "user_code"}
                              << R"({"endpoint":"trakt_complete","auth_id":12,"user_code":"AB12"})";
    QTest::newRow("disconnect") << "disconnect"
                                << "trakt_disconnect" << QStringList{"endpoint"} << "";
    QTest::newRow("import start") << "importStart"
                                  << "trakt_import_watched_start" << QStringList{"endpoint"} << "";
    QTest::newRow("process next") << "processNext"
                                  << "trakt_import_watched_process_next" << QStringList{"endpoint"}
                                  << "";
    QTest::newRow("import status")
        << "importStatus"
        << "trakt_import_watched_status" << QStringList{"endpoint"} << "";
    QTest::newRow("list") << "list"
                          << "trakt_reconciliation_list"
                          << QStringList{"endpoint", "page", "page_size"}
                          << R"({"endpoint":"trakt_reconciliation_list","page":3,"page_size":20})";
    // The page operation carries the fixed page size too, although the caller gives just the page
    // number.
    QTest::newRow("send page")
        << "sendPage"
        << "trakt_reconciliation_send_page" << QStringList{"endpoint", "page", "page_size"}
        << R"({"endpoint":"trakt_reconciliation_send_page","page":2,"page_size":20})";
    QTest::newRow("send") << "send"
                          << "trakt_reconciliation_send" << QStringList{"endpoint", "id"}
                          << R"({"endpoint":"trakt_reconciliation_send","id":41})";
    QTest::newRow("ignore") << "ignore"
                            << "trakt_reconciliation_ignore" << QStringList{"endpoint", "id"}
                            << R"({"endpoint":"trakt_reconciliation_ignore","id":42})";
}

void TestTraktService::requests() {
    QFETCH(QString, operation);
    QFETCH(QString, endpoint);
    QFETCH(QStringList, keys);
    QFETCH(QString, values);
    // Every operation gets an answer it can read, whatever the demo's state.
    devgw::Json dados = devgw::Json::object();
    // Starting an import is the one operation here that cannot read an empty object: without a job
    // it throws a JsonTypeError.
    if (operation == QLatin1String("importStart")) {
        dados["job"] = devgw::Json::object();
    }
    // The canned answer also keeps the demo state untouched, so the rows can run in whatever
    // order.
    m_gateway->setOverride(endpoint, Override::success(dados));
    const TraktService service;
    const QString token = m_token;
    if (operation == QLatin1String("status")) {
        runTask(service.status(token));
    } else if (operation == QLatin1String("start")) {
        runTask(service.start(token, QStringLiteral(" ana ")));
    } else if (operation == QLatin1String("complete")) {
        runTask(service.complete(token, 12, QStringLiteral("AB12")));
    } else if (operation == QLatin1String("disconnect")) {
        runTask(service.disconnect(token));
    } else if (operation == QLatin1String("importStart")) {
        runTask(service.importWatchedStart(token));
    } else if (operation == QLatin1String("processNext")) {
        runTask(service.importWatchedProcessNext(token));
    } else if (operation == QLatin1String("importStatus")) {
        // An empty answer means that there is no import job, which is a normal result and not a
        // failure.
        QVERIFY(!runTask(service.importWatchedStatus(token)));
    } else if (operation == QLatin1String("list")) {
        runTask(service.reconciliationList(token, 3));
    } else if (operation == QLatin1String("sendPage")) {
        runTask(service.reconciliationSendPage(token, 2));
    } else if (operation == QLatin1String("send")) {
        runTask(service.reconciliationSend(token, 41));
    } else {
        runTask(service.reconciliationIgnore(token, 42));
    }
    const QList<LoggedRequest> sent = m_gateway->requests(endpoint);
    // Exactly one request, so a silent retry or a doubled call would be caught.
    QCOMPARE(sent.size(), qsizetype(1));
    // All operations share one path, and the "endpoint" key in the body tells them apart.
    QCOMPARE(sent[0].path, QStringLiteral("/corvane/api/trakt_service_v1.php"));
    QCOMPARE(keysOf(sent[0].json), keys);
    // The token travels in the header. The key check above already shows that it is not repeated
    // in the body.
    QCOMPARE(sent[0].header("authorization"), QByteArray("Bearer ") + token.toUtf8());
    if (!values.isEmpty()) {
        // Comparing the text also pins the types: auth_id has to be the number 12 and not "12".
        QCOMPARE(QString::fromStdString(sent[0].json.dump()), values);
    }
}

void TestTraktService::pageSizeIsAlways20() {
    devgw::Json dados = devgw::Json::object();
    dados["page"] = 1;
    // The gateway claims pages of 50 to tempt the client into taking over that size.
    dados["page_size"] = 50;
    dados["total"] = 120;
    dados["items"] = devgw::Json::array();
    m_gateway->setOverride(QStringLiteral("trakt_reconciliation_list"), Override::success(dados));
    const TraktService service;
    const TraktReconciliationPageModel first = runTask(service.reconciliationList(m_token, 1));
    // The model reports what the gateway said, so 50 is kept here even though it is not used for
    // the next request.
    QCOMPARE(first.pageSize, qint64(50));
    // Asks for the following page the way a caller would, from the page number in the answer: 1 +
    // 1 = 2.
    runTask(service.reconciliationList(m_token, first.page + 1));
    const auto sent = m_gateway->requests(QStringLiteral("trakt_reconciliation_list"));
    QCOMPARE(sent.size(), qsizetype(2));
    QCOMPARE(sent[1].json["page"].get<qint64>(), qint64(2));
    QCOMPARE(sent[1].json["page_size"].get<qint64>(), qint64(20));
}

void TestTraktService::startSendsTheNameAsTyped() {
    // The demo gateway hands out a real code for it: 8 characters, 600 s, every 5 s.
    const TraktService service;
    // A null string stands for a name that was not filled in.
    const TraktDeviceAuthModel auth = runTask(service.start(m_token, QString()));
    QCOMPARE(auth.userCode.size(), qsizetype(8));
    QCOMPARE(auth.expiresInSeconds, qint64(600));
    QCOMPARE(auth.intervalSeconds, qint64(5));
    QVERIFY(auth.verificationUrl.startsWith(QLatin1String("https://")));
    // The null name arrives as "" and the key is still there; it is neither dropped nor sent as a
    // JSON null.
    QCOMPARE(m_gateway->requests(QStringLiteral("trakt_start"))[0].json["username"],
             devgw::Json(""));
}

void TestTraktService::failuresReachTheCaller_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<Override>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("gateway message")
        << "trakt_status" << Override::error(QStringLiteral("Trakt fora do ar."))
        << "api: Trakt fora do ar.";
    // The HTTP status is 200 in this row and the next, so the failure comes from the body alone.
    // An empty body has a message of its own.
    QTest::newRow("html body") << "trakt_status" << Override::body(200, "<html>oops</html>")
                               << QString("api: ") + ApiContractException::kFormat;
    QTest::newRow("blank body") << "trakt_status" << Override::body(200, "")
                                << QString("api: ") + ApiContractException::kEmpty;
    // A connection given as text where an object belongs.
    devgw::Json wrongConnection = devgw::Json::object();
    wrongConnection["connection"] = "ana";
    QTest::newRow("connection text") << "trakt_status" << Override::success(wrongConnection)
                                     << QString("type: ") + JsonTypeError::kMessage;
    // Other fields are present, but without its job the answer to an import start is refused.
    devgw::Json noJob = devgw::Json::object();
    noJob["worker_started"] = true;
    QTest::newRow("start without job") << "trakt_import_watched_start" << Override::success(noJob)
                                       << QString("type: ") + JsonTypeError::kMessage;
    // The number is written as text. It is not converted: "45" is an error and does not become 45.
    devgw::Json textTotal = devgw::Json::object();
    textTotal["total"] = "45";
    QTest::newRow("list total text") << "trakt_reconciliation_list" << Override::success(textTotal)
                                     << QString("type: ") + JsonTypeError::kMessage;
}

void TestTraktService::failuresReachTheCaller() {
    QFETCH(QString, endpoint);
    QFETCH(Override, answer);
    m_gateway->setOverride(endpoint, answer);
    const TraktService service;
    QString got;
    // Picks the call that matches the endpoint of the row; a row for a new endpoint needs its own
    // branch here.
    if (endpoint == QLatin1String("trakt_status")) {
        got = failureOf(service.status(m_token));
    } else if (endpoint == QLatin1String("trakt_import_watched_start")) {
        got = failureOf(service.importWatchedStart(m_token));
    } else {
        got = failureOf(service.reconciliationList(m_token, 1));
    }
    // Compares with the "expected" column of the current row and names that row if it fails.
    QTEST(got, "expected");
}

void TestTraktService::processNextHasItsOwnLimit() {
    // A short limit stands in for the default so that the timeout can be reached quickly.
    const TraktService service(400ms);
    QCOMPARE(service.processNextTimeout(), 400ms);
    m_gateway->setOverride(QStringLiteral("trakt_import_watched_process_next"),
                           Override::hanging());
    // Given up after its own limit: not sooner, and long before the client's default 20 s
    // (or the step's default 300 s) would end it.
    QElapsedTimer clock;
    // Started right before the call, so the measured time is that of the request alone.
    clock.start();
    QCOMPARE(failureOf(service.importWatchedProcessNext(m_token)),
             QString("api: ") + ApiConnectionException::kTimeout);
    // A coarse timer may fire a little early.
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // The limit is the step's alone: another call of the same client waits longer.
    Override slow = Override::success(devgw::Json::object());
    // 900 ms is more than twice the 400 ms limit. If the limit applied to the status call as well,
    // that call would fail.
    slow.delayMs = 900;
    m_gateway->setOverride(QStringLiteral("trakt_status"), slow);
    QCOMPARE(failureOf(service.status(m_token)), QString());
    // Within the limit a late answer is taken.
    Override late = Override::success(devgw::Json::object());
    // 100 ms lies well inside the 400 ms, so this answer has to be accepted.
    late.delayMs = 100;
    m_gateway->setOverride(QStringLiteral("trakt_import_watched_process_next"), late);
    QCOMPARE(failureOf(service.importWatchedProcessNext(m_token)), QString());
}

// 300000 ms is 300 s, or five minutes. Both the constant and a service built without arguments are
// checked, so the two cannot drift apart.
void TestTraktService::processNextLimitDefault() {
    QCOMPARE(TraktService().processNextTimeout(), std::chrono::milliseconds(300000));
    QCOMPARE(TraktService::kProcessNextTimeout, std::chrono::milliseconds(300000));
}

void TestTraktService::deviceCodesStayOutOfTheLog() {
    // A failed answer's body is logged: its code is masked.
    LogCapture log;
    // The code sits inside "dados" of an error answer, which shows that the masking reaches nested
    // fields.
    m_gateway->setOverride(
        QStringLiteral("trakt_start"),
        Override::body(500, R"({"status":"error","dados":{"user_code":"SECRET12","auth_id":4}})"));
    const TraktService service;
    // The call has to fail, as it is the failure that puts the body in the log.
    QVERIFY(!failureOf(service.start(m_token, QStringLiteral("ana"))).isEmpty());
    // This comes before the check for the code. With an empty log the absence of the code would
    // prove nothing.
    QVERIFY2(log.joined().contains(QLatin1String("[API][trakt_start]")), qPrintable(log.joined()));
    QVERIFY2(!log.joined().contains(QLatin1String("SECRET12")), qPrintable(log.joined()));
}

// The development gateway reads a client's page numbers without overflow: a page far past
// the list is an empty page, a number no qint64 holds is refused, and the gateway goes on.
void TestTraktService::gatewayReadsHugePageNumbers_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("items");  // -1: refused
    // The offset would be (2^60 - 1) * 16 = 2^64 - 16, which wraps to -16 in 64 bits. The right
    // answer is an empty page, not the start of the list.
    QTest::newRow("2^60 pages of 16")
        << QByteArray(R"({"page":1152921504606846976,"page_size":16})") << 0;
    // The largest qint64 is a valid page number, but multiplied by 100 it no longer fits.
    QTest::newRow("largest page of 100")
        << QByteArray(R"({"page":9223372036854775807,"page_size":100})") << 0;
    // This is 2^64 - 1, which fits an unsigned 64-bit number but no qint64, so it is refused
    // rather than read as -1.
    QTest::newRow("page past 2^63") << QByteArray(R"({"page":18446744073709551615})") << -1;
    QTest::newRow("real far past 2^63") << QByteArray(R"({"page":1e300,"page_size":16})") << -1;
    // Here it is the size that is out of range, on the negative side: -1e19 lies below -2^63,
    // about -9.2e18.
    QTest::newRow("real size past 2^63") << QByteArray(R"({"page":1,"page_size":-1e19})") << -1;
    // 2.9 is cut to page 2, which holds entries 17 to 30, so 14 items, the same as in the next
    // row.
    QTest::newRow("real page, truncated") << QByteArray(R"({"page":2.9,"page_size":16})") << 14;
    QTest::newRow("second page") << QByteArray(R"({"page":2,"page_size":16})") << 14;
    // The smallest qint64 is read as page 1, which gives 16 items. Subtracting 1 from it first
    // would overflow.
    QTest::newRow("page below 1") << QByteArray(R"({"page":-9223372036854775808,"page_size":16})")
                                  << 16;
}

void TestTraktService::gatewayReadsHugePageNumbers() {
    QFETCH(QByteArray, payload);
    QFETCH(int, items);
    // The reset leaves an empty list, so the 30 entries below are all there is: 16 on the first
    // page of 16 and 14 on the second.
    resetTrakt(*m_gateway);
    for (int i = 1; i <= 30; ++i) {
        devgw::TraktReconciliationEntry entry;
        entry.id = i;
        traktProfile(*m_gateway).reconciliation.append(entry);
    }
    const QString token = m_gateway->demoToken(m_gateway->demoProfileId(0));
    // Goes past TraktService, which sends a page size of 20 and could not produce these payloads.
    const ApiService& api = ApiService::forService(ApiService::kTrakt);
    // Parsing keeps the kind of each number, signed, unsigned or real, and that decides how the
    // gateway has to read it.
    const Json body = Json::parse(payload.toStdString());
    try {
        const Json dados =
            runTask(api.post(QStringLiteral("trakt_reconciliation_list"), body, token));
        // An answer in a row that expects a refusal fails here, with the answer printed.
        QVERIFY2(items >= 0, dados.dump().c_str());
        QCOMPARE(int(dados.at("items").size()), items);
        // The total stays 30 even when the page asked for is far past the end.
        QCOMPARE(dados.at("total").get<int>(), 30);
    } catch (const ApiException& error) {
        QVERIFY2(items < 0, qPrintable(error.message()));
    }
    // The gateway is still there.
    const Json status = runTask(api.post(QStringLiteral("trakt_status"), Json::object(), token));
    QVERIFY(status.is_object());
}

// No GUI is needed, but the event loop is: the tasks and the loopback gateway both run on it.
QTEST_GUILESS_MAIN(TestTraktService)
#include "tst_trakt_service.moc"
