/*
 * Puts a time limit and a size limit on each reply by hooking handlers to it before it is handed
 * out. Both limits end in an abort, which the requester sees as a failed reply.
 */
#include "platform/qml_network_limits.h"

#include <QNetworkReply>
#include <QTimer>

namespace corvane {

QNetworkReply* BoundedNetworkAccessManager::createRequest(Operation op,
                                                          const QNetworkRequest& request,
                                                          QIODevice* outgoingData) {
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    // The reply owns the timer. Arriving data does not restart it, so a slow trickle runs out of
    // time too.
    auto* overall = new QTimer(reply);
    overall->setSingleShot(true);
    QObject::connect(overall, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, overall, &QTimer::stop);
    overall->start(m_limits.transfer);
    // Aborted at once, inside the signal: queued, a body that came in one piece would
    // already have been handed on whole.
    const qint64 maxBytes = m_limits.maxBytes;
    // Exactly maxBytes passes: by default 20971520 bytes are accepted and 20971521 are cut. The
    // error test keeps signals sent during an abort from aborting again.
    const auto cutIfOver = [reply, maxBytes](qint64 bytes) {
        if (bytes > maxBytes && reply->error() == QNetworkReply::NoError) {
            reply->abort();
        }
    };
    // An announced length over the limit ends the transfer early; a missing header reads as 0 and
    // passes.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cutIfOver] {
        cutIfOver(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, cutIfOver] { cutIfOver(reply->bytesAvailable()); });
    // An unknown total is -1 and passes as well.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [cutIfOver](qint64 received, qint64 total) {
                         cutIfOver(received);
                         cutIfOver(total);
                     });
    return reply;
}

QNetworkAccessManager* BoundedNetworkAccessManagerFactory::create(QObject* parent) {
    return new BoundedNetworkAccessManager({}, parent);
}

}  // namespace corvane
