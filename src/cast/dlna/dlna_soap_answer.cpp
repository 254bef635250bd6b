/*
 * Reads a renderer's answers, with failure told by an empty optional and not by an exception.
 * readSoapAnswer accepts only a whole, well-formed envelope, while readUpnpErrorCode scans for one
 * element at any depth, so it works on a fault whatever its layout. parseDlnaTime checks each
 * field's range before it does any arithmetic.
 */
#include "cast/dlna/dlna_soap_answer.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <limits>

namespace corvane::cast {

std::optional<QHash<QString, QString>> readSoapAnswer(const QByteArray& body) {
    QXmlStreamReader xml(body);
    // Steps down three levels by local name, so the prefixes do not matter; the action element's
    // own name is not checked.
    if (!xml.readNextStartElement() || xml.name() != u"Envelope" || !xml.readNextStartElement() ||
        xml.name() != u"Body" || !xml.readNextStartElement()) {
        return std::nullopt;
    }
    QHash<QString, QString> values;
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        const QString value = xml.readElementText(QXmlStreamReader::SkipChildElements);
        // The first of two children with the same name wins.
        if (!values.contains(name)) {
            values.insert(name, value);
        }
    }
    // Reads on to the document's end, so that a body cut off after the values is still refused.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    if (xml.hasError()) {
        return std::nullopt;
    }
    return values;
}

std::optional<int> readUpnpErrorCode(const QByteArray& body) {
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"errorCode") {
            bool ok = false;
            // The first errorCode decides: if it is not a number, the search does not go on.
            const int code = xml.readElementText().trimmed().toInt(&ok);
            if (ok) {
                return code;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::chrono::milliseconds> parseDlnaTime(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    bool hOk = false, mOk = false, sOk = false;
    const qint64 hours = parts.at(0).toLongLong(&hOk);
    const qint64 minutes = parts.at(1).toLongLong(&mOk);
    const double seconds = parts.at(2).toDouble(&sOk);
    // The hours are the renderer's: past what milliseconds can hold they are refused, not
    // overflowed; "nan" passes no comparison, so the seconds' range is checked as a whole.
    constexpr qint64 kMaxHours = std::numeric_limits<qint64>::max() / 3600000 - 1;
    // The hour taken off kMaxHours leaves room for the minutes and seconds added below.
    if (!hOk || !mOk || !sOk || hours < 0 || hours > kMaxHours || minutes < 0 || minutes > 59 ||
        !(seconds >= 0 && seconds < 60)) {
        return std::nullopt;
    }
    // "0:01:02.5" gives 60000 + 2500 = 62500 ms.
    return std::chrono::milliseconds(hours * 3600000 + minutes * 60000 +
                                     static_cast<qint64>(seconds * 1000));
}

}  // namespace corvane::cast
