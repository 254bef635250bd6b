#pragma once
// Limits on what the QML engine fetches straight from the network (profile avatars, the
// demo backdrop's and popular cards' pictures): a server that sends without end, or a
// byte now and then, is cut off instead of holding the picture's slot and memory.

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <chrono>

namespace corvane {

struct QmlNetworkLimits {
    // The whole transfer, from the request to the body's end; as the local image cache.
    std::chrono::milliseconds transfer{std::chrono::seconds(60)};
    qint64 maxBytes = 20 * 1024 * 1024;
};

class BoundedNetworkAccessManager : public QNetworkAccessManager {
public:
    explicit BoundedNetworkAccessManager(QmlNetworkLimits limits = {}, QObject* parent = nullptr)
        : QNetworkAccessManager(parent), m_limits(limits) {}

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    QmlNetworkLimits m_limits;
};

// Gives every QML engine thread its own bounded manager.
class BoundedNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;
};

}  // namespace corvane
