#pragma once
// Runs the Chromecast and DLNA providers together for one scan and merges what they find
// into one list with one device per id (on equal ids the earlier provider in the list
// wins). Each devicesChanged list is complete and replaces the previous one; finished
// ends the scan, at the scan's duration or on stop. When every provider of the scan has
// failed there is nothing left to wait for: failed, then the scan ends at once.

#include <QList>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

#include "cast/cast_receiver.h"
#include "cast/discovery/cast_discovery_provider.h"

namespace corvane::cast {

struct CastDiscoveryTimings {
    std::chrono::milliseconds duration = std::chrono::seconds(12);
};

class CastDiscoveryManager : public QObject {
    Q_OBJECT
public:
    explicit CastDiscoveryManager(std::vector<std::unique_ptr<CastDiscoveryProvider>> providers,
                                  CastDiscoveryTimings timings = {}, QObject* parent = nullptr);
    ~CastDiscoveryManager() override;

    void start();
    void stop();
    // Stops the scan and disposes every provider; the manager cannot start again.
    void dispose();

    bool isRunning() const { return m_running; }
    QList<CastReceiverDevice> devices() const { return m_merged; }

Q_SIGNALS:
    void devicesChanged(const QList<corvane::cast::CastReceiverDevice>& devices);
    void failed(const QString& message);
    void finished();

private:
    struct Slot {
        std::unique_ptr<CastDiscoveryProvider> provider;
        QList<CastReceiverDevice> devices;
        bool started = false;
        bool failed = false;
    };
    void onProviderFailed(CastDiscoveryProvider* provider, const QString& message);
    void onProviderList(CastDiscoveryProvider* provider, const QList<CastReceiverDevice>& list);
    void merge();

    std::vector<Slot> m_slots;
    CastDiscoveryTimings m_timings;
    QTimer m_endTimer;
    QList<CastReceiverDevice> m_merged;
    bool m_running = false;
    bool m_disposed = false;
};

}  // namespace corvane::cast
