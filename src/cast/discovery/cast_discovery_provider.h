#pragma once
// A source of receivers for the discovery manager. startDiscovery begins a scan; every
// devicesFound list is the provider's complete current list and replaces the one before;
// finished closes the scan's stream (on stop, on dispose, or at the provider's own end).

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>

#include "cast/cast_receiver.h"

namespace corvane::cast {

class CastDiscoveryProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CastDiscoveryProvider() override = default;

    virtual CastProtocol protocol() const = 0;
    virtual void startDiscovery(std::chrono::milliseconds duration) = 0;
    virtual void stopDiscovery() = 0;
    virtual void dispose() = 0;

Q_SIGNALS:
    void devicesFound(const QList<corvane::cast::CastReceiverDevice>& devices);
    void failed(const QString& message);
    void finished();
};

}  // namespace corvane::cast
