// CASTV2 frames: the generated message against bytes written out by hand from the public
// field numbers, frames split or merged anywhere, lengths the reader refuses before it
// buffers anything, bytes that are no message, payloads that are no JSON object or nest
// too deep, and the fields a session reads from a receiver's status, range-checked.

#include <QTest>
#include <QtEndian>

#include "cast/chromecast/cast_frame.h"
#include "cast/chromecast/cast_status.h"
#include "small_stack.h"

using namespace corvane::cast;
using nlohmann::ordered_json;

namespace {

// Writes the length in network byte order, so 65,537 becomes 00 01 00 01. The array may start
// uninitialized because all four bytes are overwritten. Tests use it to announce lengths that do
// not match what follows.
QByteArray lengthPrefix(quint32 length) {
    QByteArray prefix(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, prefix.data());
    return prefix;
}

// A request id of 0 stands for none and is left out of the payload, the same value castRequestId()
// gives when it finds no usable id.
castv2::CastMessage message(const QString& type, int requestId = 0) {
    ordered_json payload = {{"type", type.toStdString()}};
    if (requestId != 0) {
        payload["requestId"] = requestId;
    }
    return makeCastMessage(QStringLiteral("sender-7"), QStringLiteral("receiver-0"),
                           QStringLiteral("urn:x-cast:com.google.cast.receiver"), payload);
}

// A receiver status listing the default media receiver, with depth levels of nesting in
// one of its members: 32,000 of them fit in one frame.
std::string deepReceiverStatus(int depth) {
    // The tail closes the application, the list, the status and the payload, in that order.
    // Everything around the nested member is well formed, so depth is the one reason to refuse the
    // text.
    return corvane::test::deeplyNested(
        depth,
        R"({"type":"RECEIVER_STATUS","requestId":1,"status":{"applications":[{"appId":)"
        R"("CC1AD845","sessionId":"s-1","transportId":"web-5","x":)",
        "}]}}");
}

std::string deepMediaStatus(int depth) {
    return corvane::test::deeplyNested(
        depth,
        R"({"type":"MEDIA_STATUS","requestId":3,"status":[{"mediaSessionId":1,)"
        R"("playerState":"PLAYING","currentTime":5,"x":)",
        "}]}");
}

// Gives an empty string both when the payload does not decode and when it has no "type", so
// comparing with a type name checks both at once.
QString typeOf(const castv2::CastMessage& message) {
    const auto json = decodeCastJson(message);
    return json ? QString::fromStdString(json->payload.value("type", std::string())) : QString();
}

}  // namespace

// A CastFrameReader keeps unfinished bytes between calls and stays broken after a refused frame,
// so each test makes its own and none depends on the order they run in.
class TestCastFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectMessageMatchesHandWrittenBytes() {
        const QByteArray generated = encodeCastFrame(
            makeCastMessage(QStringLiteral("sender-0"), QStringLiteral("receiver-0"),
                            QStringLiteral("urn:x-cast:com.google.cast.tp.connection"),
                            ordered_json{{"type", "CONNECT"}}));
        // Field 1 (varint) protocol_version 0, 2/3/4 (length-delimited) source,
        // destination and namespace, 5 (varint) payload_type STRING, 6 payload_utf8.
        QByteArray hand = QByteArray::fromHex("00000058");
        hand += QByteArray::fromHex("0800");
        // A tag byte is the field number times 8 plus the wire type: field 2, length-delimited, is
        // 2 * 8 + 2 = 0x12. The next byte is the text's length, 8 for "sender-0". The fields below
        // follow the same pattern, so changing a text means changing its length byte and the
        // prefix too.
        hand += QByteArray::fromHex("1208") + "sender-0";
        hand += QByteArray::fromHex("1a0a") + "receiver-0";
        hand += QByteArray::fromHex("2228") + "urn:x-cast:com.google.cast.tp.connection";
        hand += QByteArray::fromHex("2800");
        hand += QByteArray::fromHex("3212") + R"({"type":"CONNECT"})";
        QCOMPARE(generated.toHex(), hand.toHex());

