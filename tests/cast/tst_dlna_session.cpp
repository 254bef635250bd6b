// The DLNA session against the fake renderer: the SOAP requests it sends and in what
// order, the start position applied once the renderer plays, outside text that arrives
// intact, faults and silence turned into short texts without URLs, the mapping of the
// renderer's states, and polls that fail without a word.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

#include "cast/dlna/dlna_session.h"
#include "cast/dlna/dlna_soap.h"
#include "fake_cast.h"
#include "fake_cast_network.h"
#include "run_task.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Short polls; the limits that end an exchange or a wait are those of the tests' waits, so a
// loaded machine never ends one early. A test of a limit sets its own (shortLimits()).
DlnaTimings fastTimings() {
    // The three equal values are the time limits of the stages of an exchange, and 64 * 1024 caps
    // the size of an answer.
    const std::chrono::milliseconds wait(kWaitMs);
    DlnaTimings timings;
    timings.soap = {wait, wait, wait, 64 * 1024};
    timings.statePoll = 100ms;
    timings.playingPoll = 50ms;
    timings.playingWait = wait;
    return timings;
}

// SOAP stages held to one second: long enough for every exchange the test does not stall,
// short enough for a stalled one to end quickly.
DlnaTimings shortLimits() {
    // Starts from fastTimings(), so the short poll intervals and the long wait for PLAYING stay as
    // they were; only the SOAP limits change.
    DlnaTimings timings = fastTimings();
    timings.soap = {1s, 1s, 1s, 64 * 1024};
    return timings;
}

// The session finds its control endpoint through the avTransportControlUrl metadata, which
// discovery would normally fill in. Without that entry connect() fails.
CastReceiverDevice deviceFor(const FakeDlnaRenderer& renderer) {
    CastReceiverDevice device = castDevice(QStringLiteral("uuid:tv"), QStringLiteral("Sala LG"),
                                           CastProtocol::Dlna, renderer.address().toString());
    device.port = renderer.port();
    device.metadata.set(QStringLiteral("avTransportControlUrl"), renderer.controlUrl());
    return device;
}

// The path goes in last, so that a sequence such as "%20" inside it is never scanned as a place
// marker by a further arg() call.
QString mediaUrl(const FakeDlnaRenderer& renderer, const QString& path) {
    return QStringLiteral("http://%1:%2%3")
        .arg(renderer.address().toString())
        .arg(renderer.port())
        .arg(path);
}

// The title and both URLs hold characters that XML must escape, and the media URL also has a "%20"
// that must not be decoded or encoded twice. Without a start position, load() sends no Seek.
CastMedia mediaFor(const FakeDlnaRenderer& renderer,
                   std::optional<std::chrono::milliseconds> start) {
    CastMedia media;
    media.url = mediaUrl(renderer, QStringLiteral("/media/clip.mp4?user=a&token=b%20c&x=1"));
    media.type = CastMediaType::mp4;
    media.title = QStringLiteral("<Tom & \"Jerry\">");
    media.posterUrl = mediaUrl(renderer, QStringLiteral("/media/poster.jpg?w=1&h=2"));
    media.startPosition = start;
    return media;
}

// Turns a CastError into its text so that a test can compare it. Success gives "<no failure>", a
// text distinct from the messages expected here; other exception types pass through and fail the
// test.
QString errorOf(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
    } catch (const CastError& error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

// The texts of the DIDL-Lite item's children, by local name.
QHash<QString, QString> didlFields(const QString& didl, QString* protocolInfo) {
    QHash<QString, QString> fields;
    QXmlStreamReader xml(didl);
    while (!xml.atEnd()) {
        // DIDL-Lite and item are skipped because they contain elements: readElementText() raises
        // an error on child elements by default, which would end the loop early.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() != u"DIDL-Lite" &&
            xml.name() != u"item") {
            if (xml.name() == u"res") {
                *protocolInfo = xml.attributes().value(QStringLiteral("protocolInfo")).toString();
            }
            // The name is copied, and the res attributes are read above, before readElementText()
            // moves the reader on to the end tag. After that the start tag's attributes are gone.
            const QString name = xml.name().toString();
            fields.insert(name, xml.readElementText());
        }
    }
    return fields;
}

}  // namespace

