// The app's Chromecast search against fake receivers on 127.0.0.2 and 127.0.0.3, through
// the fake SSDP responder on loopback: the exact M-SEARCH datagrams and their times, a
// receiver probed and read once however often it answers, the record and its metadata,
// and the answers that are dropped (closed CASTV2 port, foreign or missing LOCATION), a
// broken eureka answer, a socket that cannot bind, and results that come in after the
// scan has stopped.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

#include "cast/discovery/windows_chromecast_discovery_provider.h"
#include "fake_cast_network.h"
#include "fake_chromecast.h"
#include "loopback_search_check.h"
#include "server/http_server.h"
#include "service/cast/cast_device_model.h"
#include "small_stack.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Sets just the name and the UDN; every other option keeps its default until the caller changes
// it.
devgw::FakeCastReceiverOptions receiverNamed(const QString& name, const QString& udn) {
    devgw::FakeCastReceiverOptions options;
    options.friendlyName = name;
    options.udn = udn;
    return options;
}

// Two fake Chromecasts on 127.0.0.2 and 127.0.0.3 with one CASTV2 port, as a search
// confirms them on one port.
struct ChromecastPair {
    // Held by pointer so that the constructor can drop a receiver and build it again on another
    // port.
    std::unique_ptr<FakeChromecast> sala;
    std::unique_ptr<FakeChromecast> quarto;
    // The port both receivers share, which tests pass to configFor() as the CASTV2 port to probe.
    quint16 port = 0;

    static devgw::FakeCastReceiverOptions defaultSala() {
        return receiverNamed(QStringLiteral("Sala Chromecast"), QStringLiteral("uuid:sala-0001"));
    }
    // Differs from the first receiver in firmware and server header, which
    // receiversAreConfirmedOnceAndReported() uses to tell limited compatibility from full.
    static devgw::FakeCastReceiverOptions defaultQuarto() {
        auto options =
            receiverNamed(QStringLiteral("Chromecast Quarto"), QStringLiteral("uuid:quarto-0002"));
        options.firmware = QStringLiteral("1.56.500000");
        options.crKeyInServer = true;
        return options;
    }

    explicit ChromecastPair(const devgw::FakeCastReceiverOptions& salaOptions = defaultSala(),
                            const devgw::FakeCastReceiverOptions& quartoOptions = defaultQuarto()) {
        for (int attempt = 0; attempt < 10 && !quarto; ++attempt) {
            sala = std::make_unique<FakeChromecast>(salaOptions,
                                                    QHostAddress(QStringLiteral("127.0.0.2")));
            port = sala->port();
            // FakeChromecast reports a port it cannot take by throwing, which here just means
            // another round.
            try {
                quarto = std::make_unique<FakeChromecast>(
                    quartoOptions, QHostAddress(QStringLiteral("127.0.0.3")), port);
            } catch (const std::exception&) {
                sala.reset();  // that port is taken on .3; try another
            }
        }
        // Without a common port a test could not mean anything, so it stops here and never sees a
        // null receiver.
        if (!quarto) {
            throw std::runtime_error("no common port on 127.0.0.2 and 127.0.0.3");
        }
    }
};

// A device on 127.0.0.5 with a DIAL server the test answers by hand and, when asked, a
// TCP listener on a free port for CASTV2 (which is all the probe needs).
struct BareReceiver {
    // Its handler captures this, so the struct must not be copied or moved. The members declared
    // after it exist by the time a request arrives, because listening starts in the constructor
    // body.
    devgw::HttpServer dial;
    QTcpServer castV2;
    // Holding the shared pointer keeps a request open and unanswered until the test responds to
    // it.
    QList<std::shared_ptr<devgw::HttpExchange>> held;
    // Paths in order of arrival, noted before the hold check, so held requests are listed too.
    QStringList requests;
    bool hold = false;

