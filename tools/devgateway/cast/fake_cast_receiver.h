#pragma once
// A Chromecast on its own loopback address, speaking CASTV2 over TLS with a self-signed
// certificate it makes in memory when it starts (no key ever touches the disk). It
// answers CONNECT, PING, GET_STATUS and LAUNCH of the default media receiver; on LOAD it
// fetches the start of contentId with a range request, as a TV does, then reports
// BUFFERING and PLAYING from currentTime with the position advancing, or IDLE/ERROR
// when the fetch fails. Scripts turn on the faults a real receiver shows: LOAD refused
// or unanswered, launch unanswered or without the app, no PONG, CLOSE from the
// transport or the platform, a status without our app, a dropped socket, an oversized
// frame. Every frame in and out is logged.
//
// Like a real Chromecast it also has a DIAL side on the same address: a small HTTP
// server with its device description and /setup/eureka_info, and the SSDP answer that
// announces it (for the fake SSDP responder to send). It fetches media from its own
// address, as a receiver on the network does.
//
// Its framing and JSON are its own; only the generated CastMessage code is shared.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "cast/fake_ssdp_responder.h"
#include "server/http_server.h"

class QNetworkAccessManager;
class QSslSocket;

namespace devgw {

struct FakeCastReceiverOptions {
    QString friendlyName = QStringLiteral("Sala Chromecast");
    double mediaDuration = 2700;  // seconds, as MEDIA_STATUS reports it
    bool logToStderr = false;
    QString udn = QStringLiteral("uuid:fa5e0000-0000-4000-8000-5a1ac4a57000");
    // The firmware as the eureka answer's cast_build_revision gives it; with
    // crKeyInServer the SSDP SERVER header names it too ("CrKey/1.56.500000").
    QString firmware = QStringLiteral("3.72.414186");
    bool crKeyInServer = false;
    quint16 dialPort = 0;  // the DIAL server's port (0: a free one)
    // Bodies served in place of the generated ones (broken receivers).
    std::optional<QByteArray> descriptionBody = std::nullopt;
    std::optional<QByteArray> eurekaBody = std::nullopt;
};

class FakeCastReceiver : public QObject {
    Q_OBJECT
public:
    using Options = FakeCastReceiverOptions;

    struct Frame {
        bool inbound = false;
        QString source;
        QString destination;
        QString nameSpace;
        QString type;  // the payload's "type", when it has one
        nlohmann::ordered_json payload;
    };
    struct Fetch {
        QString url;
        QByteArray range;
        int status = 0;
        bool ok = false;
        QByteArray body;
    };
    // How LOAD is answered: fetched and played, refused with an error type, or not at all.
    enum class LoadAnswer { Play, Failed, Cancelled, InvalidRequest, Silent };

    explicit FakeCastReceiver(Options options = {}, QObject* parent = nullptr);
    ~FakeCastReceiver() override;

    // Listens on address (a loopback address) and port (0: a free one); returns the port
    // or 0. *error says why it could not.
    quint16 start(const QHostAddress& address, quint16 port, QString* error = nullptr);
    // Stops listening (both sides) before any sender came, so start() may try another port.
    void stop();
    QHostAddress address() const { return m_address; }
    quint16 port() const;
    const QByteArray& certificatePem() const { return m_certificatePem; }

    // The DIAL side, started with start() on the same address.
    quint16 dialPort() const;
    QString dialLocation() const;  // the description's URL
    // The answer to a DIAL search, for the SSDP responder.
    SsdpAnswerScript ssdpAnswer() const;
    int descriptionRequests() const { return m_descriptionRequests; }
    int eurekaRequests() const { return m_eurekaRequests; }

    // Scripts.
    void setLoadAnswer(LoadAnswer answer) { m_loadAnswer = answer; }
    void setLaunchSilent(bool silent) { m_launchSilent = silent; }
    void setLaunchWithoutApp(bool without) { m_launchWithoutApp = without; }
    void setAnswerPings(bool answer) { m_answerPings = answer; }
    void sendCloseFromTransport();
    void sendCloseFromPlatform();
    void sendStatusWithoutApp();
    void dropConnections();
    void sendOversizedFrame();
    void sendRaw(const QByteArray& bytes);
    // A receiver that stops reading: nothing more is taken from its sockets (their
    // buffers are kept small, so the sender's queue is what fills) until resumed.
    void setReadingPaused(bool paused);
    // count PINGs from the platform to every connected sender at once, not logged.
    void floodPings(int count);
    // Bytes written to the senders and not yet sent.
    qint64 bytesQueuedOut() const;
    // The player's state as the TV's own remote would change it.
    void setPlayerState(const QString& state);
    // The rate the player runs at and reports (1: normal speed).
    void setPlaybackRate(double rate);

    const QList<Frame>& frames() const { return m_frames; }
    QList<Frame> inbound(const QString& nameSpaceSuffix = {}) const;
    QStringList inboundTypes() const;  // "connection CONNECT", "receiver LAUNCH" ...
    const QList<Fetch>& fetches() const { return m_fetches; }
    int connectionCount() const { return m_connections; }
    int openConnections() const;
    QString appSessionId() const { return m_appSessionId; }
    QString transportId() const { return m_transportId; }
    QString playerState() const { return m_playerState; }
    double currentTime() const;

Q_SIGNALS:
    void frameLogged();

private:
    void onConnection();
    void onReadable(QSslSocket* socket);
    void onFrame(QSslSocket* socket, const QByteArray& body);
    void handle(QSslSocket* socket, const Frame& frame);
    void send(QSslSocket* socket, const QString& source, const QString& destination,
              const QString& nameSpace, const nlohmann::ordered_json& payload);
    void broadcast(const QString& source, const QString& nameSpace,
                   const nlohmann::ordered_json& payload);
    nlohmann::ordered_json receiverStatus(bool withApp) const;
    nlohmann::ordered_json mediaStatus() const;
    void load(QSslSocket* socket, const QString& sender, const nlohmann::ordered_json& request);
    void log(const Frame& frame);
    void handleDial(const HttpRequest& request, std::shared_ptr<HttpExchange> exchange);
    QByteArray descriptionXml() const;
    QByteArray eurekaJson() const;
    // GET of an http URL from a socket bound to this receiver's own address.
    void fetchFromOwnAddress(const QUrl& url, const QByteArray& range,
                             std::function<void(int status, QByteArray body)> done);

    Options m_options;
    QSslServer m_server;
    std::unique_ptr<HttpServer> m_dial;
    int m_descriptionRequests = 0;
    int m_eurekaRequests = 0;
    QHostAddress m_address;
    QByteArray m_certificatePem;
    QNetworkAccessManager* m_client = nullptr;
    QList<QPointer<QSslSocket>> m_sockets;
    QHash<QSslSocket*, QByteArray> m_buffers;
    QList<Frame> m_frames;
    QList<Fetch> m_fetches;
    int m_connections = 0;

    LoadAnswer m_loadAnswer = LoadAnswer::Play;
    bool m_launchSilent = false;
    bool m_launchWithoutApp = false;
    bool m_answerPings = true;
    bool m_readingPaused = false;

    QString m_appSessionId;
    QString m_transportId;
    int m_mediaSessionId = 0;
    QString m_playerState;  // empty: no media session
    QString m_idleReason;
    QString m_contentId;
    QString m_contentType;
    double m_baseTime = 0;
    double m_playbackRate = 1;
    QElapsedTimer m_playClock;
    quint64 m_loadGeneration = 0;
};

}  // namespace devgw
