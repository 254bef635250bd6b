/*
 * Runs one request as a coroutine, with a single timer moved from stage to stage by the reply's
 * signals. The signal handlers share the stage, the body and the first failure, all kept in the
 * coroutine's frame. A handler that finds a problem records it and aborts the reply, which ends
 * the wait. The code after the wait then either builds the answer or throws, once the client has
 * been scheduled for deletion.
 */
#include "cast/cast_http.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <optional>

#include <QCoroNetworkReply>

namespace corvane::cast {

QCoro::Task<CastHttpAnswer> castHttpExchange(CastHttpRequest request, HttpStageLimits limits) {
    if (!request.url.isValid() || request.url.scheme() != QStringLiteral("http") ||
        request.url.host().isEmpty()) {
        throw CastHttpError(CastHttpError::Kind::Refused, "only http URLs are fetched");
    }
    auto* client = new QNetworkAccessManager();
    client->setProxy(QNetworkProxy::NoProxy);
    // A redirect is not followed: its 3xx status comes back as the answer.
    client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest netRequest(request.url);
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& header : request.headers) {
        netRequest.setRawHeader(header.first, header.second);
    }
    QPointer<QNetworkReply> reply =
        client->sendCustomRequest(netRequest, request.verb, request.body);

    enum class Stage { Opening, Head, Body };
    Stage stage = Stage::Opening;
    std::optional<CastHttpError> failure;
    QByteArray body;

    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    // The first failure is kept, since abort() makes the reply report an error of its own that
    // would hide the real cause. abort() also finishes the reply, which resumes the co_await
    // below.
    const auto fail = [&](CastHttpError error) {
        if (!failure) {
            failure = error;
        }
        if (reply) {
            reply->abort();
        }
    };
    QObject::connect(&limit, &QTimer::timeout, reply, [&] {
        switch (stage) {
            case Stage::Opening:
                fail(CastHttpError(CastHttpError::Kind::Connection, "connection timed out"));
                break;
            case Stage::Head:
                fail(CastHttpError(CastHttpError::Kind::Timeout, "no answer head in time"));
                break;
            case Stage::Body:
                fail(CastHttpError(CastHttpError::Kind::Timeout,
                                   "answer body not complete in time"));
                break;
        }
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &limit, [&] {
        // requestSent can come more than once; only the first one may move the stage on, or the
        // head limit would start afresh.
        if (stage == Stage::Opening) {
            stage = Stage::Head;
            limit.start(limits.head);
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &limit, [&] {
        // The body limit starts once and is not renewed by arriving data. With the default of 5
        // seconds, a receiver that trickles bytes is cut off 5 seconds after its head.
        if (stage != Stage::Body) {
            stage = Stage::Body;
            limit.start(limits.body);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &limit, [&] {
        body += reply->readAll();
        // Checked on each arrival, so an oversized body is stopped early instead of being
        // collected whole. With the default cap, 262144 bytes pass and 262145 fail.
        if (body.size() > limits.maxBodyBytes) {
            fail(CastHttpError(CastHttpError::Kind::TooLarge, "answer body too large"));
        }
    });
    limit.start(limits.open);

    co_await reply.data();
    limit.stop();

    CastHttpAnswer answer;
    if (!failure && reply) {
        // Picks up bytes not yet taken by the readyRead handler, which is why the cap is tested
        // again.
        body += reply->readAll();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (body.size() > limits.maxBodyBytes) {
            // Without a status code no HTTP answer arrived, so the reply's own error text is
            // reported. An error status such as 404 takes the last branch and is returned
            // normally.
            failure = CastHttpError(CastHttpError::Kind::TooLarge, "answer body too large");
        } else if (!status.isValid()) {
            failure =
                CastHttpError(CastHttpError::Kind::Connection, reply->errorString().toStdString());
        } else {
            answer.status = status.toInt();
            answer.body = body;
        }
    }
    if (reply) {
        reply->abort();
    }
    client->deleteLater();
    if (failure) {
        throw *failure;
    }
    co_return answer;
}

}  // namespace corvane::cast
