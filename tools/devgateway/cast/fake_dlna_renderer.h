#pragma once
// A DLNA media renderer on its own loopback address (127.0.0.x), as a TV on the home
// network would be: a device description (its control URL written in one of three
// forms), an AVTransport control point that checks every SOAP request it gets, a
// transport state machine whose RelTime advances while playing, and faults or silence
// on demand. Like a TV, on Play it fetches the start of the media it was given and stops
// with ERROR_OCCURRED when that fails.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

#include "server/http_server.h"

class QNetworkAccessManager;

namespace devgw {

// How the description writes the AVTransport control URL; all three name
// /dev/ctl/avt on the renderer.
enum class DlnaControlUrlForm {
    Absolute,         // http://ADDR:PORT/dev/ctl/avt
    AgainstUrlBase,   // URLBase http://ADDR:PORT/dev/ and controlURL ctl/avt
    AgainstLocation,  // controlURL ../dev/ctl/avt, next to the description
};

struct FakeDlnaRendererOptions {
    QString friendlyName = QStringLiteral("Sala LG");
    QString udn = QStringLiteral("uuid:5a1a-0000-lg-renderer");
    QString manufacturer = QStringLiteral("LG Electronics");
    QString modelName = QStringLiteral("WebOS TV");
    DlnaControlUrlForm form = DlnaControlUrlForm::Absolute;
    QString controlHost;       // another host for the control URL (Absolute form only)
    int descriptionPadTo = 0;  // pad the description to this many bytes
    QString trackDuration = QStringLiteral("0:45:00");
    bool logToStderr = false;  // a line for each media fetch, as the development gateway shows
};

class FakeDlnaRenderer : public QObject {
    Q_OBJECT
public:
    using ControlUrlForm = DlnaControlUrlForm;
    using Options = FakeDlnaRendererOptions;

    struct SoapCall {
        QByteArray action;
        QList<QPair<QString, QString>> arguments;  // in the order sent
        QByteArray body;
        QByteArray contentType;
        QByteArray soapAction;
        QString argument(const QString& name) const;
    };

    explicit FakeDlnaRenderer(Options options = {}, QObject* parent = nullptr);
    ~FakeDlnaRenderer() override;

    // Listens on address (a loopback address) with a free port; returns the port.
    quint16 start(const QHostAddress& address);
    QHostAddress address() const { return m_address; }
    quint16 port() const;
    QString location() const;    // the description's URL
    QString controlUrl() const;  // the control point's absolute URL

    // Faults and silence for one action ("Play", "GetTransportInfo" ...).
    void setFault(const QByteArray& action, int httpStatus, int upnpCode);
    void setStalled(const QByteArray& action, bool stalled = true);
    void clearFaults();
    void setDescriptionStalled(bool stalled) { m_descriptionStalled = stalled; }

    const QList<SoapCall>& calls() const { return m_calls; }
    QList<QByteArray> actions() const;
    const QStringList& checkFailures() const { return m_checkFailures; }
    const QList<QByteArray>& mediaRequests() const { return m_mediaRequests; }
    int descriptionRequests() const { return m_descriptionRequests; }

    QString transportState() const { return m_state; }
    QString transportStatus() const { return m_status; }
    QString currentUri() const { return m_uri; }
    QString currentUriMetaData() const { return m_metadata; }
    qint64 relTimeSeconds() const;
    // What the renderer shows without a request: the TV's own remote.
    void setTransportState(const QString& state) { m_state = state; }
    // What GetPositionInfo reports in place of its clock, as some renderers do: the
    // RelTime and AbsTime texts, or no RelTime element at all.
    struct PositionTexts {
        QString relTime;
        QString absTime;
        bool withoutRelTime = false;
    };
    void setPositionTexts(std::optional<PositionTexts> texts) { m_positionTexts = texts; }

Q_SIGNALS:
    void called(const QByteArray& action);
    void stateChanged(const QString& state);

private:
    void handle(const HttpRequest& request, std::shared_ptr<HttpExchange> exchange);
    HttpResponse description() const;
    void handleSoap(const HttpRequest& request, std::shared_ptr<HttpExchange> exchange);
    HttpResponse perform(const SoapCall& call);
    HttpResponse actionResponse(const QByteArray& action,
                                const QList<QPair<QString, QString>>& values) const;
    static HttpResponse fault(int httpStatus, int upnpCode, const QString& description);
    void fetchMedia();
    void setState(const QString& state);

    Options m_options;
    HttpServer m_server;
    QHostAddress m_address;
    QNetworkAccessManager* m_client = nullptr;
    QList<SoapCall> m_calls;
    QStringList m_checkFailures;
    QList<QByteArray> m_mediaRequests;
    QHash<QByteArray, QPair<int, int>> m_faults;
    QList<QByteArray> m_stalled;
    QList<std::shared_ptr<HttpExchange>> m_held;
    bool m_descriptionStalled = false;
    std::optional<PositionTexts> m_positionTexts;
    int m_descriptionRequests = 0;

    QString m_state = QStringLiteral("NO_MEDIA_PRESENT");
    QString m_status = QStringLiteral("OK");
    QString m_uri;
    QString m_metadata;
    qint64 m_relBaseMs = 0;  // position when the clock last started or stopped
    QElapsedTimer m_playClock;
    quint64 m_playGeneration = 0;
};

}  // namespace devgw
