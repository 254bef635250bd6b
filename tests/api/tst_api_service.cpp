// ApiService::post against the fake gateway on loopback.

#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <QCoroTask>

#include "fake_gateway.h"
#include "log_capture.h"
#include "run_task.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/api_handler.h"
#include "service/gateway/api_service.h"
#include "utils/app_settings.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

struct Outcome {
    Json dados;
    QString error;  // empty on success
    bool connection = false;
};

Outcome run(const ApiService& api, const QString& endpoint, Json payload = Json::object(),
            std::optional<QString> token = std::nullopt, std::chrono::milliseconds timeout = 5s) {
    Outcome out;
    try {
        out.dados = runTask(api.post(endpoint, payload, token, timeout));
    } catch (const ApiConnectionException& e) {
        out.error = e.message();
        out.connection = true;
    } catch (const ApiException& e) {
        out.error = e.message();
    }
    return out;
}

// Answers every request with `head`, then body bytes without end (raw or in chunked
// framing) until the client goes away, counting what it wrote.
class EndlessBody {
public:
    EndlessBody(QByteArray head, bool chunked) : m_head(std::move(head)), m_chunked(chunked) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { onRequest(socket); });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                                 [this, socket] { feed(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/corvane/api/x.php").arg(m_server.serverPort());
    }
    qint64 sent() const { return m_sent; }

private:
    void onRequest(QTcpSocket* socket) {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        // The request's JSON body is one object: answered once it has all come.
        if (m_answered.contains(socket) || !request.endsWith('}')) {
            return;
        }
        m_answered.insert(socket);
        socket->write(m_head);
        feed(socket);
    }
    void feed(QTcpSocket* socket) {
        if (!m_answered.contains(socket) || socket->bytesToWrite() > 256 * 1024) {
            return;
        }
        const QByteArray block(64 * 1024, ' ');
        const QByteArray framed =
            m_chunked ? QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n" : block;
        socket->write(framed);
        m_sent += block.size();
    }

    QTcpServer m_server;
    QByteArray m_head;
    bool m_chunked;
    QHash<QTcpSocket*, QByteArray> m_requests;
    QSet<QTcpSocket*> m_answered;
    qint64 m_sent = 0;
};

}  // namespace

class TestApiService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void bodyStartsWithEndpointAndKeepsPayloadOrder();
    void headers_data();
    void headers();
    void answersReachTheCaller();
    void aCallLeavesWhileTheCallerIsBusy();
    void redirectIsNotFollowed_data();
    void redirectIsNotFollowed();
    void answerHeadThatNeverComesTimesOut();
    void lateAnswerWithinTheLimitSucceeds();
    void bodyThatStallsTimesOut_data();
    void bodyThatStallsTimesOut();
    void bodyThatKeepsComingIsNotCutShort();
    void bodyTrickledPastTheOverallLimitTimesOut();
    void answerPastTheSizeBoundIsRefusedEarly_data();
    void answerPastTheSizeBoundIsRefusedEarly();
    void largeAnswerUnderTheBoundIsRead();
    void closedPortAndDroppedConnection();
    void serviceInstancesAreShared();
    void secretsStayOutOfTheLog();

private:
    std::unique_ptr<FakeGateway> m_gateway;
    QHash<QTcpSocket*, QByteArray> m_requests;  // only on the busy-caller case's server thread
    const ApiService* api() const { return &ApiService::forService(ApiService::kAuth); }
};

void TestApiService::init() {
    m_gateway = std::make_unique<FakeGateway>();
    m_gateway->useAsGateway();
}

void TestApiService::bodyStartsWithEndpointAndKeepsPayloadOrder() {
    Json payload = Json::object();
    payload["zeta"] = 1;
    payload["alpha"] = "a";
    payload["mid"] = 2.0;
    const Outcome out = run(*api(), QStringLiteral("player_ping"), payload);
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    const auto requests = m_gateway->requests(QStringLiteral("player_ping"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].path, QStringLiteral("/corvane/api/auth_service_v1.php"));
    QCOMPARE(requests[0].body,
             QByteArray(R"({"endpoint":"player_ping","zeta":1,"alpha":"a","mid":2.0})"));
    QCOMPARE(QString::fromStdString(out.dados["echo"]["endpoint"].get<std::string>()),
             QStringLiteral("player_ping"));
}

void TestApiService::headers_data() {
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("no token") << false << QString() << QByteArray();
    QTest::newRow("empty token") << true << QString() << QByteArray();
    QTest::newRow("token") << true << QStringLiteral("t") << QByteArray("Bearer t");
}

