// Where receiver searches go: CORVANE_CAST_SSDP_TARGET takes the SSDP group or a loopback
// address and refuses anything else with a clear text; a provider built from the
// settings finds "Sala LG" through the development gateway's fake receivers.

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "cast/discovery/dlna_discovery_provider.h"
#include "utils/app_settings.h"

using namespace corvane;
using namespace corvane::cast;
using namespace std::chrono_literals;

class TestCastSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        qunsetenv("CORVANE_CAST_SSDP_TARGET");
        AppSettings::setCastSsdpTarget({QHostAddress(QStringLiteral("239.255.255.250")), 1900});
    }

    void defaultIsTheSsdpGroup() {
        const SsdpConfig config = SsdpConfig::fromSettings();
        QCOMPARE(config.target, QHostAddress(QStringLiteral("239.255.255.250")));
        QCOMPARE(config.port, quint16(1900));
        QCOMPARE(config.bindAddress, QHostAddress(QHostAddress::AnyIPv4));
        QCOMPARE(config.hostHeader(), QStringLiteral("239.255.255.250:1900"));
    }

    void targetIsTheGroupOrLoopback_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the SSDP group") << "239.255.255.250:1900" << true;
        QTest::newRow("loopback") << "127.0.0.1:1901" << true;
        QTest::newRow("other loopback") << "127.0.0.5:40000" << true;
        QTest::newRow("a LAN address") << "192.168.1.5:1900" << false;
        QTest::newRow("the group, another port") << "239.255.255.250:1901" << false;
        QTest::newRow("another group") << "239.255.255.251:1900" << false;
        QTest::newRow("a name") << "localhost:1901" << false;
        QTest::newRow("no port") << "127.0.0.1" << false;
        QTest::newRow("port zero") << "127.0.0.1:0" << false;
        QTest::newRow("port too large") << "127.0.0.1:70000" << false;
        QTest::newRow("IPv6") << "::1:1900" << false;
    }
    void targetIsTheGroupOrLoopback() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        qputenv("CORVANE_CAST_SSDP_TARGET", text.toUtf8());
        const auto error = AppSettings::loadFromEnvironment();
        QCOMPARE(!error.has_value(), accepted);
        const SsdpConfig config = SsdpConfig::fromSettings();
        if (accepted) {
            QCOMPARE(config.hostHeader(), text);
        } else {
            QVERIFY(error->startsWith(QStringLiteral("CORVANE_CAST_SSDP_TARGET recusado")));
            QVERIFY(error->endsWith(text));
            // A refused value changes nothing.
            QCOMPARE(config.hostHeader(), QStringLiteral("239.255.255.250:1900"));
        }
    }

    void loopbackTargetBindsToLoopback() {
        qputenv("CORVANE_CAST_SSDP_TARGET", "127.0.0.1:1901");
        QVERIFY(!AppSettings::loadFromEnvironment().has_value());
        QCOMPARE(SsdpConfig::fromSettings().bindAddress, QHostAddress(QHostAddress::LocalHost));
    }

    void providerFromTheSettingsFindsTheDevGatewaysRenderer() {
        QProcess gateway;
        gateway.setProcessChannelMode(QProcess::SeparateChannels);
        // Free ports: the whole-app tests hold the fake Chromecasts' 8009.
        gateway.start(QStringLiteral(CORVANE_DEVGATEWAY_BINARY),
                      {"--port", "0", "--cast-fakes", "--cast-ssdp-port", "0",
                       "--cast-chromecast-port", "0"});
        QVERIFY(gateway.waitForStarted());
        QByteArray out;
        static const QRegularExpression ssdpLine(QStringLiteral("SSDP on (127\\.0\\.0\\.1:\\d+)"));
        QRegularExpressionMatch match;
        QTRY_VERIFY_WITH_TIMEOUT((out += gateway.readAllStandardOutput(),
                                  (match = ssdpLine.match(QString::fromUtf8(out))).hasMatch()),
                                 30000);
        qputenv("CORVANE_CAST_SSDP_TARGET", match.captured(1).toUtf8());
        QVERIFY(!AppSettings::loadFromEnvironment().has_value());

        DlnaDiscoveryProvider provider(SsdpConfig::fromSettings());
        provider.startDiscovery(12s);
        QTRY_COMPARE(provider.devices().size(), 1);
        const CastReceiverDevice device = provider.devices().first();
        QCOMPARE(device.name, QStringLiteral("Sala LG"));
        QCOMPARE(device.address, QStringLiteral("127.0.0.3"));
        QVERIFY(device.metadata.value("avTransportControlUrl")
                    .value_or(QString())
                    .startsWith(QStringLiteral("http://127.0.0.3:")));
        provider.stopDiscovery();
        gateway.kill();
        gateway.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestCastSettings)
#include "tst_cast_settings.moc"
