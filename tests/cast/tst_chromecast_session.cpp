// The Chromecast session against the fake receiver on 127.0.0.1, with short timings: the
// connect sequence, what a LOAD carries and how its answers end it, states and the
// position, each way of losing the receiver giving one `disconnected`, and a disconnect
// that stops our app on the TV before closing.

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>

#include "cast/cast_service.h"
#include "cast/chromecast/chromecast_session.h"
#include "fake_chromecast.h"
#include "run_task.h"
#include "server/http_server.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/api_service.h"
#include "small_stack.h"
#include "utils/app_settings.h"

using namespace corvane;
using namespace corvane::cast;
using namespace corvane::test;
using namespace std::chrono_literals;
using nlohmann::ordered_json;
using Receiver = devgw::FakeCastReceiver;

namespace {

// The timings are scaled so that each expiry lands well inside the 5 s a QTRY_ macro waits by
// default: an unanswered LAUNCH or LOAD ends after 800 ms, a silent channel after 1500 ms. Silence
// spans fifteen 100 ms ping intervals, so one late PONG does not end a session. Tests that need no
// polling raise statusPoll to 60 s.
ChromecastTimings fastTimings() {
    ChromecastTimings timings;
    timings.channel.connect = 3s;
    timings.channel.ping = 100ms;
    timings.channel.silence = 1500ms;
    timings.channel.closeFlush = 1s;
    timings.launch = 800ms;
    timings.load = 800ms;
    timings.statusPoll = 100ms;
    return timings;
}

// Where the fake receiver fetches media from: 206 with some bytes for /media/*, 404 for
// anything else.
class MediaServer {
public:
    // The handler captures `this` and logs the path and Range header before it answers, so a
    // request refused with 404 is recorded too. The 206 is fixed, 1024 bytes of a claimed 4096,
    // whatever range was asked for.
    MediaServer()
        : m_server([this](const devgw::HttpRequest& request,
                          std::shared_ptr<devgw::HttpExchange> exchange) {
              requests.append(request.path);
              ranges.append(request.header("range"));
              if (request.path.startsWith(QStringLiteral("/media/"))) {
                  devgw::HttpResponse response;
                  response.status = 206;
                  response.body = QByteArray(1024, '\x42');
                  response.addHeader("content-type", "video/mp4");
                  response.addHeader("content-range", "bytes 0-1023/4096");
                  exchange->respond(response);
              } else {
                  exchange->respond(devgw::HttpResponse::text(404, "no"));
              }
          }) {
        // Port 0 lets the system pick a free port, which url() then reads from the server. A
        // result of 0 means listening failed; throwing here stops the test before it hands out an
        // address nobody serves.
        if (m_server.listen(QHostAddress::LocalHost, 0) == 0) {
            throw std::runtime_error("the media server could not listen");
        }
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path);
    }
    // requests and ranges grow together, one entry each per request, so the same index in both
    // describes the same request.
    QStringList requests;
    QList<QByteArray> ranges;

private:
    // Declared after the two lists, so it is destroyed before them and its handler cannot append
    // to a list that is already gone.
    devgw::HttpServer m_server;
};

// Records each call and when it came (how many LOADs the receiver had seen by then).
class RecordingTransformer : public CastMediaTransformer {
public:
    // `url` replaces the media's address, and nullopt keeps it. `failure`, when set, makes
    // transform() throw instead, after the call has been recorded.
    RecordingTransformer(const Receiver* receiver, std::optional<QString> url,
                         std::optional<QString> failure = std::nullopt)
        : m_receiver(receiver), m_url(std::move(url)), m_failure(std::move(failure)) {}
    // Counts the LOAD frames the receiver has logged so far. A 0 on the first call shows that the
    // transformer ran before the LOAD was sent, and a 1 on the second that it ran again for the
    // next LOAD.
    QCoro::Task<CastTransformedMedia> transform(CastMedia media) override {
        int loads = 0;
        for (const auto& frame : m_receiver->inbound(QStringLiteral(".media"))) {
            loads += frame.type == QStringLiteral("LOAD") ? 1 : 0;
        }
        calls->append(qMakePair(media.url, loads));
        // The co_return below makes this function a coroutine, so the CastError travels in the
        // task and surfaces where the session awaits it, not at the call.
        if (m_failure) {
            throw CastError(*m_failure);
        }
        CastTransformedMedia out{m_url.value_or(media.url), media.type};
        co_return out;
    }
    // Shared, because the session takes ownership of the transformer: a test copies this pointer
    // before moving the transformer away and can still read the list afterwards.
    std::shared_ptr<QList<QPair<QString, int>>> calls =
        std::make_shared<QList<QPair<QString, int>>>();

private:
    // Not owned. The receiver must outlive the session that holds this transformer.
    const Receiver* m_receiver;
    std::optional<QString> m_url;
    std::optional<QString> m_failure;
};

// A connected set of fake receiver, media server and session for one test. The member order
// matters: destruction runs backwards, so the spies go first, then the session, and the two
// servers it talks to last.
struct Fixture {
    FakeChromecast receiver;
    MediaServer media;
    std::unique_ptr<ChromecastSession> session;
    std::unique_ptr<QSignalSpy> states;
    std::unique_ptr<QSignalSpy> disconnects;

    // Without a transformer the media URL reaches the receiver as given. Construction does not
    // connect; a test can still change how the receiver behaves before it calls connect().
    explicit Fixture(std::unique_ptr<CastMediaTransformer> transformer = nullptr,
                     ChromecastTimings timings = fastTimings()) {
        session =
            std::make_unique<ChromecastSession>(receiver.device(), std::move(transformer), timings);
        // The spies attach before any connect(), so the first change, to `connecting`, is recorded
        // as well.
        states = std::make_unique<QSignalSpy>(session.get(), &CastSession::stateChanged);
        disconnects = std::make_unique<QSignalSpy>(session.get(), &ChromecastSession::disconnected);
    }

