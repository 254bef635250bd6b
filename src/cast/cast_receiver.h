#pragma once
// The casting layer's records and interfaces: a receiver found on the network, the media
// sent to it, and the session that controls it. Providers (discovery/), sessions (dlna/,
// airplay_session) and the cast service build on these.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

#include <QCoroTask>

#include "cast/cast_metadata.h"

namespace corvane::cast {

enum class CastProtocol { Chromecast, Dlna, AirPlay };
QString castProtocolName(CastProtocol protocol);

// The eight states of a session, in this order.
enum class CastSessionState {
    connecting,
    connected,
    loading,
    playing,
    paused,
    buffering,
    idle,
    disconnected
};
QString castSessionStateName(CastSessionState state);

enum class CastMediaType { hls, mp4, mkv, mpegTs };
QString castMediaTypeName(CastMediaType type);

struct CastReceiverDevice {
    QString id;
    QString name;
    CastProtocol protocol = CastProtocol::Dlna;
    QString address;  // IPv4, dotted
    quint16 port = 0;
    CastMetadata metadata;
};

struct CastSubtitleTrack {
    QString url;
    QString language;
    QString name;
};

struct CastMedia {
    QString url;
    CastMediaType type = CastMediaType::mp4;
    QString title;
    std::optional<QString> posterUrl;
    std::optional<std::chrono::milliseconds> startPosition;
    QList<CastSubtitleTrack> subtitles;
};

// The failure family of the layer; what() is a text fit for the user (no URL in it).
class CastError : public std::runtime_error {
public:
    explicit CastError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// One connection to a receiver. disconnect() never throws; the state signal is the
// session's broadcast stream of states.
class CastSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CastSession() override = default;

    virtual QCoro::Task<void> connect() = 0;
    virtual QCoro::Task<void> load(CastMedia media) = 0;
    virtual QCoro::Task<void> disconnect() = 0;
    virtual CastSessionState state() const = 0;
    // The remote position and the media's length; zero while unknown.
    virtual std::chrono::milliseconds position() const = 0;
    virtual std::chrono::milliseconds duration() const = 0;

Q_SIGNALS:
    void stateChanged(corvane::cast::CastSessionState state);
};

// What a Chromecast session sends in place of the media record: the URL and its type.
struct CastTransformedMedia {
    QString url;
    CastMediaType type = CastMediaType::mp4;
};

// The hook a Chromecast session asks before every load.
class CastMediaTransformer {
public:
    virtual ~CastMediaTransformer() = default;
    virtual QCoro::Task<CastTransformedMedia> transform(CastMedia media) = 0;
};

// The default transformation: the media's own URL and type. This layer has no local
// media proxy, so it never wraps an MPEG-TS stream into an HLS playlist (the app keeps
// that option off in any case).
CastTransformedMedia defaultCastMediaTransform(const CastMedia& media);

class DefaultCastMediaTransformer : public CastMediaTransformer {
public:
    QCoro::Task<CastTransformedMedia> transform(CastMedia media) override;
};

}  // namespace corvane::cast

Q_DECLARE_METATYPE(corvane::cast::CastSessionState)
Q_DECLARE_METATYPE(corvane::cast::CastReceiverDevice)
