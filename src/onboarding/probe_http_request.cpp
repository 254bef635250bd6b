/*
 * Runs one GET as a small state machine driven by the reply's signals and one single-shot timer.
 * send() opens a request and arms the timer; onHead() judges the status and then ends, follows a
 * redirect through send() again, or opens the body stage. onData() gathers the body and
 * onFinished() settles what is left. All final outcomes go through end(), which sets m_outcome and
 * emits finished() once; the handlers test done() first because a late signal must not change a
 * settled result.
 */
#include "onboarding/probe_http_request.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <algorithm>

namespace corvane {

namespace {

int defaultPort(const QString& scheme) {
    return scheme == QLatin1String("https") ? 443 : 80;
}

}  // namespace

ProbeHttpRequest::ProbeHttpRequest(QNetworkAccessManager* network, QUrl url, ProbeHttpLimits limits,
                                   QObject* parent)
    : QObject(parent), m_network(network), m_origin(std::move(url)), m_limits(limits) {
    m_timer.setSingleShot(true);
    // One timer serves all stages: each stage restarts it with its own limit, so when it fires the
    // stage then running has used up its time.
    connect(&m_timer, &QTimer::timeout, this, [this] { end(Outcome::Timeout); });
}

ProbeHttpRequest::~ProbeHttpRequest() {
    // No finished() comes from here: the reply is only detached, so it cannot call into a
    // destroyed object, and aborted later.
    dropReply();
}

void ProbeHttpRequest::start() {
    send(m_origin);
}

// A missing port counts as the scheme's default, so https without a port matches https on 443. A
// step from http to https is already a different origin.
bool ProbeHttpRequest::sameOrigin(const QUrl& target) const {
    const QString scheme = m_origin.scheme().toLower();
    return target.scheme().toLower() == scheme &&
           target.host().compare(m_origin.host(), Qt::CaseInsensitive) == 0 &&
           target.port(defaultPort(scheme)) == m_origin.port(defaultPort(scheme));
}

void ProbeHttpRequest::send(const QUrl& url) {
    QNetworkRequest request(url);
    // Qt must not follow redirects itself, since onHead() has to see each one to check its origin
    // and count it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!m_limits.accept.isEmpty()) {
        request.setRawHeader("accept", m_limits.accept);
    }
    m_stage = Stage::Opening;
    m_headSeen = false;
    m_timer.start(m_limits.open);
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        // If the head was handled first, the stage is already Body and its timer must not be
        // replaced by the head's.
        if (m_stage == Stage::Opening) {
            m_stage = Stage::Head;
            m_timer.start(m_limits.head);
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ProbeHttpRequest::onHead);
    connect(reply, &QNetworkReply::readyRead, this, &ProbeHttpRequest::onData);
    connect(reply, &QNetworkReply::finished, this, &ProbeHttpRequest::onFinished);
}

void ProbeHttpRequest::onHead() {
    if (done() || m_headSeen || !m_reply) {
        return;
    }
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) {
        return;  // not the head yet
    }
    m_headSeen = true;
    m_status = code.toInt();
    if (m_status >= 300 && m_status < 400) {
        const QUrl location =
            m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // A relative target is resolved against the URL that answered, yet compared with m_origin.
        // The empty check matters because an empty location resolves to the current URL and would
        // pass as the same origin. With maxRedirects at 5, five are followed and the sixth ends as
        // Redirected.
        const QUrl target = m_reply->url().resolved(location);
        if (!location.isEmpty() && target.isValid() && sameOrigin(target) &&
            m_redirects < m_limits.maxRedirects) {
            ++m_redirects;
            dropReply();
            send(target);
            return;
        }
        end(Outcome::Redirected);
        return;
    }
    if (m_status < 200 || m_status > 299) {
        end(Outcome::HttpStatus);
        return;
    }
    m_stage = Stage::Body;
    // Set once per body and not moved by later chunks, so a text body that trickles in without
    // long pauses still ends in time.
    m_bodyDeadline = QDeadlineTimer(m_limits.body);
    m_timer.start(m_limits.text ? std::min(m_limits.idle, m_limits.body) : m_limits.body);
}

void ProbeHttpRequest::onData() {
    if (done() || !m_reply) {
        return;
    }
    if (!m_headSeen) {
        onHead();
        // onHead() may have ended the request or sent a new one, which puts the stage back to
        // Opening; either way there is no body to read here.
        if (done() || m_stage != Stage::Body) {
            return;
        }
    }
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty()) {
        return;
    }
    if (!m_limits.text) {
        // Tested before appending, so m_body never grows past maxBytes; a body of exactly that
        // size passes.
        if (m_body.size() + chunk.size() > m_limits.maxBytes) {
            end(Outcome::Failure);
            return;
        }
        m_body += chunk;
        return;
    }
    const QString piece = m_decoder(chunk);
    if (m_decoder.hasError()) {
        end(Outcome::Failure);
        return;
    }
    m_text += piece;
    // The last piece is kept whole, so text() can be longer than textLimit when cut() is true.
    if (m_text.size() > m_limits.textLimit) {
        m_cut = true;
        end(Outcome::Done);
        return;
    }
    const auto left =
        std::chrono::milliseconds(std::max<qint64>(0, m_bodyDeadline.remainingTime()));
    // With 12 s of idle time and 5 s left of the body's, the next wait is 5 s; with none left the
    // timer fires on the next turn of the loop.
    m_timer.start(std::min(m_limits.idle, left));
}

void ProbeHttpRequest::onFinished() {
    if (done() || !m_reply) {
        return;
    }
    QNetworkReply* reply = m_reply;
    if (!m_headSeen) {
        onHead();
        // Ended, or redirected on the same server with the new request under way.
        if (done() || m_reply != reply) {
            return;
        }
        if (!m_headSeen) {
            end(reply->error() == QNetworkReply::TimeoutError ? Outcome::Timeout
                                                              : Outcome::Failure);
            return;
        }
    }
    // Tested before the last read, so a transfer broken off midway does not pass for Done.
    if (reply->error() != QNetworkReply::NoError) {
        end(reply->error() == QNetworkReply::TimeoutError ? Outcome::Timeout : Outcome::Failure);
        return;
    }
    // Takes bytes still buffered in the reply. This read can itself end the request, for example
    // on malformed text, hence the test after it.
    onData();
    if (!done()) {
        end(Outcome::Done);
    }
}

void ProbeHttpRequest::dropReply() {
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        // Cut off before the abort, whose own finished signal would otherwise come back to
        // onFinished().
        reply->disconnect(this);
        // Not from inside the reply's own signal: it is aborted on the next turn of the loop
        // (or goes with its network manager first).
        QTimer::singleShot(0, reply, [reply] {
            reply->abort();
            reply->deleteLater();
        });
    }
}

void ProbeHttpRequest::end(Outcome outcome) {
    if (done()) {
        return;
    }
    // Set before the signal goes out, so a listener already reads the final outcome.
    m_outcome = outcome;
    m_timer.stop();
    dropReply();
    Q_EMIT finished();
}

}  // namespace corvane