    // The states in the order they were reported. Short ones such as loading or buffering may be
    // over by the time a test looks at state(), but they remain here.
    QList<CastSessionState> seenStates() const {
        QList<CastSessionState> seen;
        for (const auto& args : *states) {
            seen << args.at(0).value<CastSessionState>();
        }
        return seen;
    }

    // The path starts with /media/, so the media server answers it with 206. No length is set, so
    // a duration seen later must come from the receiver. With `start` left out the clip has no
    // start position at all, which is not the same input as 0 ms.
    CastMedia clip(std::optional<std::chrono::milliseconds> start = std::nullopt) const {
        CastMedia m;
        // The query carries credentials on purpose: refusedOrUnansweredLoadFails() checks that
        // none of this address shows up in an error text.
        m.url = media.url(QStringLiteral("/media/clip.mp4?username=ana&password=s3cr3t"));
        m.type = CastMediaType::mp4;
        // Ampersand, quotes and angle brackets have to survive JSON encoding and decoding
        // unchanged.
        m.title = QStringLiteral("Tom & \"Jerry\" <ao vivo>");
        m.posterUrl = media.url(QStringLiteral("/poster.jpg"));
        m.startPosition = start;
        return m;
    }

    // Payloads of the LOADs in arrival order. GET_STATUS frames share the media namespace, hence
    // the filter on the type.
    QList<ordered_json> loads() const {
        QList<ordered_json> found;
        for (const auto& frame : receiver.inbound(QStringLiteral(".media"))) {
            if (frame.type == QStringLiteral("LOAD")) {
                found << frame.payload;
            }
        }
        return found;
    }

    // The inbound frames but the heartbeat, as "namespace TYPE".
    QStringList sequence() const {
        QStringList types = receiver.inboundTypes();
        types.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("heartbeat")); });
        return types;
    }
};

// Answers the first inbound frame of `type` with a raw payload from `source`: the
// payload is made from that frame's requestId.
void answerFirst(Receiver& receiver, const QString& type, const QString& nameSpace,
                 std::function<QString()> source, std::function<std::string(int)> payload) {
    // The lambda is copied into the connection, so the flag lives on the heap and is shared. It is
    // set before sendRaw(), so a frameLogged raised while the answer goes out returns at once
    // instead of answering again.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(&receiver, &Receiver::frameLogged, &receiver, [=, &receiver] {
        if (*answered) {
            return;
        }
        for (const auto& frame : receiver.frames()) {
            if (frame.inbound && frame.type == type) {
                *answered = true;
                // The envelope is built with an empty object and its payload then overwritten as
                // text. That way a payload of any depth, or one that is no valid JSON, can be sent
                // without building it as ordered_json here.
                castv2::CastMessage raw = makeCastMessage(source(), QStringLiteral("*"), nameSpace,
                                                          ordered_json::object());
                raw.set_payload_utf8(payload(frame.payload.value("requestId", 0)));
                receiver.sendRaw(encodeCastFrame(raw));
                return;
            }
        }
    });
}

// Turns the outcome of a task into text that a data row can hold: the CastError's message, or "<no
// failure>" when the task completes. An exception of another type passes through.
QString errorOf(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
    } catch (const CastError& error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

}  // namespace

