/*
 * Plays a Chromecast on a loopback address: a TLS server speaking length-prefixed CASTV2 frames
 * and an HTTP server for the DIAL description. Bytes from a client pass through onReadable, which
 * cuts out frames, onFrame, which parses and logs them, and handle, which answers by send. A LOAD
 * really fetches the start of the media before it reports playback, and a generation counter
 * discards results that a later LOAD or STOP has overtaken. start must succeed before the
 * addresses and the SSDP answer mean anything. Further methods let a test inject faults, such as
 * lost connections, paused reading or oversized frames, and look at the logged frames.
 */
#include "cast/fake_cast_receiver.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QtEndian>
#include <cstdio>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "cast/chromecast/cast_channel.pb.h"

namespace devgw {

using nlohmann::ordered_json;

namespace {

const QString kConnection = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
const QString kHeartbeat = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");
const QString kReceiver = QStringLiteral("urn:x-cast:com.google.cast.receiver");
const QString kMedia = QStringLiteral("urn:x-cast:com.google.cast.media");
const QString kPlatform = QStringLiteral("receiver-0");
const QString kMediaApp = QStringLiteral("CC1AD845");
// The largest body accepted from a client, in bytes and without the 4-byte prefix.
// sendOversizedFrame goes one above it.
constexpr quint32 kMaxFrame = 65536;

// Copies the text out: the pointer from BIO_get_mem_data belongs to the BIO and dies with it.
QByteArray bioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// A fresh P-256 key and a self-signed certificate for it, both PEM, in memory only.
bool makeIdentity(const QString& name, QByteArray* certificatePem, QByteArray* keyPem) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) {
        return false;
    }
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert.get(), 2);
    // Serial numbers should be positive, so the range starts at 1; the upper bound is exclusive.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()),
                     long(QRandomGenerator::system()->bounded(1, 1 << 30)));
    // Valid from an hour ago, so that a slightly slow clock on the other side does not reject it,
    // until two days from now. A new one is made at each start.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(cert.get());
    const QByteArray cn = name.toUtf8();
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    // Issuer equal to subject makes it self-signed. Names, dates and key must be set before
    // X509_sign, because the signature covers them.
    X509_set_issuer_name(cert.get(), subject);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        return false;
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    // The null cipher leaves the key PEM unencrypted, so that QSslKey can read it without a
    // passphrase.
    if (PEM_write_bio_X509(certBio.get(), cert.get()) == 0 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
            0) {
        return false;
    }
    *certificatePem = bioText(certBio.get());
    *keyPem = bioText(keyBio.get());
    return true;
}

// Gives the part after the last dot: "urn:x-cast:com.google.cast.tp.heartbeat" becomes
// "heartbeat".
QString shortName(const QString& nameSpace) {
    return nameSpace.section(QLatin1Char('.'), -1);
}

}  // namespace

FakeCastReceiver::FakeCastReceiver(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    m_client = new QNetworkAccessManager(this);
    // Media is fetched directly, whatever proxy the system has set. With manual redirects a 302
    // comes back as it is, and load then counts it as a failed fetch.
    m_client->setProxy(QNetworkProxy::NoProxy);
    m_client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // For a TLS server this signal comes once the socket is queued after its handshake;
    // newConnection would come too early to read from it.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this,
            &FakeCastReceiver::onConnection);
}

FakeCastReceiver::~FakeCastReceiver() {
    for (const auto& socket : m_sockets) {
        if (socket) {
            // Disconnected first, because abort() emits disconnected at once and its handler would
            // otherwise run on a receiver being torn down.
            socket->disconnect(this);
            socket->abort();
        }
    }
    m_server.close();
}

