// Where receiver searches go: CORVANE_CAST_SSDP_TARGET takes the SSDP group or a loopback
// address and refuses anything else with a clear text; a provider built from the
// settings finds "Sala LG" through the development gateway's fake receivers.
// CORVANE_CHROMECAST_PORT names the CASTV2 port (8009 unset) the cast service uses; the
// gateway's Chromecasts, on a free port it reports, are found on it, and two gateways run
// side by side.

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include "cast/discovery/dlna_discovery_provider.h"
#include "cast/discovery/windows_chromecast_discovery_provider.h"
#include "service/cast/player_cast_service.h"
#include "test_env.h"
#include "utils/app_settings.h"

using namespace corvane;
using namespace corvane::cast;
using namespace std::chrono_literals;
using corvane::test::waitUntil;

namespace {

// The development gateway with its fake receivers on free ports, as its start lines name
// them.
struct StartedGateway {
    // Owned here, so the gateway lives exactly as long as the struct; the destructor ends it on
    // every path out of a test.
    QProcess process;
    // Standard output read so far, added to across polls; the tests also show it as the failure
    // text when start() returns false.
    QByteArray out;
    QString ssdpTarget;
    // Stays 0 when no Chromecast port line was parsed, and start() then returns false.
    quint16 chromecastPort = 0;

    // Returns true only once the gateway has printed that it listens, the SSDP address, one
    // Chromecast port and both receivers on that port. Blocks for up to 30 seconds after the
    // process has started.
    bool start() {
        // Keeps standard error out of the text that the patterns below are matched against.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // Port 0 asks for a free port each time, which is why the real numbers must be read back
        // from the output.
        process.start(QStringLiteral(CORVANE_DEVGATEWAY_BINARY),
                      {"--port", "0", "--cast-fakes", "--cast-ssdp-port", "0",
                       "--cast-chromecast-port", "0"});
        if (!process.waitForStarted()) {
            return false;
        }
        static const QRegularExpression ready(QStringLiteral("listening on http://"));
        if (!waitUntil(
                [&] {
                    // A line can arrive in pieces, so each poll appends and the match runs over
                    // the whole text.
                    out += process.readAllStandardOutput();
                    // An early exit also ends the wait, so a gateway that dies at once does not
                    // cost 30 seconds; the checks at the end then decide the result.
                    return ready.match(QString::fromUtf8(out)).hasMatch() ||
                           process.state() == QProcess::NotRunning;
                },
                30s)) {
            return false;
        }
        static const QRegularExpression ssdp(QStringLiteral("SSDP on (127\\.0\\.0\\.1:\\d+)"));
        static const QRegularExpression chromecasts(QStringLiteral("Chromecasts on port (\\d+)"));
        // Nothing more is read after the ready line, so the SSDP and Chromecast lines must have
        // been printed by then.
        const QString text = QString::fromUtf8(out);
        ssdpTarget = ssdp.match(text).captured(1);
        // Without a match captured(1) is empty and toUShort() gives 0, as it does for a number
        // above 65535, so one test against 0 covers both.
        chromecastPort = chromecasts.match(text).captured(1).toUShort();
        // Both Chromecasts up, on that one port.
        return !ssdpTarget.isEmpty() && chromecastPort != 0 &&
               text.contains(
                   QStringLiteral("\"Sala Chromecast\" at 127.0.0.2:%1\n").arg(chromecastPort)) &&
               text.contains(
                   QStringLiteral("\"Chromecast Quarto\" at 127.0.0.4:%1\n").arg(chromecastPort));
    }
    // The wait after the kill lets the process end and give up its ports before the next case
    // starts.
    ~StartedGateway() {
        process.kill();
        process.waitForFinished();
    }
};

}  // namespace

// The environment and AppSettings are shared by the whole process, so a case that changes them
// would leak into the next without the reset around each one.
class TestCastSettings : public QObject {
    Q_OBJECT

