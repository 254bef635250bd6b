/*
 * Turns one AVTransport action into an HTTP POST, and the outcome into a map of values or a
 * CastError. sendAvTransportAction wraps the arguments with avTransportEnvelope, waits for
 * castHttpExchange, and looks at the status before it reads the body as an answer.
 * didlLiteMetadata and formatDlnaTime make strings in the forms a renderer expects; passed as
 * arguments, they are escaped by the envelope's writer like other text. Nothing is kept between
 * calls, so each exchange stands alone.
 */
#include "cast/dlna/dlna_soap.h"

#include <QXmlStreamWriter>

namespace corvane::cast {

namespace {

const QString kSoapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kSoapEncoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kAvTransport = QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1");

// Takes just the action and a detail, which keeps addresses out of the text: Play with "HTTP 500"
// gives "DLNA Play falhou: HTTP 500".
QString failureText(const QString& action, const QString& detail) {
    return QStringLiteral("DLNA ") + action + QStringLiteral(" falhou: ") + detail;
}

}  // namespace

QByteArray avTransportEnvelope(const QString& action, const SoapArguments& arguments) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    // The declaration with its version alone, as renderers expect it.
    xml.writeProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\""));
    // Called before Envelope starts, so the declaration lands on Envelope; Body then finds the
    // prefix s through the same URI.
    xml.writeNamespace(kSoapNs, QStringLiteral("s"));
    xml.writeStartElement(kSoapNs, QStringLiteral("Envelope"));
    xml.writeAttribute(kSoapNs, QStringLiteral("encodingStyle"), kSoapEncoding);
    xml.writeStartElement(kSoapNs, QStringLiteral("Body"));
    // Declared on the action element itself: a declaration made before it would land on
    // s:Body.
    xml.writeStartElement(QStringLiteral("u:") + action);
    xml.writeAttribute(QStringLiteral("xmlns:u"), kAvTransport);
    for (const auto& argument : arguments) {
        // Argument names carry no prefix. A DIDL-Lite document passed as a value has its angle
        // brackets escaped, so it travels as text and not as child elements.
        xml.writeTextElement(argument.first, argument.second);
    }
    xml.writeEndDocument();
    // The writer ends the document with a line break; the envelope has no whitespace.
    if (bytes.endsWith('\n')) {
        bytes.chop(1);
    }
    return bytes;
}

QString dlnaMimeType(CastMediaType type) {
    switch (type) {
        case CastMediaType::hls:
            return QStringLiteral("application/x-mpegURL");
        case CastMediaType::mp4:
            return QStringLiteral("video/mp4");
        case CastMediaType::mkv:
            return QStringLiteral("video/x-matroska");
        case CastMediaType::mpegTs:
            return QStringLiteral("video/mp2t");
    }
    // Reached only by a value outside the enumerators above. Without a default case, the compiler
    // can warn when a new type is not handled.
    return QStringLiteral("video/mp4");
}

QString didlLiteMetadata(const CastMedia& media) {
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartElement(QStringLiteral("DIDL-Lite"));
    // The start tag is still open, so all three declarations land on DIDL-Lite, and the elements
    // below get their dc and upnp prefixes by URI.
    xml.writeDefaultNamespace(QStringLiteral("urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/"));
    xml.writeNamespace(QStringLiteral("http://purl.org/dc/elements/1.1/"), QStringLiteral("dc"));
    xml.writeNamespace(QStringLiteral("urn:schemas-upnp-org:metadata-1-0/upnp/"),
                       QStringLiteral("upnp"));
    xml.writeStartElement(QStringLiteral("item"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("parentID"), QStringLiteral("-1"));
    xml.writeAttribute(QStringLiteral("restricted"), QStringLiteral("1"));
    xml.writeTextElement(QStringLiteral("http://purl.org/dc/elements/1.1/"),
                         QStringLiteral("title"), media.title);
    xml.writeTextElement(QStringLiteral("urn:schemas-upnp-org:metadata-1-0/upnp/"),
                         QStringLiteral("class"), QStringLiteral("object.item.videoItem"));
    // A poster that is set but empty is left out, like a missing one.
    if (media.posterUrl && !media.posterUrl->isEmpty()) {
        xml.writeTextElement(QStringLiteral("urn:schemas-upnp-org:metadata-1-0/upnp/"),
                             QStringLiteral("albumArtURI"), *media.posterUrl);
    }
    xml.writeStartElement(QStringLiteral("res"));
    // For an mkv media this gives "http-get:*:video/x-matroska:*".
    xml.writeAttribute(
        QStringLiteral("protocolInfo"),
        QStringLiteral("http-get:*:") + dlnaMimeType(media.type) + QStringLiteral(":*"));
    xml.writeCharacters(media.url);
    xml.writeEndElement();
    xml.writeEndDocument();
    // Drops the line break that writeEndDocument adds.
    return text.trimmed();
}

// The parameters are taken by value because the coroutine's frame must own them while it is
// suspended in the exchange.
QCoro::Task<QHash<QString, QString>> sendAvTransportAction(QUrl controlUrl, QString action,
                                                           SoapArguments arguments,
                                                           HttpStageLimits limits) {
    CastHttpRequest request;
    request.url = controlUrl;
    request.verb = "POST";
    request.headers = {
        {"content-type", "text/xml; charset=\"utf-8\""},
        {"SOAPACTION", "\"" + kAvTransport.toUtf8() + "#" + action.toUtf8() + "\""},
    };
    request.body = avTransportEnvelope(action, arguments);
    CastHttpAnswer answer;
    try {
        answer = co_await castHttpExchange(request, limits);
    } catch (const CastHttpError& error) {
        if (error.kind() == CastHttpError::Kind::TooLarge) {
            throw CastError(failureText(action, QStringLiteral("resposta grande demais")));
        }
        if (error.kind() == CastHttpError::Kind::Refused) {
            throw CastError(failureText(action, QStringLiteral("endereco recusado")));
        }
        // Every other kind of exchange failure ends here, with a text that does not name the
        // action.
        throw CastError(QStringLiteral("Renderer DLNA nao respondeu"));
    }
    // This must come before readSoapAnswer: a fault is a well-formed envelope too, and its
    // children would pass for the action's values.
    if (answer.status >= 400) {
        QString detail = QStringLiteral("HTTP ") + QString::number(answer.status);
        if (const auto code = readUpnpErrorCode(answer.body)) {
            detail += QStringLiteral(" (UPnP ") + QString::number(*code) + QLatin1Char(')');
        }
        throw CastError(failureText(action, detail));
    }
    // An action that returns nothing gives an empty map, which is a success; only an empty
    // optional is a failure.
    auto values = readSoapAnswer(answer.body);
    if (!values) {
        throw CastError(failureText(action, QStringLiteral("resposta invalida")));
    }
    co_return *values;
}

// Hours are not padded and a negative time counts as zero: 3725 seconds give "1:02:05".
QString formatDlnaTime(std::chrono::seconds time) {
    const qint64 total = std::max<qint64>(0, time.count());
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace corvane::cast
