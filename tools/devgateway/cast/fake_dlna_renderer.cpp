/*
 * Plays the part of a DLNA renderer over HTTP on a loopback address: it serves a device
 * description, takes SOAP calls for AVTransport and fetches the media it is told to play. A
 * request enters at handle(); control calls go on to handleSoap(), which records and checks them,
 * applies scripted stalls and faults, and passes the rest to perform(). perform() runs the
 * transport state machine, where Play starts fetchMedia() and the end of that fetch decides
 * between PLAYING and STOPPED. The position is the sum of m_relBaseMs and, while PLAYING, the
 * running m_playClock, so changes of state go through setState() to keep the two in step. start()
 * has to come before the URLs are read, since they are built from the bound address and port.
 */
#include "cast/fake_dlna_renderer.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>

namespace devgw {

namespace {

const QString kSoapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kSoapEncoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kAvTransport = QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1");
// Sent with the XML answers and also compared byte for byte with the content type of incoming
// control calls, so a different case, spacing or quoting of the charset is reported as a problem.
const QByteArray kContentType = "text/xml; charset=\"utf-8\"";

// Hours are not padded, minutes and seconds take two digits: 3725 gives 3725 / 3600 = 1, (3725 /
// 60) % 60 = 2 and 3725 % 60 = 5, so "1:02:05".
QString formatTime(qint64 seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "H:MM:SS" (fractions allowed) in seconds, or -1.
qint64 parseTime(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3) {
        return -1;
    }
    bool h = false, m = false, s = false;
    const qint64 hours = parts.at(0).toLongLong(&h);
    const qint64 minutes = parts.at(1).toLongLong(&m);
    // The fraction is cut off, not rounded: "1:02:03.900" leaves 3 here and returns 3600 + 120 + 3
    // = 3723. An empty part fails the number conversion and so yields -1.
    const qint64 seconds = parts.at(2).section(QLatin1Char('.'), 0, 0).toLongLong(&s);
    if (!h || !m || !s || minutes > 59 || seconds > 59) {
        return -1;
    }
    return hours * 3600 + minutes * 60 + seconds;
}

}  // namespace

// The first argument with the name wins. A missing one comes back as a null string, which
// isEmpty() does not tell apart from an argument sent empty.
QString FakeDlnaRenderer::SoapCall::argument(const QString& name) const {
    for (const auto& entry : arguments) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return {};
}

FakeDlnaRenderer::FakeDlnaRenderer(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_server([this](const HttpRequest& request, std::shared_ptr<HttpExchange> exchange) {
          handle(request, exchange);
      }) {
    m_client = new QNetworkAccessManager(this);
    // The media is fetched directly, whatever proxy the application has set.
    m_client->setProxy(QNetworkProxy::NoProxy);
    // A redirect is not followed; its 3xx status then counts as a failed fetch in fetchMedia().
    m_client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

FakeDlnaRenderer::~FakeDlnaRenderer() {
    // Lets go of the exchanges kept unanswered by a stalled description or action before the
    // server is closed.
    m_held.clear();
    m_server.close();
}

quint16 FakeDlnaRenderer::start(const QHostAddress& address) {
    // Any address outside loopback is refused with 0 before anything listens, and m_address keeps
    // its former value.
    if (!address.isLoopback()) {
        return 0;
    }
    m_address = address;
    return m_server.listen(address, 0);
}

quint16 FakeDlnaRenderer::port() const {
    return m_server.port();
}

QString FakeDlnaRenderer::location() const {
    return QStringLiteral("http://%1:%2/desc/device.xml").arg(m_address.toString()).arg(port());
}

QString FakeDlnaRenderer::controlUrl() const {
    return QStringLiteral("http://%1:%2/dev/ctl/avt").arg(m_address.toString()).arg(port());
}

// The fault stays in force for each later call of the action until it is replaced or clearFaults()
// is called; setting it again overwrites the earlier pair.
void FakeDlnaRenderer::setFault(const QByteArray& action, int httpStatus, int upnpCode) {
    m_faults.insert(action, qMakePair(httpStatus, upnpCode));
}

void FakeDlnaRenderer::setStalled(const QByteArray& action, bool stalled) {
    // Removing first keeps the action in the list at most once, however often it is stalled, and
    // makes the call with false the way to lift a single stall.
    m_stalled.removeAll(action);
    if (stalled) {
        m_stalled.append(action);
    }
}

// Affects calls that arrive from now on. Exchanges already parked in m_held are not answered by
// this.
void FakeDlnaRenderer::clearFaults() {
    m_faults.clear();
    m_stalled.clear();
}

// In order of arrival, including calls that were refused, stalled or answered with a fault,
// because handleSoap() records a call before it judges it.
QList<QByteArray> FakeDlnaRenderer::actions() const {
    QList<QByteArray> names;
    for (const SoapCall& call : m_calls) {
        names << call.action;
    }
    return names;
}

// Adds the time since the clock last started to the stored base while playing; in the other states
// the base alone counts. With a base of 61500 ms and 700 ms on the clock the sum is 62200 ms,
// reported as 62.
qint64 FakeDlnaRenderer::relTimeSeconds() const {
    qint64 ms = m_relBaseMs;
    if (m_state == QStringLiteral("PLAYING") && m_playClock.isValid()) {
        ms += m_playClock.elapsed();
    }
    return ms / 1000;
}

void FakeDlnaRenderer::setState(const QString& state) {
    // On leaving PLAYING the elapsed time has to be folded into the base while m_state still holds
    // the old state; afterwards relTimeSeconds() ignores the clock and the time played would be
    // lost. Example: base 30000, paused after 5000 ms, gives 35000, and a later resume counts on
    // from there with a clock restarted at zero.
    if (m_state == QStringLiteral("PLAYING") && state != m_state && m_playClock.isValid()) {
        m_relBaseMs += m_playClock.elapsed();
    }
    if (state == QStringLiteral("PLAYING")) {
        m_playClock.start();
    }
    // Setting the same state again emits nothing. The member is updated before the signal, so a
    // directly connected slot already sees the new state.
    if (state != m_state) {
        m_state = state;
        emit stateChanged(state);
    }
}

void FakeDlnaRenderer::handle(const HttpRequest& request, std::shared_ptr<HttpExchange> exchange) {
    if (request.path == QStringLiteral("/desc/device.xml") && request.method == "GET") {
        // Counted before the stall check, so a request that is held without an answer is counted
        // too.
        ++m_descriptionRequests;
        if (m_descriptionStalled) {
            // Keeping the shared pointer keeps the exchange alive with no response, which the
            // client sees as a device that accepts the request and then says nothing.
            m_held.append(exchange);
            return;
        }
        exchange->respond(description());
        return;
    }
    // The method is not tested here, unlike for the other paths: a GET to the control URL reaches
    // handleSoap(), where it is recorded as a failed check instead of disappearing in a 404.
    if (request.path == QStringLiteral("/dev/ctl/avt")) {
        handleSoap(request, exchange);
        return;
    }
    if (request.path.startsWith(QStringLiteral("/media/")) && request.method == "GET") {
        // A stand-in stream, so the renderer can fetch "its" media from itself.
        m_mediaRequests.append(request.rawTarget);
        // The answer is a 200 with the whole 4096 bytes even when a range was asked for;
        // fetchMedia() accepts that as well as a 206.
        HttpResponse response = HttpResponse::text(200, QByteArray(4096, 'v'), "video/mp4");
        exchange->respond(response);
        return;
    }
    exchange->respond(HttpResponse::text(404, "not found"));
}

// Builds the device description, with the control URL written in the form the options ask for.
// Without a controlHost, each of the three forms resolves to the same /dev/ctl/avt address, so a
// sender has to apply the right base to reach it.
HttpResponse FakeDlnaRenderer::description() const {
    const QString origin = QStringLiteral("http://%1:%2").arg(m_address.toString()).arg(port());
    QString controlUrl;
    QString urlBase;
    switch (m_options.form) {
        case ControlUrlForm::Absolute:
            // A configured controlHost replaces the address in the URL but the port stays this
            // server's own.
            controlUrl = m_options.controlHost.isEmpty()
                             ? this->controlUrl()
                             : QStringLiteral("http://%1:%2/dev/ctl/avt")
                                   .arg(m_options.controlHost)
                                   .arg(port());
            break;
        case ControlUrlForm::AgainstUrlBase:
            // The trailing slash matters: "ctl/avt" resolved against "/dev/" gives "/dev/ctl/avt",
            // while against "/dev" it would give "/ctl/avt".
            urlBase = origin + QStringLiteral("/dev/");
            controlUrl = QStringLiteral("ctl/avt");
            break;
        case ControlUrlForm::AgainstLocation:
            // Relative to the description's own URL: from /desc/device.xml, ".." climbs out of
            // /desc/ and the result is /dev/ctl/avt.
            controlUrl = QStringLiteral("../dev/ctl/avt");
            break;
    }
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("root"));
    xml.writeDefaultNamespace(QStringLiteral("urn:schemas-upnp-org:device-1-0"));
    xml.writeStartElement(QStringLiteral("specVersion"));
    xml.writeTextElement(QStringLiteral("major"), QStringLiteral("1"));
    xml.writeTextElement(QStringLiteral("minor"), QStringLiteral("0"));
    xml.writeEndElement();
    if (!urlBase.isEmpty()) {
        xml.writeTextElement(QStringLiteral("URLBase"), urlBase);
    }
    // The renderer is embedded in a root device that has a transport of its own, next
    // to a media server: only the renderer's counts.
    xml.writeStartElement(QStringLiteral("device"));
    xml.writeTextElement(QStringLiteral("deviceType"),
                         QStringLiteral("urn:schemas-upnp-org:device:Basic:1"));
    xml.writeTextElement(QStringLiteral("friendlyName"), QStringLiteral("Root hub"));
    xml.writeTextElement(QStringLiteral("UDN"), QStringLiteral("uuid:root-hub"));
    xml.writeStartElement(QStringLiteral("serviceList"));
    xml.writeStartElement(QStringLiteral("service"));
    xml.writeTextElement(QStringLiteral("serviceType"), kAvTransport);
    // handle() has no branch for this path, so a sender that takes the root device's transport
    // gets a 404 instead of a working control.
    xml.writeTextElement(QStringLiteral("controlURL"), QStringLiteral("/decoy/avt"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("deviceList"));
    xml.writeStartElement(QStringLiteral("device"));
    xml.writeTextElement(QStringLiteral("deviceType"),
                         QStringLiteral("urn:schemas-upnp-org:device:MediaServer:1"));
    xml.writeTextElement(QStringLiteral("friendlyName"), QStringLiteral("Media server"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("device"));
    xml.writeTextElement(QStringLiteral("deviceType"),
                         QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1"));
    xml.writeTextElement(QStringLiteral("friendlyName"), m_options.friendlyName);
    xml.writeTextElement(QStringLiteral("manufacturer"), m_options.manufacturer);
    xml.writeTextElement(QStringLiteral("modelName"), m_options.modelName);
    xml.writeTextElement(QStringLiteral("UDN"), m_options.udn);
    xml.writeStartElement(QStringLiteral("serviceList"));
    xml.writeStartElement(QStringLiteral("service"));
    xml.writeTextElement(QStringLiteral("serviceType"),
                         QStringLiteral("urn:schemas-upnp-org:service:RenderingControl:1"));
    xml.writeTextElement(QStringLiteral("controlURL"), QStringLiteral("/dev/ctl/rc"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("service"));
    xml.writeTextElement(QStringLiteral("serviceType"), kAvTransport);
    xml.writeTextElement(QStringLiteral("controlURL"), controlUrl);
    xml.writeEndElement();
    xml.writeEndElement();  // serviceList
    xml.writeEndElement();  // renderer
    xml.writeEndElement();  // deviceList
    xml.writeEndElement();  // root device
    // Pads the description to at least the requested size. With 2000 bytes written and
    // descriptionPadTo at 10000, the comment holds 8000 characters; its delimiters and the closing
    // root tag come on top, so the result ends slightly above the target. A target already reached
    // adds nothing.
    if (m_options.descriptionPadTo > bytes.size()) {
        xml.writeComment(QString(m_options.descriptionPadTo - bytes.size(), QLatin1Char('x')));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return HttpResponse::text(200, bytes, kContentType);
}

// Collects every problem it finds instead of stopping at the first, so one entry in
// m_checkFailures describes the whole call. The order after that is fixed: a malformed call gets
// its error even if the action is stalled, and a stall takes precedence over a fault set for the
// same action.
void FakeDlnaRenderer::handleSoap(const HttpRequest& request,
                                  std::shared_ptr<HttpExchange> exchange) {
    SoapCall call;
    call.body = request.body;
    call.contentType = request.header("content-type");
    call.soapAction = request.header("soapaction");
    QStringList problems;
    if (request.method != "POST") {
        problems << QStringLiteral("method %1").arg(QString::fromLatin1(request.method));
    }
    if (call.contentType != kContentType) {
        problems << QStringLiteral("content type %1").arg(QString::fromLatin1(call.contentType));
    }
    const QByteArray prefix = "\"" + kAvTransport.toUtf8() + "#";
    QByteArray headerAction;
    // The header must be the quoted service type, "#" and a name, as in
    // "urn:schemas-upnp-org:service:AVTransport:1#Play" with its quotes. The size test demands at
    // least one character between the "#" and the closing quote, and mid() then drops that quote.
    if (call.soapAction.startsWith(prefix) && call.soapAction.endsWith("\"") &&
        call.soapAction.size() > prefix.size() + 1) {
        headerAction =
            call.soapAction.mid(prefix.size(), call.soapAction.size() - prefix.size() - 1);
    } else {
        problems << QStringLiteral("SOAPACTION %1").arg(QString::fromLatin1(call.soapAction));
    }

    // The envelope: s:Envelope with the encoding style, s:Body, then the action in the
    // AVTransport namespace holding plain arguments.
    QXmlStreamReader xml(request.body);
    bool envelopeOk = false;
    // The tests run left to right and move the reader forward, so the encodingStyle attribute has
    // to be read while the reader still stands on Envelope, before the next readNextStartElement()
    // goes on to Body.
    if (xml.readNextStartElement() && xml.name() == u"Envelope" && xml.namespaceUri() == kSoapNs &&
        xml.attributes().value(kSoapNs, QStringLiteral("encodingStyle")) == kSoapEncoding &&
        xml.readNextStartElement() && xml.name() == u"Body" && xml.namespaceUri() == kSoapNs &&
        xml.readNextStartElement() && xml.namespaceUri() == kAvTransport) {
        call.action = xml.name().toUtf8();
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            // A child element inside an argument raises a reader error, which hasError() picks up
            // below. DIDL-Lite metadata therefore has to arrive as escaped text, not as nested
            // XML.
            call.arguments.append(
                qMakePair(name, xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement)));
        }
        // Reads on to the end of the document so that broken XML after the action, such as an
        // unclosed Envelope, is noticed too.
        while (!xml.atEnd()) {
            xml.readNext();
        }
        envelopeOk = !xml.hasError();
    }
    if (!envelopeOk) {
        // The error text is empty when the XML is well formed but an element, namespace or
        // encoding style is not the expected one.
        problems << QStringLiteral("envelope: %1").arg(xml.errorString());
    } else if (!headerAction.isEmpty() && headerAction != call.action) {
        problems << QStringLiteral("SOAPACTION names %1, the body %2")
                        .arg(QString::fromLatin1(headerAction), QString::fromLatin1(call.action));
    }
    // If the body yielded no action, the name from the header is used, so the record and the
    // failure message can still say which call it was. If both are unusable the name stays empty.
    if (call.action.isEmpty()) {
        call.action = headerAction;
    }
    // Recorded and announced before the stall and fault lookups, so a slot connected directly to
    // called() can still script the answer to this very call.
    m_calls.append(call);
    emit called(call.action);
    if (!problems.isEmpty()) {
        m_checkFailures << QString::fromLatin1(call.action) + QStringLiteral(": ") +
                               problems.join(QStringLiteral("; "));
        exchange->respond(fault(500, 402, QStringLiteral("Invalid Args")));
        return;
    }
    if (m_stalled.contains(call.action)) {
        m_held.append(exchange);
        return;
    }
    if (m_faults.contains(call.action)) {
        const auto [status, code] = m_faults.value(call.action);
        exchange->respond(fault(status, code, QStringLiteral("Fault on demand")));
        return;
    }
    exchange->respond(perform(call));
}

// Carries out a call that passed the checks and changes the state at once, except for Play, whose
// result depends on a fetch that ends later. Actions it does not know get error 401.
HttpResponse FakeDlnaRenderer::perform(const SoapCall& call) {
    const QByteArray& action = call.action;
    // A missing InstanceID is refused as well, since argument() then returns a null string, which
    // differs from "0".
    if (call.argument(QStringLiteral("InstanceID")) != QStringLiteral("0")) {
        return fault(500, 718, QStringLiteral("Invalid InstanceID"));
    }
    if (action == "SetAVTransportURI") {
        // Strict parsing refuses a URI with characters that should have been percent-encoded, such
        // as a space, where the tolerant mode would repair it. An empty URI is invalid too, so
        // this action cannot clear the media.
        const QUrl uri(call.argument(QStringLiteral("CurrentURI")), QUrl::StrictMode);
        if (!uri.isValid() ||
            (uri.scheme() != QStringLiteral("http") && uri.scheme() != QStringLiteral("https"))) {
            return fault(500, 714, QStringLiteral("Illegal MIME-type"));
        }
        // The text is stored as it was sent, not as QUrl would write it, so GetPositionInfo
        // returns the sender's exact string in TrackURI.
        m_uri = call.argument(QStringLiteral("CurrentURI"));
        m_metadata = call.argument(QStringLiteral("CurrentURIMetaData"));
        m_relBaseMs = 0;
        m_status = QStringLiteral("OK");
        setState(QStringLiteral("STOPPED"));
        return actionResponse(action, {});
    }
    if (action == "Play") {
        if (m_uri.isEmpty()) {
            return fault(500, 701, QStringLiteral("Transition not available"));
        }
        // Resuming from pause needs no new fetch and counts on from the stored position. Play
        // while already PLAYING changes nothing and still succeeds; from the remaining states it
        // fetches the media.
        if (m_state == QStringLiteral("PAUSED_PLAYBACK")) {
            setState(QStringLiteral("PLAYING"));
        } else if (m_state != QStringLiteral("PLAYING")) {
            setState(QStringLiteral("TRANSITIONING"));
            fetchMedia();
        }
        // Success here means only that the request was accepted: the fetch is still running, and a
        // sender learns its outcome from GetTransportInfo.
        return actionResponse(action, {});
    }
    if (action == "Pause") {
        if (m_state != QStringLiteral("PLAYING")) {
            return fault(500, 701, QStringLiteral("Transition not available"));
        }
        setState(QStringLiteral("PAUSED_PLAYBACK"));
        return actionResponse(action, {});
    }
    if (action == "Stop") {
        // Makes a fetch still under way outdated, so its completion cannot turn the stopped
        // renderer to PLAYING.
        ++m_playGeneration;
        if (!m_uri.isEmpty()) {
            setState(QStringLiteral("STOPPED"));
        }
        // Has to follow setState(), which on leaving PLAYING adds the elapsed time to the base;
        // cleared earlier, the base would end up holding that time again.
        m_relBaseMs = 0;
        return actionResponse(action, {});
    }
    if (action == "Seek") {
        const qint64 target = parseTime(call.argument(QStringLiteral("Target")));
        if (call.argument(QStringLiteral("Unit")) != QStringLiteral("REL_TIME") || target < 0) {
            return fault(500, 710, QStringLiteral("Seek mode not supported"));
        }
        // The clock restarts so that it counts from the target. After 10 s of play from zero, a
        // seek to 0:01:00 sets the base to 60000 and the position reads 60; with the old clock it
        // would read 70. In the other states replacing the base is enough.
        if (m_state == QStringLiteral("PLAYING")) {
            m_playClock.start();
        }
        m_relBaseMs = target * 1000;
        return actionResponse(action, {});
    }
    if (action == "GetTransportInfo") {
        return actionResponse(action, {{QStringLiteral("CurrentTransportState"), m_state},
                                       {QStringLiteral("CurrentTransportStatus"), m_status},
                                       {QStringLiteral("CurrentSpeed"), QStringLiteral("1")}});
    }
    if (action == "GetPositionInfo") {
        const bool media = !m_uri.isEmpty();
        const QString clock = media ? formatTime(relTimeSeconds()) : QStringLiteral("0:00:00");
        // Scripted texts replace the clock values word for word, even with no media set, so a test
        // can present times in odd or unparsable forms.
        const QString rel = m_positionTexts ? m_positionTexts->relTime : clock;
        const QString abs = m_positionTexts ? m_positionTexts->absTime : clock;
        QList<QPair<QString, QString>> values{
            {QStringLiteral("Track"), media ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("TrackDuration"),
             media ? m_options.trackDuration : QStringLiteral("0:00:00")},
            {QStringLiteral("TrackMetaData"), m_metadata},
            {QStringLiteral("TrackURI"), m_uri}};
        // Leaves the RelTime element out altogether, which is a different case for a sender than
        // one that is present and empty.
        if (!m_positionTexts || !m_positionTexts->withoutRelTime) {
            values.append({QStringLiteral("RelTime"), rel});
        }
        values.append({QStringLiteral("AbsTime"), abs});
        values.append({QStringLiteral("RelCount"), QStringLiteral("2147483647")});
        values.append({QStringLiteral("AbsCount"), QStringLiteral("2147483647")});
        return actionResponse(action, values);
    }
    return fault(500, 401, QStringLiteral("Invalid Action"));
}

void FakeDlnaRenderer::fetchMedia() {
    // Each fetch takes its own number, and the handler compares it with the current one. If this
    // fetch takes 5 and a Stop raises the counter to 6, its completion finds 5 != 6 and leaves
    // state and status alone. A second Play during TRANSITIONING supersedes the first fetch in the
    // same way.
    const quint64 generation = ++m_playGeneration;
    const QUrl url(m_uri);
    QNetworkRequest request(url);
    request.setRawHeader("Range", "bytes=0-1023");
    QNetworkReply* reply = m_client->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        // Scheduled before the early return, so an outdated reply is released too.
        reply->deleteLater();
        if (generation != m_playGeneration) {
            return;  // stopped or given other media meanwhile
        }
        // Without any HTTP response, as when the connection is refused, the attribute is invalid
        // and this becomes 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A server may ignore the range and send 200 instead of 206, so both pass. An empty body
        // fails even with a good status, because there would be nothing to play.
        const bool ok = reply->error() == QNetworkReply::NoError &&
                        (status == 200 || status == 206) && !reply->readAll().isEmpty();
        if (m_options.logToStderr) {
            std::fprintf(stderr, "[fake-dlna] fetched %s: HTTP %d%s\n",
                         qPrintable(reply->url().toString()), status, ok ? "" : " (failed)");
        }
        if (ok) {
            m_status = QStringLiteral("OK");
            setState(QStringLiteral("PLAYING"));
        } else {
            // The status is set before the state, so a slot reacting to stateChanged already finds
            // the matching one; a failed fetch shows as STOPPED with ERROR_OCCURRED.
            m_status = QStringLiteral("ERROR_OCCURRED");
            setState(QStringLiteral("STOPPED"));
        }
    });
}

// Wraps the values, in the order given, in an element named after the action, so Play is answered
// with PlayResponse. Elements left open are closed by writeEndDocument().
HttpResponse FakeDlnaRenderer::actionResponse(const QByteArray& action,
                                              const QList<QPair<QString, QString>>& values) const {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeNamespace(kSoapNs, QStringLiteral("s"));
    xml.writeStartElement(kSoapNs, QStringLiteral("Envelope"));
    xml.writeAttribute(kSoapNs, QStringLiteral("encodingStyle"), kSoapEncoding);
    xml.writeStartElement(kSoapNs, QStringLiteral("Body"));
    xml.writeNamespace(kAvTransport, QStringLiteral("u"));
    xml.writeStartElement(kAvTransport, QString::fromLatin1(action) + QStringLiteral("Response"));
    for (const auto& value : values) {
        xml.writeTextElement(value.first, value.second);
    }
    xml.writeEndDocument();
    return HttpResponse::text(200, bytes, kContentType);
}

HttpResponse FakeDlnaRenderer::fault(int httpStatus, int upnpCode, const QString& description) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    // Fixes the prefix to "s", which the faultcode text "s:Client" below relies on: it is plain
    // text to the writer, so a generated prefix would leave it pointing at nothing.
    xml.writeNamespace(kSoapNs, QStringLiteral("s"));
    xml.writeStartElement(kSoapNs, QStringLiteral("Envelope"));
    xml.writeAttribute(kSoapNs, QStringLiteral("encodingStyle"), kSoapEncoding);
    xml.writeStartElement(kSoapNs, QStringLiteral("Body"));
    xml.writeStartElement(kSoapNs, QStringLiteral("Fault"));
    xml.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("s:Client"));
    xml.writeTextElement(QStringLiteral("faultstring"), QStringLiteral("UPnPError"));
    xml.writeStartElement(QStringLiteral("detail"));
    xml.writeStartElement(QStringLiteral("UPnPError"));
    // Declared on UPnPError itself, so errorCode and errorDescription fall in the control
    // namespace while faultcode, faultstring and detail stay without one.
    xml.writeDefaultNamespace(QStringLiteral("urn:schemas-upnp-org:control-1-0"));
    xml.writeTextElement(QStringLiteral("errorCode"), QString::number(upnpCode));
    xml.writeTextElement(QStringLiteral("errorDescription"), description);
    xml.writeEndDocument();
    return HttpResponse::text(httpStatus, bytes, kContentType);
}

}  // namespace devgw