    // Every case starts from the defaults, whatever the shell that runs the suite exports
    // (scripts/run's variables included).
    static void resetSettings() {
        // Clearing the variables is not enough: values that loadFromEnvironment() has taken over
        // live on in AppSettings, so both places are set back.
        qunsetenv("CORVANE_CAST_SSDP_TARGET");
        qunsetenv("CORVANE_CHROMECAST_PORT");
        AppSettings::setCastSsdpTarget({QHostAddress(QStringLiteral("239.255.255.250")), 1900});
        AppSettings::setChromecastPort(8009);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row; cleanup() follows even
    // after a failed check.
    void init() { resetSettings(); }
    void cleanup() { resetSettings(); }

    // The port column is the value expected after loading, so refused rows carry the default 8009,
    // just like the unset one.
    void chromecastPortIsASetting_data() {
        QTest::addColumn<QString>("text");  // empty: unset
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<quint16>("port");
        QTest::newRow("unset") << "" << true << quint16(8009);
        QTest::newRow("another port") << "40123" << true << quint16(40123);
        // 65535 is the largest value 16 bits hold, so this row and the 65536 one sit on either
        // side of the limit.
        QTest::newRow("the highest") << "65535" << true << quint16(65535);
        QTest::newRow("zero") << "0" << false << quint16(8009);
        // Cut to 16 bits, 65536 would become 0; the row makes sure the number is range checked
        // before it is narrowed.
        QTest::newRow("too large") << "65536" << false << quint16(8009);
        // Narrowed unchecked, -1 would turn into 65535, a port that looks valid.
        QTest::newRow("negative") << "-1" << false << quint16(8009);
        QTest::newRow("not a number") << "oito mil" << false << quint16(8009);
        QTest::newRow("with an address") << "127.0.0.2:8009" << false << quint16(8009);
    }
    void chromecastPortIsASetting() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(quint16, port);
        // init() has already removed the variable, so the empty row tests a missing variable and
        // not one set to an empty text.
        if (!text.isEmpty()) {
            qputenv("CORVANE_CHROMECAST_PORT", text.toUtf8());
        }
        // The result is an optional error text: no value means that the settings were accepted.
        const auto error = AppSettings::loadFromEnvironment();
        QCOMPARE(!error.has_value(), accepted);
        if (!accepted) {
            QVERIFY(error->startsWith(QStringLiteral("CORVANE_CHROMECAST_PORT recusado")));
            // The message closes with the refused text itself, so whoever set the variable sees
            // what was read.
            QVERIFY(error->endsWith(text));
        }
        // A refused value keeps the default.
        QCOMPARE(AppSettings::chromecastPort(), port);
        // The cast service's configuration must follow the same setting: 40123 in the environment
        // has to show up in both places.
        QCOMPARE(PlayerCastConfig::fromSettings().chromecastPort, port);
    }

