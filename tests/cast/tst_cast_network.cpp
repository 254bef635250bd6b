// This machine's address for talking to a receiver: the network that holds the receiver,
// the longest prefix when networks overlap, nothing when none holds it, never 0.0.0.0.

#include <QTest>

#include "cast/cast_network.h"

using namespace corvane::cast;

// Checks how a local address is chosen for a receiver, first against the machine's real
// interfaces, then against a fixed table of address and prefix-length pairs. The fixed table makes
// the expected answers independent of the host. Each table case also puts the same receiver to
// isOnAttachedNetwork, so the two functions must agree on whether a network holds it.
class TestCastNetwork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loopbackReceiverGetsLoopback() {
        const auto local = localAddressFor(QHostAddress("127.0.0.2"), systemNetworkTable());
        QVERIFY(local.has_value());
        QCOMPARE(*local, QHostAddress("127.0.0.1"));
        QVERIFY(isOnAttachedNetwork(QHostAddress("127.0.0.3"), systemNetworkTable()));
    }

    void picksTheReceiversNetwork_data() {
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("expected");  // empty: none
        QTest::newRow("home network") << "192.168.1.77"
                                      << "192.168.1.10";
        QTest::newRow("office network") << "10.20.30.40"
                                        << "10.0.0.5";
        QTest::newRow("longer prefix wins") << "10.1.2.3"
                                            << "10.1.0.9";
        QTest::newRow("no network holds it") << "172.16.0.1"
                                             << "";
        QTest::newRow("edge of the /24") << "192.168.2.1"
                                         << "";
        QTest::newRow("wildcard receiver") << "0.0.0.0"
                                           << "";
        QTest::newRow("IPv6 receiver") << "fe80::1"
                                       << "";
    }
    void picksTheReceiversNetwork() {
        QFETCH(QString, receiver);
        QFETCH(QString, expected);
        const LocalNetworkTable table = {
            {QHostAddress("192.168.1.10"), 24},
            {QHostAddress("10.0.0.5"), 8},
            {QHostAddress("10.1.0.9"), 16},
            // An unconfigured interface must never be handed out.
            {QHostAddress(QHostAddress::AnyIPv4), 0},
        };
        const auto local = localAddressFor(QHostAddress(receiver), table);
        if (expected.isEmpty()) {
            QVERIFY2(!local.has_value(), qPrintable(local ? local->toString() : QString()));
        } else {
            QVERIFY(local.has_value());
            QCOMPARE(local->toString(), expected);
        }
        QCOMPARE(isOnAttachedNetwork(QHostAddress(receiver), table), !expected.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCastNetwork)
#include "tst_cast_network.moc"
