#pragma once
// Waits for the head of a source answer in two stages (the request sent, then the answer's
// head), each with its own limit, and vets every redirect on the way: http and https only,
// never from https down to http.

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace corvane::cast {

class UpstreamHeadWait : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Pending, Head, Failed, TimedOut };

    UpstreamHeadWait(QNetworkReply* reply, std::chrono::milliseconds openLimit,
                     std::chrono::milliseconds headLimit);

    Outcome outcome() const { return m_outcome; }
    bool settled() const { return m_outcome != Outcome::Pending; }
    // The HTTP status once the head came; 0 otherwise.
    int status() const { return m_status; }
    // A failure named by Qt's error code, never its text (that holds the source URL).
    QString failure() const { return m_failure; }

Q_SIGNALS:
    void done();

private:
    void onHead();
    void onFinished();
    void onRedirected(const QUrl& url);
    void settle(Outcome outcome, const QString& failure = {});

    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_openLimit;
    std::chrono::milliseconds m_headLimit;
    QTimer m_timer;
    Outcome m_outcome = Outcome::Pending;
    int m_status = 0;
    QString m_failure;
};

// "QNetworkReply::ConnectionRefusedError" and the like.
QString networkErrorName(QNetworkReply::NetworkError error);

inline constexpr int kMaxUpstreamRedirects = 5;

}  // namespace corvane::cast