// Each test builds its own receiver and session, so one that fails midway leaves no connection for
// the next. Checks on what the session itself did come straight after runTask(); what has to cross
// the socket first is awaited with QTRY_.
class TestChromecastSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QSignalSpy keeps the argument of stateChanged in a QVariant, and seenStates() reads it back
    // from there, so the type is registered before the first spy.
    void initTestCase() { qRegisterMetaType<CastSessionState>(); }

    void connectSequenceInOrder() {
        Fixture f;
        runTask(f.session->connect());
        QCOMPARE(f.session->state(), CastSessionState::connected);
        QCOMPARE(f.seenStates(), (QList<CastSessionState>{CastSessionState::connecting,
                                                          CastSessionState::connected}));
        // The last CONNECT may still be on its way to the receiver.
        QTRY_COMPARE(f.sequence(),
                     (QStringList{"connection CONNECT", "receiver LAUNCH", "connection CONNECT"}));
        // The frames themselves are needed now, for their source, destination and payload;
        // heartbeats are dropped so that indexes 0 to 2 match the sequence above.
        QList<Receiver::Frame> frames;
        for (const auto& frame : f.receiver.inbound()) {
            if (!frame.nameSpace.endsWith(QStringLiteral("heartbeat"))) {
                frames << frame;
            }
        }
        // CONNECT and LAUNCH are addressed to the platform, since the app has no transport before
        // it runs. The second CONNECT goes to the transport ID that came with the launched app.
        QCOMPARE(frames.at(0).destination, QStringLiteral("receiver-0"));
        QCOMPARE(frames.at(1).destination, QStringLiteral("receiver-0"));
        QVERIFY(frames.at(1).payload["appId"] == "CC1AD845");
        QVERIFY(frames.at(1).payload["requestId"].get<int>() > 0);
        QCOMPARE(frames.at(2).destination, f.receiver.transportId());
        QVERIFY(!f.receiver.transportId().isEmpty());
        for (const auto& frame : frames) {
            QCOMPARE(frame.source, f.session->senderId());
        }
        QVERIFY(f.session->senderId().startsWith(QStringLiteral("sender-")));
        // "sender-" is 7 characters long, so this asks for at least one more after it.
        QVERIFY(f.session->senderId().size() > 7);

        // The heartbeat runs: PINGs go out, and the receiver's PING gets a PONG.
        QTRY_VERIFY(f.receiver.inboundTypes().count(QStringLiteral("heartbeat PING")) >= 2);
        QCOMPARE(f.disconnects->size(), 0);
        runTask(f.session->disconnect());
    }

    void receiversPingIsAnswered() {
        Fixture f;
        runTask(f.session->connect());
        // The PING is built and sent by hand, so the test does not depend on the receiver having a
        // heartbeat of its own. A PONG among the inbound frames can only be the session's reply.
        castv2::CastMessage ping =
            makeCastMessage(QStringLiteral("receiver-0"), f.session->senderId(), castns::heartbeat,
                            ordered_json{{"type", "PING"}});
        f.receiver.sendRaw(encodeCastFrame(ping));
        QTRY_VERIFY(f.receiver.inboundTypes().contains(QStringLiteral("heartbeat PONG")));
        runTask(f.session->disconnect());
    }

    // A receiver that floods PINGs and reads nothing: every PONG waits in our queue, which
    // is bounded; past it the receiver is dropped and the session ends, once.
    void pingFloodWithAPausedReaderIsDropped() {
        // Hundreds of thousands of PINGs may pass through, so debug logging of the cast category
        // is off for the flood and the empty rules further down lift the filter again.
        QLoggingCategory::setFilterRules(QStringLiteral("corvane.cast.debug=false"));
        ChromecastTimings timings = fastTimings();
        // A bound of 256 KiB on the session's outgoing queue is reached sooner than a larger one,
        // once the system's socket buffers are full and PONGs start to pile up.
        timings.channel.maxQueuedBytes = 256 * 1024;
        Fixture f(nullptr, timings);
        runTask(f.session->connect());
        // Paused only after connect(), which needs a receiver that reads and answers.
        f.receiver.setReadingPaused(true);
        qint64 sent = 0;
        QTimer flood;
        flood.setInterval(1);
        connect(&flood, &QTimer::timeout, this, [&] {
            // The receiver's own queue stays short: it is ours that must fill.
            if (f.receiver.bytesQueuedOut() < 512 * 1024) {
                f.receiver.floodPings(2000);
                sent += 2000;
            }
        });
        flood.start();
        // The count of 600000 PINGs, 300 batches of 2000, is a second way out of the wait. If the
        // session is still up by then, the wait ends and the comparison of `disconnects` with 1
        // fails.
        QTRY_VERIFY_WITH_TIMEOUT(f.disconnects->size() > 0 || sent > 600000, 90000);
        flood.stop();
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(f.disconnects->size(), 1);
        QCOMPARE(f.session->state(), CastSessionState::disconnected);
        // The receiver reads again and finds the connection gone.
        f.receiver.setReadingPaused(false);
        QTRY_COMPARE(f.receiver.openConnections(), 0);
        QCOMPARE(f.disconnects->size(), 1);
    }

    // The media type travels as int, so the enum needs no metatype of its own. A startMs of -1
    // stands for no start position and 0 for an explicit zero; the LOAD must leave out currentTime
    // in both cases.
    void loadCarriesTheMedia_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<bool>("poster");
        QTest::newRow("mp4 at 12 min 30 s with a poster")
            << int(CastMediaType::mp4) << "video/mp4" << qint64(750000) << true;
        QTest::newRow("hls from the start")
            << int(CastMediaType::hls) << "application/x-mpegURL" << qint64(0) << true;
        QTest::newRow("mkv without a poster")
            << int(CastMediaType::mkv) << "video/x-matroska" << qint64(-1) << false;
        QTest::newRow("mpeg-ts at 1.5 s")
            << int(CastMediaType::mpegTs) << "video/mp2t" << qint64(1500) << false;
    }
    void loadCarriesTheMedia() {
        QFETCH(int, type);
        QFETCH(QString, contentType);
        QFETCH(qint64, startMs);
        QFETCH(bool, poster);
        Fixture f;
        runTask(f.session->connect());
        // For example -1 becomes nullopt, while 0 becomes an optional holding 0 ms and 750000 one
        // holding 12 min 30 s.
        CastMedia media =
            f.clip(startMs < 0 ? std::nullopt : std::optional(std::chrono::milliseconds(startMs)));
        media.type = CastMediaType(type);
        if (!poster) {
            media.posterUrl = std::nullopt;
        }
        runTask(f.session->load(media));

        // Read without waiting: load() completes only after the receiver's answer, so the LOAD has
        // been logged by then.
        QCOMPARE(f.loads().size(), 1);
        const ordered_json load = f.loads().first();
        // No transformer is set, so contentId must be the URL exactly as given, query included.
        QCOMPARE(load["media"]["contentId"].get<std::string>(), media.url.toStdString());
        QVERIFY(load["media"]["streamType"] == "BUFFERED");
        QCOMPARE(QString::fromStdString(load["media"]["contentType"].get<std::string>()),
                 contentType);
        QCOMPARE(QString::fromStdString(load["media"]["metadata"]["title"].get<std::string>()),
                 media.title);
        QVERIFY(load["autoplay"] == true);
        QVERIFY(load["requestId"].get<int>() > 0);
        // The protocol counts in seconds and the session in milliseconds: 750000 ms must go out as
        // 750.0, and 1500 ms as 1.5, so the fraction is kept.
        if (startMs > 0) {
            QCOMPARE(load["currentTime"].get<double>(), double(startMs) / 1000.0);
        } else {
            QVERIFY(!load.contains("currentTime"));
        }
        if (poster) {
            // The braces build an array holding one object, [{"url": ...}]. Comparing the dumps as
            // text also rules out an extra key or a second image.
            const ordered_json images = ordered_json::array(
                {{{"url", f.media.url(QStringLiteral("/poster.jpg")).toStdString()}}});
            QCOMPARE(load["media"]["metadata"]["images"].dump(), images.dump());
        } else {
            QVERIFY(!load["media"]["metadata"].contains("images"));
        }

        // The receiver fetched the media itself with a range request, then plays it from
        // the start position.
        QCOMPARE(f.receiver.fetches().size(), 1);
        QVERIFY(f.receiver.fetches().first().ok);
        QCOMPARE(f.media.ranges.last(), QByteArray("bytes=0-1023"));
        QTRY_COMPARE(f.session->state(), CastSessionState::playing);
        // Both states can be over before this line runs, so they are looked up in the recorded
        // history.
        QVERIFY(f.seenStates().contains(CastSessionState::loading));
        QVERIFY(f.seenStates().contains(CastSessionState::buffering));
        QCOMPARE(f.session->duration(), std::chrono::milliseconds(2700s));
        // A lower bound only, because the clip is already playing and the position moves on. The
        // -1 of the row without a start is raised to 0.
        QVERIFY(f.session->position() >= std::chrono::milliseconds(std::max<qint64>(startMs, 0)));
        runTask(f.session->disconnect());
    }

    // Loads the same media twice through one session, to show that the transformer's result is not
    // kept from the first time.
    void transformerRunsBeforeEachLoad() {
        Fixture probe;  // only for its receiver and media server addresses
        FakeChromecast& receiver = probe.receiver;
        const QString proxied = probe.media.url(QStringLiteral("/media/proxied.mp4"));
        auto transformer = std::make_unique<RecordingTransformer>(&receiver, proxied);
        // Copied before the transformer is moved into the session, after which `transformer` is
        // null.
        auto calls = transformer->calls;
        // Declared after `probe`, so it is destroyed first and its transformer never outlives the
        // receiver it points to.
        ChromecastSession session(receiver.device(), std::move(transformer), fastTimings());
        runTask(session.connect());
        const CastMedia media = probe.clip();
        runTask(session.load(media));
        QCOMPARE(calls->size(), 1);
        QCOMPARE(calls->at(0).first, media.url);
        QCOMPARE(calls->at(0).second, 0);  // no LOAD had gone out yet
        runTask(session.load(media));
        QCOMPARE(calls->size(), 2);
        QCOMPARE(calls->at(1).second, 1);
        const auto loads = probe.loads();
        QCOMPARE(loads.size(), 2);
        for (const auto& load : loads) {
            QCOMPARE(load["media"]["contentId"].get<std::string>(), proxied.toStdString());
        }
        // The receiver fetched the replaced address both times, so the new URL was really used and
        // not just written into the LOAD.
        QCOMPARE(probe.media.requests.count(QStringLiteral("/media/proxied.mp4")), 2);
        runTask(session.disconnect());
    }

    // An error thrown by the transformer must reach the caller of load() with its text unchanged,
    // and nothing may be sent to the receiver.
    void transformerFailureFailsTheLoad() {
        Fixture probe;
        auto transformer = std::make_unique<RecordingTransformer>(
            &probe.receiver, std::nullopt, QStringLiteral("Proxy MP4 indisponivel"));
        ChromecastSession session(probe.receiver.device(), std::move(transformer), fastTimings());
        runTask(session.connect());
        QCOMPARE(errorOf(session.load(probe.clip())), QStringLiteral("Proxy MP4 indisponivel"));
        QVERIFY(probe.loads().isEmpty());
        // Idle, not disconnected: only this load failed, and the channel stays up for another one.
        QCOMPARE(session.state(), CastSessionState::idle);
        runTask(session.disconnect());
    }

    void mediaErrorCompletesAndLeavesIdle() {
        Fixture f;
        runTask(f.session->connect());
        CastMedia media = f.clip();
        // Outside /media/, so the media server answers 404 and the receiver's fetch fails after it
        // has accepted the LOAD frame.
        media.url = f.media.url(QStringLiteral("/gone.mp4?password=s3cr3t"));
        runTask(f.session->load(media));  // completes: the player's check reports it
        QCOMPARE(f.session->state(), CastSessionState::idle);
        QCOMPARE(f.receiver.fetches().size(), 1);
        QVERIFY(!f.receiver.fetches().first().ok);
        QCOMPARE(f.receiver.playerState(), QStringLiteral("IDLE"));
        // A media that cannot be played is no loss of the receiver, so `disconnected` must stay
        // silent.
        QCOMPARE(f.disconnects->size(), 0);
        runTask(f.session->disconnect());
    }

    // Three rows are refusals the receiver sends, and the message names the answer's type. The
    // fourth gets no answer, so load() ends when the 800 ms load timing runs out and has a text of
    // its own.
    void refusedOrUnansweredLoadFails_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("LOAD_FAILED")
            << int(Receiver::LoadAnswer::Failed) << "Chromecast recusou o LOAD (LOAD_FAILED)";
        QTest::newRow("LOAD_CANCELLED")
            << int(Receiver::LoadAnswer::Cancelled) << "Chromecast recusou o LOAD (LOAD_CANCELLED)";
        QTest::newRow("INVALID_REQUEST") << int(Receiver::LoadAnswer::InvalidRequest)
                                         << "Chromecast recusou o LOAD (INVALID_REQUEST)";
        QTest::newRow("silence") << int(Receiver::LoadAnswer::Silent)
                                 << "Chromecast nao respondeu ao LOAD";
    }
    void refusedOrUnansweredLoadFails() {
        QFETCH(int, answer);
        QFETCH(QString, message);
        Fixture f;
        runTask(f.session->connect());
        f.receiver.setLoadAnswer(Receiver::LoadAnswer(answer));
        const CastMedia media = f.clip(750s);
        const QString error = errorOf(f.session->load(media));
        QCOMPARE(error, message);
        // Error texts are meant for display, so neither the password, the host nor the scheme of
        // the media URL may appear in them. For the "silence" row this checks the timeout's text
        // in the same way.
        for (const QString& secret :
             {QStringLiteral("s3cr3t"), QStringLiteral("127.0.0.1"), QStringLiteral("http")}) {
            QVERIFY2(!error.contains(secret), qPrintable(error));
        }
        // After a refusal the state falls back from loading to idle and the connection is kept,
        // which is why the disconnect() below still has a session to end.
        QCOMPARE(f.session->state(), CastSessionState::idle);
        QCOMPARE(f.disconnects->size(), 0);
        runTask(f.session->disconnect());
    }

    // The rows cover three kinds of end: the receiver says so (CLOSE, or a status that no longer
    // lists our app), the link goes away (socket dropped, no PONG), or the bytes can no longer be
    // read as frames.
    void eachLossGivesOneDisconnected_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("CLOSE from the transport") << "close-transport";
        QTest::newRow("CLOSE from receiver-0") << "close-platform";
        QTest::newRow("receiver status without our app") << "status-without-app";
        QTest::newRow("socket dropped") << "drop";
        QTest::newRow("no PONG") << "no-pong";
        QTest::newRow("oversized frame") << "oversized";
        QTest::newRow("frame length 0") << "length-0";
        QTest::newRow("frame length 2^31") << "length-2^31";
        QTest::newRow("bytes that are no message") << "garbage";
    }
    void eachLossGivesOneDisconnected() {
        QFETCH(QString, script);
        Fixture f;
        runTask(f.session->connect());
        // The loss has to hit a session with media playing and the status poll running, so that
        // the checks below also show these have stopped.
        runTask(f.session->load(f.clip()));
        QTRY_COMPARE(f.session->state(), CastSessionState::playing);
        if (script == "close-transport") {
            f.receiver.sendCloseFromTransport();
        } else if (script == "close-platform") {
            f.receiver.sendCloseFromPlatform();
        } else if (script == "status-without-app") {
            f.receiver.sendStatusWithoutApp();
        } else if (script == "drop") {
            f.receiver.dropConnections();
        } else if (script == "no-pong") {
            // Status answers are frames too: with no media session polled, only PONGs
            // would come.
            f.receiver.setPlayerState(QStringLiteral("IDLE"));
            // Waits until the session has seen IDLE. If PONGs were switched off earlier, polled
            // status answers could still arrive and keep the channel from falling silent for the
            // full 1500 ms.
            QTRY_COMPARE(f.session->state(), CastSessionState::idle);
            f.receiver.setAnswerPings(false);
        } else if (script == "oversized") {
            f.receiver.sendOversizedFrame();
        } else if (script == "length-0") {
            // A valid PING follows the zero length, so a reader that merely skipped the empty
            // frame would carry on and the session would not end.
            f.receiver.sendRaw(QByteArray::fromHex("00000000") +
                               encodeCastFrame(makeCastMessage("receiver-0", "*", castns::heartbeat,
                                                               {{"type", "PING"}})));
        } else if (script == "length-2^31") {
            // The length prefix is four bytes, most significant first, so 80000000 reads as 2^31.
            // That is one more than a signed 32-bit integer can hold and would turn negative in
            // one. The 4096 bytes after it are far from filling such a frame.
            f.receiver.sendRaw(QByteArray::fromHex("80000000") + QByteArray(4096, 'x'));
        } else if (script == "garbage") {
            // The length is right, 6 for six bytes, so the frame is complete and only its content
            // is at fault. In each 0xff the top bit says that the protobuf varint goes on, so the
            // first field tag never ends and parsing fails.
            f.receiver.sendRaw(QByteArray::fromHex("00000006") + "\xff\xff\xff\xff\xff\xff");
        }
        QTRY_COMPARE(f.disconnects->size(), 1);
        QCOMPARE(f.session->state(), CastSessionState::disconnected);
        QCOMPARE(f.seenStates().count(CastSessionState::disconnected), 1);
        // The socket is gone on the receiver's side too, and nothing else goes out.
        QTRY_COMPARE(f.receiver.openConnections(), 0);
        // Taken once the connection is closed, so the count is final. A CLOSE or STOP sent by the
        // disconnect() below would raise it.
        const int framesAfter = int(f.receiver.inbound().size());
        // What else could still report the end reports nothing more.
        f.receiver.dropConnections();
        runTask(f.session->disconnect());
        QCOMPARE(f.disconnects->size(), 1);
        QCOMPARE(int(f.receiver.inbound().size()), framesAfter);
        // A session that has ended is not revived: load() fails at once with its own message
        // instead of waiting for an answer that cannot come.
        QCOMPARE(errorOf(f.session->load(f.clip())),
                 QStringLiteral("Sessao Chromecast nao conectada"));
    }

    void launchWithoutTheAppFails_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("no answer to LAUNCH") << true;
        QTest::newRow("receiver status without the app") << false;
    }
    // The two switches are opposites: the receiver either says nothing to LAUNCH, or answers with
    // a status that lacks the app. The second must not count as success, so both rows run into the
    // 800 ms launch timing and give the same text.
    void launchWithoutTheAppFails() {
        QFETCH(bool, silent);
        Fixture f;
        f.receiver.setLaunchSilent(silent);
        f.receiver.setLaunchWithoutApp(!silent);
        QCOMPARE(errorOf(f.session->connect()),
                 QStringLiteral("Chromecast nao abriu o receiver de midia a tempo"));
        // A connect() that fails still ends in `disconnected` and emits the signal once, just as
        // the loss of a working session does.
        QCOMPARE(f.session->state(), CastSessionState::disconnected);
        QCOMPARE(f.disconnects->size(), 1);
        // No CONNECT to a transport that was never given.
        QTRY_COMPARE(f.sequence(), (QStringList{"connection CONNECT", "receiver LAUNCH"}));
        QTRY_COMPARE(f.receiver.openConnections(), 0);
    }

    // A status nested past the parser's limit is refused as if it never came: the launch
    // or the load ends with its own failure text, and nothing overflows. The same status
    // one level deep is taken.
    void deepStatusIsRefused_data() {
        QTest::addColumn<bool>("launch");  // else the LOAD's answer
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("error");
        QTest::newRow("RECEIVER_STATUS 32,000 deep")
            << true << 32000 << "Chromecast nao abriu o receiver de midia a tempo";
        QTest::newRow("RECEIVER_STATUS 1 deep") << true << 1 << "<no failure>";
        QTest::newRow("MEDIA_STATUS 32,000 deep")
            << false << 32000 << "Chromecast nao respondeu ao LOAD";
        QTest::newRow("MEDIA_STATUS 1 deep") << false << 1 << "<no failure>";
    }
    void deepStatusIsRefused() {
        QFETCH(bool, launch);
        QFETCH(int, depth);
        QFETCH(QString, error);
        // No status poll: the receiver here answers only what the test sends.
        ChromecastTimings timings = fastTimings();
        timings.statusPoll = 60s;
        Fixture f(nullptr, timings);
        if (launch) {
            // The receiver's own reply is off, so the launch can only succeed through the status
            // sent by answerFirst().
            f.receiver.setLaunchSilent(true);
            answerFirst(
                f.receiver, QStringLiteral("LAUNCH"), castns::receiver,
                [] { return kCastPlatformId; },
                [depth](int requestId) {
                    // The nested value becomes the field "x", which the session has no use for, so
                    // only parsing is put to the test. The requestId of the LAUNCH is echoed to
                    // make this its answer. The suffix closes the application, the list, the
                    // status and the message, in that order.
                    return test::deeplyNested(
                        depth,
                        R"({"type":"RECEIVER_STATUS","requestId":)" + std::to_string(requestId) +
                            R"(,"status":{"applications":[{"appId":"CC1AD845","sessionId":"s-9",)"
                            R"("transportId":"web-9","x":)",
                        "}]}}");
                });
            QCOMPARE(errorOf(f.session->connect()), error);
            QCOMPARE(f.session->state(), launch && depth > 1 ? CastSessionState::disconnected
                                                             : CastSessionState::connected);
        } else {
            runTask(f.session->connect());
            f.receiver.setLoadAnswer(Receiver::LoadAnswer::Silent);
            // A pointer for the lambda to copy. The transport ID is read from it when the LOAD
            // arrives.
            Receiver* receiver = &f.receiver;
            answerFirst(
                f.receiver, QStringLiteral("LOAD"), castns::media,
                [receiver] { return receiver->transportId(); },
                [depth](int requestId) {
                    // Built like the launch answer, with a suffix that closes the status entry,
                    // its list and the message. At depth 1 its "PLAYING" both completes the load
                    // and sets the state checked below; at 32,000 the load runs into its 800 ms
                    // timing.
                    return test::deeplyNested(
                        depth,
                        R"({"type":"MEDIA_STATUS","requestId":)" + std::to_string(requestId) +
                            R"(,"status":[{"mediaSessionId":1,"playerState":"PLAYING",)"
                            R"("currentTime":5,"x":)",
                        "}]}");
                });
            QCOMPARE(errorOf(f.session->load(f.clip())), error);
            // A refused answer costs only the load: the session drops back to idle and stays
            // connected.
            QCOMPARE(f.session->state(),
                     depth > 1 ? CastSessionState::idle : CastSessionState::playing);
        }
        runTask(f.session->disconnect());
    }

    // Numbers past their ranges leave the reading as it was: no conversion overflows.
    void outOfRangeNumbersAreIgnored() {
        ChromecastTimings timings = fastTimings();
        timings.statusPoll = 60s;  // only the statuses sent here
        Fixture f(nullptr, timings);
        runTask(f.session->connect());
        runTask(f.session->load(f.clip(60s)));
        // Paused first, because a playing position moves with the clock and could not be compared
        // for equality later.
        f.receiver.setPlayerState(QStringLiteral("PAUSED"));
        QTRY_COMPARE(f.session->state(), CastSessionState::paused);
        const auto position = f.session->position();
        const auto duration = f.session->duration();
        castv2::CastMessage raw = makeCastMessage(f.receiver.transportId(), QStringLiteral("*"),
                                                  castns::media, ordered_json::object());
        // As milliseconds, 1e300 s is far beyond a 64-bit integer, and converting such a double is
        // undefined behaviour in C++. 1e308 is close to the largest double, so multiplying it by
        // 1000 already gives infinity.
        raw.set_payload_utf8(
            R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":1e300,"playerState":"PAUSED",)"
            R"("currentTime":1e300,"playbackRate":1e300,"media":{"duration":1e308}}]})");
        f.receiver.sendRaw(encodeCastFrame(raw));
        // This is the smallest 64-bit integer, so it parses as a whole number but cannot be
        // multiplied by 1000. The state change to BUFFERING serves as a marker: frames arrive in
        // order, so once it shows, both messages have been read.
        raw.set_payload_utf8(
            R"({"type":"MEDIA_STATUS","status":[{"playerState":"BUFFERING","currentTime":)"
            R"(-9223372036854775808}]})");
        f.receiver.sendRaw(encodeCastFrame(raw));
        QTRY_COMPARE(f.session->state(), CastSessionState::buffering);
        QCOMPARE(f.session->position(), position);
        QCOMPARE(f.session->duration(), 0ms);  // the out-of-range length reads as none
        // Shows that a length was known before, so the 0 above is the effect of the bad status and
        // not a value that was never set.
        QVERIFY(duration > 0ms);
        runTask(f.session->disconnect());
    }

    void nothingListeningFailsTheConnect() {
        CastReceiverDevice device;
        {
            // The receiver lives just long enough to hand out its address. Once the scope ends its
            // port is closed, so the device record is well formed but nobody answers there.
            FakeChromecast gone;
            device = gone.device();
        }
        ChromecastSession session(device, nullptr, fastTimings());
        QSignalSpy disconnects(&session, &ChromecastSession::disconnected);
        QCOMPARE(errorOf(session.connect()), QStringLiteral("Chromecast nao aceitou a conexao"));
        QCOMPARE(session.state(), CastSessionState::disconnected);
        // Emitted although the session never got as far as `connected`, so a listener can rely on
        // the signal for a failed start as well.
        QCOMPARE(disconnects.size(), 1);
        // A name instead of an address is never resolved.
        device.address = QStringLiteral("localhost");
        ChromecastSession named(device, nullptr, fastTimings());
        QCOMPARE(errorOf(named.connect()), QStringLiteral("Chromecast sem endereco IP"));
    }

    void positionAdvancesWhilePlaying() {
        Fixture f;
        runTask(f.session->connect());
        runTask(f.session->load(f.clip(60s)));
        QTRY_COMPARE(f.session->state(), CastSessionState::playing);
        // At least the 60 s start position, since playback has already begun. It is the base for
        // the next check, which needs real progress of 300 ms.
        const auto first = f.session->position();
        QVERIFY(first >= 60s);
        QTRY_VERIFY(f.session->position() >= first + 300ms);
        // Paused on the TV: the position holds at the receiver's currentTime.
        f.receiver.setPlayerState(QStringLiteral("PAUSED"));
        QTRY_COMPARE(f.session->state(), CastSessionState::paused);
        const double held = f.receiver.currentTime();
        // The receiver counts in fractional seconds, the session in whole milliseconds. With
        // 60.4567 s held, the session may show 60456 ms against 60456.7, so anything under 1 ms
        // apart counts as equal.
        QTRY_VERIFY(std::abs(double(f.session->position().count()) - held * 1000.0) < 1.0);
        f.receiver.setPlayerState(QStringLiteral("PLAYING"));
        QTRY_COMPARE(f.session->state(), CastSessionState::playing);
        // Playback must go on past the held position. With 60.5 s held, this waits for more than
        // 60700 ms.
        QTRY_VERIFY(f.session->position() > std::chrono::milliseconds(qint64(held * 1000) + 200));
        runTask(f.session->disconnect());
    }

    void positionFollowsThePlaybackRate() {
        // No status poll in between: the position comes from the last status alone.
        ChromecastTimings timings = fastTimings();
        timings.statusPoll = 60s;
        Fixture f(nullptr, timings);
        runTask(f.session->connect());
        runTask(f.session->load(f.clip()));
        QTRY_COMPARE(f.session->state(), CastSessionState::playing);
        f.receiver.setPlaybackRate(2);  // reported as a pause, then playing at the new rate
        // Waits for the pause first. The state is still `playing` from before, so without this the
        // next line could pass at once and `start` would be taken at the old rate.
        QTRY_COMPARE(f.seenStates().count(CastSessionState::paused), 1);
        QTRY_COMPARE(f.session->state(), CastSessionState::playing);
        const auto start = f.session->position();
        QElapsedTimer clock;
        clock.start();
        // Lets 800 ms pass with the event loop running. No status is due in that time, so the
        // progress measured is what the session works out from the last position and rate.
        QTRY_VERIFY(clock.elapsed() >= 800);
        const auto advanced = f.session->position() - start;
        const auto wall = std::chrono::milliseconds(clock.elapsed());
        // Twice the wall clock; at normal speed it would be about once.
        QVERIFY2(
            advanced >= wall * 3 / 2,
            qPrintable(QStringLiteral("%1 ms in %2 ms").arg(advanced.count()).arg(wall.count())));
        runTask(f.session->disconnect());
    }

    void payloadThatIsNoObjectIsIgnored() {
        Fixture f;
        runTask(f.session->connect());
        runTask(f.session->load(f.clip()));
        QTRY_COMPARE(f.session->state(), CastSessionState::playing);
        castv2::CastMessage odd =
            makeCastMessage(f.receiver.transportId(), "*", castns::media, ordered_json::object());
        // An array, a string, null and broken JSON. The string reads CLOSE to show that the word
        // only counts as the type of an object, not as a bare payload.
        for (const char* payload : {"[1,2]", "\"CLOSE\"", "null", "{not json"}) {
            odd.set_payload_utf8(payload);
            f.receiver.sendRaw(encodeCastFrame(odd));
        }
        // Frames arrive in order: once the pause shows, the odd ones were read and let be.
        f.receiver.setPlayerState(QStringLiteral("PAUSED"));
        QTRY_COMPARE(f.session->state(), CastSessionState::paused);
        QCOMPARE(f.disconnects->size(), 0);
        runTask(f.session->disconnect());
    }

    // A record without a port (none given by discovery) is reached on the port of the
    // app's settings.
    void recordWithoutAPortUsesThePortOfTheSettings() {
        FakeChromecast receiver;
        CastReceiverDevice device = receiver.device();
        device.port = 0;
        AppSettings::setChromecastPort(receiver.port());
        // A failing QCOMPARE returns from the test function, so the default port is put back by a
        // destructor. Otherwise the port of a receiver that is gone would stay in the settings.
        struct Restore {
            ~Restore() { AppSettings::setChromecastPort(kChromecastPort); }
        } restore;
        ChromecastSession session(device, nullptr, fastTimings());
        runTask(session.connect());
        QCOMPARE(session.state(), CastSessionState::connected);
        // The connection arrived at this receiver, whose port was known only from the settings.
        QCOMPARE(receiver.connectionCount(), 1);
        runTask(session.disconnect());
    }

    // The same session as elsewhere, but created by the service's factory and owned by the
    // service. The test reaches it only through the pointer connect() returns and does not touch
    // that pointer after dispose().
    void castServiceConnectsAndDropsTheSession() {
        FakeChromecast receiver;
        MediaServer media;
        // No discovery providers: the device record is handed to connect() directly.
        std::vector<std::unique_ptr<CastDiscoveryProvider>> none;
        CastService service(
            std::make_unique<CastDiscoveryManager>(std::move(none)),
            [](const CastReceiverDevice& device) -> CastSessionPtr {
                return CastSessionPtr(new ChromecastSession(device, nullptr, fastTimings()));
            });
        CastSession* session = runTask(service.connect(receiver.device()));
        QCOMPARE(service.activeSession(), session);
        QCOMPARE(session->state(), CastSessionState::connected);
        CastMedia clip;
        clip.url = media.url(QStringLiteral("/media/clip.mp4"));
        runTask(session->load(clip));
        QTRY_COMPARE(session->state(), CastSessionState::playing);
        // There is no task to await here, so the end is observed from the receiver. Even on this
        // path the STOP must go out before the socket closes, or the app would be left running on
        // the TV.
        service.dispose();
        QTRY_COMPARE(receiver.openConnections(), 0);
        QVERIFY(receiver.inboundTypes().contains(QStringLiteral("receiver STOP")));
        QVERIFY(receiver.appSessionId().isEmpty());
    }

    void statusIsPolledWhileMediaPlays() {
        Fixture f;
        runTask(f.session->connect());
        runTask(f.session->load(f.clip()));
        // Three polls show that the timer repeats, at 100 ms each, rather than asking once after
        // the load.
        QTRY_VERIFY(f.receiver.inboundTypes().count(QStringLiteral("media GET_STATUS")) >= 3);
        for (const auto& frame : f.receiver.inbound(QStringLiteral(".media"))) {
            if (frame.type == QStringLiteral("GET_STATUS")) {
                // A poll names the media session it asks about. That ID comes from the receiver's
                // status, so polling cannot start before a load has produced one.
                QVERIFY(frame.payload["mediaSessionId"].get<int>() > 0);
            }
        }
        runTask(f.session->disconnect());
    }

    void disconnectStopsThenCloses() {
        Fixture f;
        runTask(f.session->connect());
        runTask(f.session->load(f.clip()));
        QTRY_COMPARE(f.session->state(), CastSessionState::playing);
        // Both IDs are read now, because the receiver clears the app's session ID once it has
        // stopped the app.
        const QString appSession = f.receiver.appSessionId();
        const QString transport = f.receiver.transportId();
        runTask(f.session->disconnect());
        QCOMPARE(f.session->state(), CastSessionState::disconnected);
        QCOMPARE(f.disconnects->size(), 1);
        QTRY_COMPARE(f.receiver.openConnections(), 0);

        QList<Receiver::Frame> tail;
        for (const auto& frame : f.receiver.inbound()) {
            if (frame.type == QStringLiteral("STOP") || frame.type == QStringLiteral("CLOSE")) {
                tail << frame;
            }
        }
        // Exactly one STOP and two CLOSEs. The STOP must come first, while the connection to the
        // platform is still open; then the app's transport is closed, and receiver-0, which was
        // connected first, last.
        QCOMPARE(tail.size(), 3);
        QCOMPARE(tail.at(0).type, QStringLiteral("STOP"));
        QCOMPARE(QString::fromStdString(tail.at(0).payload["sessionId"].get<std::string>()),
                 appSession);
        QCOMPARE(tail.at(1).type, QStringLiteral("CLOSE"));
        QCOMPARE(tail.at(1).destination, transport);
        QCOMPARE(tail.at(2).type, QStringLiteral("CLOSE"));
        QCOMPARE(tail.at(2).destination, QStringLiteral("receiver-0"));
        QVERIFY(f.receiver.appSessionId().isEmpty());  // the TV stopped our app
        // STOP, CLOSE, CLOSE are the last frames: no PING or GET_STATUS after them.
        QCOMPARE(f.receiver.inbound().last().type, QStringLiteral("CLOSE"));

        // A second disconnect() completes without a new signal, so callers need not check the
        // state first.
        runTask(f.session->disconnect());
        QCOMPARE(f.disconnects->size(), 1);
    }

    // The session accepts the receiver's self-signed certificate. That exception must stay with
    // its own socket, so after a full session the gateway client has to refuse the very same
    // certificate.
    void gatewayClientStillVerifiesCertificates() {
        Fixture f;
        runTask(f.session->connect());
        runTask(f.session->load(f.clip()));
        runTask(f.session->disconnect());
        // Checks the process-wide default, which a new TLS connection takes over unless it is
        // given a configuration of its own.
        QVERIFY(QSslConfiguration::defaultConfiguration().peerVerifyMode() !=
                QSslSocket::VerifyNone);
        // The fake receiver's own self-signed TLS port, asked as if it were a gateway.
        const ApiService gateway(QStringLiteral("https://127.0.0.1:%1/corvane/api/auth_service_v1")
                                     .arg(f.receiver.port()));
        bool refused = false;
        try {
            runTask(gateway.post(QStringLiteral("player_auth_login"), Json::object(), std::nullopt,
                                 5s));
        } catch (const ApiException&) {
            refused = true;
        }
        QVERIFY(refused);
        // An ApiException alone could also mean an unusable reply. The unchanged count shows that
        // the request was turned away at the TLS handshake and never became a connection.
        QCOMPARE(f.receiver.connectionCount(), 1);  // only the session's channel got in
    }
};

// Supplies a main() with a QCoreApplication, so sockets and timers have an event loop but no
// display is needed. The .moc include after it is required because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestChromecastSession)
#include "tst_chromecast_session.moc"
