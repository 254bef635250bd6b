// Reading a renderer's description, over HTTP from the fake renderer and from scripted
// text: the first MediaRenderer among embedded devices, its AVTransport control URL made
// absolute from each of the three ways a description writes it, a control URL on another
// host not kept, the id and name fallbacks, and descriptions that are too large, stall
// or are not XML.

#include <QSignalSpy>
#include <QTest>

#include "cast/discovery/dlna_discovery_provider.h"
#include "cast/dlna/dlna_description.h"
#include "fake_cast_network.h"
#include "log_capture.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The text is taken by value, so the coroutine frame owns its copy and the caller's buffer may go
// away before the task is awaited. With a reference parameter the frame would keep only the
// reference.
QCoro::Task<QByteArray> cannedFetch(QByteArray text) {
    co_return text;
}

}  // namespace

// Most tests run the whole path: a scripted SSDP answer gives the provider a LOCATION, the
// provider gets the description, and the device appears in devices(). That happens on the event
// loop after startDiscovery() returns, hence the QTRY macros. Only descriptionReading() calls the
// parser directly, without a provider.
class TestDlnaDescription : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The enum travels through the column as an int and is cast back in the test, which spares it
    // a metatype declaration.
    void controlUrlIsMadeAbsolute_data() {
        QTest::addColumn<int>("form");
        QTest::newRow("absolute") << int(devgw::FakeDlnaRenderer::ControlUrlForm::Absolute);
        QTest::newRow("against URLBase")
            << int(devgw::FakeDlnaRenderer::ControlUrlForm::AgainstUrlBase);
        QTest::newRow("against LOCATION")
            << int(devgw::FakeDlnaRenderer::ControlUrlForm::AgainstLocation);
    }
    // However the description writes the control URL, the device must carry the same absolute one,
    // so a single set of expectations serves every row.
    void controlUrlIsMadeAbsolute() {
        QFETCH(int, form);
        devgw::FakeDlnaRenderer::Options options;
        options.form = devgw::FakeDlnaRenderer::ControlUrlForm(form);
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"), options);
        FakeSsdpResponder responder;
        responder.addAnswer(renderer.answer());
        DlnaDiscoveryProvider provider(responder.config(10s));
        provider.startDiscovery(10s);
        QTRY_COMPARE(provider.devices().size(), 1);

        const CastReceiverDevice device = provider.devices().first();
        QCOMPARE(device.id, QStringLiteral("uuid:5a1a-0000-lg-renderer"));
        QCOMPARE(device.name, QStringLiteral("Sala LG"));
        QCOMPARE(device.protocol, CastProtocol::Dlna);
        QCOMPARE(device.address, QStringLiteral("127.0.0.3"));
        QCOMPARE(device.port, renderer.port());
        QCOMPARE(device.metadata.value("avTransportControlUrl").value_or(QString()),
                 renderer.controlUrl());
        QCOMPARE(device.metadata.value("manufacturer").value_or(QString()),
                 QStringLiteral("LG Electronics"));
        QCOMPARE(device.metadata.value("modelName").value_or(QString()),
                 QStringLiteral("WebOS TV"));
        QCOMPARE(device.metadata.value("deviceType").value_or(QString()),
                 QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1"));
        // Pins the order of the metadata: the control URL comes after the fields copied from the
        // description.
        QCOMPARE(device.metadata.entries().last().first, QStringLiteral("avTransportControlUrl"));
        QCOMPARE(renderer.descriptionRequests(), 1);
    }

    void controlUrlOnAnotherHostIsNotKept() {
        devgw::FakeDlnaRenderer::Options options;
        options.controlHost = QStringLiteral("127.0.0.9");
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"), options);
        FakeSsdpResponder responder;
        responder.addAnswer(renderer.answer());
        DlnaDiscoveryProvider provider(responder.config(10s));
        provider.startDiscovery(10s);
        QTRY_COMPARE(provider.devices().size(), 1);
        QVERIFY(!provider.devices().first().metadata.contains("avTransportControlUrl"));
    }

    void oversizedOrStalledDescriptionsAreDropped_data() {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("over 256 KiB") << false;
        QTest::newRow("never answered") << true;
    }
    // The bad renderer shares the discovery with a good one, so the test also shows that one
    // failed description does not hold back another device.
    void oversizedOrStalledDescriptionsAreDropped() {
        QFETCH(bool, stalled);
        LogCapture log;
        devgw::FakeDlnaRenderer::Options options;
        if (!stalled) {
            // 300 * 1024 is 307200 bytes, above the limit of 262144 set below. The stalled row
            // keeps its normal size, so only the time limits can end it.
            options.descriptionPadTo = 300 * 1024;
        }
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"), options);
        renderer.setDescriptionStalled(stalled);
        FakeDlnaRenderer good(QStringLiteral("127.0.0.4"));
        FakeSsdpResponder responder;
        responder.addAnswer(renderer.answer());
        responder.addAnswer(good.answer());
        // The limits are changed before the provider is built from this config.
        SsdpConfig config = responder.config(10s);
        // A second per stage: the stalled one ends soon, the good one is read under load too.
        config.descriptionLimits = {1s, 1s, 1s, 256 * 1024};
        DlnaDiscoveryProvider provider(config);
        provider.startDiscovery(10s);
        // The log line is awaited first because it marks the end of the bad fetch. A count of one
        // device alone would also hold while that fetch was still pending.
        QTRY_VERIFY(log.joined().contains(QStringLiteral("DLNA description of 127.0.0.3")));
        QTRY_COMPARE(provider.devices().size(), 1);
        QCOMPARE(provider.devices().first().address, QStringLiteral("127.0.0.4"));
        // A failed description is not asked for again during this discovery.
        QCOMPARE(renderer.descriptionRequests(), 1);
    }

    // The id comes from the UDN, then from the whole USN including its "::x" suffix, then from the
    // address with the prefix "dlna-". The name has no USN step. Both are trimmed, and a
    // friendlyName of two spaces counts as missing.
    void idAndNameFallBack_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QByteArray>("usn");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("both present") << "<friendlyName> Quarto </friendlyName><UDN> uuid:q </UDN>"
                                      << QByteArray("uuid:usn") << "uuid:q"
                                      << "Quarto";
        QTest::newRow("no UDN: USN")
            << "<friendlyName>Quarto</friendlyName>" << QByteArray("uuid:usn::x") << "uuid:usn::x"
            << "Quarto";
        QTest::newRow("nothing: address")
            << "<friendlyName>  </friendlyName>" << QByteArray() << "dlna-127.0.0.2"
            << "DLNA 127.0.0.2";
    }
    void idAndNameFallBack() {
        QFETCH(QString, fields);
        QFETCH(QByteArray, usn);
        QFETCH(QString, id);
        QFETCH(QString, name);
        const QByteArray xml =
            ("<root><device><deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>" +
             fields + "</device></root>")
                .toUtf8();
        FakeSsdpResponder responder;
        devgw::SsdpAnswerScript script;
        script.from = QHostAddress("127.0.0.2");
        // No server has to listen here, since the fetch is replaced below. The URL still matters:
        // the device's port, 1234, is taken from it.
        script.location = "http://127.0.0.2:1234/d.xml";
        script.usn = usn;
        responder.addAnswer(script);
        SsdpConfig config = responder.config(10s);
        // The lambda holds its own copy of the XML and ignores the URL and the limits, so these
        // rows test the fallbacks without any HTTP.
        config.fetchDescription = [xml](QUrl, HttpStageLimits) { return cannedFetch(xml); };
        DlnaDiscoveryProvider provider(config);
        provider.startDiscovery(10s);
        QTRY_COMPARE(provider.devices().size(), 1);
        QCOMPARE(provider.devices().first().id, id);
        QCOMPARE(provider.devices().first().name, name);
        QCOMPARE(provider.devices().first().port, quint16(1234));
    }

    // The control column is compared only where found is true; in the other rows its empty text is
    // a filler.
    void descriptionReading_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("control");
        const QByteArray renderer =
            "<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>";
        const QByteArray avt =
            "<serviceList><service><serviceType>urn:schemas-upnp-org:service:AVTransport:1"
            "</serviceType><controlURL>/avt</controlURL></service></serviceList>";
        QTest::newRow("renderer at the root")
            << "<root><device>" + renderer + avt + "</device></root>" << true << "/avt";
        // The root device has another type, so the reader must go down into deviceList. Both
        // embedded devices qualify and the first in document order wins, giving "/avt" and not
        // "/second".
        QTest::newRow("second embedded renderer ignored")
            << "<root><device><deviceType>x</deviceType><deviceList><device>" + renderer + avt +
                   "</device><device>" + renderer +
                   "<serviceList><service><serviceType>urn:schemas-upnp-org:service:"
                   "AVTransport:1</serviceType><controlURL>/second</controlURL></service>"
                   "</serviceList></device></deviceList></device></root>"
            << true << "/avt";
        // A missing AVTransport service is not a failure to read: the renderer is found and its
        // control URL is empty.
        QTest::newRow("renderer without transport")
            << "<root><device>" + renderer + "</device></root>" << true << "";
        QTest::newRow("no renderer")
            << QByteArray(
                   "<root><device><deviceType>urn:schemas-upnp-org:device:MediaServer:1"
                   "</deviceType></device></root>")
            << false << "";
        // The renderer and its service are complete here, but the outer elements never close. The
        // reader must reject the whole text and not return what it had gathered so far.
        QTest::newRow("broken off") << "<root><device>" + renderer + avt << false << "";
        QTest::newRow("not XML") << QByteArray("HTTP/1.1 200 OK") << false << "";
        QTest::newRow("another root")
            << "<html><device>" + renderer + "</device></html>" << false << "";
    }
    void descriptionReading() {
        QFETCH(QByteArray, xml);
        QFETCH(bool, found);
        QFETCH(QString, control);
        const auto description = readDlnaDescription(xml);
        QCOMPARE(description.has_value(), found);
        if (description) {
            // The parser returns the URL as written, still relative. Making it absolute is a later
            // step, covered by controlUrlIsMadeAbsolute().
            QCOMPARE(description->avTransportControlUrl, control);
        }
    }
};

QTEST_GUILESS_MAIN(TestDlnaDescription)
#include "tst_dlna_description.moc"