void TestApiService::headers() {
    QFETCH(bool, given);
    QFETCH(QString, token);
    QFETCH(QByteArray, authorization);
    run(*api(), QStringLiteral("player_ping"), Json::object(),
        given ? std::optional<QString>(token) : std::nullopt);
    const auto r = m_gateway->requests(QStringLiteral("player_ping")).value(0);
    QCOMPARE(r.hasHeader("authorization"), !authorization.isEmpty());
    QCOMPARE(r.header("authorization"), authorization);
    QCOMPARE(r.header("content-type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(r.header("accept"), QByteArray("application/json"));
}

void TestApiService::answersReachTheCaller() {
    struct Case {
        Override override;
        const char* error;
    };
    const Case cases[] = {
        {Override::error(QStringLiteral("Senha incorreta.")), "Senha incorreta."},
        {Override::body(200, ""), "O servidor retornou uma resposta vazia."},
        {Override::body(200, "<html><body>PHP Warning</body></html>"),
         "O servidor retornou um formato de dados invalido."},
        {Override::body(401, "\xff\xfe"), "O servidor retornou um formato de dados invalido."},
        {Override::body(401, R"({"status":"error","message":"x"})"), "Sessao expirada."},
        {Override::body(404, "nope"), "Servico nao encontrado no servidor."},
        {Override::body(502, "bad gateway"), "Servidor indisponivel no momento."},
        {Override::body(422, R"({"status":"success"})"), "Falha na requisicao. Codigo 422."},
    };
    for (const Case& c : cases) {
        m_gateway->setOverride(QStringLiteral("player_ping"), c.override);
        QCOMPARE(run(*api(), QStringLiteral("player_ping")).error, QString::fromUtf8(c.error));
    }
}

// The call is sent and answered off the calling thread: the request reaches the gateway
// while that thread is busy and turns no event loop (the UI thread making a screen), and the
// answer waits there for its next turn. The gateway runs on a thread of its own for this.
void TestApiService::aCallLeavesWhileTheCallerIsBusy() {
    QThread serverThread;
    QObject serverSide;
    serverSide.moveToThread(&serverThread);
    serverThread.start();
    QSemaphore received;
    QTcpServer* server = nullptr;
    QMetaObject::invokeMethod(
        &serverSide,
        [&] {
            server = new QTcpServer(&serverSide);
            server->listen(QHostAddress::LocalHost, 0);
            QObject::connect(server, &QTcpServer::newConnection, server, [&] {
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                        QByteArray& request = m_requests[socket];
                        request += socket->readAll();
                        if (!request.endsWith('}')) {
                            return;
                        }
                        received.release();
                        const QByteArray body =
                            R"({"status":"success","message":"","dados":{"pong":true}})";
                        socket->write(
                            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                            "Connection: close\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n" + body);
                        socket->disconnectFromHost();
                    });
                }
            });
        },
        Qt::BlockingQueuedConnection);
    const auto stop = qScopeGuard([&] {
        QMetaObject::invokeMethod(
            &serverSide, [&] { delete server; }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });
    QVERIFY(server->isListening());
    const ApiService api(
        QStringLiteral("http://127.0.0.1:%1/corvane/api/x.php").arg(server->serverPort()));
    auto call = api.post(QStringLiteral("player_ping"));
    QVERIFY(received.tryAcquire(1, 30000));
    const Json dados = runTask(std::move(call));
    QVERIFY(json::flag(dados, "pong"));
}

void TestApiService::redirectIsNotFollowed_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    const QByteArray ok = R"({"status":"success","dados":{}})";
    for (int status : {301, 302, 303, 307, 308}) {
        QTest::addRow("%d success", status)
            << status << ok << QStringLiteral("Falha na requisicao. Codigo %1.").arg(status);
    }
    QTest::newRow("302 error") << 302 << QByteArray(R"({"status":"error","message":"Mudou."})")
                               << QStringLiteral("Mudou.");
    // A blank body is judged before the status code.
    QTest::newRow("302 blank") << 302 << QByteArray()
                               << QStringLiteral("O servidor retornou uma resposta vazia.");
}

void TestApiService::redirectIsNotFollowed() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    Override redirect = Override::body(status, body);
    redirect.headers.append({"Location", m_gateway->baseUrl().toUtf8() + "/elsewhere"});
    m_gateway->setOverride(QStringLiteral("player_ping"), redirect);
    QCOMPARE(run(*api(), QStringLiteral("player_ping")).error, error);
    QCOMPARE(m_gateway->requests().size(), 1);
}

void TestApiService::answerHeadThatNeverComesTimesOut() {
    m_gateway->setOverride(QStringLiteral("player_ping"), Override::hanging());
    QElapsedTimer clock;
    clock.start();
    const Outcome out = run(*api(), QStringLiteral("player_ping"), Json::object(), {}, 300ms);
    QVERIFY(out.connection);
    QCOMPARE(out.error, QStringLiteral("O servidor demorou a responder. Tente novamente."));
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(clock.elapsed() < 3000);
}

