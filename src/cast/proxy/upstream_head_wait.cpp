/*
 * Reply signals and one shared timer race to settle the wait, and the first outcome sticks:
 * whatever arrives later finds it settled and changes nothing. A waiter checks settled() before
 * waiting on done(), since a reply that is already finished settles inside the constructor. The
 * reply is watched, not owned: the caller reads its headers afterwards and disposes of it.
 */
#include "cast/proxy/upstream_head_wait.h"

#include <QMetaEnum>

namespace corvane::cast {

QString networkErrorName(QNetworkReply::NetworkError error) {
    // The key is null for a value without an enumerator, so the number stands in: 12345 gives
    // "QNetworkReply::12345".
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return QStringLiteral("QNetworkReply::") +
           (key ? QString::fromLatin1(key) : QString::number(int(error)));
}

UpstreamHeadWait::UpstreamHeadWait(QNetworkReply* reply, std::chrono::milliseconds openLimit,
                                   std::chrono::milliseconds headLimit)
    : m_reply(reply), m_openLimit(openLimit), m_headLimit(headLimit) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Settled first: the abort below finishes the reply at once.
        settle(Outcome::TimedOut, QStringLiteral("timeout"));
        if (m_reply) {
            m_reply->abort();
        }
    });
    // Restarts the same timer, so the open limit covers only the time until the request is out.
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        if (!settled()) {
            m_timer.start(m_headLimit);
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &UpstreamHeadWait::onHead);
    connect(reply, &QNetworkReply::redirected, this, &UpstreamHeadWait::onRedirected);
    connect(reply, &QNetworkReply::finished, this, &UpstreamHeadWait::onFinished);
    // The client went away under the reply (the proxy stopped).
    connect(reply, &QObject::destroyed, this,
            [this] { settle(Outcome::Failed, QStringLiteral("upstream closed")); });
    // A reply that finished before the connects above will not signal again, so it is settled
    // here.
    if (reply->isFinished()) {
        onFinished();
    } else {
        m_timer.start(m_openLimit);
    }
}

void UpstreamHeadWait::onHead() {
    if (settled() || !m_reply) {
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return;
    }
    const int code = status.toInt();
    // A redirect's own head is followed by the next answer's.
    if (code >= 300 && code < 400 && !m_reply->isFinished()) {
        return;
    }
    m_status = code;
    settle(Outcome::Head);
}

void UpstreamHeadWait::onFinished() {
    if (settled() || !m_reply) {
        return;
    }
    // Takes a 3xx that onHead passed over when the reply ends on it, such as a 304. An HTTP error
    // such as 404 also counts as a head; judging the status is left to the caller.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        m_status = status.toInt();
        settle(Outcome::Head);
        return;
    }
    settle(Outcome::Failed, networkErrorName(m_reply->error()));
}

void UpstreamHeadWait::onRedirected(const QUrl& url) {
    if (settled() || !m_reply) {
        return;
    }
    const QString from = m_reply->url().scheme().toLower();
    const QString to = url.scheme().toLower();
    const bool allowed =
        (to == QStringLiteral("https") || (to == QStringLiteral("http") && from == to)) &&
        !url.host().isEmpty();
    if (!allowed) {
        m_reply->abort();
        settle(Outcome::Failed, QStringLiteral("redirect refused"));
        return;
    }
    // Each hop gets a fresh open limit. Under the user-verified policy the reply follows the
    // redirect only once redirectAllowed is emitted.
    m_timer.start(m_openLimit);
    emit m_reply->redirectAllowed();
}

void UpstreamHeadWait::settle(Outcome outcome, const QString& failure) {
    if (settled()) {
        return;
    }
    m_timer.stop();
    m_outcome = outcome;
    m_failure = failure;
    // The waiter resumes from the event loop, never from inside the reply's or the
    // timer's own signal: it may free this object and the reply as it goes on.
    QMetaObject::invokeMethod(this, &UpstreamHeadWait::done, Qt::QueuedConnection);
}

}  // namespace corvane::cast
