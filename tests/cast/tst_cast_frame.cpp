// CASTV2 frames: the generated message against bytes written out by hand from the public
// field numbers, frames split or merged anywhere, lengths the reader refuses before it
// buffers anything, bytes that are no message, and payloads that are no JSON object.

#include <QtEndian>
#include <QtTest>

#include "cast/chromecast/cast_frame.h"

using namespace corvane::cast;
using nlohmann::ordered_json;

namespace {

QByteArray lengthPrefix(quint32 length) {
    QByteArray prefix(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, prefix.data());
    return prefix;
}

castv2::CastMessage message(const QString& type, int requestId = 0) {
    ordered_json payload = {{"type", type.toStdString()}};
    if (requestId != 0) {
        payload["requestId"] = requestId;
    }
    return makeCastMessage(QStringLiteral("sender-7"), QStringLiteral("receiver-0"),
                           QStringLiteral("urn:x-cast:com.google.cast.receiver"), payload);
}

QString typeOf(const castv2::CastMessage& message) {
    const auto json = decodeCastJson(message);
    return json ? QString::fromStdString(json->payload.value("type", std::string())) : QString();
}

}  // namespace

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
        const int step = chunk == 0 ? int(stream.size()) : chunk;
        for (int at = 0; at < stream.size(); at += step) {
            QVERIFY(reader.feed(stream.mid(at, step), &out));
        }
        QCOMPARE(out.size(), 3);
        QCOMPARE(typeOf(out.at(0)), QStringLiteral("LAUNCH"));
        QCOMPARE(typeOf(out.at(1)), QStringLiteral("GET_STATUS"));
        QCOMPARE(typeOf(out.at(2)), QStringLiteral("STOP"));
        QCOMPARE(reader.buffered(), 0);
    }

    void largestFrameIsTaken() {
        // A frame of exactly 65,536 bytes is allowed.
        castv2::CastMessage big = message("X");
        std::string pad(65000, 'a');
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
        const std::string partialBytes = partial.SerializePartialAsString();
        const QByteArray frame =
            lengthPrefix(quint32(partialBytes.size())) + QByteArray::fromStdString(partialBytes);
        QVERIFY(!second.feed(frame, &out));
        QCOMPARE(second.error(), CastFrameReader::Error::BadMessage);
    }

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
    }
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
};

QTEST_GUILESS_MAIN(TestCastFrame)
#include "tst_cast_frame.moc"