// Brings up the TLS side, then the DIAL side, and returns the CASTV2 port, or 0 with the reason in
// *error, which may be null. It is all or nothing: when DIAL cannot listen, the TLS server is
// closed again. With port 0 the system picks one, and the number returned is the real one.
quint16 FakeCastReceiver::start(const QHostAddress& address, quint16 port, QString* error) {
    auto fail = [error](const QString& why) -> quint16 {
        if (error) {
            *error = why;
        }
        return 0;
    };
    if (!address.isLoopback()) {
        return fail(QStringLiteral("the fake Chromecast listens on loopback only"));
    }
    QByteArray keyPem;
    if (!makeIdentity(m_options.friendlyName, &m_certificatePem, &keyPem)) {
        return fail(QStringLiteral("could not make the fake Chromecast's certificate"));
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(m_certificatePem, QSsl::Pem));
    config.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey));
    // Clients are not asked for a certificate of their own.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    m_server.setSslConfiguration(config);
    // Kept for more than listening: the DIAL addresses are built from it and media fetches go out
    // from it.
    m_address = address;
    if (!m_server.listen(address, port)) {
        return fail(QStringLiteral("cannot listen on %1:%2 for the fake Chromecast (%3)")
                        .arg(address.toString())
                        .arg(port)
                        .arg(m_server.errorString()));
    }
    m_dial = std::make_unique<HttpServer>(
        [this](const HttpRequest& request, std::shared_ptr<HttpExchange> exchange) {
            handleDial(request, exchange);
        });
    if (m_dial->listen(address, m_options.dialPort) == 0) {
        m_server.close();
        m_dial.reset();
        return fail(QStringLiteral("cannot listen on %1:%2 for the fake Chromecast's DIAL side")
                        .arg(address.toString())
                        .arg(m_options.dialPort));
    }
    return m_server.serverPort();
}

// Stops listening on both ports, so that start can be called again with another one. Clients
// already connected stay connected, and the app and player state are kept; dropConnections ends
// the connections.
void FakeCastReceiver::stop() {
    m_server.close();
    m_dial.reset();
}

quint16 FakeCastReceiver::dialPort() const {
    return m_dial ? m_dial->port() : 0;
}

QString FakeCastReceiver::dialLocation() const {
    return QStringLiteral("http://%1:%2/ssdp/device-desc.xml")
        .arg(m_address.toString())
        .arg(dialPort());
}

// Call it after start: the location holds the actual DIAL port, which is 0 until then.
// startCastFakes adds the answer to the responder just for receivers that came up.
SsdpAnswerScript FakeCastReceiver::ssdpAnswer() const {
    SsdpAnswerScript script;
    script.from = m_address;
    script.location = dialLocation().toUtf8();
    script.usn = m_options.udn.toUtf8() + "::urn:dial-multiscreen-org:service:dial:1";
    script.server = "Linux/3.8.13+, UPnP/1.0, Portable SDK for UPnP devices/1.6.18";
    // Appends the firmware to the server line, for example " CrKey/1.56.500000", so that it can be
    // read from the SSDP answer alone.
    if (m_options.crKeyInServer) {
        script.server += " CrKey/" + m_options.firmware.toUtf8();
    }
    script.st = "urn:dial-multiscreen-org:service:dial:1";
    return script;
}

QByteArray FakeCastReceiver::descriptionXml() const {
    // A body set in the options replaces the whole document and is sent unchanged, even if it is
    // not valid XML.
    if (m_options.descriptionBody) {
        return *m_options.descriptionBody;
    }
    // Name and UDN are free text from the options; an unescaped "&" or "<" would break the XML.
    const auto escape = [](const QString& text) { return text.toHtmlEscaped().toUtf8(); };
    return "<?xml version=\"1.0\"?>\r\n"
           "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n"
           "  <specVersion><major>1</major><minor>0</minor></specVersion>\r\n"
           "  <URLBase>http://" +
           m_address.toString().toUtf8() + ":" + QByteArray::number(dialPort()) +
           "</URLBase>\r\n"
           "  <device>\r\n"
           "    <deviceType>urn:dial-multiscreen-org:device:dial:1</deviceType>\r\n"
           "    <friendlyName>" +
           escape(m_options.friendlyName) +
           "</friendlyName>\r\n"
           "    <manufacturer>Google Inc.</manufacturer>\r\n"
           "    <modelName>Eureka Dongle</modelName>\r\n"
           "    <UDN>" +
           escape(m_options.udn) +
           "</UDN>\r\n"
           "  </device>\r\n"
           "</root>\r\n";
}

QByteArray FakeCastReceiver::eurekaJson() const {
    if (m_options.eurekaBody) {
        return *m_options.eurekaBody;
    }
    // The UDN goes in without its first five characters, "uuid:". The ordered JSON type keeps the
    // members in the order written here.
    const ordered_json eureka = {
        {"name", m_options.friendlyName.toStdString()},
        {"cast_build_revision", m_options.firmware.toStdString()},
        {"ssdp_udn", m_options.udn.mid(5).toStdString()},
        {"version", 12},
        {"connected", true},
    };
    return QByteArray::fromStdString(eureka.dump());
}