void TestApiService::lateAnswerWithinTheLimitSucceeds() {
    m_gateway->setOverride(QStringLiteral("player_ping"), Override::delayed(150));
    const Outcome out = run(*api(), QStringLiteral("player_ping"), Json::object(), {}, 2s);
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
}

void TestApiService::bodyThatStallsTimesOut_data() {
    QTest::addColumn<int>("bytesSent");
    QTest::newRow("head only") << 0;
    QTest::newRow("head and part of the body") << 12;
}

void TestApiService::bodyThatStallsTimesOut() {
    QFETCH(int, bytesSent);
    // The head arrives at once; the body then stops with the connection left open.
    m_gateway->setOverride(QStringLiteral("player_ping"), Override::stalledBody(bytesSent));
    const Outcome out = run(*api(), QStringLiteral("player_ping"), Json::object(), {}, 300ms);
    QVERIFY(out.connection);
    QCOMPARE(out.error, QStringLiteral("O servidor demorou a responder. Tente novamente."));
    QCOMPARE(m_gateway->count(QStringLiteral("player_ping")), 1);
}

void TestApiService::bodyThatKeepsComingIsNotCutShort() {
    // The limit counts from the last byte received: a body that takes longer than the
    // limit in all, but never pauses that long, is read to its end.
    constexpr int pieces = 25;
    constexpr int intervalMs = 100;
    m_gateway->setOverride(QStringLiteral("player_ping"), Override::trickled(pieces, intervalMs));
    QElapsedTimer clock;
    clock.start();
    const Outcome out = run(*api(), QStringLiteral("player_ping"), Json::object(), {}, 1s);
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    QCOMPARE(QString::fromStdString(out.dados["echo"]["endpoint"].get<std::string>()),
             QStringLiteral("player_ping"));
    // The pieces really spanned more than one limit.
    QVERIFY(clock.elapsed() >= (pieces - 1) * intervalMs);
}

void TestApiService::bodyTrickledPastTheOverallLimitTimesOut() {
    // One byte every 20 ms never pauses as long as the limit (a second, so that a loaded
    // machine's late timers do not stand for a pause), but the whole body would take 40 s:
    // it ends at the overall limit with the time-out text.
    constexpr auto timeout = 1000ms;
    Override trickle = Override::body(
        200, QByteArray(R"({"status":"success","dados":{}})") + QByteArray(2000, ' '));
    trickle.blockBytes = 1;
    trickle.blockIntervalMs = 20;
    m_gateway->setOverride(QStringLiteral("player_ping"), trickle);
    QElapsedTimer clock;
    clock.start();
    const Outcome out = run(*api(), QStringLiteral("player_ping"), Json::object(), {}, timeout);
    QVERIFY(out.connection);
    QCOMPARE(out.error, QStringLiteral("O servidor demorou a responder. Tente novamente."));
    const qint64 overall = (timeout * ApiService::kBodyTimeFactor).count();
    // Timers may fire a little early (coarse timers, by up to 5 %).
    QVERIFY2(clock.elapsed() >= overall * 9 / 10, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < overall + 3000, qPrintable(QString::number(clock.elapsed())));
}

void TestApiService::answerPastTheSizeBoundIsRefusedEarly_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("chunked");
    // What the server could write before the close: the bound, what the client holds
    // ahead of it, and the kernel's buffers on both ends. A body without framing is read
    // in reads as large as the socket's whole receive queue, so it may go one such queue
    // further than a chunked one (about 16 MB here).
    QTest::addColumn<int>("boundsWritten");
    QTest::newRow("announced length over the bound")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
               "Content-Length: 2147483648\r\n\r\n")
        << false << 3;
    QTest::newRow("no length, body without end")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
               "Connection: close\r\n\r\n")
        << false << 3;
    QTest::newRow("chunked, body without end")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
               "Transfer-Encoding: chunked\r\n\r\n")
        << true << 2;
    // The body is judged before the status code, a failure status included.
    QTest::newRow("server error, body without end")
        << QByteArray("HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\n\r\n") << false
        << 3;
}

void TestApiService::answerPastTheSizeBoundIsRefusedEarly() {
    QFETCH(QByteArray, head);
    QFETCH(bool, chunked);
    QFETCH(int, boundsWritten);
    EndlessBody server(head, chunked);
    QVERIFY(server.listen());
    const ApiService endless(server.url());
    QElapsedTimer clock;
    clock.start();
    // The time-out is long: only the size bound can end these answers soon.
    const Outcome out = run(endless, QStringLiteral("player_ping"), Json::object(), {}, 20s);
    QCOMPARE(out.error, QStringLiteral("O servidor retornou um formato de dados invalido."));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // Not read on far past the bound.
    QVERIFY2(server.sent() < boundsWritten * static_cast<qint64>(ApiHandler::kMaxAnswerBytes),
             qPrintable(QString::number(server.sent())));
}

