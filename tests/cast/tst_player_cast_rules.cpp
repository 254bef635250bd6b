// The cast service's rules as tables: the media type of a stream URL, the masking of
// stream URLs, DLNA times and XML values, the Chromecast version and its limit, and the
// Chromecast discovery's candidate test, description, eureka reading and picks.

#include <QTest>

#include "cast/discovery/ssdp.h"
#include "cast/discovery/windows_chromecast_discovery_provider.h"
#include "service/cast/cast_device_model.h"
#include "service/cast/player_cast_rules.h"
#include "small_stack.h"

using namespace corvane;
using namespace corvane::cast;
using namespace std::chrono_literals;

// Lets the enum be a test column and be fetched by QFETCH. The macro has to stand outside any
// namespace, with the full type name, and before the first use of the column.
Q_DECLARE_METATYPE(corvane::cast::CastMediaType)

namespace {

using Entries = QList<QPair<QString, QString>>;

// Sets the entries in the order given. The order counts: the version rows depend on which key
// comes first.
CastMetadata metadataOf(const Entries& entries) {
    CastMetadata metadata;
    for (const auto& entry : entries) {
        metadata.set(entry.first, entry.second);
    }
    return metadata;
}

// Stands for an absent value in the tables, so that it stays distinct from an empty one: an empty
// XML element gives "", a tag that is not found gives this.
const QString kNone = QStringLiteral("<none>");

// Turns an optional into plain text, so QCOMPARE can show both sides when a row fails.
QString orNone(const std::optional<QString>& value) {
    return value.value_or(kNone);
}

}  // namespace