    // With listening false the CASTV2 port stays closed while DIAL still answers, which is a
    // device that must not be reported.
    explicit BareReceiver(bool listening)
        : dial([this](const devgw::HttpRequest& request,
                      std::shared_ptr<devgw::HttpExchange> exchange) {
              requests << request.path;
              if (hold) {
                  held << exchange;
                  return;
              }
              exchange->respond(answerFor(request.path));
          }) {
        // listen() gives the port it got, so 0 stands for failure here, unlike
        // QTcpServer::listen() below, which returns a bool.
        if (dial.listen(QHostAddress(QStringLiteral("127.0.0.5")), 0) == 0) {
            throw std::runtime_error("no DIAL port on 127.0.0.5");
        }
        if (listening && !castV2.listen(QHostAddress(QStringLiteral("127.0.0.5")), 0)) {
            throw std::runtime_error("no CASTV2 port on 127.0.0.5");
        }
    }
    // The two answers carry different names, "Bare" and "Bare desc", so a test can see which
    // source a device's name came from. Any path other than eureka_info gets the description.
    static devgw::HttpResponse answerFor(const QString& path) {
        if (path == QStringLiteral("/setup/eureka_info")) {
            return devgw::HttpResponse::text(200, R"({"name":"Bare"})", "application/json");
        }
        return devgw::HttpResponse::text(
            200, "<root><device><friendlyName>Bare desc</friendlyName></device></root>",
            "text/xml");
    }
    // The LOCATION host equals the sending address, as it must for the provider to follow it. The
    // DIAL port is known because the constructor has already opened it.
    devgw::SsdpAnswerScript answer() const {
        devgw::SsdpAnswerScript script;
        script.from = QHostAddress(QStringLiteral("127.0.0.5"));
        script.location =
            QStringLiteral("http://127.0.0.5:%1/ssdp/device-desc.xml").arg(dial.port()).toUtf8();
        script.usn = "uuid:bare::urn:dial-multiscreen-org:service:dial:1";
        script.st = "urn:dial-multiscreen-org:service:dial:1";
        return script;
    }
};

// Aims a search at the fake responder. The interval is the time between bursts and the duration
// the length of the scan: 300 ms and 1000 ms give bursts at 0, 300, 600 and 900 ms.
ChromecastDiscoveryConfig configFor(const FakeSsdpResponder& responder, quint16 castPort,
                                    std::chrono::milliseconds interval,
                                    std::chrono::milliseconds duration) {
    ChromecastDiscoveryConfig config;
    config.ssdp = responder.config(interval);
    config.castPort = castPort;
    config.timings.duration = duration;
    // Short limits keep a receiver that does not answer from stretching a test.
    config.timings.probe = 2s;
    config.timings.http = {2s, 3s, 3s, 256 * 1024};
    return config;
}

// Spells the datagram out by hand and does not call ssdpSearchMessage(), so a change in the
// provider's message text shows up as a difference.
QByteArray searchFor(const QByteArray& target, quint16 port) {
    return "M-SEARCH * HTTP/1.1\r\n"
           "HOST: 127.0.0.1:" +
           QByteArray::number(port) +
           "\r\n"
           "MAN: \"ssdp:discover\"\r\n"
           "MX: 3\r\n"
           "ST: " +
           target + "\r\n\r\n";
}

// Collects a provider's signals. The lambdas hold this, so a recorder must stay in place while the
// provider can still emit, and must be made before startDiscovery() to miss nothing.
struct Recorder {
    // One entry for each devicesFound signal, so tests can check the lists along the way and not
    // only the last one.
    QList<QList<CastReceiverDevice>> lists;
    QStringList failures;
    int finished = 0;
    explicit Recorder(CastDiscoveryProvider& provider) {
        // Sender and receiver are the same object, so the connection is direct and a signal sent
        // inside startDiscovery() is already recorded when that call returns.
        QObject::connect(&provider, &CastDiscoveryProvider::devicesFound, &provider,
                         [this](const QList<CastReceiverDevice>& list) { lists << list; });
        QObject::connect(&provider, &CastDiscoveryProvider::failed, &provider,
                         [this](const QString& message) { failures << message; });
        QObject::connect(&provider, &CastDiscoveryProvider::finished, &provider,
                         [this] { ++finished; });
    }
};