    // Nothing is loaded here; the values come from the defaults that init() has just set.
    void defaultIsTheSsdpGroup() {
        const SsdpConfig config = SsdpConfig::fromSettings();
        QCOMPARE(config.target, QHostAddress(QStringLiteral("239.255.255.250")));
        QCOMPARE(config.port, quint16(1900));
        // The multicast group goes with a socket bound to any IPv4 address, unlike the loopback
        // target in loopbackTargetBindsToLoopback().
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
        // The group is accepted with port 1900 only, while a loopback address may carry another
        // port.
        QTest::newRow("the group, another port") << "239.255.255.250:1901" << false;
        QTest::newRow("another group") << "239.255.255.251:1900" << false;
        // Host names are refused even when they would resolve to loopback; the value has to be a
        // literal address.
        QTest::newRow("a name") << "localhost:1901" << false;
        QTest::newRow("no port") << "127.0.0.1" << false;
        QTest::newRow("port zero") << "127.0.0.1:0" << false;
        QTest::newRow("port too large") << "127.0.0.1:70000" << false;
        // This is the IPv6 loopback address, refused all the same because the setting takes IPv4
        // only.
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

    void providersFromTheSettingsFindTheDevGatewaysReceivers() {
        StartedGateway gateway;
        QVERIFY2(gateway.start(), gateway.out.constData());
        qputenv("CORVANE_CAST_SSDP_TARGET", gateway.ssdpTarget.toUtf8());
        qputenv("CORVANE_CHROMECAST_PORT", QByteArray::number(gateway.chromecastPort));
        // The gateway's own report is passed through the environment, so the case covers the path
        // from variable to AppSettings to configuration to provider.
        QVERIFY(!AppSettings::loadFromEnvironment().has_value());
        const PlayerCastConfig config = PlayerCastConfig::fromSettings();
        QCOMPARE(config.chromecastPort, gateway.chromecastPort);

        DlnaDiscoveryProvider provider(config.ssdp);
        provider.startDiscovery(12s);
        // Polls with the event loop running, which the provider needs to send and receive. Exactly
        // one device is expected, so a Chromecast listed as a DLNA renderer would fail the case.
        QTRY_COMPARE(provider.devices().size(), 1);
        const CastReceiverDevice device = provider.devices().first();
        QCOMPARE(device.name, QStringLiteral("Sala LG"));
        QCOMPARE(device.address, QStringLiteral("127.0.0.3"));
        // A missing key becomes an empty string, so the check fails cleanly instead of reading an
        // empty optional.
        QVERIFY(device.metadata.value("avTransportControlUrl")
                    .value_or(QString())
                    .startsWith(QStringLiteral("http://127.0.0.3:")));
        provider.stopDiscovery();

        // The Chromecasts are confirmed on the port of the settings, not 8009.
        ChromecastDiscoveryConfig chromecast;
        chromecast.ssdp = config.ssdp;
        chromecast.castPort = config.chromecastPort;
        WindowsChromecastDiscoveryProvider chromecasts(chromecast);
        chromecasts.startDiscovery(12s);
        QTRY_COMPARE(chromecasts.devices().size(), 2);
        // Receivers may answer in either order, so names are collected and sorted before the
        // comparison; "Chromecast Quarto" sorts before "Sala Chromecast".
        QStringList found;
        for (const CastReceiverDevice& receiver : chromecasts.devices()) {
            QCOMPARE(receiver.port, gateway.chromecastPort);
            found << receiver.name + QLatin1Char('@') + receiver.address;
        }
        found.sort();
        QCOMPARE(found, (QStringList{"Chromecast Quarto@127.0.0.4", "Sala Chromecast@127.0.0.2"}));
        chromecasts.stopDiscovery();
    }

    // Two gateways side by side: each finds its own free ports, both Chromecasts of each
    // on one port that both addresses hold.
    void gatewaysOnFreePortsReportTheirChromecastPort() {
        // Both objects stay alive to the end of the case, so the two gateways really hold their
        // ports at the same time.
        StartedGateway first;
        StartedGateway second;
        QVERIFY2(first.start(), first.out.constData());
        QVERIFY2(second.start(), second.out.constData());
        QVERIFY(first.chromecastPort != second.chromecastPort);
        QVERIFY(first.ssdpTarget != second.ssdpTarget);
        for (const StartedGateway* gateway : {&first, &second}) {
            for (const char* address : {"127.0.0.2", "127.0.0.4"}) {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress(QString::fromLatin1(address)),
                                     gateway->chromecastPort);
                // Four connections in all, two addresses for each gateway. The call blocks for at
                // most 10 seconds and needs no event loop.
                QVERIFY2(socket.waitForConnected(10000),
                         qPrintable(QStringLiteral("%1:%2 %3")
                                        .arg(QString::fromLatin1(address))
                                        .arg(gateway->chromecastPort)
                                        .arg(socket.errorString())));
            }
        }
    }

    // Uses a plain QProcess, because StartedGateway::start() waits for a ready line that a refused
    // option must never reach.
    void gatewayRefusesAPortOptionThatIsNoPort() {
        QProcess gateway;
        gateway.start(QStringLiteral(CORVANE_DEVGATEWAY_BINARY),
                      {"--port", "0", "--cast-fakes", "--cast-ssdp-port", "0",
                       "--cast-chromecast-port", "oito"});
        // A gateway that accepted the option would keep running and fail here after 30 seconds.
        QVERIFY(gateway.waitForFinished(30000));
        QCOMPARE(gateway.exitCode(), 2);
        QVERIFY2(gateway.readAllStandardError().contains(
                     "--cast-chromecast-port wants a port (0 to 65535), not oito"),
                 "no clear refusal");
    }
};

// Gives the tests a QCoreApplication, whose event loop the sockets and timers need, without
// requiring a display.
QTEST_GUILESS_MAIN(TestCastSettings)
#include "tst_cast_settings.moc"