// Most slots come in pairs, a table and a short body that runs one row. The functions get their
// texts and bytes directly, so a rule can be changed by editing its rows without any receiver
// taking part.
class TestPlayerCastRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows fix an order of decision: the extension of the last path segment, then a format
    // parameter, then type=hls in the query, then mp4 as the fallback. The reason is compared word
    // for word, so changing its Portuguese text means changing it here too.
    void inferMediaType_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<CastMediaType>("type");
        QTest::addColumn<QString>("reason");
        const auto ext = [](const char* e) { return QStringLiteral("extensao da source .") + e; };
        const auto param = [](const char* w) { return QStringLiteral("parametro da source ") + w; };
        const QString fallback = QStringLiteral("fallback sem extensao explicita");
        QTest::newRow("mkv by extension")
            << "http://h/movie/a/b/10.mkv" << CastMediaType::mkv << ext("mkv");
        QTest::newRow("path lower-cased")
            << "http://h/stream.M3U8" << CastMediaType::hls << ext("m3u8");
        QTest::newRow("output parameter")
            << "http://h/get.php?x=1&output=m3u8" << CastMediaType::hls << param("m3u8");
        // Not one of the format keys but a test of its own, tried after them, so the reason quotes
        // the whole pair instead of a word.
        QTest::newRow("type=hls") << "http://h/play?type=hls" << CastMediaType::hls
                                  << "parametro da source type=hls";
        // A /live/ folder is no hint of the container: without an extension or parameter the
        // answer is still mp4.
        QTest::newRow("live without extension")
            << "http://h/live/a/b/77" << CastMediaType::mp4 << fallback;
        QTest::newRow("segment ending in a dot")
            << "http://h/dir/file." << CastMediaType::mp4 << fallback;
        QTest::newRow("extension wins over parameter")
            << "http://h/v.ts?output=m3u8" << CastMediaType::mpegTs << ext("ts");
        // The dot of v1.2 lies in a folder. Looking for the last dot in the whole path would take
        // "2/stream" for an extension.
        QTest::newRow("dot in a folder only")
            << "http://h/v1.2/stream" << CastMediaType::mp4 << fallback;
        // Every known word, as an extension and as a format word.
        const QList<QPair<const char*, CastMediaType>> words = {
            {"m3u8", CastMediaType::hls},    {"hls", CastMediaType::hls},
            {"mkv", CastMediaType::mkv},     {"matroska", CastMediaType::mkv},
            {"ts", CastMediaType::mpegTs},   {"mpegts", CastMediaType::mpegTs},
            {"m2ts", CastMediaType::mpegTs}, {"mp4", CastMediaType::mp4},
            {"m4v", CastMediaType::mp4},     {"mov", CastMediaType::mp4},
        };
        // Ten words, two rows each. The reason keeps the word as the URL has it, not the type it
        // maps to: f.matroska gives mkv with the reason ".matroska".
        for (const auto& [word, type] : words) {
            QTest::addRow("extension %s", word)
                << QStringLiteral("http://h/f.%1").arg(QLatin1String(word)) << type << ext(word);
            QTest::addRow("format %s", word)
                << QStringLiteral("http://h/get.php?format=%1").arg(QLatin1String(word)) << type
                << param(word);
        }
        // The other four parameter names that carry a format; "format" itself is covered by the
        // loop above.
        for (const char* key : {"output", "container", "container_extension", "extension"}) {
            QTest::addRow("key %s", key)
                << QStringLiteral("http://h/get.php?%1=mkv").arg(QLatin1String(key))
                << CastMediaType::mkv << param("mkv");
        }
        // First in the function's own order of keys, not in the URL's: format=mkv is written first
        // here, yet output=ts decides.
        QTest::newRow("first present key wins")
            << "http://h/get.php?format=mkv&output=ts" << CastMediaType::mpegTs << param("ts");
        QTest::newRow("parameter case")
            << "http://h/get.php?OUTPUT=M3U8" << CastMediaType::hls << param("m3u8");
        // A format key with an unknown word does not end the search: php maps to nothing, so
        // type=hls is still looked for.
        QTest::newRow("unknown format, then type=hls")
            << "http://h/get.php?output=php&type=hls" << CastMediaType::hls
            << "parametro da source type=hls";
        QTest::newRow("unknown format word")
            << "http://h/get.php?output=flv" << CastMediaType::mp4 << fallback;
        // type=hls is looked for in the encoded query: an encoded "=" is not one.
        QTest::newRow("encoded query")
            << "http://h/get.php?x=type%3Dhls" << CastMediaType::mp4 << fallback;
        // The host's bracket is never closed, so QUrl rejects the address. The extension is
        // expected all the same, which means that an invalid URL may not simply end in the
        // fallback.
        QTest::newRow("URL that does not parse")
            << "http://[bad/x.mkv" << CastMediaType::mkv << ext("mkv");
    }
    void inferMediaType() {
        QFETCH(QString, url);
        QFETCH(CastMediaType, type);
        QFETCH(QString, reason);
        const auto inferred = castrules::inferMediaType(url);
        // Compared by name, so a failed row prints the two types in words.
        QCOMPARE(castMediaTypeName(inferred.type), castMediaTypeName(type));
        QCOMPARE(inferred.reason, reason);
    }

    // Takes a path, not a URL, and looks at the text after the last slash alone. No text after the
    // last dot means no extension, not an empty one.
    void sourceExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "/a/b.mp4"
                               << "mp4";
        QTest::newRow("last dot") << "/a/b.tar.gz"
                                  << "gz";
        QTest::newRow("no dot") << "/a/b" << kNone;
        QTest::newRow("dot last") << "/a/b." << kNone;
        // The last segment is empty after the slash, so the .mkv before it belongs to a folder.
        QTest::newRow("trailing slash") << "/a.mkv/" << kNone;
        QTest::newRow("trimmed") << "/a/b. ts "
                                 << "ts";
    }
    void sourceExtension() {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QCOMPARE(orNone(castrules::sourceExtension(path)), extension);
    }

    // The rows expect the host and port to survive, so a log still tells which server was meant,
    // while user info, path and query are dropped.
    void redactUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("redacted");
        // Every form of a list link is shown by its scheme, host and port alone.
        QTest::newRow("query credentials")
            << "http://h/get.php?username=joe&password=s3cr3t&type=m3u"
            << "http://h/...";
        QTest::newRow("any letter case") << "http://h/g?USERNAME=Joe&Password=x"
                                         << "http://h/...";
        QTest::newRow("live path") << "http://h:8080/live/joe/s3cr3t/77.ts"
                                   << "http://h:8080/...";
        QTest::newRow("movie path, capitals") << "http://h/MOVIE/u/p/1.mkv"
                                              << "http://h/...";
        QTest::newRow("series path") << "http://h/series/u/p/1/2.mp4"
                                     << "http://h/...";
        // No word such as live or movie marks this path, yet its segments hold a user and a
        // password. Masking by known folder names alone would let them through.
        QTest::newRow("short list form") << "http://h:8080/joe/s3cr3t/77"
                                         << "http://h:8080/...";
        QTest::newRow("timeshift") << "http://h:8080/timeshift/joe/s3cr3t/60/2026-12-01:20-00/77.ts"
                                   << "http://h:8080/...";
        // The name and password before the @ go as well; cutting just the path would leave them in
        // the text.
        QTest::newRow("user info") << "http://joe:pw@h/x.mp4"
                                   << "http://h/...";
        // The harmless q=1 goes together with the token: the query is replaced whole, not key by
        // key.
        QTest::newRow("token key") << "http://h/x.m3u8?token=abc123&q=1"
                                   << "http://h/...";
        // Nothing follows the port, so nothing is hidden and no "/..." is added.
        QTest::newRow("host and port only") << "http://h:8080"
                                            << "http://h:8080";
        // A failure text that quotes the URL keeps its words.
        QTest::newRow("inside a failure text")
            << "Falha ao abrir http://h:8080/joe/s3cr3t/77 no receptor"
            << "Falha ao abrir http://h:8080/... no receptor";
        // With no scheme there is no host to cut after. The two segments following live are
        // starred instead, and the file name stays.
        QTest::newRow("list path without a scheme") << "GET /live/joe/s3cr3t/77.ts falhou"
                                                    << "GET /live/***/***/77.ts falhou";
    }
    void redactUrl() {
        QFETCH(QString, url);
        QFETCH(QString, redacted);
        QCOMPARE(castrules::redactUrl(url), redacted);
    }

    // A time needs at least three parts, and a total of zero counts as no time. So 1:02:03.500 is
    // 3600 + 120 + 3 = 3723 seconds, with the fraction cut off.
    void parseDlnaDuration_data() {
        QTest::addColumn<QString>("text");    // "<none>": no text at all
        QTest::addColumn<qint64>("seconds");  // -1: none
        QTest::newRow("fractions dropped") << "1:02:03.500" << qint64(3723);
        // Not taken as minutes and seconds: a guess could be wrong by a factor of 60.
        QTest::newRow("two parts") << "12:34" << qint64(-1);
        // Zero and missing look alike to the caller. The "zero" row of the service's
        // positionReading, which expects no position, agrees with this.
        QTest::newRow("0:00:00") << "0:00:00" << qint64(-1);
        QTest::newRow("00:00:00") << "00:00:00" << qint64(-1);
        QTest::newRow("NOT_IMPLEMENTED") << "NOT_IMPLEMENTED" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("missing") << kNone << qint64(-1);
        // An unreadable part counts 0 and does not spoil the rest: 0 + 60 + 2 = 62.
        QTest::newRow("hours not a number") << "x:01:02" << qint64(62);
        QTest::newRow("one second") << "0:00:01" << qint64(1);
        QTest::newRow("long") << "10:00:00" << qint64(36000);
        // The fourth part is ignored and single digits are accepted: 3600 + 120 + 3.
        QTest::newRow("first three parts") << "1:2:3:4" << qint64(3723);
        // A renderer's numbers are range-checked before they are multiplied.
        QTest::newRow("largest parts")
            << "999999:999999:999999" << qint64(999999) * 3600 + 999999 * 60 + 999999;
        // One more than 999999, the largest part taken in the row above, whose total is 3660996339
        // seconds. A part out of range refuses the whole time instead of being clamped.
        QTest::newRow("hours past the limit") << "1000000:00:00" << qint64(-1);
        // This is 2^63 - 1, which still fits a qint64 and so parses. Multiplied by 3600 it would
        // overflow, which is undefined for signed numbers, so the range check has to come first.
        // The next two rows do the same for minutes and seconds.
        QTest::newRow("hours near 2^63") << "9223372036854775807:00:00" << qint64(-1);
        QTest::newRow("minutes near 2^63") << "0:9223372036854775807:00" << qint64(-1);
        QTest::newRow("seconds near 2^63") << "0:00:9223372036854775807.5" << qint64(-1);
        // Parses as -2 and falls below the range, so no negative time comes out.
        QTest::newRow("negative hours") << "-2:00:00" << qint64(-1);
        // Too long to be a number at all: the part counts 0, as any unreadable part.
        QTest::newRow("hours past 2^63") << "99999999999999999999:00:05" << qint64(5);
    }
    void parseDlnaDuration() {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        // The marker becomes an empty optional, so that "no text" and "empty text" take separate
        // rows, though both give no time.
        const auto parsed = castrules::parseDlnaDuration(text == kNone ? std::optional<QString>()
                                                                       : std::optional(text));
        // -1 can stand for "none" because negative parts are refused and no real result has that
        // value.
        QCOMPARE(parsed ? parsed->count() : qint64(-1), seconds);
    }

    // The tag has to appear bare and exactly as asked. That is narrower than XML: a prefix, an
    // attribute or another letter case makes the value absent, even though an XML reader would
    // accept the element.
    void extractXmlValue_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "<a>x</a>"
                               << "a"
                               << "x";
        QTest::newRow("trimmed") << "<RelTime> 0:01:00 </RelTime>"
                                 << "RelTime"
                                 << "0:01:00";
        QTest::newRow("prefix") << "<u:RelTime>0:01:00</u:RelTime>"
                                << "RelTime" << kNone;
        QTest::newRow("attributes") << "<RelTime a=\"1\">0:01:00</RelTime>"
                                    << "RelTime" << kNone;
        QTest::newRow("letter case") << "<reltime>0:01:00</reltime>"
                                     << "RelTime" << kNone;
        QTest::newRow("first of two") << "<a>1</a><a>2</a>"
                                      << "a"
                                      << "1";
        QTest::newRow("empty element") << "<a></a>"
                                       << "a"
                                       << "";
        // An element with markup inside has no plain value, so neither the inner tags nor the x
        // are handed out.
        QTest::newRow("child elements") << "<a><b>x</b></a>"
                                        << "a" << kNone;
        // The dot in the tag is an ordinary character: a.b gives its own x, not the y of acb.
        QTest::newRow("tag with regex symbols") << "<a.b>x</a.b><acb>y</acb>"
                                                << "a.b"
                                                << "x";
    }
    void extractXmlValue() {
        QFETCH(QString, xml);
        QFETCH(QString, tag);
        QFETCH(QString, value);
        QCOMPARE(orNone(castrules::extractXmlValue(xml, tag)), value);
    }

    void soapBodyIsExact() {
        // Compared byte for byte, down to the missing line breaks. The action name stands in both
        // the opening and the closing tag, and the instance is 0. The service test checks its
        // requests against this helper, so a change here changes what renderers receive.
        QCOMPARE(castrules::avTransportInstanceBody(QStringLiteral("GetTransportInfo")),
                 QByteArray("<?xml version=\"1.0\"?><s:Envelope "
                            "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                            "<s:Body><u:GetTransportInfo "
                            "xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">"
                            "<InstanceID>0</InstanceID></u:GetTransportInfo></s:Body>"
                            "</s:Envelope>"));
    }

    // A CrKey/ in some value comes first; failing that, an entry counts if its key looks like a
    // version key and its value holds a dotted number. The device is limited when the number found
    // is below 2.
    void chromecastVersion_data() {
        QTest::addColumn<bool>("chromecast");
        QTest::addColumn<Entries>("metadata");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("limited");
        using E = Entries;
        // The whole dotted run is kept, not just its first two parts; the leading 1 makes the
        // device limited.
        QTest::newRow("CrKey in a value")
            << true << E{{"server", "Linux/3.8 UPnP/1.0 CrKey/1.56.500000"}} << "1.56.500000"
            << true;
        QTest::newRow("CrKey any case") << true << E{{"x", "crkey/1.50.1"}} << "1.50.1" << true;
        QTest::newRow("CrKey of two parts") << true << E{{"x", "CrKey/2.1"}} << "2.1" << false;
        QTest::newRow("cast key") << true << E{{"cast_build_revision", "3.72.414186"}}
                                  << "3.72.414186" << false;
        // Below 2 is limited, whichever entry gave the version.
        QTest::newRow("build key 1.68.1") << true << E{{"build", "1.68.1"}} << "1.68.1" << true;
        QTest::newRow("build key 2.68.1") << true << E{{"build", "2.68.1"}} << "2.68.1" << false;
        // build_version comes first in the metadata, but a CrKey anywhere outranks it: 1.40 is
        // expected, not 3.1.
        QTest::newRow("CrKey before an earlier key")
            << true << E{{"build_version", "3.1"}, {"server", "CrKey/1.40"}} << "1.40" << true;
        // The blank version is skipped and the 9.9 under firmware passed over. Release matches in
        // spite of its capital, and 2.0 is taken out of "r 2.0" before build is reached. 2.0 is
        // not below 2, so there is no limit.
        QTest::newRow("first matching key")
            << true
            << E{{"version", "  "}, {"firmware", "9.9"}, {"Release", "r 2.0"}, {"build", "1.0"}}
            << "2.0" << false;
        // 12 has no dot and is not taken as a version. An unknown version does not make a device
        // limited.
        QTest::newRow("key without a dotted number")
            << true << E{{"version", "12"}} << kNone << false;
        // The value has a dotted number, but name is no version key; otherwise a room called "Sala
        // 1.2" would pass for an old Chromecast.
        QTest::newRow("nothing version-like") << true << E{{"name", "Sala 1.2"}} << kNone << false;
        QTest::newRow("no metadata") << true << E{} << kNone << false;
        // The protocol is checked before the metadata: a DLNA device has no Chromecast version
        // even if its server text names one.
        QTest::newRow("DLNA never")
            << false << E{{"server", "CrKey/1.56.500000"}} << kNone << false;
    }
    void chromecastVersion() {
        QFETCH(bool, chromecast);
        QFETCH(Entries, metadata);
        QFETCH(QString, version);
        QFETCH(bool, limited);
        CastReceiverDevice device;
        device.protocol = chromecast ? CastProtocol::Chromecast : CastProtocol::Dlna;
        device.metadata = metadataOf(metadata);
        // Built the way the app gets a model, from a receiver record, so the row covers the
        // metadata's way into the model as well as the version rule.
        const CastDeviceModel model = CastDeviceModel::fromDevice(device);
        QCOMPARE(orNone(model.chromecastVersion()), version);
        QCOMPARE(model.hasLimitedChromecastCompatibility(), limited);
    }

    // Identity and address are carried over unchanged, and the capability follows from the
    // protocol. The texts have the enum's name in front and lower-case values, and are compared in
    // full.
    void deviceModelFromDevice() {
        CastReceiverDevice device;
        device.id = QStringLiteral("uuid:1");
        device.name = QStringLiteral("Sala");
        device.protocol = CastProtocol::AirPlay;
        device.address = QStringLiteral("127.0.0.9");
        const auto model = CastDeviceModel::fromDevice(device);
        QCOMPARE(model.id, device.id);
        QCOMPARE(model.name, device.name);
        QCOMPARE(castCapabilityText(model.capability), QStringLiteral("CastCapability.airplay"));
        QCOMPARE(model.address, device.address);
        QCOMPARE(castCapabilityText(castCapabilityFor(CastProtocol::Chromecast)),
                 QStringLiteral("CastCapability.chromecast"));
        QCOMPARE(castCapabilityText(castCapabilityFor(CastProtocol::Dlna)),
                 QStringLiteral("CastCapability.dlna"));
        QCOMPARE(castSessionStatusText(castSessionStatusFor(CastSessionState::buffering)),
                 QStringLiteral("CastSessionStatus.buffering"));
    }

    // An answer is a candidate by either of two signs: the location's port is 8008, 8009 or the
    // one set, or the text has a telling word such as google, chromecast, eureka or the DIAL
    // service, in any letter case.
    void candidate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint16>("castPort");
        QTest::addColumn<bool>("candidate");
        // Builds an SSDP answer in which the location and one further header vary. SSDP ends its
        // lines with CR LF, hence the explicit \r\n.
        const auto answer = [](const QString& location, const QString& extra) {
            return QStringLiteral("HTTP/1.1 200 OK\r\nLOCATION: ") + location +
                   QStringLiteral("\r\n") + extra + QStringLiteral("\r\n");
        };
        QTest::newRow("port 8008, no keyword")
            << answer("http://127.0.0.2:8008/desc.xml", "SERVER: Linux") << quint16(8009) << true;
        QTest::newRow("port 8009, no keyword")
            << answer("http://127.0.0.2:8009/desc.xml", "SERVER: Linux") << quint16(8009) << true;
        QTest::newRow("the port the app is set to, no keyword")
            << answer("http://127.0.0.2:40123/desc.xml", "SERVER: Linux") << quint16(40123) << true;
        // 8008 stays accepted when a different port is set: the setting adds a port and does not
        // replace the usual ones.
        QTest::newRow("8008 with another port set")
            << answer("http://127.0.0.2:8008/desc.xml", "SERVER: Linux") << quint16(40123) << true;
        // One off the port that is set and with no telling word, so it is refused: the ports are
        // compared exactly, not as a range.
        QTest::newRow("another port than the one set")
            << answer("http://127.0.0.2:40124/desc.xml", "SERVER: Linux") << quint16(40123)
            << false;
        // UPnP in the server text is no sign of a Chromecast, since other UPnP devices such as
        // routers and televisions send it too.
        QTest::newRow("port 80, no keyword")
            << answer("http://127.0.0.2:80/desc.xml", "SERVER: Linux UPnP/1.0") << quint16(8009)
            << false;
        // QUrl gives -1 as the port when the address names none, which equals none of the accepted
        // ports.
        QTest::newRow("default port, no keyword")
            << answer("http://127.0.0.2/desc.xml", "SERVER: Linux") << quint16(8009) << false;
        QTest::newRow("USN with Google")
            << answer("http://127.0.0.2:49152/d.xml", "USN: uuid:GoOgLe-TV") << quint16(8009)
            << true;
        QTest::newRow("SERVER with GOOGLE")
            << answer("http://127.0.0.2:49152/d.xml", "SERVER: GOOGLE tv") << quint16(8009) << true;
        QTest::newRow("DIAL search target")
            << answer("http://127.0.0.2:49152/d.xml", "ST: urn:dial-multiscreen-org:service:dial:1")
            << quint16(8009) << true;
        QTest::newRow("eureka in the path")
            << answer("http://127.0.0.2:49152/eureka.xml", "") << quint16(8009) << true;
        // The word stands in a header other than SERVER, USN or ST, so testing just those three
        // would miss this device.
        QTest::newRow("chromecast in another header")
            << answer("http://127.0.0.2:49152/d.xml", "X-MODEL: Chromecast Ultra") << quint16(8009)
            << true;
    }
    void candidate() {
        QFETCH(QString, text);
        QFETCH(quint16, castPort);
        QFETCH(bool, candidate);
        // The headers come from the real parser, and the location is looked up in small letters
        // although the answer writes LOCATION. A change to how the parser stores names would show
        // up here.
        const CastMetadata headers = parseSsdpHeaders(text);
        const QUrl location(headers.value(QStringLiteral("location")).value_or(QString()));
        QCOMPARE(looksLikeCastCandidate(text, headers, location, castPort), candidate);
    }

    // The name is the friendlyName, else a SERVER text that mentions google, else "Chromecast"
    // with the address. The id is the UDN, else the USN, else "chromecast-" with the address.
    // Values are trimmed, and a blank one counts as absent.
    void picks_data() {
        QTest::addColumn<QString>("friendlyName");  // "<none>": absent
        QTest::addColumn<QString>("udn");
        QTest::addColumn<Entries>("headers");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        using E = Entries;
        QTest::newRow("description wins")
            << " Sala "
            << " uuid:1 " << E{{"server", "Google"}, {"usn", "uuid:usn"}} << "Sala"
            << "uuid:1";
        QTest::newRow("server with google, usn")
            << kNone << kNone << E{{"server", " Linux Google Cast "}, {"usn", " uuid:usn "}}
            << "Linux Google Cast"
            << "uuid:usn";
        // Blank texts are present but useless, so both picks go on to the headers. google is found
        // in any letter case, while the name keeps the spelling received.
        QTest::newRow("blank description values")
            << "  "
            << "  " << E{{"server", "gOOgle"}, {"usn", "u"}} << "gOOgle"
            << "u";
        // A SERVER text without google says nothing about the device, so it does not become its
        // name.
        QTest::newRow("address only")
            << kNone << kNone << E{{"server", "Linux"}} << "Chromecast 127.0.0.2"
            << "chromecast-127.0.0.2";
        QTest::newRow("empty usn") << kNone << kNone << E{{"usn", "  "}} << "Chromecast 127.0.0.2"
                                   << "chromecast-127.0.0.2";
    }
    void picks() {
        QFETCH(QString, friendlyName);
        QFETCH(QString, udn);
        QFETCH(Entries, headers);
        QFETCH(QString, name);
        QFETCH(QString, id);
        ChromecastDescription description;
        // Leaves the field unset for the marker, so an absent element and a blank one are tested
        // as two different cases.
        if (friendlyName != kNone) {
            description.friendlyName = friendlyName;
        }
        if (udn != kNone) {
            description.udn = udn;
        }
        const CastMetadata metadata = metadataOf(headers);
        const QString ip = QStringLiteral("127.0.0.2");
        QCOMPARE(pickChromecastName(description, metadata, ip), name);
        QCOMPARE(pickChromecastId(description, metadata, ip), id);
    }

    void descriptionReading() {
        // Tags are matched here in any letter case, unlike in extractXmlValue, so the two are not
        // interchangeable. The first friendlyName wins, and the line breaks around it are trimmed.
        const auto full = ChromecastDescription::fromXml(QStringLiteral(
            "<root><device><FRIENDLYNAME>\n  Sala\n</FRIENDLYNAME><manufacturer>Google Inc."
            "</manufacturer><modelName>Eureka Dongle</modelName><udn>uuid:1</udn>"
            "<friendlyName>second</friendlyName></device></root>"));
        QCOMPARE(orNone(full.friendlyName), QStringLiteral("Sala"));
        QCOMPARE(orNone(full.manufacturer), QStringLiteral("Google Inc."));
        QCOMPARE(orNone(full.modelName), QStringLiteral("Eureka Dongle"));
        QCOMPARE(orNone(full.udn), QStringLiteral("uuid:1"));
        // A text without the elements gives a description with its four fields empty, which lets
        // the picks fall back to the headers and the address.
        const auto none = ChromecastDescription::fromXml(QStringLiteral("not xml at all"));
        QVERIFY(!none.friendlyName && !none.manufacturer && !none.modelName && !none.udn);
    }

    void eurekaReading_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Entries>("entries");
        using E = Entries;
        // The members are expected in the order of the body, which is not alphabetical, so a
        // reader that sorts its keys as QJsonObject does would fail. Whole numbers come without a
        // decimal point, and a nested value is kept as compact JSON text.
        QTest::newRow("object") << QByteArray(R"({"name":"Sala","version":12,"ratio":1.5,)"
                                              R"("on":true,"nested":{"a":[1]}})")
                                << E{{"name", "Sala"},
                                     {"version", "12"},
                                     {"ratio", "1.5"},
                                     {"on", "true"},
                                     {"nested", R"({"a":[1]})"}};
        QTest::newRow("empty name kept") << QByteArray(R"({"name":""})") << E{{"name", ""}};
        // Valid JSON, but the top level has to be an object; the object inside the list is not
        // searched.
        QTest::newRow("list") << QByteArray(R"([{"name":"x"}])") << E{};
        QTest::newRow("invalid JSON") << QByteArray(R"({"name":)") << E{};
        // The byte 0xff cannot occur in UTF-8. The body is refused whole, not read with a
        // replacement character in the name.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"name\":\"Sala \xff\"}") << E{};
        QTest::newRow("empty body") << QByteArray() << E{};
    }
    void eurekaReading() {
        QFETCH(QByteArray, body);
        QFETCH(Entries, entries);
        QCOMPARE(readEurekaInfo(body).entries(), entries);
    }

    // Answers a hostile device on the LAN can give: refused whole, or read with every
    // key and value cut to its cap and no more than the entry cap.
    void eurekaHostile_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("name");
        // Length of the longest value kept, and 0 for a refused body. It is compared for equality,
        // so a cut that is too short fails as well as one that is too long.
        QTest::addColumn<int>("longestValue");
        const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };
        // About 200 KB of nesting, under the size cap: this used to overflow the stack.
        QTest::newRow("deep, 200 KB")
            << bytes(test::deeplyNested(100000, R"({"name":"x","a":)")) << 0 << kNone << 0;
        // With the row after it this pins the depth limit: 64 levels are refused, 63 are taken.
        // The name stands before the nested part and is lost too, since a refused body leaves no
        // partial result.
        QTest::newRow("one level past the limit")
            << bytes(test::deeplyNested(64, R"({"name":"x","a":)")) << 0 << kNone << 0;
        // Two entries, the name and the nested value as text: 63 levels at two brackets each make
        // 126 characters.
        QTest::newRow("deepest taken")
            << bytes(test::deeplyNested(63, R"({"name":"x","a":)")) << 2 << "x" << 126;
        // The padding alone is as long as the size cap, so the text around it takes the body over
        // whatever the cap is set to.
        QTest::newRow("over the size cap")
            << QByteArray(R"({"name":"x","pad":")" + QByteArray(kMaxEurekaBytes, 'p') + R"("})")
            << 0 << kNone << 0;
        // Cut, not refused. The name has a cap of its own, apart from the one used for the other
        // values in the rows below.
        QTest::newRow("long name")
            << QByteArray(R"({"name":")" + QByteArray(100000, 'N') + R"("})") << 1
            << QString(kMaxDeviceNameChars, QLatin1Char('N')) << int(kMaxDeviceNameChars);
        QTest::newRow("long value")
            << QByteArray(R"({"name":"x","build_version":")" + QByteArray(200000, '7') + R"("})")
            << 2 << "x" << int(kMaxReceiverTextChars);
        // The list becomes 40001 characters of text: 20000 ones, 19999 commas and two brackets.
        // The cap applies to that text, so what is kept may be broken off in mid-list and is no
        // longer valid JSON.
        QByteArray nested = R"({"name":"x","list":[)";
        for (int i = 0; i < 20000; ++i) {
            nested += i == 0 ? "1" : ",1";
        }
        nested += "]}";
        QTest::newRow("long nested value") << nested << 2 << "x" << int(kMaxReceiverTextChars);
        QByteArray many = "{";
        for (int i = 0; i < 5000; ++i) {
            many += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
        }
        many += "}";
        // The members count up from 0, so 3 is the number of digits in the highest one kept. It
        // holds while the first members are kept and the entry cap lies between 101 and 1000; a
        // cap outside that range needs another number here.
        QTest::newRow("many members") << many << int(kMaxEurekaEntries) << kNone << 3;
        // The entry survives with its key cut; the test body checks the key's length against its
        // cap.
        QTest::newRow("long key") << QByteArray("{\"" + QByteArray(50000, 'k') + "\":1}") << 1
                                  << kNone << 1;
    }
    void eurekaHostile() {
        QFETCH(QByteArray, body);
        QFETCH(int, entries);
        QFETCH(QString, name);
        QFETCH(int, longestValue);
        const CastMetadata read = readEurekaInfo(body);
        QCOMPARE(read.size(), qsizetype(entries));
        QCOMPARE(orNone(read.value(QStringLiteral("name"))), name);
        // Starts at 0, so a refused body, which has no entries to loop over, matches the 0 in its
        // row.
        qsizetype longest = 0;
        for (const auto& [key, value] : read.entries()) {
            QVERIFY(key.size() <= kMaxMetadataKeyChars);
            longest = std::max(longest, value.size());
        }
        QCOMPARE(longest, qsizetype(longestValue));
    }

    // The "deep, 200 KB" body again, read with little stack to spare. A reader that goes one call
    // deeper per level could get through on a roomy stack, so the table row alone might not show
    // it.
    void eurekaDeepRefusedOnASmallStack() {
        const QByteArray body =
            QByteArray::fromStdString(test::deeplyNested(100000, R"({"name":"x","a":)"));
        // Shows that the body tests the depth limit: it is long enough to be truly deep, yet below
        // the size cap, which would otherwise refuse it before the nesting mattered.
        QVERIFY(body.size() > 190 * 1024 && body.size() < kMaxEurekaBytes);
        // A size is never negative, so a 0 afterwards proves that the reading ran and returned.
        qsizetype entries = -1;
        // The body is built beforehand on the normal stack, so the small one is spent on the
        // reading alone.
        QVERIFY(test::runOnSmallStack([&] { entries = readEurekaInfo(body).size(); }));
        QCOMPARE(entries, qsizetype(0));
    }
};

// Supplies main() with a QCoreApplication, so the tests need no display. The .moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPlayerCastRules)
#include "tst_player_cast_rules.moc"
