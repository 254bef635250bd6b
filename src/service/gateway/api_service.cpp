#include "service/gateway/api_service.h"

#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <map>
#include <memory>

#include <QCoroFuture>
#include <QCoroNetworkReply>

#include "service/gateway/api_exception.h"
#include "service/gateway/api_handler.h"
#include "utils/app_settings.h"
#include "utils/worker_thread.h"

namespace corvane {

namespace {

constexpr qint64 kReadBufferBytes = 256 * 1024;

// Errors of the network layer (connection refused, reset, host not found, a dropped
// connection mid-body) and of a proxy are socket failures; errors that only mirror an
// HTTP status are not failures here, the status code is judged by the handler.
bool isSocketError(QNetworkReply::NetworkError error) {
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied &&
            error != QNetworkReply::SslHandshakeFailedError) ||
           error == QNetworkReply::UnknownNetworkError || error == QNetworkReply::UnknownProxyError;
}

bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

}  // namespace

const ApiService& ApiService::forService(const char* serviceFile) {
    static std::map<QString, std::unique_ptr<ApiService>> instances;
    const QString url = AppSettings::serviceUrl(QString::fromLatin1(serviceFile));
    auto& slot = instances[url];
    if (!slot) {
        slot = std::make_unique<ApiService>(url);
    }
    return *slot;
}