// Serves two GET paths, counting the requests for each before it answers; other paths and methods
// get 404. That includes the /apps/ address, which is announced in the Application-URL header but
// not served.
void FakeCastReceiver::handleDial(const HttpRequest& request,
                                  std::shared_ptr<HttpExchange> exchange) {
    if (request.method == "GET" && request.path == QStringLiteral("/ssdp/device-desc.xml")) {
        ++m_descriptionRequests;
        HttpResponse response = HttpResponse::text(200, descriptionXml(), "text/xml");
        response.addHeader("Application-URL", "http://" + m_address.toString().toUtf8() + ":" +
                                                  QByteArray::number(dialPort()) + "/apps/");
        exchange->respond(response);
        return;
    }
    if (request.method == "GET" && request.path == QStringLiteral("/setup/eureka_info")) {
        ++m_eurekaRequests;
        exchange->respond(HttpResponse::text(200, eurekaJson(), "application/json"));
        return;
    }
    exchange->respond(HttpResponse::text(404, "not found"));
}

// Fetches over a bare TCP socket, because QNetworkAccessManager cannot choose the local address
// and the media server should see the receiver's own, such as 127.0.0.2. done gets the HTTP status
// and the body, with status 0 when no complete head arrived. Completion, disconnection, error and
// timeout all end in finish, and the shared flag lets the first one through.
void FakeCastReceiver::fetchFromOwnAddress(const QUrl& url, const QByteArray& range,
                                           std::function<void(int, QByteArray)> done) {
    auto* socket = new QTcpSocket(this);
    auto buffer = std::make_shared<QByteArray>();
    auto finished = std::make_shared<bool>(false);
    auto finish = [socket, buffer, finished, done] {
        if (*finished) {
            return;
        }
        *finished = true;
        int status = 0;
        QByteArray body;
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd > 0) {
            const QByteArray head = buffer->left(headEnd);
            const QList<QByteArray> statusLine = head.split('\n').first().split(' ');
            // Second word of the status line: "HTTP/1.1 206 Partial Content" gives 206.
            status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
            body = buffer->mid(headEnd + 4);
            for (const QByteArray& line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:")) {
                    // Drops bytes beyond the announced length; 15 is the length of
                    // "content-length:".
                    body = body.left(line.mid(15).trimmed().toLongLong());
                }
            }
        }
        // abort() can emit disconnected and so call finish again, which the flag set above stops.
        // The deletion is deferred because this runs inside one of the socket's own signals.
        socket->abort();
        socket->deleteLater();
        done(status, body);
    };
    // Complete once the head and the announced body are in.
    auto complete = [buffer] {
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return false;
        }
        for (const QByteArray& line : buffer->left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                // With the blank line at offset 100 and a length of 1024, the answer is complete
                // at 100 + 4 + 1024 = 1128 bytes.
                return buffer->size() - headEnd - 4 >= line.mid(15).trimmed().toLongLong();
            }
        }
        // Without a Content-Length the end of the body is the end of the connection, which the
        // "Connection: close" request header asks for.
        return false;
    };
    connect(socket, &QTcpSocket::connected, socket, [socket, url, range] {
        QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
        if (target.isEmpty()) {
            target = "/";
        }
        if (url.hasQuery()) {
            target += "?" + url.query(QUrl::FullyEncoded).toUtf8();
        }
        socket->write("GET " + target + " HTTP/1.1\r\nHost: " + url.authority().toUtf8() +
                      "\r\nRange: " + range + "\r\nConnection: close\r\n\r\n");
    });
    connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, complete, finish] {
        *buffer += socket->readAll();
        if (complete()) {
            finish();
        }
    });
    connect(socket, &QTcpSocket::disconnected, socket, finish);
    connect(socket, &QAbstractSocket::errorOccurred, socket, finish);
    // A timer of the socket's own, so that nothing of a fetch outlives it.
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, socket, finish);
    limit->start(10000);
    // Must come before connectToHost, as it fixes the source address; port 0 leaves the port to
    // the system.
    socket->bind(m_address, 0);
    socket->connectToHost(url.host(), quint16(url.port(80)));
}

