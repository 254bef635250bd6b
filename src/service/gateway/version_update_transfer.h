#pragma once
// One GET of the update check or the installer download, on its own client: redirects
// checked hop by hop, time limits per phase, a size limit, and the body handed on block by
// block so that nothing large is held in memory.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkReply;

namespace corvane {

class UpdateTransfer : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        None,
        RefusedRedirect,
        TooManyRedirects,
        Status,
        TooLarge,
        ConnectTimeout,
        Stalled,
        BodyTimeout,
        TooSlow,       // fewer than minBytes in one rate window
        TotalTimeout,  // the whole transfer, redirects included, ran past its limit
        Short,         // the body ended before its announced length
        Refused,       // no connection: refused, host not found, unreachable
        Network,       // any other failure of the connection or the protocol
        Cancelled,
        Sink
    };

    struct Plan {
        QUrl url;
        QByteArray accept;
        std::chrono::milliseconds connect{8000};
        std::chrono::milliseconds head{8000};  // from the request's sending to the head
        std::chrono::milliseconds stall{0};    // longest pause in the body; 0: none
        std::chrono::milliseconds body{0};     // the whole body; 0: no limit
        // From start() to the end, every hop included; 0: no limit.
        std::chrono::milliseconds total{0};
        // At least minBytes of the body in every rateWindow from the head on, so that a
        // server sending a byte now and then cannot keep the transfer alive; 0: no check.
        std::chrono::milliseconds rateWindow{0};
        qint64 minBytes = 0;
        qint64 maxBytes = 0;
        int maxRedirects = 5;
        // The head of a 2xx answer: the announced length (-1 when none). Returns an error
        // text to stop here.
        std::function<std::optional<QString>(qint64 length)> onHead;
        // Each block in order. Returns an error text to stop here.
        std::function<std::optional<QString>(const QByteArray& block)> onBlock;
    };

    explicit UpdateTransfer(Plan plan, QObject* parent = nullptr);
    ~UpdateTransfer() override;

    void start();
    // Ends the transfer as Cancelled (finished() is emitted from here).
    void cancel();
    bool done() const { return m_done; }
    Failure failure() const { return m_failure; }
    QString errorText() const { return m_errorText; }
    int status() const { return m_status; }

Q_SIGNALS:
    void finished();

private:
    void startHop(const QUrl& url);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(Failure failure, const QString& text);
    void finish();

    Plan m_plan;
    QNetworkAccessManager* m_client = nullptr;
    QPointer<QNetworkReply> m_reply;
    void checkRate();

    QTimer m_limit;
    QTimer m_bodyLimit;
    QTimer m_totalLimit;
    QTimer m_rateCheck;
    qint64 m_windowStartBytes = 0;
    qint64 m_announced = -1;
    QUrl m_current;
    bool m_sent = false;
    bool m_headSeen = false;
    bool m_done = false;
    qint64 m_received = 0;
    int m_redirects = 0;
    int m_status = 0;
    Failure m_failure = Failure::None;
    QString m_errorText;
};

}  // namespace corvane