        // And the reader takes the hand-made frame back.
        CastFrameReader reader;
        QList<castv2::CastMessage> out;
        QVERIFY(reader.feed(hand, &out));
        QCOMPARE(out.size(), 1);
        const auto json = decodeCastJson(out.first());
        QVERIFY(json);
        QCOMPARE(json->sourceId, QStringLiteral("sender-0"));
        QCOMPARE(json->destinationId, QStringLiteral("receiver-0"));
        QCOMPARE(json->nameSpace, QStringLiteral("urn:x-cast:com.google.cast.tp.connection"));
        QCOMPARE(json->payload.dump(), std::string(R"({"type":"CONNECT"})"));
    }

    // The three frames are 100, 104 and 98 bytes long, prefixes included. Steps of 3 cannot
    // deliver a four-byte prefix in one piece, and with steps of 61 the second chunk, bytes 61 to
    // 121, holds the end of the first frame and the start of the next.
    void framesSplitOrMergedDecode_data() {
        QTest::addColumn<int>("chunk");  // bytes per feed; 0: all at once
        QTest::newRow("three frames in one chunk") << 0;
        QTest::newRow("one byte at a time") << 1;
        QTest::newRow("three bytes at a time (splits in the prefix)") << 3;
        QTest::newRow("seven bytes at a time") << 7;
        QTest::newRow("chunks across frame ends") << 61;
    }
    void framesSplitOrMergedDecode() {
        QFETCH(int, chunk);
        const QByteArray stream = encodeCastFrame(message("LAUNCH", 1)) +
                                  encodeCastFrame(message("GET_STATUS", 2)) +
                                  encodeCastFrame(message("STOP", 3));
        CastFrameReader reader;
        QList<castv2::CastMessage> out;
        // A step of 0 would loop for ever, so 0 is turned into the size of the whole stream.
        const int step = chunk == 0 ? int(stream.size()) : chunk;
        for (int at = 0; at < stream.size(); at += step) {
            QVERIFY(reader.feed(stream.mid(at, step), &out));
        }
        QCOMPARE(out.size(), 3);
        QCOMPARE(typeOf(out.at(0)), QStringLiteral("LAUNCH"));
        QCOMPARE(typeOf(out.at(1)), QStringLiteral("GET_STATUS"));
        QCOMPARE(typeOf(out.at(2)), QStringLiteral("STOP"));
        // No byte is left over, so the reader consumed exactly what the three prefixes announced.
        QCOMPARE(reader.buffered(), 0);
    }

    void largestFrameIsTaken() {
        // A frame of exactly 65,536 bytes is allowed.
        castv2::CastMessage big = message("X");
        std::string pad(65000, 'a');
        // The padding is corrected by the measured difference, because the length fields inside
        // the message take a varying number of bytes themselves. With 65,000 characters the
        // message has 65,088 bytes, so 448 are added and the second round finds 65,536. The loop
        // is bounded; the comparison after it catches a size that was not reached.
        for (int round = 0; round < 4; ++round) {
            big.set_payload_utf8(R"({"type":"X","pad":")" + pad + R"("})");
            const long size = long(big.ByteSizeLong());
            if (size == 65536) {
                break;
            }
            pad.resize(pad.size() + (65536 - size), 'a');
        }
        QCOMPARE(long(big.ByteSizeLong()), 65536L);
        CastFrameReader reader;
        QList<castv2::CastMessage> out;
        QVERIFY(reader.feed(encodeCastFrame(big), &out));
        QCOMPARE(out.size(), 1);
        QCOMPARE(typeOf(out.first()), QStringLiteral("X"));
    }

    // 65,537 is one past the limit, and the two largest values would turn negative in a signed
    // 32-bit integer and slip under a plain upper bound. Zero is refused as well, although a valid
    // frame follows it.
    void refusedLengthsCloseBeforeBuffering_data() {
        QTest::addColumn<quint32>("length");
        QTest::addColumn<bool>("withMessageAfter");
        QTest::addColumn<bool>("goodFrameFirst");
        QTest::newRow("zero") << quint32(0) << true << false;
        QTest::newRow("65,537") << quint32(65537) << false << false;
        QTest::newRow("2^31") << quint32(0x80000000u) << false << false;
        QTest::newRow("2^32 - 1") << quint32(0xFFFFFFFFu) << false << false;
        QTest::newRow("zero after a good frame") << quint32(0) << true << true;
        QTest::newRow("65,537 after a good frame") << quint32(65537) << false << true;
    }
    // The refusal ends the stream but does not take back what came before: a good frame in the
    // same chunk is still handed out. Nothing of the refused frame is kept, so a false length
    // cannot make the reader collect data.
    void refusedLengthsCloseBeforeBuffering() {
        QFETCH(quint32, length);
        QFETCH(bool, withMessageAfter);
        QFETCH(bool, goodFrameFirst);
        CastFrameReader reader;
        QList<castv2::CastMessage> out;
        QByteArray bytes;
        if (goodFrameFirst) {
            bytes += encodeCastFrame(message("GET_STATUS"));
        }
        bytes += lengthPrefix(length);
        // Bytes that would make a message, if the reader went on.
        bytes += withMessageAfter ? encodeCastFrame(message("LAUNCH")) : QByteArray(512, 'x');
        QVERIFY(!reader.feed(bytes, &out));
        QCOMPARE(reader.error(), CastFrameReader::Error::BadLength);
        QCOMPARE(reader.buffered(), 0);
        QCOMPARE(out.size(), goodFrameFirst ? 1 : 0);
        if (goodFrameFirst) {
            QCOMPARE(typeOf(out.first()), QStringLiteral("GET_STATUS"));
        }
        // Broken for good: a valid frame afterwards is not taken.
        QVERIFY(!reader.feed(encodeCastFrame(message("STOP")), &out));
        QCOMPARE(out.size(), goodFrameFirst ? 1 : 0);
    }

    void oversizedPrefixAloneIsRefused() {
        // The prefix split in two: refused as soon as its four bytes are in.
        CastFrameReader reader;
        QList<castv2::CastMessage> out;
        const QByteArray prefix = lengthPrefix(0x80000000u);
        // Two bytes do not make a length yet, so the call succeeds and they are kept until the
        // rest arrives.
        QVERIFY(reader.feed(prefix.left(2), &out));
        QCOMPARE(reader.buffered(), 2);
        QVERIFY(!reader.feed(prefix.mid(2), &out));
        QCOMPARE(reader.buffered(), 0);
    }

    void bytesThatAreNoMessageBreakTheStream() {
        CastFrameReader reader;
        QList<castv2::CastMessage> out;
        // A length-delimited field 2 that claims more bytes than the frame holds.
        const QByteArray body = QByteArray::fromHex("0800127f") + "abc";
        QVERIFY(!reader.feed(lengthPrefix(quint32(body.size())) + body, &out));
        QCOMPARE(reader.error(), CastFrameReader::Error::BadMessage);
        QVERIFY(out.isEmpty());

        // A message without its required namespace is no CastMessage either.
        CastFrameReader second;
        castv2::CastMessage partial;
        partial.set_protocol_version(castv2::CastMessage::CASTV2_1_0);
        partial.set_source_id("a");
        partial.set_destination_id("b");
        partial.set_payload_type(castv2::CastMessage::STRING);
        // The partial variant is needed because the ordinary one expects required fields to be
        // set, and the namespace is missing here on purpose.
        const std::string partialBytes = partial.SerializePartialAsString();
        const QByteArray frame =
            lengthPrefix(quint32(partialBytes.size())) + QByteArray::fromStdString(partialBytes);
        QVERIFY(!second.feed(frame, &out));
        QCOMPARE(second.error(), CastFrameReader::Error::BadMessage);
    }

    // Just a text payload that parses to an object, within the depth limit, is taken. The binary
    // row carries the same bytes as the first row, so the payload type alone decides it.
    void payloadsThatAreNoObjectAreIgnored_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<bool>("taken");
        QTest::newRow("object") << QByteArray(R"({"type":"PING"})") << false << true;
        QTest::newRow("empty object") << QByteArray("{}") << false << true;
        QTest::newRow("array") << QByteArray(R"([{"type":"PING"}])") << false << false;
        QTest::newRow("string") << QByteArray(R"("PING")") << false << false;
        QTest::newRow("number") << QByteArray("42") << false << false;
        QTest::newRow("null") << QByteArray("null") << false << false;
        QTest::newRow("not JSON") << QByteArray("{type:PING") << false << false;
        QTest::newRow("empty") << QByteArray("") << false << false;
        QTest::newRow("binary payload") << QByteArray(R"({"type":"PING"})") << true << false;
        const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };
        QTest::newRow("receiver status 32,000 deep")
            << bytes(deepReceiverStatus(32000)) << false << false;
        QTest::newRow("media status 32,000 deep")
            << bytes(deepMediaStatus(32000)) << false << false;
        // Four containers enclose the nested member: the payload, the status, the list and the
        // application. With 60 levels inside that makes 64 in all, the deepest accepted here; 61
        // is one too many.
        QTest::newRow("one level past the limit")
            << bytes(deepReceiverStatus(61)) << false << false;
        QTest::newRow("deepest taken") << bytes(deepReceiverStatus(60)) << false << true;
    }
    // A payload that cannot be used is no fault of the stream. The frame is still handed out,
    // decodeCastJson() gives nothing for it, and the message behind it must arrive intact.
    void payloadsThatAreNoObjectAreIgnored() {
        QFETCH(QByteArray, payload);
        QFETCH(bool, binary);
        QFETCH(bool, taken);
        castv2::CastMessage raw = message("PING");
        if (binary) {
            raw.clear_payload_utf8();
            raw.set_payload_type(castv2::CastMessage::BINARY);
            raw.set_payload_binary(payload.toStdString());
        } else {
            raw.set_payload_utf8(payload.toStdString());
        }
        // The frame itself is sound: the reader goes on after it.
        CastFrameReader reader;
        QList<castv2::CastMessage> out;
        QVERIFY(reader.feed(encodeCastFrame(raw) + encodeCastFrame(message("PONG")), &out));
        QCOMPARE(out.size(), 2);
        QCOMPARE(decodeCastJson(out.at(0)).has_value(), taken);
        QCOMPARE(typeOf(out.at(1)), QStringLiteral("PONG"));
    }

    // Both texts nest 32,000 levels. Code that called itself once per level, while parsing or
    // while freeing the result, would run out of stack here, although it might get by on a stack
    // of normal size.
    void deepStatusRefusedOnASmallStack_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("RECEIVER_STATUS") << QByteArray::fromStdString(deepReceiverStatus(32000));
        QTest::newRow("MEDIA_STATUS") << QByteArray::fromStdString(deepMediaStatus(32000));
    }
    void deepStatusRefusedOnASmallStack() {
        QFETCH(QByteArray, payload);
        castv2::CastMessage raw = message("PING");
        raw.set_payload_utf8(payload.toStdString());
        const QByteArray frame = encodeCastFrame(raw);
        // If the frame were over the limit, the reader would refuse it for its length and the
        // depth check would not be reached at all.
        QVERIFY(frame.size() <= 4 + qsizetype(kCastMaxFrameLength));
        // The starting values are the failing ones, so the test cannot pass unless the function
        // really ran and set them.
        int read = -1;
        bool decoded = true;
        QVERIFY(corvane::test::runOnSmallStack([&] {
            CastFrameReader reader;
            QList<castv2::CastMessage> out;
            reader.feed(frame, &out);
            read = int(out.size());
            // The count is tested first, because first() must not be called on an empty list.
            decoded = read == 1 && decodeCastJson(out.first()).has_value();
        }));
        QCOMPARE(read, 1);
        QVERIFY(!decoded);
    }

    // The ids go straight to decodeCastJson(), as a message this long would not fit in a frame.
    // These three fields are shortened to the cap and the message is still taken, whereas an id
    // inside a receiver status that is over the cap is dropped.
    void longIdsAreCut() {
        const std::string longId(100000, 'r');
        castv2::CastMessage raw = message("PING");
        raw.set_source_id(longId);
        raw.set_destination_id(longId);
        // The generated setter ends in an underscore because namespace is a C++ keyword.
        raw.set_namespace_(longId);
        const auto json = decodeCastJson(raw);
        QVERIFY(json);
        QCOMPARE(json->sourceId, QString(kMaxCastIdChars, QLatin1Char('r')));
        QCOMPARE(json->destinationId.size(), kMaxCastIdChars);
        QCOMPARE(json->nameSpace.size(), kMaxCastIdChars);
    }

    // Unusable ids read as empty, which shows up as the bare separators: an application with just
    // an appId of "A" gives "A" and two spaces. An entry that is an object is kept even if all its
    // ids are empty; entries of another type are skipped.
    void receiverApplicationsRead_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("apps");  // "appId sessionId transportId"
        QTest::newRow("launched")
            << QByteArray(R"({"status":{"applications":[{"appId":"CC1AD845","sessionId":"s-1",)"
                          R"("transportId":"web-5","namespaces":[{"name":"x"}]}]}})")
            << QStringList{"CC1AD845 s-1 web-5"};
        QTest::newRow("no status") << QByteArray(R"({"type":"RECEIVER_STATUS"})") << QStringList{};
        QTest::newRow("applications not a list")
            << QByteArray(R"({"status":{"applications":{"appId":"CC1AD845"}}})") << QStringList{};
        QTest::newRow("entries that are no object skipped")
            << QByteArray(R"({"status":{"applications":[1,"x",{"appId":"A"}]}})")
            << QStringList{"A  "};
        QTest::newRow("ids of the wrong type")
            << QByteArray(R"({"status":{"applications":[{"appId":1,"sessionId":[],)"
                          R"("transportId":null}]}})")
            << QStringList{"  "};
        // One character over the cap. The id becomes empty and is not cut, since a shortened id
        // would no longer name the same session or transport.
        const QByteArray longId(int(kMaxCastIdChars) + 1, 'i');
        QTest::newRow("id over its cap is no id")
            << QByteArray(R"({"status":{"applications":[{"appId":"CC1AD845","sessionId":")" +
                          longId + R"(","transportId":")" + longId + R"("}]}})")
            << QStringList{"CC1AD845  "};
        // Builds 1,000 valid entries, with a comma before each but the first. Exactly
        // kMaxCastApplications of them may come back, so the length of the list is not up to the
        // receiver.
        QByteArray many = R"({"status":{"applications":[)";
        for (int i = 0; i < 1000; ++i) {
            many += i ? R"(,{"appId":"A"})" : R"({"appId":"A"})";
        }
        many += "]}}";
        QStringList capped;
        for (qsizetype i = 0; i < kMaxCastApplications; ++i) {
            capped << QStringLiteral("A  ");
        }
        QTest::newRow("more applications than the cap") << many << capped;
    }
    void receiverApplicationsRead() {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, apps);
        QStringList read;
        for (const CastApplication& app :
             readReceiverApplications(ordered_json::parse(payload.toStdString()))) {
            read << app.appId + QLatin1Char(' ') + app.sessionId + QLatin1Char(' ') +
                        app.transportId;
        }
        QCOMPARE(read, apps);
    }

    // Every number is checked against its range before the session converts it.
    void mediaStatusNumbersRangeChecked_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<qint64>("sessionId");   // -1: none
        QTest::addColumn<double>("time");        // -1: none
        QTest::addColumn<double>("rate");        // -1: none
        QTest::addColumn<qint64>("durationMs");  // -1: no "media"
        QTest::newRow("playing") << QByteArray(R"({"mediaSessionId":3,"currentTime":750.25,)"
                                               R"("playbackRate":1,"media":{"duration":5400.5}})")
                                 << qint64(3) << 750.25 << 1.0 << qint64(5400500);
        QTest::newRow("real session id truncated")
            << QByteArray(R"({"mediaSessionId":7.9})") << qint64(7) << -1.0 << -1.0 << qint64(-1);
        QTest::newRow("huge numbers")
            << QByteArray(R"({"mediaSessionId":1e300,"currentTime":1e300,"playbackRate":1e300,)"
                          R"("media":{"duration":1e308}})")
            << qint64(-1) << -1.0 << -1.0 << qint64(0);
        // The session id is 2^64 - 1, which does not fit a signed 64-bit integer; converted
        // unchecked it could come out as -1.
        QTest::newRow("past the 64-bit range")
            << QByteArray(R"({"mediaSessionId":18446744073709551615,)"
                          R"("currentTime":-9223372036854775808,"media":{"duration":-5}})")
            << qint64(-1) << -1.0 << -1.0 << qint64(0);
        QTest::newRow("negative session id and rate")
            << QByteArray(R"({"mediaSessionId":-1,"playbackRate":-2})") << qint64(-1) << -1.0
            << -1.0 << qint64(-1);
        QTest::newRow("numbers as text")
            << QByteArray(R"({"mediaSessionId":"3","currentTime":"5","media":{"duration":"9"}})")
            << qint64(-1) << -1.0 << -1.0 << qint64(0);
        // The session id is 2^53, up to which a double holds all whole numbers exactly. A duration
        // of 1e9 seconds becomes 10^12 milliseconds, past 32 bits but well within 64.
        QTest::newRow("largest taken")
            << QByteArray(R"({"mediaSessionId":9007199254740992,"currentTime":1e9,)"
                          R"("playbackRate":16,"media":{"duration":1e9}})")
            << qint64(9007199254740992) << 1e9 << 16.0 << qint64(1000000000000);
    }
    void mediaStatusNumbersRangeChecked() {
        QFETCH(QByteArray, entry);
        QFETCH(qint64, sessionId);
        QFETCH(double, time);
        QFETCH(double, rate);
        QFETCH(qint64, durationMs);
        const ordered_json payload =
            ordered_json::parse("{\"status\":[" + entry.toStdString() + "]}");
        const CastMediaStatus status = readMediaStatus(payload);
        // The kind depends on the entry being an object, not on its numbers, so even the rows
        // where all of them are refused count as a reading.
        QCOMPARE(status.kind, CastMediaStatus::Kind::Reading);
        QCOMPARE(status.mediaSessionId.value_or(-1), sessionId);
        QCOMPARE(status.currentTime.value_or(-1), time);
        QCOMPARE(status.playbackRate.value_or(-1), rate);
        QCOMPARE(status.duration ? qint64(status.duration->count()) : qint64(-1), durationMs);
    }

    // A missing, empty or non-list "status" means there is no media session. A list whose entry is
    // not an object is something else, Unreadable, so that a garbled answer is not taken for the
    // end of playback.
    void mediaStatusKinds() {
        using Kind = CastMediaStatus::Kind;
        for (const char* none : {R"({})", R"({"status":[]})", R"({"status":{"a":1}})"}) {
            QCOMPARE(readMediaStatus(ordered_json::parse(none)).kind, Kind::NoSession);
        }
        QCOMPARE(readMediaStatus(ordered_json::parse(R"({"status":[1]})")).kind, Kind::Unreadable);
        const CastMediaStatus idle = readMediaStatus(
            ordered_json::parse(R"({"status":[{"playerState":"IDLE","idleReason":")" +
                                std::string(100000, 'e') + R"("}]})"));
        QCOMPARE(idle.playerState, QStringLiteral("IDLE"));
        // The idle reason is cut to its cap and kept, and the rest of the entry stays readable.
        QCOMPARE(idle.idleReason.size(), kMaxReceiverTextChars);
    }

    // An id that cannot be used as it stands reads as 0. 4294967297 is 2^32 + 1: cut down to 32
    // bits it would become 1 and could pass for the answer to request 1. A real such as 12.0 is
    // refused too, although a media session id of 7.9 is truncated and taken.
    void requestIdRangeChecked_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("id");
        QTest::newRow("plain") << QByteArray(R"({"requestId":12})") << 12;
        QTest::newRow("absent") << QByteArray(R"({})") << 0;
        QTest::newRow("past int") << QByteArray(R"({"requestId":4294967297})") << 0;
        QTest::newRow("past 64 bits") << QByteArray(R"({"requestId":18446744073709551615})") << 0;
        QTest::newRow("negative") << QByteArray(R"({"requestId":-4})") << 0;
        QTest::newRow("real") << QByteArray(R"({"requestId":12.0})") << 0;
        QTest::newRow("text") << QByteArray(R"({"requestId":"12"})") << 0;
    }
    void requestIdRangeChecked() {
        QFETCH(QByteArray, payload);
        QFETCH(int, id);
        QCOMPARE(castRequestId(ordered_json::parse(payload.toStdString())), id);
    }
};

// Frames and JSON need no window system, so the tests run on a QCoreApplication.
QTEST_GUILESS_MAIN(TestCastFrame)
#include "tst_cast_frame.moc"