quint16 FakeCastReceiver::port() const {
    return m_server.serverPort();
}

// Takes all waiting connections, since several may be queued by the time the signal is handled.
void FakeCastReceiver::onConnection() {
    while (m_server.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection());
        if (!socket) {
            continue;
        }
        ++m_connections;
        m_sockets.append(socket);
        connect(socket, &QIODevice::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Data may have arrived before readyRead was connected. Without this call the first frame
        // would wait until the client sends more.
        if (socket->bytesAvailable() > 0) {
            onReadable(socket);
        }
    }
}

// Counts by state, because sockets that have closed are not taken out of m_sockets. The other
// loops over that list test their entries for the same reason.
int FakeCastReceiver::openConnections() const {
    int open = 0;
    for (const auto& socket : m_sockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            ++open;
        }
    }
    return open;
}

// Collects bytes per socket and hands on whole frames: a 4-byte big-endian length, then the body.
// One read may hold several frames or part of one; the remainder waits in the buffer. While
// reading is paused, bytes stay in the socket and setReadingPaused picks them up later.
void FakeCastReceiver::onReadable(QSslSocket* socket) {
    if (m_readingPaused) {
        return;
    }
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    while (buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        if (length == 0 || length > kMaxFrame) {
            // abort() runs the disconnected handler, which removes the entry that buffer refers
            // to, so buffer must not be touched afterwards.
            socket->abort();
            return;
        }
        // A body of 10 bytes needs 14 in the buffer; until then nothing is taken out.
        if (buffer.size() < qsizetype(4 + length)) {
            return;
        }
        const QByteArray body = buffer.mid(4, length);
        buffer.remove(0, 4 + length);
        // Handling a frame can close the socket and with it remove the buffer, so both are checked
        // before the loop looks at buffer again.
        QPointer<QSslSocket> alive = socket;
        onFrame(socket, body);
        if (!alive || alive->state() != QAbstractSocket::ConnectedState) {
            return;
        }
    }
}

// Parses one frame body, logs it and then handles it, so the log shows a request before its reply.
// Bytes that are not a CastMessage end the connection, while a bad JSON payload is still logged.
void FakeCastReceiver::onFrame(QSslSocket* socket, const QByteArray& body) {
    castv2::CastMessage message;
    if (!message.ParseFromArray(body.constData(), int(body.size()))) {
        socket->abort();
        return;
    }
    Frame frame;
    frame.inbound = true;
    frame.source = QString::fromStdString(message.source_id());
    frame.destination = QString::fromStdString(message.destination_id());
    frame.nameSpace = QString::fromStdString(message.namespace_());
    // The last argument turns exceptions off: invalid JSON gives a discarded value, which is no
    // object and so leaves the type empty.
    frame.payload = ordered_json::parse(message.payload_utf8(), nullptr, false);
    if (frame.payload.is_object() && frame.payload.value("type", ordered_json()).is_string()) {
        frame.type = QString::fromStdString(frame.payload["type"].get<std::string>());
    }
    log(frame);
    try {
        handle(socket, frame);
    } catch (const std::exception& error) {
        // A member of an unexpected JSON type: a real receiver ignores the message too.
        if (m_options.logToStderr) {
            std::fprintf(stderr, "[fake-chromecast] message ignored: %s\n", error.what());
        }
    }
}

