#pragma once
// One GET of the link probe against the user's list server, with the probe's limits:
// opening, the response head, the body (a cap in bytes and time, or text read chunk by
// chunk with a pause limit), and redirects only within the same scheme, host and port.
// It never throws: the outcome says how it ended. The list server is outside the system,
// so nothing it sends is trusted further than these checks.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

namespace corvane {

struct ProbeHttpLimits {
    std::chrono::milliseconds open{8000};
    std::chrono::milliseconds head{12000};
    // Text bodies: the longest pause between two chunks.
    std::chrono::milliseconds idle{12000};
    // The whole body, from the head on.
    std::chrono::milliseconds body{30000};
    // Text bodies are read as strict UTF-8 and stop once longer than this (UTF-16 units);
    // other bodies are kept as bytes and fail past maxBytes.
    bool text = false;
    qsizetype textLimit = 262144;
    qint64 maxBytes = 4 * 1024 * 1024;
    int maxRedirects = 5;
    QByteArray accept;  // the accept header; none when empty
};

class ProbeHttpRequest : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Running,
        Done,        // a 2xx answer read (text: possibly stopped past its limit)
        HttpStatus,  // an answer outside 2xx; status() holds it
        Redirected,  // a redirect elsewhere or one too many; status() holds its code
        Timeout,
        Failure,  // connection, TLS, malformed text, too large
    };

    ProbeHttpRequest(QNetworkAccessManager* network, QUrl url, ProbeHttpLimits limits,
                     QObject* parent = nullptr);
    ~ProbeHttpRequest() override;

    void start();
    bool done() const { return m_outcome != Outcome::Running; }
    Outcome outcome() const { return m_outcome; }
    int status() const { return m_status; }
    const QByteArray& body() const { return m_body; }
    const QString& text() const { return m_text; }
    // Whether reading stopped at the text limit with the body unfinished.
    bool cut() const { return m_cut; }

Q_SIGNALS:
    void finished();

private:
    enum class Stage { Opening, Head, Body };

    void send(const QUrl& url);
    void onHead();
    void onData();
    void onFinished();
    void end(Outcome outcome);
    void dropReply();
    bool sameOrigin(const QUrl& target) const;

    QNetworkAccessManager* m_network;
    QUrl m_origin;
    ProbeHttpLimits m_limits;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QDeadlineTimer m_bodyDeadline;
    Stage m_stage = Stage::Opening;
    bool m_headSeen = false;
    int m_redirects = 0;
    Outcome m_outcome = Outcome::Running;
    int m_status = 0;
    QByteArray m_body;
    QString m_text;
    // Stateful: a character split between two chunks is joined.
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    bool m_cut = false;
};

}  // namespace corvane