namespace {

// The gateway's calls run on a thread of their own: a request leaves at once, and its answer
// is read there as it comes, not at the UI thread's next turns (which a screen being made or
// a heavy frame holds back).
WorkerThread& networkThread() {
    // Never destroyed: calls may still be made while statics go.
    static auto* thread = new WorkerThread(QStringLiteral("gateway calls"));
    return *thread;
}

// What came back: the body and the HTTP status, judged on the caller's thread (which also
// logs what is wrong with it).
struct RawAnswer {
    QByteArray body;
    int status = 0;
};

// One exchange, on the network thread from start to end; fails with the transport's errors.
QCoro::Task<RawAnswer> exchange(QString url, QString endpoint, Json payload,
                                std::optional<QString> bearerToken,
                                std::chrono::milliseconds timeout) {
    // One client for this call alone; deleted (with its reply) once the call is over,
    // dropping any open connection.
    auto* client = new QNetworkAccessManager();
    client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply;

    std::exception_ptr failure;
    RawAnswer result;
    try {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json; charset=utf-8"));
        request.setRawHeader(QByteArrayLiteral("accept"), QByteArrayLiteral("application/json"));
        if (bearerToken && !bearerToken->isEmpty()) {
            request.setRawHeader(QByteArrayLiteral("authorization"),
                                 QByteArrayLiteral("Bearer ") + bearerToken->toUtf8());
        }
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

        Json body = Json::object();
        body["endpoint"] = endpoint.toStdString();
        if (payload.is_object()) {
            for (auto it = payload.begin(); it != payload.end(); ++it) {
                body[it.key()] = it.value();
            }
        }
        const QByteArray bytes = QByteArray::fromStdString(body.dump());

        reply = client->post(request, bytes);
        // Qt's HTTP thread reads ahead of the reply only while the reply's read buffer has
        // room (give or take one socket read or one chunk), so the buffer is small and the
        // body is taken from it as it comes, counted against the bound. A POST starts on the
        // next turn of the event loop, and a size set before that never reaches the HTTP
        // thread: it is set again once the request is under way.
        reply->setReadBufferSize(kReadBufferBytes);
        QMetaObject::invokeMethod(
            reply, [r = reply.data()] { r->setReadBufferSize(kReadBufferBytes); },
            Qt::QueuedConnection);
        QByteArray answer;

        // Limits of `timeout` each: the connection attempt (until the request has been
        // written), then the wait for the answer's head, then every pause in the body,
        // counted from the last byte received. Running over the first is a socket
        // failure, over the others a time-out: a body that stalls after its head would
        // otherwise hold the caller for as long as the server keeps the connection.
        bool requestSent = false;
        bool timedOut = false;
        bool timedOutConnecting = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::requestSent, &limit, [&] {
            requestSent = true;
            limit.start(timeout);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &limit, [&] { limit.start(timeout); });
        QObject::connect(&limit, &QTimer::timeout, reply, [&] {
            timedOut = true;
            timedOutConnecting = !requestSent;
            reply->abort();
        });
        limit.start(timeout);

        // The pause limit restarts on every byte, so a server sending a byte now and then
        // could hold the caller for ever: the whole body has an overall limit as well.
        QTimer bodyLimit;
        bodyLimit.setSingleShot(true);
        QObject::connect(&bodyLimit, &QTimer::timeout, reply, [&] {
            timedOut = true;
            reply->abort();
        });

        // An answer past the decoding bound is refused as soon as its announced length or
        // what has arrived passes it, not held in memory to the end.
        bool tooLarge = false;
        const auto refuseIfOver = [&](qint64 bytes) {
            if (!tooLarge && bytes > static_cast<qint64>(ApiHandler::kMaxAnswerBytes)) {
                tooLarge = true;
                limit.stop();
                bodyLimit.stop();
                reply->abort();
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &limit, [&] {
            limit.start(timeout);
            if (!bodyLimit.isActive() && !tooLarge) {
                bodyLimit.start(timeout * ApiService::kBodyTimeFactor);
            }
            refuseIfOver(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &limit,
                         [&](qint64 received, qint64 total) {
                             refuseIfOver(received);
                             refuseIfOver(total);
                         });
        QObject::connect(reply, &QNetworkReply::readyRead, &limit, [&] {
            if (!tooLarge) {
                answer += reply->readAll();
                refuseIfOver(answer.size());
            }
        });

        co_await reply.data();
        limit.stop();
        bodyLimit.stop();

        if (tooLarge) {
            throw FormatError("answer body over the size limit");
        }
        if (timedOut) {
            if (timedOutConnecting) {
                throw SocketError("connection attempt timed out");
            }
            throw TimeoutError(
                "no answer head, no more of its body, or not all of it, within the time limit");
        }
        const auto error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (error != QNetworkReply::NoError && !isHttpStatusError(error)) {
            if (isSocketError(error)) {
                throw SocketError(reply->errorString().toStdString());
            }
            throw std::runtime_error(reply->errorString().toStdString());
        }
        if (!status.isValid()) {
            throw std::runtime_error("answer without an HTTP status");
        }
        answer += reply->readAll();
        result.body = std::move(answer);
        result.status = status.toInt();
    } catch (...) {
        failure = std::current_exception();
    }

    if (reply) {
        reply->abort();
    }
    client->deleteLater();

    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return result;
}

struct Outcome {
    RawAnswer answer;
    std::exception_ptr failure;
    bool done = false;
};

QCoro::Task<void> run(QString url, QString endpoint, Json payload,
                      std::optional<QString> bearerToken, std::chrono::milliseconds timeout,
                      std::shared_ptr<Outcome> outcome, std::shared_ptr<QPromise<void>> promise) {
    try {
        outcome->answer = co_await exchange(std::move(url), std::move(endpoint), std::move(payload),
                                            std::move(bearerToken), timeout);
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
    promise->finish();
}

}  // namespace

QCoro::Task<Json> ApiService::post(QString endpoint, Json payload,
                                   std::optional<QString> bearerToken,
                                   std::chrono::milliseconds timeout) const {
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> finished = promise->future();
    promise->start();
    if (QObject* context = networkThread().context()) {
        // The outcome is written on the network thread before the promise ends, and read
        // here only after.
        QMetaObject::invokeMethod(
            context,
            [url = m_url, endpoint, payload = std::move(payload),
             bearerToken = std::move(bearerToken), timeout, outcome,
             promise = std::move(promise)]() mutable {
                (void)run(std::move(url), std::move(endpoint), std::move(payload),
                          std::move(bearerToken), timeout, std::move(outcome), std::move(promise));
            },
            Qt::QueuedConnection);
    } else {
        promise.reset();
    }
    co_await finished;
    try {
        if (!outcome->done) {
            // The application is going: the call was never made.
            throw SocketError("the application is closing");
        }
        if (outcome->failure) {
            std::rethrow_exception(outcome->failure);
        }
        co_return ApiHandler::validateGatewayResponse(outcome->answer.body, endpoint,
                                                      outcome->answer.status);
    } catch (...) {
        std::rethrow_exception(ApiHandler::processCatch(std::current_exception(), endpoint));
    }
}

}  // namespace corvane