// Answers one message according to its namespace, destination and type; what matches no branch is
// dropped without a reply. Replies carry the sender's requestId so that it can pair them, or 0
// when it sent none. Members of the wrong JSON type make value() throw, which onFrame catches.
void FakeCastReceiver::handle(QSslSocket* socket, const Frame& frame) {
    const ordered_json& in = frame.payload;
    const int requestId =
        in.is_object() && in.value("requestId", ordered_json()).is_number_integer()
            ? in["requestId"].get<int>()
            : 0;
    if (frame.nameSpace == kHeartbeat) {
        if (frame.type == QStringLiteral("PING") && m_answerPings) {
            // Source and destination are swapped, so a ping is answered by whichever endpoint it
            // was sent to.
            send(socket, frame.destination, frame.source, kHeartbeat,
                 ordered_json{{"type", "PONG"}});
        }
        return;
    }
    if (frame.nameSpace == kConnection) {
        return;  // CONNECT and CLOSE are logged; a virtual connection needs nothing more
    }
    if (frame.nameSpace == kReceiver && frame.destination == kPlatform) {
        if (frame.type == QStringLiteral("GET_STATUS")) {
            ordered_json status = receiverStatus(!m_appSessionId.isEmpty());
            status["requestId"] = requestId;
            send(socket, kPlatform, frame.source, kReceiver, status);
        } else if (frame.type == QStringLiteral("LAUNCH")) {
            if (m_launchSilent) {
                return;
            }
            if (QString::fromStdString(in.value("appId", std::string())) != kMediaApp) {
                send(socket, kPlatform, frame.source, kReceiver,
                     ordered_json{{"type", "LAUNCH_ERROR"},
                                  {"reason", "NOT_FOUND"},
                                  {"requestId", requestId}});
                return;
            }
            // A second LAUNCH keeps the running session and its transport id. With
            // m_launchWithoutApp set, no session is made and the reply lists no application.
            if (!m_launchWithoutApp && m_appSessionId.isEmpty()) {
                m_appSessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
                m_transportId =
                    QStringLiteral("web-%1").arg(QRandomGenerator::global()->bounded(1, 1000));
            }
            ordered_json status = receiverStatus(!m_launchWithoutApp);
            status["requestId"] = requestId;
            send(socket, kPlatform, frame.source, kReceiver, status);
        } else if (frame.type == QStringLiteral("STOP")) {
            if (QString::fromStdString(in.value("sessionId", std::string())) == m_appSessionId) {
                m_appSessionId.clear();
                m_transportId.clear();
                m_playerState.clear();
                // Makes a media fetch still under way, or a pending switch to PLAYING, count as
                // outdated.
                ++m_loadGeneration;
            }
            ordered_json status = receiverStatus(false);
            status["requestId"] = requestId;
            send(socket, kPlatform, frame.source, kReceiver, status);
        }
        return;
    }
    // Media messages count just for the running app, addressed by its transport id. One sent to
    // "receiver-0", or to the id of a stopped session, gets no answer.
    if (frame.nameSpace == kMedia && !m_transportId.isEmpty() &&
        frame.destination == m_transportId) {
        if (frame.type == QStringLiteral("GET_STATUS")) {
            ordered_json status = mediaStatus();
            status["requestId"] = requestId;
            send(socket, m_transportId, frame.source, kMedia, status);
        } else if (frame.type == QStringLiteral("LOAD")) {
            load(socket, frame.source, in);
        }
    }
}

