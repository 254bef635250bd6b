// The update check against a gateway on loopback: every failure ends as unavailable, a good
// manifest gives its decision.

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "fake_gateway.h"
#include "log_capture.h"
#include "run_task.h"
#include "service/gateway/version_update_service.h"
#include "utils/app_settings.h"

using namespace corvane;
using corvane::test::FakeGateway;
using corvane::test::LogCapture;
using corvane::test::Override;

namespace {

const QString kPath = QStringLiteral("/corvane_updates/update.json");

QByteArray manifestBytes(const char* latest, const char* severity) {
    Json j = Json::object();
    j["app"] = "corvane";
    j["channel"] = "producao";
    j["latest_version"] = latest;
    j["minimum_supported_version"] = "1.0.0";
    j["severity"] = severity;
    return QByteArray::fromStdString(j.dump());
}

VersionUpdateService fastService() {
    VersionUpdateService::Options options;
    options.timings.manifestConnect = std::chrono::milliseconds(1500);
    options.timings.manifestHead = std::chrono::milliseconds(400);
    options.timings.manifestBody = std::chrono::milliseconds(600);
    options.timings.manifestTotal = std::chrono::milliseconds(3000);
    return VersionUpdateService(options);
}

// Stands in for the outside world while it lives: every connection to a host that is not
// loopback goes through the application proxy to this local server, which counts it and
// answers nothing (loopback itself never goes through a proxy). A URL that should have been
// refused and was fetched shows here, and no test reaches past this machine.
class OutsideTrap {
public:
    OutsideTrap() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                socket->setParent(&m_server);
            }
        });
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server.serverPort()));
    }
    ~OutsideTrap() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    bool listening() const { return m_server.isListening(); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};

// A manifest on disk that offers an update: a fetch of it would decide optional.
QString offeringManifestFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("update.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(manifestBytes("1.0.4", "optional"));
    }
    return path;
}

}  // namespace

Q_DECLARE_METATYPE(corvane::test::Override)
Q_DECLARE_METATYPE(corvane::VersionUpdateDecision)

class TestVersionUpdateCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeGateway> m_gw;
    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase() {
        m_gw = std::make_unique<FakeGateway>();
        m_gw->useAsGateway();
    }
    void init() {
        m_gw->clearOverrides();
        m_gw->clearLog();
        AppSettings::setUpdateManifestUrl(QUrl());
    }

    void defaultLocationIsOnTheGatewaysHost() {
        QCOMPARE(AppSettings::updateManifestUrl().toString(), m_gw->baseUrl() + kPath);
        // The development gateway offers nothing new by default.
        const auto result = corvane::test::runTask(fastService().check());
        QCOMPARE(result.decision, VersionUpdateDecision::none);
        QCOMPARE(m_gw->countPath(kPath), 1);
        const auto request = m_gw->requests().constLast();
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
    }

    void answers_data() {
        QTest::addColumn<Override>("answer");
        QTest::addColumn<VersionUpdateDecision>("decision");
        QTest::addColumn<QString>("logged");  // why it ended, as the debug line says
        using D = VersionUpdateDecision;
        QTest::newRow("optional manifest")
            << Override::body(200, manifestBytes("1.0.4", "optional")) << D::optional << QString();
        QTest::newRow("critical manifest")
            << Override::body(200, manifestBytes("1.0.4", "critical")) << D::critical << QString();
        QTest::newRow("404") << Override::body(404, manifestBytes("1.0.4", "optional"))
                             << D::unavailable << QString();
        QTest::newRow("500") << Override::body(500, "{}") << D::unavailable << QString();
        QTest::newRow("HTML page")
            << Override::body(200, "<!doctype html><html><body>oi</body></html>") << D::unavailable
            << QString();
        QTest::newRow("JSON list") << Override::body(200, "[1, 2]") << D::unavailable << QString();
        QTest::newRow("JSON text")
            << Override::body(200, "\"1.0.4\"") << D::unavailable << QString();
        QTest::newRow("version as a number")
            << Override::body(200, R"({"app":"corvane","channel":"producao",
                "latest_version":1.04,"minimum_supported_version":"1.0.0","severity":"optional"})")
            << D::unavailable << QString();
        QByteArray badUtf8 = manifestBytes("1.0.4", "optional");
        badUtf8.replace("producao", "produ\xe7\x61o");
        QTest::newRow("bad UTF-8") << Override::body(200, badUtf8) << D::unavailable << QString();
        QTest::newRow("empty body") << Override::body(200, "") << D::unavailable << QString();
        Override late = Override::body(200, manifestBytes("1.0.4", "optional"));
        late.delayMs = 1500;
        QTest::newRow("head past the limit") << late << D::unavailable << QString();
        Override stalled = Override::body(200, manifestBytes("1.0.4", "optional"));
        stalled.stallAfterBytes = 10;
        QTest::newRow("body that stalls") << stalled << D::unavailable << QString();
        QByteArray big = manifestBytes("1.0.4", "optional");
        big.chop(1);
        big += ",\"message\":\"" + QByteArray(70 * 1024, 'x') + "\"}";
        QTest::newRow("oversized body") << Override::body(200, big) << D::unavailable << QString();
        Override unsized = Override::body(200, big);
        unsized.noContentLength = true;
        QTest::newRow("oversized body without length") << unsized << D::unavailable << QString();
        // Both redirects lead to something that would be fetched if they were followed:
        // the outside trap counts a remote fetch, and the file offers an update.
        QTest::newRow("redirect to remote http")
            << Override::redirect("http://example.com/corvane_updates/update.json")
            << D::unavailable << "redirect refused";
        QTest::newRow("redirect to a file")
            << Override::redirect(QUrl::fromLocalFile(offeringManifestFile(m_files)).toEncoded())
            << D::unavailable << "redirect refused";
        QTest::newRow("dropped") << Override::dropped() << D::unavailable << QString();
        // Deep nesting is refused by the parser before any reading.
        QTest::newRow("nested past the limit")
            << Override::body(200, "{\"app\":" + QByteArray(70, '[') + QByteArray(70, ']') + "}")
            << D::unavailable << "nested too deep";
        Override trickle = Override::body(200, manifestBytes("1.0.4", "optional"));
        trickle.blockBytes = 1;
        trickle.blockIntervalMs = 100;
        QTest::newRow("body that trickles") << trickle << D::unavailable << "body took too long";
    }
    void answers() {
        QFETCH(Override, answer);
        QFETCH(VersionUpdateDecision, decision);
        QFETCH(QString, logged);
        m_gw->setGetOverride(kPath, answer);
        LogCapture log;
        OutsideTrap outside;
        QVERIFY(outside.listening());
        QElapsedTimer clock;
        clock.start();
        const auto result = corvane::test::runTask(fastService().check());
        QCOMPARE(outside.connections(), 0);
        QCOMPARE(result.decision, decision);
        QVERIFY2(log.joined().contains(logged), qPrintable(log.joined()));
        QCOMPARE(result.manifest.has_value(), decision == VersionUpdateDecision::optional ||
                                                  decision == VersionUpdateDecision::critical);
        // Every answer ends within the limits, never by the caller's patience.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(m_gw->countPath(kPath) >= 1);
    }

    void redirectOnLoopbackIsFollowed() {
        m_gw->setGetOverride(QStringLiteral("/old/update.json"),
                             Override::redirect((m_gw->baseUrl() + kPath).toUtf8()));
        m_gw->setGetOverride(kPath, Override::body(200, manifestBytes("1.0.4", "optional")));
        AppSettings::setUpdateManifestUrl(
            QUrl(m_gw->baseUrl() + QStringLiteral("/old/update.json")));
        const auto result = corvane::test::runTask(fastService().check());
        QCOMPARE(result.decision, VersionUpdateDecision::optional);
        QCOMPARE(m_gw->countPath(kPath), 1);
    }

    void tooManyRedirects() {
        m_gw->setGetOverride(kPath, Override::redirect((m_gw->baseUrl() + kPath).toUtf8()));
        const auto result = corvane::test::runTask(fastService().check());
        QCOMPARE(result.decision, VersionUpdateDecision::unavailable);
        // The first request and five redirects, no more.
        QCOMPARE(m_gw->countPath(kPath), 6);
    }

    void refusedPort() {
        quint16 closed = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closed = probe.serverPort();
        }
        AppSettings::setUpdateManifestUrl(
            QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(closed).arg(kPath)));
        const auto result = corvane::test::runTask(fastService().check());
        QCOMPARE(result.decision, VersionUpdateDecision::unavailable);
    }

    // Each URL names a manifest that offers an update if it were fetched: a remote server
    // (reached only through the outside trap), a file and a data URL holding one.
    void refusedSchemes_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("remote http") << "http://example.com/corvane_updates/update.json";
        QTest::newRow("file") << QUrl::fromLocalFile(offeringManifestFile(m_files)).toString();
        QTest::newRow("data") << QStringLiteral("data:application/json;base64,") +
                                     QString::fromLatin1(
                                         manifestBytes("1.0.4", "optional").toBase64());
    }
    void refusedSchemes() {
        QFETCH(QString, url);
        VersionUpdateService::Options options;
        options.manifestUrl = QUrl(url);
        options.timings.manifestHead = std::chrono::milliseconds(400);
        OutsideTrap outside;
        QVERIFY(outside.listening());
        LogCapture log;
        const auto result = corvane::test::runTask(VersionUpdateService(options).check());
        QCOMPARE(result.decision, VersionUpdateDecision::unavailable);
        QCOMPARE(outside.connections(), 0);
        // Refused by the check itself, not only by what a fetch would have given.
        QVERIFY2(log.joined().contains(QStringLiteral("[UPDATE] manifest URL refused")),
                 qPrintable(log.joined()));
        QCOMPARE(m_gw->requests().size(), 0);
    }

    void settingRefusesUnsafeUrl() {
        qputenv("CORVANE_UPDATE_MANIFEST_URL", "http://example.com/update.json");
        const auto error = AppSettings::loadFromEnvironment();
        qunsetenv("CORVANE_UPDATE_MANIFEST_URL");
        QVERIFY(error);
        QVERIFY(error->contains(QStringLiteral("CORVANE_UPDATE_MANIFEST_URL")));
    }
};

QTEST_GUILESS_MAIN(TestVersionUpdateCheck)
#include "tst_version_update_check.moc"