// The fake renderer records each SOAP call, and the tests compare that record with the session's
// state. Awaited operations run through runTask(), while changes that reach the session by polling
// need QTRY. Polling also adds GetTransportInfo calls to the record, so after a load only a copy
// taken at once, or a slice, has a predictable content.
class TestDlnaSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compared byte for byte and not as parsed XML, so a change in quoting, attribute order or
    // whitespace fails here even where the meaning stays the same.
    void envelopeIsExact() {
        const QByteArray expected =
            "<?xml version=\"1.0\"?><s:Envelope "
            "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
            "<u:GetTransportInfo xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">"
            "<InstanceID>0</InstanceID></u:GetTransportInfo></s:Body></s:Envelope>";
        const QByteArray envelope =
            avTransportEnvelope(QStringLiteral("GetTransportInfo"),
                                {{QStringLiteral("InstanceID"), QStringLiteral("0")}});
        QCOMPARE(envelope, expected);
    }

    void connectAsksTheTransportOnce() {
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        DlnaSession session(deviceFor(renderer), fastTimings());
        // The spy is attached before connect(), or the change to connecting would be missed.
        QSignalSpy states(&session, &CastSession::stateChanged);
        runTask(session.connect());
        QCOMPARE(renderer.actions(), QList<QByteArray>{"GetTransportInfo"});
        QCOMPARE(session.state(), CastSessionState::connected);
        QCOMPARE(states.count(), 2);  // connecting, connected
        const auto& call = renderer.calls().first();
        QCOMPARE(call.contentType, QByteArray("text/xml; charset=\"utf-8\""));
        // The double quotes are part of the header value, and the service type and action are
        // joined by "#".
        QCOMPARE(call.soapAction,
                 QByteArray("\"urn:schemas-upnp-org:service:AVTransport:1#GetTransportInfo\""));
        QCOMPARE(call.argument(QStringLiteral("InstanceID")), QStringLiteral("0"));
        QVERIFY2(renderer.checkFailures().isEmpty(),
                 qPrintable(renderer.checkFailures().join('\n')));
    }

    void connectNeedsAControlUrlOnTheRenderer_data() {
        QTest::addColumn<QString>("controlUrl");
        QTest::newRow("none") << "";
        QTest::newRow("another host") << "http://127.0.0.9:80/dev/ctl/avt";
        QTest::newRow("https") << "https://127.0.0.3:80/dev/ctl/avt";
    }
    // No fake renderer is started, so the refusal cannot depend on an answer. An empty column
    // means that the metadata key is not set at all. The https row has the right host and is
    // refused for its scheme; the three cases share one message.
    void connectNeedsAControlUrlOnTheRenderer() {
        QFETCH(QString, controlUrl);
        CastReceiverDevice device = castDevice("uuid:x", "X", CastProtocol::Dlna, "127.0.0.3");
        if (!controlUrl.isEmpty()) {
            device.metadata.set(QStringLiteral("avTransportControlUrl"), controlUrl);
        }
        DlnaSession session(device, fastTimings());
        QCOMPARE(errorOf(session.connect()), QStringLiteral("Renderer DLNA sem AVTransport"));
        QCOMPARE(session.state(), CastSessionState::disconnected);
    }

    // The target is hours, minutes and seconds, with the last two padded to two digits: 750 s is
    // 12 * 60 + 30, so "0:12:30", and 3725 s is 3600 + 2 * 60 + 5, so "1:02:05".
    void loadSendsStopSetPlayAndSeek_data() {
        QTest::addColumn<int>("startSeconds");  // 0: no start position
        QTest::addColumn<QString>("seekTarget");
        QTest::newRow("start at 750 s") << 750 << "0:12:30";
        QTest::newRow("start past an hour") << 3725 << "1:02:05";
        QTest::newRow("no start position") << 0 << "";
    }
    void loadSendsStopSetPlayAndSeek() {
        QFETCH(int, startSeconds);
        QFETCH(QString, seekTarget);
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        DlnaSession session(deviceFor(renderer), fastTimings());
        runTask(session.connect());
        const auto start = startSeconds > 0
                               ? std::optional<std::chrono::milliseconds>(startSeconds * 1000ms)
                               : std::nullopt;
        runTask(session.load(mediaFor(renderer, start)));

        // The list is copied as soon as load() returns. The QTRY waits further down run the event
        // loop, and polling then adds more calls.
        QList<QByteArray> actions = renderer.actions();
        QCOMPARE(actions.mid(0, 4),
                 (QList<QByteArray>{"GetTransportInfo", "Stop", "SetAVTransportURI", "Play"}));
        const auto seeks = actions.count("Seek");
        if (seekTarget.isEmpty()) {
            QCOMPARE(seeks, 0);
            QCOMPARE(actions.size(), 4);  // no wait for PLAYING without a seek
        } else {
            // With a start position, the calls after Play are one or more GetTransportInfo and a
            // final Seek. For six calls the slice checked below is mid(4, 1), which leaves out the
            // first four and the Seek and must still contain a poll.
            QCOMPARE(seeks, 1);
            const auto& seek = renderer.calls().last();
            QCOMPARE(seek.action, QByteArray("Seek"));
            QCOMPARE(seek.argument(QStringLiteral("Unit")), QStringLiteral("REL_TIME"));
            QCOMPARE(seek.argument(QStringLiteral("Target")), seekTarget);
            // The seek waited for the renderer to play.
            QVERIFY(actions.mid(4, actions.size() - 5).contains("GetTransportInfo"));
            QVERIFY(renderer.relTimeSeconds() >= startSeconds);
            // The session learns its position from the renderer by polling, so it can lag behind
            // the Seek that load() has already completed.
            QTRY_VERIFY(session.position() >= std::chrono::seconds(startSeconds));
        }
        QTRY_COMPARE(session.state(), CastSessionState::playing);
        QTRY_COMPARE(session.duration(), std::chrono::milliseconds(45min));
        // Index 3 is Play, by the order compared above.
        const auto& play = renderer.calls().at(3);
        QCOMPARE(play.argument(QStringLiteral("Speed")), QStringLiteral("1"));
        QVERIFY2(renderer.checkFailures().isEmpty(),
                 qPrintable(renderer.checkFailures().join('\n')));
    }

    // The title is escaped twice on its way out: its "&" becomes "&amp;" in the DIDL text and
    // "&amp;amp;" in the envelope. The fake undoes the outer layer and didlFields() the inner one,
    // so a layer missing or doubled shows up as a changed title or URL.
    void outsideTextArrivesIntact() {
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        DlnaSession session(deviceFor(renderer), fastTimings());
        runTask(session.connect());
        const CastMedia media = mediaFor(renderer, std::nullopt);
        runTask(session.load(media));

        QCOMPARE(renderer.currentUri(), media.url);
        QString protocolInfo;
        const auto fields = didlFields(renderer.currentUriMetaData(), &protocolInfo);
        QCOMPARE(fields.value("title"), QStringLiteral("<Tom & \"Jerry\">"));
        QCOMPARE(fields.value("class"), QStringLiteral("object.item.videoItem"));
        QCOMPARE(fields.value("albumArtURI"), *media.posterUrl);
        QCOMPARE(fields.value("res"), media.url);
        QCOMPARE(protocolInfo, QStringLiteral("http-get:*:video/mp4:*"));
        // The DIDL text travels escaped inside the envelope.
        QVERIFY(renderer.calls().at(2).body.contains("&lt;DIDL-Lite"));
        // The renderer fetched the stream by the very URL it was given.
        QTRY_COMPARE(renderer.mediaRequests(),
                     QList<QByteArray>{"/media/clip.mp4?user=a&token=b%20c&x=1"});
    }

    // The HTTP status and the UPnP error code both reach the message. The fault ends load() before
    // Play, but the session goes to idle and not to disconnected, so a refused media does not cost
    // the connection.
    void faultsBecomeShortTexts() {
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        renderer.setFault("SetAVTransportURI", 500, 714);
        DlnaSession session(deviceFor(renderer), fastTimings());
        runTask(session.connect());
        const QString text = errorOf(session.load(mediaFor(renderer, 750s)));
        QCOMPARE(text, QStringLiteral("DLNA SetAVTransportURI falhou: HTTP 500 (UPnP 714)"));
        QVERIFY(!renderer.actions().contains("Play"));
        QCOMPARE(session.state(), CastSessionState::idle);
    }

    // The Stop before a load only clears what may be playing, so its fault is ignored. An
    // exception from load() would leave runTask() and fail the test.
    void stopBeforeLoadMayFail() {
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        renderer.setFault("Stop", 500, 701);
        DlnaSession session(deviceFor(renderer), fastTimings());
        runTask(session.connect());
        runTask(session.load(mediaFor(renderer, std::nullopt)));
        QVERIFY(renderer.actions().contains("Play"));
    }

    void onlyHttpMediaIsLoaded_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("rtsp") << "rtsp://127.0.0.3/stream";
        QTest::newRow("no host") << "http:///x.mp4";
        QTest::newRow("not a URL") << "::";
    }
    // The check comes before the first request of a load: the record still holds only the call
    // made by connect(), not even a Stop.
    void onlyHttpMediaIsLoaded() {
        QFETCH(QString, url);
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        DlnaSession session(deviceFor(renderer), fastTimings());
        runTask(session.connect());
        CastMedia media;
        media.url = url;
        QVERIFY(errorOf(session.load(media)).startsWith(QStringLiteral("Midia recusada")));
        QCOMPARE(renderer.actions(), QList<QByteArray>{"GetTransportInfo"});
    }

    void stalledRendererFailsWithinTheStageLimit_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::newRow("connect") << QByteArray("GetTransportInfo");
        QTest::newRow("play") << QByteArray("Play");
    }
    void stalledRendererFailsWithinTheStageLimit() {
        QFETCH(QByteArray, action);
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        const DlnaTimings timings = shortLimits();
        DlnaSession session(deviceFor(renderer), timings);
        // Only the named action hangs. In the play row connect(), Stop and SetAVTransportURI are
        // answered normally, so the measured time is essentially that of one stalled request.
        renderer.setStalled(action);
        QElapsedTimer clock;
        QString text;
        if (action == "GetTransportInfo") {
            clock.start();
            text = errorOf(session.connect());
        } else {
            // The connection is made before the clock starts, so that its time cannot help to
            // reach the lower bound.
            runTask(session.connect());
            clock.start();
            text = errorOf(session.load(mediaFor(renderer, std::nullopt)));
        }
        // The lower bound is 950 ms and not 1000 because a coarse Qt timer may fire up to 5 %
        // early.
        QCOMPARE(text, QStringLiteral("Renderer DLNA nao respondeu"));
        // Held by the head limit, not by the renderer: well under the 9 s of defaults.
        QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    }

    // Case and surrounding spaces do not matter, but the whole word does: PAUSED_RECORDING maps to
    // paused while RECORDING maps to nothing. An unknown state gives an empty optional, which the
    // test writes as -1.
    void transportStatesMap_data() {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<int>("state");  // -1: none
        QTest::newRow("PLAYING") << "PLAYING" << int(CastSessionState::playing);
        QTest::newRow("PAUSED_PLAYBACK") << "PAUSED_PLAYBACK" << int(CastSessionState::paused);
        QTest::newRow("PAUSED_RECORDING") << "PAUSED_RECORDING" << int(CastSessionState::paused);
        QTest::newRow("TRANSITIONING") << "TRANSITIONING" << int(CastSessionState::buffering);
        QTest::newRow("STOPPED") << "STOPPED" << int(CastSessionState::idle);
        QTest::newRow("NO_MEDIA_PRESENT") << "NO_MEDIA_PRESENT" << int(CastSessionState::idle);
        QTest::newRow("lower case, spaces") << " playing " << int(CastSessionState::playing);
        QTest::newRow("RECORDING") << "RECORDING" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void transportStatesMap() {
        QFETCH(QString, transport);
        QFETCH(int, state);
        const auto mapped = sessionStateForTransport(transport);
        QCOMPARE(mapped ? int(*mapped) : -1, state);
    }

    // Each state is awaited before the fake moves on. Two changes in a row could fall between two
    // polls, and the session would then never see the first.
    void pollFollowsTheRenderer() {
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        DlnaSession session(deviceFor(renderer), fastTimings());
        runTask(session.connect());
        runTask(session.load(mediaFor(renderer, std::nullopt)));
        QTRY_COMPARE(session.state(), CastSessionState::playing);
        renderer.setTransportState(QStringLiteral("PAUSED_PLAYBACK"));
        QTRY_COMPARE(session.state(), CastSessionState::paused);
        renderer.setTransportState(QStringLiteral("STOPPED"));
        QTRY_COMPARE(session.state(), CastSessionState::idle);
    }

    void mediaTheRendererCannotFetchEndsIdle() {
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        DlnaTimings timings = fastTimings();
        // The renderer will never reach PLAYING here, so this bounds how long load() can wait for
        // it. The general limit would only make the test slow.
        timings.playingWait = 600ms;
        DlnaSession session(deviceFor(renderer), timings);
        runTask(session.connect());
        CastMedia media = mediaFor(renderer, 750s);
        media.url = mediaUrl(renderer, QStringLiteral("/missing/clip.mp4"));
        // load() returns normally although the media never plays: the renderer accepted the
        // commands, and the failed fetch shows only in its own status. The session then ends in
        // idle.
        runTask(session.load(media));
        QCOMPARE(renderer.transportStatus(), QStringLiteral("ERROR_OCCURRED"));
        // It never played, so the start position was not sent.
        QVERIFY(!renderer.actions().contains("Seek"));
        QTRY_COMPARE(session.state(), CastSessionState::idle);
    }

    void failedPollEmitsNothing_data() {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("fault") << false;
        QTest::newRow("silence") << true;
    }
    void failedPollEmitsNothing() {
        QFETCH(bool, stalled);
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        // A stalled poll lasts until the SOAP limit, so the one-second limits let several polls
        // fail within the QTRY wait.
        const DlnaTimings timings = shortLimits();
        DlnaSession session(deviceFor(renderer), timings);
        runTask(session.connect());
        runTask(session.load(mediaFor(renderer, std::nullopt)));
        QTRY_COMPARE(session.state(), CastSessionState::playing);

        // Attached only once the session is playing, so the changes caused by connect() and load()
        // are not counted.
        QSignalSpy states(&session, &CastSession::stateChanged);
        if (stalled) {
            renderer.setStalled("GetTransportInfo");
        } else {
            renderer.setFault("GetTransportInfo", 500, 501);
        }
        // The state changes only after the failure is set up, so no successful poll can report
        // STOPPED. A session that took a failed poll for a stop, or read a state out of it, would
        // leave playing.
        renderer.setTransportState(QStringLiteral("STOPPED"));
        const auto asked = renderer.actions().count("GetTransportInfo");
        // Three more requests show that a failed poll neither ends the polling nor is taken for a
        // lost connection.
        QTRY_VERIFY(renderer.actions().count("GetTransportInfo") >= asked + 3);
        QCOMPARE(states.count(), 0);
        QCOMPARE(session.state(), CastSessionState::playing);
    }

    // The fault on Stop is swallowed, and the second disconnect() finds nothing left to do: one
    // signal and one Stop in total. No load comes before it, so that Stop can only be the one from
    // disconnect(). A later load() must fail, though its message is left open.
    void disconnectStopsOnceAndNeverFails() {
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        renderer.setFault("Stop", 500, 501);
        DlnaSession session(deviceFor(renderer), fastTimings());
        QSignalSpy disconnected(&session, &DlnaSession::disconnected);
        runTask(session.connect());
        runTask(session.disconnect());
        runTask(session.disconnect());
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(session.state(), CastSessionState::disconnected);
        QCOMPARE(renderer.actions().count("Stop"), 1);
        QVERIFY(errorOf(session.load(mediaFor(renderer, std::nullopt))) !=
                QStringLiteral("<no failure>"));
    }

    // Here Stop gets no answer at all. disconnect() waits for it no longer than the SOAP limit,
    // then still emits its signal and returns without throwing.
    void disconnectOfASilentRendererEnds() {
        FakeDlnaRenderer renderer(QStringLiteral("127.0.0.3"));
        const DlnaTimings timings = shortLimits();
        DlnaSession session(deviceFor(renderer), timings);
        QSignalSpy disconnected(&session, &DlnaSession::disconnected);
        runTask(session.connect());
        renderer.setStalled("Stop");
        runTask(session.disconnect());
        QCOMPARE(disconnected.count(), 1);
    }

    // Results are in milliseconds: "1:02:03.500" is 3600 + 120 + 3.5 s, so 3723500. Exactly three
    // parts are required, and minutes over 59 are refused, not carried into hours.
    void timesAreRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");  // -1: none
        QTest::newRow("plain") << "0:12:30" << qint64(750000);
        QTest::newRow("fraction") << "1:02:03.500" << qint64(3723500);
        QTest::newRow("two parts") << "12:34" << qint64(-1);
        QTest::newRow("not implemented") << "NOT_IMPLEMENTED" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("minutes over 59") << "0:75:00" << qint64(-1);
        // The next two were undefined behaviour (an overflow, a cast of NaN) until refused.
        QTest::newRow("hours past what milliseconds hold") << "99999999999999:00:00" << qint64(-1);
        QTest::newRow("seconds not a number") << "0:00:nan" << qint64(-1);
        QTest::newRow("seconds infinite") << "0:00:inf" << qint64(-1);
        // 1000000 hours times 3600000 ms is 3.6e12, far inside 64 bits, so large values are not
        // refused just for being large.
        QTest::newRow("many hours that fit") << "1000000:00:00" << qint64(3600000000000);
        // This is the largest signed 64-bit value: it parses as a number, but turning it into
        // milliseconds would overflow. The next row already fails to fit when parsed, so the two
        // rows reach different checks.
        QTest::newRow("hours near 2^63") << "9223372036854775807:00:00" << qint64(-1);
        QTest::newRow("hours past 2^63") << "99999999999999999999:00:00" << qint64(-1);
        QTest::newRow("negative hours") << "-1:00:00" << qint64(-1);
        // Finite, so a test for NaN and infinity alone would let it through; the seconds need a
        // range check before the cast to an integer.
        QTest::newRow("huge exponent") << "0:00:1e308" << qint64(-1);
    }
    void timesAreRead() {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        const auto parsed = parseDlnaTime(text);
        // A valid time is never negative, so -1 can stand for the empty optional without hiding a
        // real result.
        QCOMPARE(parsed ? parsed->count() : qint64(-1), ms);
    }
};

QTEST_GUILESS_MAIN(TestDlnaSession)
#include "tst_dlna_session.moc"