// Answers a LOAD as m_loadAnswer says. Silent sends nothing, and the three refusals reply at once
// without touching the player. Play fetches the first 1024 bytes and replies when that ends:
// BUFFERING followed by PLAYING, or IDLE with the reason ERROR.
void FakeCastReceiver::load(QSslSocket* socket, const QString& sender,
                            const ordered_json& request) {
    const int requestId = request.value("requestId", 0);
    switch (m_loadAnswer) {
        case LoadAnswer::Silent:
            return;
        case LoadAnswer::Failed:
        case LoadAnswer::Cancelled:
        case LoadAnswer::InvalidRequest: {
            const char* type = m_loadAnswer == LoadAnswer::Failed      ? "LOAD_FAILED"
                               : m_loadAnswer == LoadAnswer::Cancelled ? "LOAD_CANCELLED"
                                                                       : "INVALID_REQUEST";
            ordered_json answer = {{"type", type}, {"requestId", requestId}};
            if (m_loadAnswer == LoadAnswer::InvalidRequest) {
                answer["reason"] = "INVALID_PARAMS";
            }
            send(socket, m_transportId, sender, kMedia, answer);
            return;
        }
        case LoadAnswer::Play:
            break;
    }
    const ordered_json media = request.value("media", ordered_json::object());
    m_contentId = QString::fromStdString(media.value("contentId", std::string()));
    m_contentType = QString::fromStdString(media.value("contentType", std::string()));
    m_baseTime = request.value("currentTime", 0.0);
    // Stops the clock, so the position stays at the requested start until playback begins.
    m_playClock.invalidate();
    // The fetch remembers this number. A later LOAD or STOP raises the counter, and the old result
    // then no longer matches.
    const quint64 generation = ++m_loadGeneration;
    const QUrl url(m_contentId);
    // The client may disconnect and its socket be deleted while the fetch runs.
    QPointer<QSslSocket> client = socket;
    auto played = [this, generation, client, sender, requestId, url](int status, QByteArray body) {
        // Success needs some data as well as the status: a 206 with an empty body counts as
        // failed.
        const bool ok = (status == 200 || status == 206) && !body.isEmpty();
        // Recorded before the generation check, so overtaken fetches are in the list too.
        m_fetches.append({url.toString(), "bytes=0-1023", status, ok, body});
        if (m_options.logToStderr) {
            std::fprintf(stderr, "[fake-chromecast] fetched %s: HTTP %d%s\n",
                         qPrintable(url.toString()), status, ok ? "" : " (failed)");
        }
        if (generation != m_loadGeneration || !client) {
            return;  // stopped or given other media meanwhile
        }
        // Raised for failed media as well, so the IDLE status has a session id of its own.
        ++m_mediaSessionId;
        if (!ok) {
            m_playerState = QStringLiteral("IDLE");
            m_idleReason = QStringLiteral("ERROR");
            ordered_json answer = mediaStatus();
            answer["requestId"] = requestId;
            send(client, m_transportId, sender, kMedia, answer);
            return;
        }
        // Set directly and not by setPlayerState, which would also broadcast: this status goes as
        // the reply to the sender alone.
        m_playerState = QStringLiteral("BUFFERING");
        m_idleReason.clear();
        ordered_json answer = mediaStatus();
        answer["requestId"] = requestId;
        send(client, m_transportId, sender, kMedia, answer);
        QTimer::singleShot(20, this, [this, generation] {
            // The state check matters too: if it was changed by hand within the 20 ms, say to
            // PAUSED, the timer must not overwrite it.
            if (generation != m_loadGeneration || m_playerState != QStringLiteral("BUFFERING")) {
                return;
            }
            setPlayerState(QStringLiteral("PLAYING"));
        });
    };
    // The bare socket speaks no TLS, so https goes through the network manager and leaves from an
    // address the system picks.
    if (url.scheme() == QStringLiteral("http")) {
        fetchFromOwnAddress(url, "bytes=0-1023", played);
        return;
    }
    QNetworkRequest fetch(url);
    fetch.setRawHeader("Range", "bytes=0-1023");
    QNetworkReply* reply = m_client->get(fetch);
    connect(reply, &QNetworkReply::finished, this, [reply, played] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A network error gives an empty body, so the fetch counts as failed whatever its status.
        played(status, reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray());
    });
}

// Changes the rate without a jump in position. After 10 s at rate 1 and 5 s at rate 2 the position
// is 10 + 10 = 20 s; without the fold all 15 s would count double, giving 30. While an app runs,
// clients see two status messages, PAUSED and then the state from before.
void FakeCastReceiver::setPlaybackRate(double rate) {
    const QString state = m_playerState;
    setPlayerState(QStringLiteral("PAUSED"));  // folds the time played so far in
    m_playbackRate = rate;
    setPlayerState(state);
}

// Switches the state and tells all clients. The position is m_baseTime plus the time on the clock,
// which runs while PLAYING; leaving or re-entering that state folds the clock into the base first.
// From a base of 30 s, 4000 ms at rate 1.5 give 36 s.
void FakeCastReceiver::setPlayerState(const QString& state) {
    if (m_playerState == QStringLiteral("PLAYING") && m_playClock.isValid()) {
        m_baseTime += double(m_playClock.elapsed()) / 1000.0 * m_playbackRate;
        m_playClock.invalidate();
    }
    m_playerState = state;
    if (state == QStringLiteral("PLAYING")) {
        m_playClock.start();
    }
    if (!m_transportId.isEmpty()) {
        ordered_json status = mediaStatus();
        // Nobody asked for this message, so it answers no request: the id is 0.
        status["requestId"] = 0;
        broadcast(m_transportId, kMedia, status);
    }
}

// Works out the same sum as setPlayerState but stores nothing, so it can be asked at any moment
// during playback.
double FakeCastReceiver::currentTime() const {
    double time = m_baseTime;
    if (m_playerState == QStringLiteral("PLAYING") && m_playClock.isValid()) {
        time += double(m_playClock.elapsed()) / 1000.0 * m_playbackRate;
    }
    return time;
}