void TestApiService::largeAnswerUnderTheBoundIsRead() {
    // Close to the bound, with its length announced or not.
    const std::string blob(ApiHandler::kMaxAnswerBytes - 1024, 'x');
    for (const bool withLength : {true, false}) {
        devgw::Json dados = devgw::Json::object();
        dados["blob"] = blob;
        Override answer = Override::success(dados);
        answer.noContentLength = !withLength;
        m_gateway->setOverride(QStringLiteral("player_ping"), answer);
        // Making, sending and reading 16 MB takes seconds on a loaded machine: the limit is
        // the shared wait's, not the short one the other cases fail within.
        const Outcome out = run(*api(), QStringLiteral("player_ping"), Json::object(), std::nullopt,
                                std::chrono::milliseconds(test::kWaitMs));
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(out.dados["blob"].get_ref<const std::string&>().size(), blob.size());
    }
}

void TestApiService::closedPortAndDroppedConnection() {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const ApiService closed(
        QStringLiteral("http://127.0.0.1:%1/corvane/api/x.php").arg(closedPort));
    Outcome out = run(closed, QStringLiteral("player_ping"));
    QVERIFY(out.connection);
    QCOMPARE(out.error, QStringLiteral("Sem conexao com o servidor."));

    m_gateway->setOverride(QStringLiteral("player_ping"), Override::dropped());
    out = run(*api(), QStringLiteral("player_ping"));
    QVERIFY(out.connection);
    QCOMPARE(out.error, QStringLiteral("Sem conexao com o servidor."));
}

void TestApiService::serviceInstancesAreShared() {
    QCOMPARE(&ApiService::forService(ApiService::kCatalog),
             &ApiService::forService(ApiService::kCatalog));
    QVERIFY(&ApiService::forService(ApiService::kCatalog) !=
            &ApiService::forService(ApiService::kAuth));
    QCOMPARE(ApiService::forService(ApiService::kTrakt).url(),
             m_gateway->baseUrl() + QStringLiteral("/corvane/api/trakt_service_v1.php"));
}

void TestApiService::secretsStayOutOfTheLog() {
    LogCapture log;
    // A failed sign-in whose body still carries tokens, logged by the 5xx and the
    // unexpected-status paths.
    const QByteArray leaky =
        R"({"status":"success","dados":{"access_token":"AT-SECRET-1","refresh_token":"RT-SECRET-2"}})";
    m_gateway->setOverride(QStringLiteral("player_ping"), Override::body(500, leaky));
    Json payload = Json::object();
    payload["login"] = "ana";
    payload["password"] = "PW-SECRET-3";
    run(*api(), QStringLiteral("player_ping"), payload, QStringLiteral("BEARER-SECRET-4"));
    m_gateway->setOverride(QStringLiteral("player_ping"), Override::body(418, leaky));
    run(*api(), QStringLiteral("player_ping"), payload);
    m_gateway->setOverride(QStringLiteral("player_ping"),
                           Override::error(QStringLiteral("SQLSTATE password=PW-SECRET-3")));
    run(*api(), QStringLiteral("player_ping"), payload);

    // Answers that carry the account's personal data, logged by the same paths and by a
    // failed decoding.
    const QByteArray personal =
        R"({"status":"success","dados":{"account":{"id":7,"login":"LOGIN-PRIV-5",)"
        R"("owner_name":"Ana OWNER-PRIV-6","email":"mail-priv-7@example.com"},)"
        R"("profiles":[{"id":1,"name":"PROFILE-PRIV-8"}],"email_code":"CODE-PRIV-9"}})";
    for (const int status : {500, 418}) {
        m_gateway->setOverride(QStringLiteral("player_ping"), Override::body(status, personal));
        run(*api(), QStringLiteral("player_ping"));
    }
    m_gateway->setOverride(QStringLiteral("player_ping"),
                           Override::body(200, personal.chopped(40) + "\x01"));
    run(*api(), QStringLiteral("player_ping"));
    m_gateway->setOverride(
        QStringLiteral("player_ping"),
        Override::error(QStringLiteral("SQLSTATE duplicate mail-priv-7@example.com")));
    run(*api(), QStringLiteral("player_ping"));

    const QString text = log.joined();
    QVERIFY2(text.contains(QStringLiteral("[API][player_ping]")), qPrintable(text));
    for (const char* secret :
         {"AT-SECRET-1", "RT-SECRET-2", "PW-SECRET-3", "BEARER-SECRET-4", "LOGIN-PRIV-5",
          "OWNER-PRIV-6", "mail-priv-7", "PROFILE-PRIV-8", "CODE-PRIV-9"}) {
        QVERIFY2(!text.contains(QLatin1String(secret)), secret);
    }
}

QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
