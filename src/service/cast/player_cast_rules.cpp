/*
 * Works out, from text alone, what a stream URL holds, how it may appear in messages and what a
 * DLNA renderer answered. inferMediaType tries its clues from the most to the least specific and
 * passes path extensions and query values through one word table. The other functions mask URLs,
 * read times and XML values, and build the request envelope that the cast service posts. Nothing
 * is kept between calls except compiled patterns.
 */
#include "service/cast/player_cast_rules.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include "utils/redact.h"

namespace corvane::castrules {

using cast::CastMediaType;

// An unknown word gives none rather than a default, which lets inferMediaType move on to its next
// clue.
std::optional<CastMediaType> mediaTypeFromFormat(const QString& word) {
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("m3u8") || w == QLatin1String("hls")) {
        return CastMediaType::hls;
    }
    if (w == QLatin1String("mkv") || w == QLatin1String("matroska")) {
        return CastMediaType::mkv;
    }
    if (w == QLatin1String("ts") || w == QLatin1String("mpegts") || w == QLatin1String("m2ts")) {
        return CastMediaType::mpegTs;
    }
    if (w == QLatin1String("mp4") || w == QLatin1String("m4v") || w == QLatin1String("mov")) {
        return CastMediaType::mp4;
    }
    return std::nullopt;
}

std::optional<QString> sourceExtension(const QString& path) {
    // split keeps empty parts, so there is a last element even for an empty path.
    const QString last = path.split(QLatin1Char('/')).last();
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A final dot leaves no extension: "/a/77." gives none, while "/a/77.ts" gives "ts".
    if (dot < 0 || dot == last.size() - 1) {
        return std::nullopt;
    }
    return last.mid(dot + 1).trimmed();
}

InferredMediaType inferMediaType(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    QString path;
    QString query;
    QUrlQuery parameters;
    if (parsed.isValid()) {
        path = parsed.path(QUrl::FullyEncoded).toLower();
        query = parsed.query(QUrl::FullyEncoded).toLower();
        parameters = QUrlQuery(parsed.query(QUrl::FullyEncoded));
    } else {
        // Text that strict parsing rejects is searched whole as if it were a path; query and
        // parameters stay empty, so the later clues cannot match.
        path = url.toLower();
    }

    if (const auto extension = sourceExtension(path)) {
        // An unknown extension is no answer: for "/get.php?output=ts", "php" is passed over and
        // the parameter then gives mpegTs.
        if (const auto type = mediaTypeFromFormat(*extension)) {
            return {*type, QStringLiteral("extensao da source .") + *extension};
        }
    }

    std::optional<QString> format;
    const auto items = parameters.queryItems(QUrl::FullyDecoded);
    // The outer loop runs over the keys, so their order here decides and not the order in the URL:
    // "format=mp4&output=m3u8" gives hls. The first key present settles the value, even when the
    // word is unknown.
    for (const char* key : {"output", "container", "container_extension", "extension", "format"}) {
        for (const auto& item : items) {
            if (item.first.toLower() == QLatin1String(key)) {
                format = item.second.toLower();
                break;
            }
        }
        if (format) {
            break;
        }
    }
    if (format) {
        if (const auto type = mediaTypeFromFormat(*format)) {
            return {*type, QStringLiteral("parametro da source ") + *format};
        }
    }
    // A substring test on the lower-cased query, so a longer name ending in "type" matches as
    // well.
    if (query.contains(QLatin1String("type=hls"))) {
        return {CastMediaType::hls, QStringLiteral("parametro da source type=hls")};
    }
    return {CastMediaType::mp4, QStringLiteral("fallback sem extensao explicita")};
}

QString redactUrl(const QString& url) {
    static const QRegularExpression password(QStringLiteral("(password=)[^&]+"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression username(QStringLiteral("(username=)[^&]+"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression listPath(
        QStringLiteral("/(movie|series|live)/([^/]+)/([^/]+)/"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = url;
    out.replace(password, QStringLiteral("\\1***"));
    out.replace(username, QStringLiteral("\\1***"));
    out.replace(listPath, QStringLiteral("/\\1/***/***/"));
    // The short list form (/user/pass/77, /timeshift/user/pass/...) looks like any other
    // path: every URL is shown by its scheme, host and port alone.
    return corvane::describeUrlsIn(out);
}

// "1:02:03.500" gives 3600 + 120 + 3 = 3723 seconds, the fraction being cut off. Fewer than three
// parts is no reading; parts past the third are ignored. Minutes and seconds may exceed 59, so
// "0:90:00" gives 5400.
std::optional<std::chrono::seconds> parseDlnaDuration(const std::optional<QString>& text) {
    if (!text || text->isEmpty() || *text == QLatin1String("NOT_IMPLEMENTED") ||
        *text == QLatin1String("00:00:00") || *text == QLatin1String("0:00:00")) {
        return std::nullopt;
    }
    const QStringList parts = text->split(QLatin1Char(':'));
    if (parts.size() < 3) {
        return std::nullopt;
    }
    // A part that does not parse counts 0; one that parses outside 0..kMaxDlnaTimePart
    // (a renderer's nonsense, or a sum that would overflow) makes no reading at all.
    bool inRange = true;
    const auto whole = [&inRange](const QString& part) -> qint64 {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        if (!ok) {
            return 0;
        }
        if (value < 0 || value > kMaxDlnaTimePart) {
            inRange = false;
            return 0;
        }
        return value;
    };
    const qint64 hours = whole(parts.at(0));
    const qint64 minutes = whole(parts.at(1));
    const qint64 seconds = whole(parts.at(2).section(QLatin1Char('.'), 0, 0));
    if (!inRange) {
        return std::nullopt;
    }
    // With the three parts at their limit the sum is 999999 * 3661 = 3660996339, which needs the
    // 64-bit type.
    return std::chrono::seconds(hours * 3600 + minutes * 60 + seconds);
}

// The value runs up to the next "<", so an element with child elements does not match. An empty
// element gives an empty string, not none, and callers rely on that difference. XML entities are
// left undecoded.
std::optional<QString> extractXmlValue(const QString& xml, const QString& tag) {
    const QString escaped = QRegularExpression::escape(tag);
    const QRegularExpression pattern(QLatin1Char('<') + escaped + QStringLiteral(">([^<]*)</") +
                                     escaped + QLatin1Char('>'));
    const auto match = pattern.match(xml);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).trimmed();
}

// The action is inserted as given and must be a plain XML name. It and the service type have to
// agree with the SOAPACTION header that the cast service builds.
QByteArray avTransportInstanceBody(const QString& action) {
    const QByteArray name = action.toUtf8();
    return "<?xml version=\"1.0\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<s:Body><u:" +
           name + " xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">" +
           "<InstanceID>0</InstanceID></u:" + name + "></s:Body></s:Envelope>";
}

}  // namespace corvane::castrules