// withApp false leaves a running app out of the list without ending it. sendStatusWithoutApp uses
// this to make clients believe it has gone.
ordered_json FakeCastReceiver::receiverStatus(bool withApp) const {
    ordered_json apps = ordered_json::array();
    if (withApp && !m_appSessionId.isEmpty()) {
        apps.push_back({{"appId", kMediaApp.toStdString()},
                        {"displayName", "Default Media Receiver"},
                        {"sessionId", m_appSessionId.toStdString()},
                        {"transportId", m_transportId.toStdString()},
                        {"statusText", "Ready To Cast"},
                        {"namespaces", ordered_json::array({{{"name", kMedia.toStdString()}}})}});
    }
    return {{"type", "RECEIVER_STATUS"},
            {"status", {{"applications", apps}, {"volume", {{"level", 1.0}, {"muted", false}}}}}};
}

// The status list is empty until a LOAD has set a player state, and again after STOP. An idle
// reason is given just in the IDLE state.
ordered_json FakeCastReceiver::mediaStatus() const {
    ordered_json list = ordered_json::array();
    if (!m_playerState.isEmpty()) {
        ordered_json entry = {{"mediaSessionId", m_mediaSessionId},
                              {"playbackRate", m_playbackRate},
                              {"playerState", m_playerState.toStdString()},
                              {"currentTime", currentTime()},
                              {"supportedMediaCommands", 15},
                              {"media",
                               {{"contentId", m_contentId.toStdString()},
                                {"streamType", "BUFFERED"},
                                {"contentType", m_contentType.toStdString()},
                                {"duration", m_options.mediaDuration}}}};
        if (m_playerState == QStringLiteral("IDLE") && !m_idleReason.isEmpty()) {
            entry["idleReason"] = m_idleReason.toStdString();
        }
        list.push_back(entry);
    }
    return {{"type", "MEDIA_STATUS"}, {"status", list}};
}

// Wraps the payload in a CastMessage, logs it and writes it with its length in front: a body of
// 300 bytes gets the prefix 00 00 01 2C. A socket that is null or not connected is skipped
// silently, so callers need not check, and nothing is logged for it.
void FakeCastReceiver::send(QSslSocket* socket, const QString& source, const QString& destination,
                            const QString& nameSpace, const ordered_json& payload) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    castv2::CastMessage message;
    message.set_protocol_version(castv2::CastMessage::CASTV2_1_0);
    message.set_source_id(source.toStdString());
    message.set_destination_id(destination.toStdString());
    message.set_namespace_(nameSpace.toStdString());
    message.set_payload_type(castv2::CastMessage::STRING);
    message.set_payload_utf8(payload.dump());
    const std::string body = message.SerializeAsString();
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame.append(body.data(), qsizetype(body.size()));
    Frame logged;
    logged.source = source;
    logged.destination = destination;
    logged.nameSpace = nameSpace;
    logged.payload = payload;
    logged.type = QString::fromStdString(payload.value("type", std::string()));
    log(logged);
    socket->write(frame);
}

// Sends to all connected clients with the destination "*". The log gets one entry per client, not
// one per broadcast.
void FakeCastReceiver::broadcast(const QString& source, const QString& nameSpace,
                                 const ordered_json& payload) {
    for (const auto& socket : m_sockets) {
        send(socket, source, QStringLiteral("*"), nameSpace, payload);
    }
}

// Announces that the app's virtual connection is closed but keeps the app state, so a later
// GET_STATUS still lists the app.
void FakeCastReceiver::sendCloseFromTransport() {
    broadcast(m_transportId, kConnection, ordered_json{{"type", "CLOSE"}});
}

void FakeCastReceiver::sendCloseFromPlatform() {
    broadcast(kPlatform, kConnection, ordered_json{{"type", "CLOSE"}});
}

void FakeCastReceiver::sendStatusWithoutApp() {
    ordered_json status = receiverStatus(false);
    status["requestId"] = 0;
    broadcast(kPlatform, kReceiver, status);
}

// Cuts the TCP connections at once: no CLOSE message goes out, and data not yet written is lost.
void FakeCastReceiver::dropConnections() {
    for (const auto& socket : m_sockets) {
        if (socket) {
            socket->abort();
        }
    }
}

// Writes the bytes as they are, without a prefix or a log entry, so that a test can send broken
// frames.
void FakeCastReceiver::sendRaw(const QByteArray& bytes) {
    for (const auto& socket : m_sockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(bytes);
        }
    }
}

