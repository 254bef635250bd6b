// The QML engine's network manager cuts off pictures that are too large or too slow.

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QTest>

#include "fake_gateway.h"
#include "platform/qml_network_limits.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

class TestQmlNetworkLimits : public QObject {
    Q_OBJECT
private slots:
    void picturesAreBounded_data();
    void picturesAreBounded();
    void engineUsesTheBoundedManager();
};

void TestQmlNetworkLimits::picturesAreBounded_data() {
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("withLength");
    QTest::addColumn<int>("intervalMs");  // 0: sent at once, else one byte this often
    QTest::addColumn<bool>("cutOff");
    QTest::newRow("picture within the limits") << 1000 << true << 0 << false;
    QTest::newRow("picture without a length") << 1000 << false << 0 << false;
    QTest::newRow("announced size over the limit") << 4096 << true << 0 << true;
    QTest::newRow("size over the limit, no length") << 4096 << false << 0 << true;
    // Never a long pause, but 10 s for the whole body.
    QTest::newRow("trickled past the overall limit") << 200 << true << 50 << true;
}

void TestQmlNetworkLimits::picturesAreBounded() {
    QFETCH(int, bodyBytes);
    QFETCH(bool, withLength);
    QFETCH(int, intervalMs);
    QFETCH(bool, cutOff);
    FakeGateway server;
    Override answer = Override::body(200, QByteArray(bodyBytes, 'p'));
    answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    answer.noContentLength = !withLength;
    if (intervalMs > 0) {
        answer.blockBytes = 1;
        answer.blockIntervalMs = intervalMs;
    }
    server.setGetOverride(QStringLiteral("/avatar.png"), answer);

    constexpr auto transfer = 600ms;
    BoundedNetworkAccessManager manager({.transfer = transfer, .maxBytes = 2048});
    manager.setProxy(QNetworkProxy::NoProxy);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> reply(
        manager.get(QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/avatar.png")))));
    QTRY_VERIFY(reply->isFinished());
    if (cutOff) {
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(clock.elapsed() < transfer.count() + 3000);
    } else {
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray(bodyBytes, 'p'));
    }
}

void TestQmlNetworkLimits::engineUsesTheBoundedManager() {
    BoundedNetworkAccessManagerFactory factory;
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);
    QVERIFY(dynamic_cast<BoundedNetworkAccessManager*>(engine.networkAccessManager()));
}

QTEST_GUILESS_MAIN(TestQmlNetworkLimits)
#include "tst_qml_network_limits.moc"
