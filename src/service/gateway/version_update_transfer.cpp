/*
 * Runs one HTTP GET as a state machine driven by the reply's signals and a set of timers. start()
 * opens the first hop; the signals then lead from connecting, through waiting for the head, to
 * reading the body, and an accepted redirect goes back to startHop(). Success and failure both end
 * in finish(), which sets m_done, so handlers test m_done again after any call that may have ended
 * the transfer. m_limit is shared by the connect, head and stall phases, while the other timers
 * cover longer stretches.
 */
#include "service/gateway/version_update_transfer.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "service/gateway/version_update_service.h"

namespace corvane {

UpdateTransfer::UpdateTransfer(Plan plan, QObject* parent)
    : QObject(parent), m_plan(std::move(plan)), m_current(m_plan.url) {
    m_limit.setSingleShot(true);
    m_bodyLimit.setSingleShot(true);
    // One timer covers three waits, so m_sent decides what a timeout means. With the default
    // limits, a request not sent within 8 s is ConnectTimeout; one sent but left without a head
    // for another 8 s is Stalled.
    connect(&m_limit, &QTimer::timeout, this, [this] {
        if (!m_sent) {
            fail(Failure::ConnectTimeout, QStringLiteral("connection attempt timed out"));
        } else {
            fail(Failure::Stalled, QStringLiteral("no data within the time limit"));
        }
    });
    connect(&m_bodyLimit, &QTimer::timeout, this,
            [this] { fail(Failure::BodyTimeout, QStringLiteral("body took too long")); });
    m_totalLimit.setSingleShot(true);
    connect(&m_totalLimit, &QTimer::timeout, this,
            [this] { fail(Failure::TotalTimeout, QStringLiteral("transfer took too long")); });
    connect(&m_rateCheck, &QTimer::timeout, this, &UpdateTransfer::checkRate);
}

UpdateTransfer::~UpdateTransfer() {
    if (m_reply) {
        m_reply->abort();
    }
    // The client has no parent, so this delete is what frees it, along with its replies, which are
    // its children. Before start() the pointer is null and nothing happens.
    delete m_client;
}

void UpdateTransfer::start() {
    // A client of its own, deleted with the transfer: no connection outlives it.
    m_client = new QNetworkAccessManager();
    // Started here and not in startHop(), so that a chain of redirects cannot renew the overall
    // limit.
    if (m_plan.total.count() > 0) {
        m_totalLimit.start(m_plan.total);
    }
    startHop(m_plan.url);
}

void UpdateTransfer::cancel() {
    fail(Failure::Cancelled, QStringLiteral("cancelled"));
}

// Judges each window on its own bytes. With minBytes 1000 and a window that began at 5000, a count
// of 5800 fails (800), while 6000 passes and becomes the next start; a surplus is not carried
// over.
void UpdateTransfer::checkRate() {
    if (m_done) {
        return;
    }
    const qint64 inWindow = m_received - m_windowStartBytes;
    if (inWindow < m_plan.minBytes) {
        fail(Failure::TooSlow,
             QStringLiteral("%1 bytes in the last window, below the minimum").arg(inWindow));
        return;
    }
    m_windowStartBytes = m_received;
}

void UpdateTransfer::startHop(const QUrl& url) {
    if (m_reply) {
        // Detached before abort(), which emits finished() at once and would otherwise reach
        // onFinished() in the middle of the switch. deleteLater() is needed because a redirect is
        // handled inside one of this reply's own signals.
        QNetworkReply* previous = m_reply;
        m_reply = nullptr;
        previous->disconnect(this);
        previous->abort();
        previous->deleteLater();
    }
    m_current = url;
    // These two flags belong to a hop; m_redirects and the total timer run on across hops.
    m_sent = false;
    m_headSeen = false;
    QNetworkRequest request(url);
    // Every hop is checked here before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!m_plan.accept.isEmpty()) {
        request.setRawHeader(QByteArrayLiteral("accept"), m_plan.accept);
    }
    m_reply = m_client->get(request);
    // Qt reads no further ahead than this while a block is being handled.
    m_reply->setReadBufferSize(1024 * 1024);
    connect(m_reply, &QNetworkReply::requestSent, this, [this] {
        m_sent = true;
        // Once the head is in, m_limit already measures body pauses or is stopped, and must not be
        // set back to the head limit.
        if (!m_headSeen) {
            m_limit.start(m_plan.head);
        }
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateTransfer::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateTransfer::onFinished);
    m_limit.start(m_plan.connect);
}

// Reached from the signal, from onReadyRead() and from onFinished(); m_headSeen lets only one call
// per hop accept the head. Afterwards the transfer may have ended or m_reply may belong to the
// next hop, so callers check the state again.
void UpdateTransfer::onMetaData() {
    if (m_done || m_headSeen || !m_reply) {
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return;
    }
    m_status = status.toInt();
    if (m_status < 200) {
        // Informational, or the status of a hop that is only starting: not the answer.
        return;
    }
    const bool redirect =
        m_status == 301 || m_status == 302 || m_status == 303 || m_status == 307 || m_status == 308;
    if (redirect && m_reply->hasRawHeader(QByteArrayLiteral("Location"))) {
        // A relative Location is resolved against the current hop: from /v1/latest, "setup.exe"
        // becomes /v1/setup.exe.
        const QUrl next = m_current.resolved(
            QUrl(QString::fromUtf8(m_reply->rawHeader(QByteArrayLiteral("Location")))));
        // Counted before the comparison: with maxRedirects 5 the fifth redirect is still followed
        // and the sixth fails.
        if (++m_redirects > m_plan.maxRedirects) {
            fail(Failure::TooManyRedirects, QStringLiteral("too many redirects"));
        } else if (!VersionUpdateService::isAllowedRedirect(m_current, next)) {
            fail(Failure::RefusedRedirect, QStringLiteral("redirect refused"));
        } else {
            startHop(next);
        }
        return;
    }
    // A redirect status without a Location also gets here, and the range check below ends it as
    // Status.
    m_headSeen = true;
    if (m_status < 200 || m_status > 299) {
        fail(Failure::Status, QStringLiteral("HTTP %1").arg(m_status));
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    bool lengthOk = false;
    const qint64 announced = length.isValid() ? length.toLongLong(&lengthOk) : -1;
    m_announced = lengthOk && announced >= 0 ? announced : -1;
    // Refuses before any block is handed on. A body with no announced length is caught by the
    // running count in onReadyRead().
    if (m_plan.maxBytes > 0 && announced > m_plan.maxBytes) {
        fail(Failure::TooLarge, QStringLiteral("announced body too large"));
        return;
    }
    if (m_plan.onHead) {
        if (auto error = m_plan.onHead(announced)) {
            fail(Failure::Sink, *error);
            return;
        }
    }
    // From here m_limit measures pauses in the body. Without a stall limit it has to be stopped,
    // or the head limit would run on and cut off a healthy body.
    if (m_plan.stall.count() > 0) {
        m_limit.start(m_plan.stall);
    } else {
        m_limit.stop();
    }
    if (m_plan.body.count() > 0) {
        m_bodyLimit.start(m_plan.body);
    }
    if (m_plan.rateWindow.count() > 0 && m_plan.minBytes > 0) {
        m_windowStartBytes = m_received;
        m_rateCheck.start(m_plan.rateWindow);
    }
}

void UpdateTransfer::onReadyRead() {
    if (m_done || !m_reply) {
        return;
    }
    if (!m_headSeen) {
        onMetaData();
        if (m_done || !m_headSeen) {
            return;
        }
    }
    // onBlock may call cancel(), which clears m_reply, so both conditions are tested again before
    // each read.
    while (!m_done && m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray block = m_reply->read(256 * 1024);
        if (block.isEmpty()) {
            break;
        }
        // Counted before the block is passed on, so the sink never gets more than maxBytes: with a
        // limit of 1000000 and 900000 received, a block of 200000 fails and is not delivered.
        m_received += block.size();
        if (m_plan.maxBytes > 0 && m_received > m_plan.maxBytes) {
            fail(Failure::TooLarge, QStringLiteral("body too large"));
            return;
        }
        if (m_plan.onBlock) {
            if (auto error = m_plan.onBlock(block)) {
                fail(Failure::Sink, *error);
                return;
            }
        }
    }
    if (!m_done && m_plan.stall.count() > 0) {
        m_limit.start(m_plan.stall);
    }
}

void UpdateTransfer::onFinished() {
    if (m_done || !m_reply) {
        return;
    }
    // Whatever is still buffered belongs to the body.
    onReadyRead();
    // Draining can itself end the transfer, for example over maxBytes; m_reply is then null and
    // must not be used below.
    if (m_done) {
        return;
    }
    // Tested from the specific to the general: 700 of 1000 announced bytes followed by a closed
    // connection is reported as Short, not as Network.
    if (m_reply->error() != QNetworkReply::NoError) {
        const QNetworkReply::NetworkError error = m_reply->error();
        if (m_headSeen && (m_status < 200 || m_status > 299)) {
            fail(Failure::Status, QStringLiteral("HTTP %1").arg(m_status));
        } else if (m_headSeen && m_announced >= 0 && m_received < m_announced) {
            // Qt calls a body cut off halfway a closed connection.
            fail(Failure::Short, QStringLiteral("%1 of %2 bytes, then: %3")
                                     .arg(m_received)
                                     .arg(m_announced)
                                     .arg(m_reply->errorString()));
        } else if (!m_headSeen && (error == QNetworkReply::ConnectionRefusedError ||
                                   error == QNetworkReply::HostNotFoundError)) {
            fail(Failure::Refused, m_reply->errorString());
        } else {
            fail(Failure::Network, m_reply->errorString());
        }
        return;
    }
    if (m_headSeen && m_announced >= 0 && m_received < m_announced) {
        fail(Failure::Short, QStringLiteral("%1 of %2 bytes").arg(m_received).arg(m_announced));
        return;
    }
    if (!m_headSeen) {
        onMetaData();
        if (m_done) {
            return;
        }
        if (!m_headSeen) {
            fail(Failure::Network, QStringLiteral("answer without an HTTP status"));
            return;
        }
    }
    finish();
}

// The first failure wins, since later calls return at once. The reason is stored before finish()
// so that receivers of finished() can read it.
void UpdateTransfer::fail(Failure failure, const QString& text) {
    if (m_done) {
        return;
    }
    m_failure = failure;
    m_errorText = text;
    finish();
}

// onFinished() calls this directly with m_failure still None, which is how success is told apart.
// m_done is set first and the signal emitted last, when the timers are stopped, the reply is
// detached and the results are final.
void UpdateTransfer::finish() {
    if (m_done) {
        return;
    }
    m_done = true;
    m_limit.stop();
    m_bodyLimit.stop();
    m_totalLimit.stop();
    m_rateCheck.stop();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    emit finished();
}

}  // namespace corvane