// Paused, the receiver acts like a peer that has stopped reading, so data backs up on the client's
// side.
void FakeCastReceiver::setReadingPaused(bool paused) {
    m_readingPaused = paused;
    for (const auto& socket : m_sockets) {
        if (socket) {
            // A limit is needed for that: with size 0, which means unlimited, Qt would go on
            // taking in data even though nobody reads it.
            socket->setReadBufferSize(paused ? 4096 : 0);
        }
    }
    if (!paused) {
        for (const auto& socket : m_sockets) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                // Bytes that came in during the pause may bring no new readyRead, so they are read
                // here.
                onReadable(socket);
            }
        }
    }
}

// Queues count pings for each connected client in one write. They go to the first logged source
// starting with "sender-"; before such a frame has come in, nothing is sent. The frame is built
// here and not by send, so the flood does not fill the log.
void FakeCastReceiver::floodPings(int count) {
    for (const auto& socket : m_sockets) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            continue;
        }
        for (const Frame& frame : std::as_const(m_frames)) {
            if (!frame.inbound || frame.source.isEmpty() || !frame.source.startsWith("sender-")) {
                continue;
            }
            castv2::CastMessage message;
            message.set_protocol_version(castv2::CastMessage::CASTV2_1_0);
            message.set_source_id("receiver-0");
            message.set_destination_id(frame.source.toStdString());
            message.set_namespace_("urn:x-cast:com.google.cast.tp.heartbeat");
            message.set_payload_type(castv2::CastMessage::STRING);
            message.set_payload_utf8(R"({"type":"PING"})");
            const std::string body = message.SerializeAsString();
            QByteArray one(4, Qt::Uninitialized);
            qToBigEndian<quint32>(quint32(body.size()), one.data());
            one.append(body.data(), qsizetype(body.size()));
            socket->write(one.repeated(count));
            break;
        }
    }
}

// Adds the plain bytes waiting for encryption to the encrypted ones waiting for the network. It
// grows when clients do not read, for example after floodPings.
qint64 FakeCastReceiver::bytesQueuedOut() const {
    qint64 total = 0;
    for (const auto& socket : m_sockets) {
        if (socket) {
            total += socket->bytesToWrite() + socket->encryptedBytesToWrite();
        }
    }
    return total;
}

// Announces a body of 65537 bytes, one over the limit, and sends 1024 of them: a client has to
// refuse on the prefix, since the rest does not come.
void FakeCastReceiver::sendOversizedFrame() {
    QByteArray prefix(4, Qt::Uninitialized);
    qToBigEndian<quint32>(kMaxFrame + 1, prefix.data());
    sendRaw(prefix + QByteArray(1024, 'x'));
}

// Compares the end of the namespace, so "heartbeat" is enough; an empty suffix matches all
// received frames. The result is a copy, in order of arrival.
QList<FakeCastReceiver::Frame> FakeCastReceiver::inbound(const QString& nameSpaceSuffix) const {
    QList<Frame> found;
    for (const Frame& frame : m_frames) {
        if (frame.inbound && frame.nameSpace.endsWith(nameSpaceSuffix)) {
            found.append(frame);
        }
    }
    return found;
}

// One entry per received frame, such as "connection CONNECT" or "receiver LAUNCH", which lets a
// test compare a whole exchange as a list. A frame without a type ends in the space.
QStringList FakeCastReceiver::inboundTypes() const {
    QStringList types;
    for (const Frame& frame : m_frames) {
        if (frame.inbound) {
            types << shortName(frame.nameSpace) + QLatin1Char(' ') + frame.type;
        }
    }
    return types;
}

// Appends first and signals last, so whoever waits for frameLogged finds the new frame in the
// list. The list is not trimmed here and covers both directions.
void FakeCastReceiver::log(const Frame& frame) {
    m_frames.append(frame);
    if (m_options.logToStderr) {
        std::fprintf(stderr, "[fake-chromecast] %s %s -> %s %s %s\n", frame.inbound ? "<-" : "->",
                     qPrintable(frame.source), qPrintable(frame.destination),
                     qPrintable(shortName(frame.nameSpace)),
                     frame.payload.is_discarded() ? "(no JSON)" : frame.payload.dump().c_str());
    }
    emit frameLogged();
}

}  // namespace devgw