// Keeps the order that entries() gives, because the tests compare the order of the keys as well as
// their presence.
QStringList keysOf(const CastMetadata& metadata) {
    QStringList keys;
    for (const auto& entry : metadata.entries()) {
        keys << entry.first;
    }
    return keys;
}

}  // namespace

// Each test creates its responder and fakes before the provider, so the provider is destroyed
// first and never outlives what it talks to.
class TestChromecastDiscovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The search under test is aimed at loopback, its socket is bound there, and every
    // byte that socket sends reaches the loopback responder: nothing goes anywhere else.
    void testRunsAreLoopbackOnly() {
        QCOMPARE(qgetenv("CORVANE_TEST_LOOPBACK_ONLY"), QByteArray("1"));
        FakeSsdpResponder responder;
        // A burst every 100 ms yields several within the wait below, and the 30 s duration keeps
        // the scan from ending by itself.
        const ChromecastDiscoveryConfig config = configFor(responder, 8009, 100ms, 30s);
        QVERIFY(config.ssdp.target.isLoopback());
        WindowsChromecastDiscoveryProvider provider(config);
        provider.startDiscovery(12s);
        // The socket is a child of the provider and exists as soon as startDiscovery() returns, so
        // no wait is needed.
        auto* socket = provider.findChild<QUdpSocket*>();
        QVERIFY(socket);
        QVERIFY2(socket->localAddress().isLoopback(),
                 qPrintable(socket->localAddress().toString()));
        // The first burst went out in startDiscovery; the spy counts the ones after it.
        qint64 sent = 0;
        for (const QString& target : WindowsChromecastDiscoveryProvider::searchTargets()) {
            sent += ssdpSearchMessage(target, config.ssdp.hostHeader()).size();
        }
        // Attached after the first burst, whose bytes were therefore added up by hand above; the
        // two parts together are compared with what the responder received.
        QSignalSpy written(socket, &QIODevice::bytesWritten);
        // Three more datagrams make one further burst, so the check covers a repeated search and
        // not only the opening one.
        QTRY_VERIFY(written.size() >= 3);
        // Stopped before the count is checked, so that no new burst changes the total during the
        // comparison.
        provider.stopDiscovery();
        verifySearchesStayedOnLoopback(responder, written, sent);
        // A failed check inside a helper returns only from the helper, so the caller has to ask
        // whether to go on.
        if (QTest::currentTestFailed()) {
            return;
        }
    }

    void burstIsThreeExactSearches() {
        FakeSsdpResponder responder;
        // With 10 s between bursts a second one cannot come before the checks, so exactly three
        // datagrams are expected.
        WindowsChromecastDiscoveryProvider provider(configFor(responder, 8009, 10s, 30s));
        provider.startDiscovery(12s);
        QTRY_COMPARE(responder.searches().size(), 3);
        const QList<QByteArray> targets{"urn:dial-multiscreen-org:service:dial:1", "ssdp:all",
                                        "upnp:rootdevice"};
        // Compared by position: the order of the three targets is part of what is tested.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(responder.searches().at(i).bytes, searchFor(targets.at(i), responder.port()));
            QCOMPARE(responder.searches().at(i).from, QHostAddress(QHostAddress::LocalHost));
        }
        QVERIFY(provider.isRunning());
        provider.stopDiscovery();
        QVERIFY(!provider.isRunning());
    }

    void burstsRepeatUntilTheScanEnds() {
        FakeSsdpResponder responder;
        // The manager's 12 s is ignored: the provider keeps its own duration.
        WindowsChromecastDiscoveryProvider provider(configFor(responder, 8009, 300ms, 1000ms));
        // Connected before the start so that the finished signal cannot be missed.
        Recorder recorder(provider);
        QElapsedTimer clock;
        clock.start();
        provider.startDiscovery(12s);
        QTRY_COMPARE(recorder.finished, 1);
        // Allows 50 ms below the configured 1000 ms for timer tolerance; an end much earlier would
        // mean the duration was not kept.
        QVERIFY(clock.elapsed() >= 950);
        QVERIFY(!provider.isRunning());
        const auto searches = responder.searches();
        // Bursts at 0, 300, 600 and 900 ms; a loaded machine may drop late ticks.
        QVERIFY2(searches.size() % 3 == 0 && searches.size() >= 6 && searches.size() <= 12,
                 qPrintable(QString::number(searches.size())));
        for (qsizetype i = 0; i < searches.size(); ++i) {
            // Every datagram must equal the one at its place in the first burst: number 7 is
            // compared with number 1, as 7 % 3 is 1.
            QCOMPARE(searches.at(i).bytes, searches.at(i % 3).bytes);
            if (i % 3 == 0 && i > 0) {
                // Timed when the responder reads them, which a loaded machine delays: a late
                // read shortens the next gap, a burst sent twice would leave none.
                const qint64 gap = searches.at(i).atMs - searches.at(i - 3).atMs;
                // The nominal gap is 300 ms; 100 ms leaves room for a late read and still catches
                // a doubled burst.
                QVERIFY2(gap >= 100, qPrintable(QString::number(gap)));
            } else if (i % 3 != 0) {
                // The three of a burst go out together.
                QVERIFY(searches.at(i).atMs - searches.at(i - 1).atMs < 100);
            }
        }
        QCOMPARE(recorder.failures, QStringList());
    }

    void receiversAreConfirmedOnceAndReported() {
        FakeSsdpResponder responder;
        ChromecastPair pair;
        for (const auto* fake : {pair.sala.get(), pair.quarto.get()}) {
            // A copy of the receiver's scripted answer, so the repeats set here do not change the
            // fake itself.
            auto answer = fake->ssdpAnswer();
            answer.repeats = 2;  // and each burst asks twice (the DIAL target and ssdp:all)
            responder.addAnswer(answer);
        }
        // Bursts every 150 ms over 1200 ms bring the same receivers back many times, which is what
        // could cause repeated probes.
        WindowsChromecastDiscoveryProvider provider(configFor(responder, pair.port, 150ms, 1200ms));
        Recorder recorder(provider);
        provider.startDiscovery(12s);
        QTRY_COMPARE(recorder.finished, 1);
        // Two receivers, two repeats and two matching targets make 2 x 2 x 2 = 8 answers for a
        // single burst, so the provider has had plenty of duplicates to drop.
        QVERIFY(responder.answersSent() >= 8);

        QVERIFY(!recorder.lists.isEmpty());
        const QList<CastReceiverDevice> last = recorder.lists.last();
        QCOMPARE(last.size(), 2);
        // One probe per receiver, however many answers came in; the request counts below show the
        // same for the two HTTP reads.
        QCOMPARE(provider.probes(), 2);
        for (const auto* fake : {pair.sala.get(), pair.quarto.get()}) {
            QCOMPARE(fake->descriptionRequests(), 1);
            QCOMPARE(fake->eurekaRequests(), 1);
        }
        // Each list holds every receiver so far, one per address.
        for (const auto& list : recorder.lists) {
            QSet<QString> addresses;
            for (const auto& device : list) {
                addresses.insert(device.address);
            }
            // A set drops duplicates, so equal sizes mean that no address appears twice in a list.
            QCOMPARE(addresses.size(), list.size());
        }

        CastReceiverDevice sala;
        CastReceiverDevice quarto;
        // Receivers may be listed in either order, so they are told apart by address.
        for (const auto& device : last) {
            (device.address == QStringLiteral("127.0.0.2") ? sala : quarto) = device;
        }
        QCOMPARE(sala.id, QStringLiteral("uuid:sala-0001"));
        QCOMPARE(sala.name, QStringLiteral("Sala Chromecast"));
        QCOMPARE(sala.protocol, CastProtocol::Chromecast);
        QCOMPARE(sala.port, pair.port);
        // The order shows how the metadata is built: SSDP headers first, then the eureka fields
        // from name to connected, then the description's fields, and last the two entries the
        // provider adds itself.
        QCOMPARE(
            keysOf(sala.metadata),
            (QStringList{"cache-control", "ext", "location", "server", "st", "usn", "name",
                         "cast_build_revision", "ssdp_udn", "version", "connected", "friendlyName",
                         "manufacturer", "modelName", "udn", "discovery", "dialLocation"}));
        QCOMPARE(sala.metadata.value(QStringLiteral("discovery")),
                 QStringLiteral("ssdp_dial_windows"));
        QCOMPARE(sala.metadata.value(QStringLiteral("dialLocation")), pair.sala->dialLocation());
        QCOMPARE(sala.metadata.value(QStringLiteral("manufacturer")),
                 QStringLiteral("Google Inc."));
        // Metadata holds text only, so a number or a boolean from the eureka answer is compared as
        // "12" or "true".
        QCOMPARE(sala.metadata.value(QStringLiteral("version")), QStringLiteral("12"));
        QCOMPARE(sala.metadata.value(QStringLiteral("connected")), QStringLiteral("true"));

        QCOMPARE(quarto.id, QStringLiteral("uuid:quarto-0002"));
        QCOMPARE(quarto.name, QStringLiteral("Chromecast Quarto"));
        const auto quartoModel = CastDeviceModel::fromDevice(quarto);
        QCOMPARE(quartoModel.chromecastVersion(), std::optional(QStringLiteral("1.56.500000")));
        // Together with the line below it pins both sides: the older firmware counts as limited,
        // the default one does not.
        QVERIFY(quartoModel.hasLimitedChromecastCompatibility());
        QVERIFY(!CastDeviceModel::fromDevice(sala).hasLimitedChromecastCompatibility());
    }

    void closedCastPortIsNotReported() {
        FakeSsdpResponder responder;
        ChromecastPair pair;
        // Passing false leaves the CASTV2 listener closed; the device answers the search but fails
        // the probe.
        BareReceiver bare(false);
        responder.addAnswer(bare.answer());
        // A good receiver in the same scan shows that the refused one does not stop the others
        // from being found.
        responder.addAnswer(pair.sala->ssdpAnswer());
        WindowsChromecastDiscoveryProvider provider(configFor(responder, pair.port, 200ms, 900ms));
        Recorder recorder(provider);
        provider.startDiscovery(12s);
        QTRY_COMPARE(recorder.finished, 1);
        QCOMPARE(provider.devices().size(), 1);
        QCOMPARE(provider.devices().first().address, QStringLiteral("127.0.0.2"));
        // Probed (again at later bursts), but never read.
        QVERIFY(provider.probes() >= 2);
        // The probe comes before any HTTP request, so a device that fails it never sees one, not
        // even for its description.
        QCOMPARE(bare.requests, QStringList());
    }

    void answersWithoutAUsableLocationAreNotFollowed_data() {
        QTest::addColumn<QByteArray>("location");
        // A marker, since the real address contains a port that is known only once the receivers
        // run; the test puts it in.
        QTest::newRow("another machine's LOCATION") << QByteArray("FOREIGN");
        QTest::newRow("no LOCATION") << QByteArray();
        QTest::newRow("not a URL") << QByteArray("http://[::zz/");
        // The host matches the sender here, so the scheme is the only reason to drop the answer.
        QTest::newRow("not http") << QByteArray("ftp://127.0.0.3:8008/desc.xml");
    }
    void answersWithoutAUsableLocationAreNotFollowed() {
        QFETCH(QByteArray, location);
        FakeSsdpResponder responder;
        ChromecastPair pair;
        // 127.0.0.3 answers; its LOCATION points elsewhere (here: the receiver on .2).
        auto answer = pair.quarto->ssdpAnswer();
        answer.location = location == "FOREIGN" ? pair.sala->dialLocation().toUtf8() : location;
        responder.addAnswer(answer);
        WindowsChromecastDiscoveryProvider provider(configFor(responder, pair.port, 200ms, 700ms));
        Recorder recorder(provider);
        provider.startDiscovery(12s);
        QTRY_COMPARE(recorder.finished, 1);
        // Guards the zero counts below, which would also hold if no answer had ever been sent.
        QVERIFY(responder.answersSent() >= 1);
        QCOMPARE(provider.probes(), 0);
        // Neither the machine named in the LOCATION nor the one that answered may be contacted.
        QCOMPARE(pair.sala->descriptionRequests() + pair.sala->eurekaRequests(), 0);
        QCOMPARE(pair.quarto->descriptionRequests() + pair.quarto->eurekaRequests(), 0);
        // With nothing confirmed there is no signal at all, not even one with an empty list.
        QVERIFY(recorder.lists.isEmpty());
    }

    void brokenEurekaAddsNothing_data() {
        QTest::addColumn<QByteArray>("eureka");
        // Valid JSON of the wrong shape: a list whose first element has a name must not be read as
        // if it were the object.
        QTest::newRow("a JSON list") << QByteArray(R"([{"name":"Lista"}])");
        QTest::newRow("invalid JSON") << QByteArray("{\"name\":\"Meio");
        // The byte 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is a plain "(" and cannot
        // complete it.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"name\":\"Sala \xc3\x28\"}");
        // About 200 KB, under the size cap: its copy or dump used to overflow the stack.
        QTest::newRow("nested 100,000 deep")
            << QByteArray::fromStdString(deeplyNested(100000, R"({"name":"Fundo","a":)"));
    }
    void brokenEurekaAddsNothing() {
        QFETCH(QByteArray, eureka);
        FakeSsdpResponder responder;
        auto options = receiverNamed(QStringLiteral("Descricao"), QStringLiteral("uuid:d-1"));
        options.eurekaBody = eureka;
        // Only the first receiver is customised; the second runs but is never registered with the
        // responder, so the search does not learn of it.
        ChromecastPair pair(options);
        responder.addAnswer(pair.sala->ssdpAnswer());
        WindowsChromecastDiscoveryProvider provider(configFor(responder, pair.port, 200ms, 700ms));
        Recorder recorder(provider);
        provider.startDiscovery(12s);
        QTRY_COMPARE(recorder.finished, 1);
        QCOMPARE(provider.devices().size(), 1);
        const auto device = provider.devices().first();
        // Shows that the broken body really was fetched, so the missing fields come from its
        // rejection and not from a skipped request.
        QCOMPARE(pair.sala->eurekaRequests(), 1);
        // Without a usable eureka answer the name falls back to the description's friendlyName.
        QCOMPARE(device.name, QStringLiteral("Descricao"));
        // The same keys as for a good receiver, minus the five from eureka: a broken answer adds
        // none of its fields, not just no name.
        QCOMPARE(
            keysOf(device.metadata),
            (QStringList{"cache-control", "ext", "location", "server", "st", "usn", "friendlyName",
                         "manufacturer", "modelName", "udn", "discovery", "dialLocation"}));
    }

    void longNamesAreCut() {
        FakeSsdpResponder responder;
        // The description is filled with D and the eureka name with E, so the checks can tell
        // which source each value came from.
        auto options = receiverNamed(QString(100000, QLatin1Char('D')), QStringLiteral("uuid:l-1"));
        // The version follows the long name, so finding it afterwards shows that cutting the name
        // does not lose later fields.
        options.eurekaBody = "{\"name\":\"" + QByteArray(100000, 'E') + "\",\"version\":12}";
        ChromecastPair pair(options);
        responder.addAnswer(pair.sala->ssdpAnswer());
        WindowsChromecastDiscoveryProvider provider(configFor(responder, pair.port, 200ms, 700ms));
        Recorder recorder(provider);
        provider.startDiscovery(12s);
        QTRY_COMPARE(recorder.finished, 1);
        QCOMPARE(provider.devices().size(), 1);
        const auto device = provider.devices().first();
        // Both names are cut from 100000 characters to the same limit; the device takes the eureka
        // one, the metadata keeps the description's.
        QCOMPARE(device.name, QString(kMaxDeviceNameChars, QLatin1Char('E')));
        QCOMPARE(device.metadata.value(QStringLiteral("friendlyName")),
                 QString(kMaxDeviceNameChars, QLatin1Char('D')));
        QCOMPARE(device.metadata.value(QStringLiteral("version")), QStringLiteral("12"));
    }

    void emptyEurekaNameStillWins() {
        FakeSsdpResponder responder;
        auto options = receiverNamed(QStringLiteral("Descricao"), QStringLiteral("uuid:d-2"));
        // The name is present but empty, which is a different case from a missing one.
        options.eurekaBody = R"({"name":""})";
        ChromecastPair pair(options);
        responder.addAnswer(pair.sala->ssdpAnswer());
        WindowsChromecastDiscoveryProvider provider(configFor(responder, pair.port, 200ms, 700ms));
        Recorder recorder(provider);
        provider.startDiscovery(12s);
        QTRY_COMPARE(recorder.finished, 1);
        QCOMPARE(provider.devices().size(), 1);
        // An empty eureka name still replaces "Descricao"; the fallback is for an answer without
        // usable content.
        QCOMPARE(provider.devices().first().name, QString());
        // The id comes from the description's UDN, so that document was read and its name was
        // passed over.
        QCOMPARE(provider.devices().first().id, QStringLiteral("uuid:d-2"));
    }

    void socketThatCannotBindIsReported() {
        FakeSsdpResponder responder;
        ChromecastDiscoveryConfig config = configFor(responder, 8009, 200ms, 5s);
        // No interface holds this address; the search still aims at loopback.
        config.ssdp.bindAddress = QHostAddress(QStringLiteral("192.0.2.1"));
        WindowsChromecastDiscoveryProvider provider(config);
        Recorder recorder(provider);
        provider.startDiscovery(12s);
        // Checked without waiting: the failure must be reported before startDiscovery() returns.
        QCOMPARE(recorder.failures.size(), 1);
        QVERIFY(recorder.failures.first().startsWith(QStringLiteral("SSDP socket: ")));
        // A failed start still ends with finished, exactly once, so whoever waits for the end of a
        // scan is not left hanging.
        QCOMPARE(recorder.finished, 1);
        QVERIFY(!provider.isRunning());
        QCOMPARE(responder.searches().size(), 0);
    }

    void resultsAfterTheStopAreStoredNotReported() {
        FakeSsdpResponder responder;
        BareReceiver bare(true);
        // Set before the scan so that the first description request stays open while the scan is
        // stopped.
        bare.hold = true;
        responder.addAnswer(bare.answer());
        // Probes the device's own open listener, so it is confirmed. One burst in 5 s and a 10 s
        // duration leave stopDiscovery() as the event that ends the scan.
        WindowsChromecastDiscoveryProvider provider(
            configFor(responder, bare.castV2.serverPort(), 5s, 10s));
        Recorder recorder(provider);
        provider.startDiscovery(12s);
        QTRY_COMPARE(bare.held.size(), 1);  // the description is being read
        provider.stopDiscovery();
        // stopDiscovery() sends finished itself, before the open request has been answered.
        QCOMPARE(recorder.finished, 1);
        // Must come before the answer below: the provider then asks for eureka_info, and that
        // request would otherwise be held as well.
        bare.hold = false;
        bare.held.takeFirst()->respond(
            BareReceiver::answerFor(QStringLiteral("/ssdp/device-desc.xml")));
        QTRY_COMPARE(provider.devices().size(), 1);
        // The eureka name wins over "Bare desc", so the read went on through both requests after
        // the stop.
        QCOMPARE(provider.devices().first().name, QStringLiteral("Bare"));
        // Fixes the order of the reads: the description first, then eureka_info.
        QCOMPARE(bare.requests, (QStringList{"/ssdp/device-desc.xml", "/setup/eureka_info"}));
        // The late device can be read through devices(), but no devicesFound signal follows once
        // the scan has finished.
        QVERIFY(recorder.lists.isEmpty());
        // A new scan starts from nothing and confirms its receivers again.
        provider.startDiscovery(12s);
        // The old list is emptied inside startDiscovery() itself, before a new answer can arrive.
        QVERIFY(provider.devices().isEmpty());
        provider.stopDiscovery();
    }
};

// Supplies main() with a QCoreApplication, since the provider, the fakes and the QTRY macros all
// depend on a running event loop.
QTEST_GUILESS_MAIN(TestChromecastDiscovery)
#include "tst_chromecast_discovery.moc"
