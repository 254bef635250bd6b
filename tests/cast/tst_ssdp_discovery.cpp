// The DLNA provider's SSDP search against the fake responder on loopback: the exact
// M-SEARCH and its repeats, the header rules, and the answers it refuses (foreign
// LOCATION, senders off the local networks, oversized datagrams and descriptions, more
// answers than it reads at once). Descriptions come from a scripted fetcher here.

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <QCoroSignal>

#include "cast/discovery/dlna_discovery_provider.h"
#include "fake_cast_network.h"
#include "loopback_search_check.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

QByteArray rendererDescription(const QString& name, const QString& udn) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
               "<device><deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
               "<friendlyName>%1</friendlyName><UDN>%2</UDN><serviceList><service>"
               "<serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>"
               "<controlURL>/ctl/avt</controlURL></service></serviceList></device></root>")
        .arg(name, udn)
        .toUtf8();
}

// Answers descriptions by the URL's host; can hold every answer until released.
class ScriptedFetcher : public QObject {
    Q_OBJECT
public:
    // Appended as a fetch begins, before any holding or size check, so held and oversized fetches
    // count too. Repeats are kept, which is how the tests notice a description read twice.
    QList<QUrl> requested;
    // Looked at once, when a fetch starts. Clearing it by hand does not wake fetches already
    // waiting; release() does.
    bool hold = false;
    QByteArray oversizeFor;  // host whose description is too large

    // The returned function holds a plain pointer to this object, so the object has to outlive the
    // provider that calls it. The tests declare the fetcher before the provider, which destroys
    // them in the right order.
    DescriptionFetcher fetcher() {
        return [this](QUrl url, HttpStageLimits limits) { return fetch(this, url, limits); };
    }
    // The flag is cleared before the signal, so a fetch that starts while the held ones resume
    // runs straight through instead of waiting for a signal that has already gone out.
    void release() {
        hold = false;
        emit released();
    }

Q_SIGNALS:
    void released();

private:
    // A static coroutine with its inputs as parameters: they are copied into the coroutine's frame
    // and stay valid across the wait, whatever becomes of the lambda that started it.
    static QCoro::Task<QByteArray> fetch(ScriptedFetcher* self, QUrl url, HttpStageLimits limits) {
        QPointer<ScriptedFetcher> alive = self;
        self->requested.append(url);
        if (self->hold) {
            co_await qCoro(self, &ScriptedFetcher::released);
        }
        // The fetcher may have been destroyed during the wait, and the next step reads its
        // oversizeFor, so the guarded pointer is checked before self is used again.
        if (!alive) {
            throw std::runtime_error("gone");
        }
        if (url.host().toUtf8() == self->oversizeFor) {
            // One byte past the limit the caller passed, the smallest body that is too large. It
            // is returned like a normal answer, so turning it down is left to the receiver.
            co_return QByteArray(limits.maxBodyBytes + 1, ' ');
        }
        co_return rendererDescription(QStringLiteral("TV ") + url.host(),
                                      QStringLiteral("uuid:") + url.host());
    }
};

// Builds an acceptable answer: the LOCATION host equals the sender, and the uuid in the USN equals
// the UDN that ScriptedFetcher gives for that host. Tests of refusals then change one property of
// it at a time.
devgw::SsdpAnswerScript answerFrom(const QString& from, quint16 port = 49152) {
    devgw::SsdpAnswerScript script;
    script.from = QHostAddress(from);
    script.location = QStringLiteral("http://%1:%2/description.xml").arg(from).arg(port).toUtf8();
    script.usn = "uuid:" + from.toUtf8() + "::urn:schemas-upnp-org:device:MediaRenderer:1";
    return script;
}

// Sorted, because the order in which answers arrive is not fixed. Duplicates stay in, so comparing
// with an exact list also fails on a second read.
QStringList hostsOf(const QList<QUrl>& urls) {
    QStringList hosts;
    for (const QUrl& url : urls) {
        hosts << url.host();
    }
    hosts.sort();
    return hosts;
}

QStringList namesOf(const QList<CastReceiverDevice>& devices) {
    QStringList names;
    for (const auto& device : devices) {
        names << device.name;
    }
    return names;
}

// Runs one scan of `duration` and waits for its end.
void scan(DlnaDiscoveryProvider& provider, std::chrono::milliseconds duration) {
    QSignalSpy finished(&provider, &CastDiscoveryProvider::finished);
    provider.startDiscovery(duration);
    // Waiting runs the event loop, which the provider's timers and socket need in order to work.
    // The limit is the scan's own length plus slack for a slow machine. By default a failed check
    // returns from this helper alone, and the calling test carries on.
    QVERIFY(finished.wait(int(duration.count()) + kWaitMs));
}

}  // namespace

class TestSsdpDiscovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The search under test is aimed at loopback, its socket is bound there, and every
    // byte that socket sends reaches the loopback responder: nothing goes anywhere else.
    void testRunsAreLoopbackOnly() {
        QCOMPARE(qgetenv("CORVANE_TEST_LOOPBACK_ONLY"), QByteArray("1"));
        FakeSsdpResponder responder;
        ScriptedFetcher fetcher;
        SsdpConfig config = responder.config(100ms);
        config.fetchDescription = fetcher.fetcher();
        QVERIFY(config.target.isLoopback());
        DlnaDiscoveryProvider provider(config);
        provider.startDiscovery(30s);
        // Looked up right after the start, with no event loop in between: the provider has to
        // create and bind its socket inside startDiscovery().
        auto* socket = provider.findChild<QUdpSocket*>();
        QVERIFY(socket);
        QVERIFY2(socket->localAddress().isLoopback(),
                 qPrintable(socket->localAddress().toString()));
        // The first search went out in startDiscovery; the spy counts the ones after it.
        qint64 sent = ssdpSearchMessage(QString::fromLatin1(DlnaDiscoveryProvider::kSearchTarget),
                                        config.hostHeader())
                          .size();
        QSignalSpy written(socket, &QIODevice::bytesWritten);
        QTRY_VERIFY(written.size() >= 2);
        // Stopped before the comparison, so no further search is written while the spy's entries
        // are matched with what the responder received.
        provider.stopDiscovery();
        verifySearchesStayedOnLoopback(responder, written, sent);
        // A failed check inside the helper ends just the helper; this test has to ask for the
        // result and leave by itself.
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(fetcher.requested.isEmpty());
    }

    void searchOutsideLoopbackAborts() {
        // The child aims at a documentation address from a socket bound to loopback, so
        // even a broken guard would send nothing off this machine.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_TEST_LOOPBACK_ONLY"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Runs this same executable again, since the refusal ends the whole process and would take
        // the test run with it. main() recognises the argument.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--search-outside-loopback")});
        QVERIFY(child.waitForFinished(30000));
        // An abort counts as a crash exit. Had the search been let through, the child would have
        // reached its return 0 and ended normally, failing here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(child.readAllStandardError().contains("CORVANE_TEST_LOOPBACK_ONLY"),
                 "the refusal names its reason");
    }

    void searchMessageIsExact() {
        FakeSsdpResponder responder;
        ScriptedFetcher fetcher;
        SsdpConfig config = responder.config(10s);
        config.fetchDescription = fetcher.fetcher();
        DlnaDiscoveryProvider provider(config);
        provider.startDiscovery(10s);
        // The first search goes out at once: the next burst is ten seconds away.
        QTRY_COMPARE(responder.searches().size(), 1);
        const QByteArray expected =
            "M-SEARCH * HTTP/1.1\r\n"
            "HOST: 127.0.0.1:" +
            QByteArray::number(responder.port()) +
            "\r\n"
            "MAN: \"ssdp:discover\"\r\n"
            "MX: 3\r\n"
            "ST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n"
            "\r\n";
        QCOMPARE(responder.searches().first().bytes, expected);
        QCOMPARE(responder.searches().first().from, QHostAddress(QHostAddress::LocalHost));
        provider.stopDiscovery();
        QVERIFY(!provider.isRunning());
    }

    void searchRepeatsEveryIntervalUntilTheEnd() {
        FakeSsdpResponder responder;
        ScriptedFetcher fetcher;
        SsdpConfig config = responder.config(200ms);
        config.fetchDescription = fetcher.fetcher();
        DlnaDiscoveryProvider provider(config);
        // The end falls midway between the ticks at 1000 and 1200 ms, so a small timing error
        // cannot add a seventh search.
        scan(provider, 1100ms);
        const auto searches = responder.searches();
        // 0, 200 ... 1000 ms at the most; a loaded machine may drop late ticks, never add.
        QVERIFY2(searches.size() >= 3 && searches.size() <= 6,
                 qPrintable(QString::number(searches.size())));
        // Timed when the responder reads them, which a loaded machine delays: a late read
        // shortens the next gap, a search sent twice would leave none.
        for (qsizetype i = 1; i < searches.size(); ++i) {
            // The bound is about a third of the 200 ms interval: a gap cut to 70 ms by a late read
            // passes, a duplicate read a few milliseconds later does not.
            QVERIFY2(searches.at(i).atMs - searches.at(i - 1).atMs >= 66,
                     qPrintable(QString::number(searches.at(i).atMs - searches.at(i - 1).atMs)));
            QCOMPARE(searches.at(i).bytes, searches.first().bytes);
        }
        // Nothing more after the end: the socket is closed.
        QVERIFY(!provider.isRunning());
    }

    void headersFollowTheSharedRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // "<none>": absent
        QTest::newRow("upper-case name") << "HTTP/1.1 200 OK\r\nLOCATION: http://a/\r\n\r\n"
                                         << "location"
                                         << "http://a/";
        QTest::newRow("mixed case, spaces") << "HTTP/1.1 200 OK\r\n  Location :  http://b/  \r\n"
                                            << "location"
                                            << "http://b/";
        QTest::newRow("bare LF lines") << "HTTP/1.1 200 OK\nST: x\nUSN: uuid:1\n"
                                       << "usn"
                                       << "uuid:1";
        QTest::newRow("bare CR lines") << "HTTP/1.1 200 OK\rST: x\rUSN: uuid:2\r"
                                       << "usn"
                                       << "uuid:2";
        // The two names differ in case, so this also shows that they share one key.
        QTest::newRow("later line replaces") << "SERVER: one\r\nserver: two\r\n"
                                             << "server"
                                             << "two";
        // The split is at the first colon; the later ones, in the scheme and before the port,
        // belong to the value.
        QTest::newRow("value with colons") << "LOCATION: http://127.0.0.2:80/d.xml\r\n"
                                           << "location"
                                           << "http://127.0.0.2:80/d.xml";
        // A colon in first place leaves no name before it, so the line gives no entry, not even
        // one split at its second colon.
        QTest::newRow("line starting with colon") << ":weird: 1\r\n"
                                                  << ":weird"
                                                  << "<none>";
        QTest::newRow("status line skipped") << "HTTP/1.1 200 OK\r\n"
                                             << "http/1.1 200 ok"
                                             << "<none>";
        QTest::newRow("empty value") << "EXT:\r\n"
                                     << "ext"
                                     << "";
    }
    void headersFollowTheSharedRules() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const CastMetadata headers = parseSsdpHeaders(text);
        if (value == QStringLiteral("<none>")) {
            QVERIFY(!headers.contains(key));
        } else {
            QCOMPARE(headers.value(key).value_or(QStringLiteral("<none>")), value);
        }
        // Goes over all the parsed keys, not just the one the row asks for.
        for (const auto& entry : headers.entries()) {
            QCOMPARE(entry.first, entry.first.toLower());
        }
    }

    void rendererAnsweringEveryBurstIsReadOnce() {
        FakeSsdpResponder responder;
        auto script = answerFrom(QStringLiteral("127.0.0.2"));
        // Three answers to each search. With bursts at 0, 150 ... 750 ms that is up to 18 answers
        // from one renderer, which must still lead to one fetch and one devicesFound signal.
        script.repeats = 3;
        responder.addAnswer(script);
        ScriptedFetcher fetcher;
        SsdpConfig config = responder.config(150ms);
        config.fetchDescription = fetcher.fetcher();
        DlnaDiscoveryProvider provider(config);
        QSignalSpy lists(&provider, &CastDiscoveryProvider::devicesFound);
        scan(provider, 800ms);
        QVERIFY(responder.searches().size() >= 2);
        QCOMPARE(responder.answersSent(), 3 * int(responder.searches().size()));
        QCOMPARE(fetcher.requested.size(), 1);
        QCOMPARE(lists.count(), 1);
        const auto devices = provider.devices();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first().id, QStringLiteral("uuid:127.0.0.2"));
        QCOMPARE(devices.first().address, QStringLiteral("127.0.0.2"));
        QCOMPARE(devices.first().metadata.value("avTransportControlUrl"),
                 std::optional<QString>(QStringLiteral("http://127.0.0.2:49152/ctl/avt")));

        // A new scan reads it again, once.
        scan(provider, 300ms);
        // The count is a running total: one fetch from the first scan and one from this. A device
        // known from an earlier scan is therefore not skipped.
        QCOMPARE(fetcher.requested.size(), 2);
    }

    void refusedAnswersReachNothing_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("another host") << "http://127.0.0.9:49152/description.xml";
        QTest::newRow("a name for a host") << "http://localhost:49152/description.xml";
        QTest::newRow("https") << "https://127.0.0.2:49152/description.xml";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("credentials") << "http://u:p@127.0.0.2:49152/description.xml";
        QTest::newRow("not a URL") << "::::";
        QTest::newRow("missing") << "";
    }
    void refusedAnswersReachNothing() {
        QFETCH(QString, location);
        FakeSsdpResponder responder;
        auto foreign = answerFrom(QStringLiteral("127.0.0.2"));
        foreign.location = location.toUtf8();
        responder.addAnswer(foreign);
        // Serves as the marker: that nothing happens cannot be waited for, so the test waits for
        // this device and then looks at which hosts were fetched.
        responder.addAnswer(answerFrom(QStringLiteral("127.0.0.3")));
        ScriptedFetcher fetcher;
        SsdpConfig config = responder.config(10s);
        config.fetchDescription = fetcher.fetcher();
        DlnaDiscoveryProvider provider(config);
        provider.startDiscovery(10s);
        // The good answer is read; the other reaches nothing.
        QTRY_COMPARE(namesOf(provider.devices()), QStringList{"TV 127.0.0.3"});
        QCOMPARE(hostsOf(fetcher.requested), QStringList{"127.0.0.3"});
    }

    void offLinkSendersAndOversizedAnswersAreDropped() {
        FakeSsdpResponder responder;
        responder.addAnswer(answerFrom(QStringLiteral("127.0.0.5")));  // off the /30
        auto big = answerFrom(QStringLiteral("127.0.0.2"));
        // This size and the 8000 below lie on either side of the accepted limit: the 9000 answer
        // must cause no fetch, the 8000 one must be read.
        big.padTo = 9000;
        responder.addAnswer(big);
        auto nearlyBig = answerFrom(QStringLiteral("127.0.0.3"));
        nearlyBig.padTo = 8000;
        responder.addAnswer(nearlyBig);
        // The answer itself is acceptable, so its host shows up among the fetches; it is the
        // oversized description that keeps it out of the devices.
        auto largeDescription = answerFrom(QStringLiteral("127.0.0.1"));
        responder.addAnswer(largeDescription);
        ScriptedFetcher fetcher;
        fetcher.oversizeFor = "127.0.0.1";
        SsdpConfig config = responder.config(10s);
        config.fetchDescription = fetcher.fetcher();
        config.networks = [] { return LocalNetworkTable{{QHostAddress("127.0.0.1"), 30}}; };
        DlnaDiscoveryProvider provider(config);
        provider.startDiscovery(10s);
        QTRY_COMPARE(hostsOf(fetcher.requested), (QStringList{"127.0.0.1", "127.0.0.3"}));
        QTRY_COMPARE(namesOf(provider.devices()), QStringList{"TV 127.0.0.3"});
        // All four answers went out, so the missing hosts were turned down rather than left
        // unsent.
        QVERIFY(responder.answersSent() == 4);
    }

    void answersInFlightAreCapped() {
        FakeSsdpResponder responder;
        for (int i = 2; i < 42; ++i) {
            responder.addAnswer(answerFrom(QStringLiteral("127.0.0.%1").arg(i)));
        }
        ScriptedFetcher fetcher;
        // Set before the scan starts, so no fetch can finish and free a slot while the cap is
        // being measured.
        fetcher.hold = true;
        SsdpConfig config = responder.config(200ms);
        config.fetchDescription = fetcher.fetcher();
        DlnaDiscoveryProvider provider(config);
        provider.startDiscovery(20s);
        QTRY_COMPARE(fetcher.requested.size(), 32);
        // Later bursts find every slot taken.
        const auto searched = responder.searches().size();
        // Two more searches, not one: when the second is seen, answers to the first have had about
        // an interval to arrive and be turned away.
        QTRY_VERIFY(responder.searches().size() >= searched + 2);
        QCOMPARE(fetcher.requested.size(), 32);
        fetcher.release();
        QTRY_COMPARE(provider.devices().size(), 32);
        // Once the slots are free, the next burst reads the rest.
        QTRY_COMPARE(fetcher.requested.size(), 40);
        QTRY_COMPARE(provider.devices().size(), 40);
        const QStringList hosts = hostsOf(fetcher.requested);
        // Forty fetches to forty different hosts: the first 32 kept answering later bursts, yet
        // none of them was read again.
        QCOMPARE(QSet<QString>(hosts.begin(), hosts.end()).size(), 40);
        provider.stopDiscovery();
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Handled before QTest sees the arguments, as it would reject an option it does not know.
    if (argc > 1 && qstrcmp(argv[1], "--search-outside-loopback") == 0) {
        SsdpConfig config;
        config.target = QHostAddress(QStringLiteral("192.0.2.1"));
        config.bindAddress = QHostAddress(QHostAddress::LocalHost);
        DlnaDiscoveryProvider provider(config);
        provider.startDiscovery(1s);
        // Reached if startDiscovery() returns, which the parent test sees as a normal exit and
        // counts as a failure.
        return 0;
    }
    TestSsdpDiscovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ssdp_discovery.moc"
