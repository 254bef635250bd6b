/*
 * Drives one timed scan over a set of providers: start() resets the slots and the merged list and
 * starts the scanned providers, and the end timer or stop() closes the scan. Provider signals come
 * back through lambdas that carry the provider's pointer, so a report lands in its own slot, and
 * the merged list is rebuilt from the slots. m_running gates both handlers: outside a scan a
 * report changes nothing.
 */
#include "cast/discovery/cast_discovery_manager.h"

#include <QSet>

#include "utils/log.h"

namespace corvane::cast {

namespace {

bool isScanned(CastProtocol protocol) {
    return protocol == CastProtocol::Chromecast || protocol == CastProtocol::Dlna;
}

}  // namespace

CastDiscoveryManager::CastDiscoveryManager(
    std::vector<std::unique_ptr<CastDiscoveryProvider>> providers, CastDiscoveryTimings timings,
    QObject* parent)
    : QObject(parent), m_timings(timings) {
    m_endTimer.setSingleShot(true);
    connect(&m_endTimer, &QTimer::timeout, this, &CastDiscoveryManager::stop);
    for (auto& provider : providers) {
        CastDiscoveryProvider* raw = provider.get();
        connect(raw, &CastDiscoveryProvider::devicesFound, this,
                [this, raw](const QList<CastReceiverDevice>& list) { onProviderList(raw, list); });
        // A provider's failure ends only that provider's part of the scan: one broken
        // socket must not cost the devices the others have found.
        connect(raw, &CastDiscoveryProvider::failed, this,
                [this, raw](const QString& message) { onProviderFailed(raw, message); });
        // The raw pointer captured above stays valid, since the move hands over ownership of the
        // same object; the handlers find the slot by that address.
        m_slots.push_back(Slot{std::move(provider), {}, false, false});
    }
}

CastDiscoveryManager::~CastDiscoveryManager() {
    dispose();
}

void CastDiscoveryManager::start() {
    if (m_disposed) {
        return;
    }
    stop();
    m_merged.clear();
    for (auto& slot : m_slots) {
        slot.devices.clear();
        slot.started = false;
        slot.failed = false;
    }
    // Set before the providers start, because one may fail or report from inside startDiscovery,
    // and both handlers ignore signals while this is false.
    m_running = true;
    m_endTimer.start(m_timings.duration);
    for (auto& slot : m_slots) {
        if (!isScanned(slot.provider->protocol())) {
            continue;
        }
        slot.started = true;
        slot.provider->startDiscovery(m_timings.duration);
        if (!m_running) {
            return;  // a listener stopped the scan meanwhile
        }
    }
}

void CastDiscoveryManager::stop() {
    if (!m_running) {
        return;
    }
    // Cleared before the providers are stopped, so their closing signals, or a nested stop(),
    // return early and finished goes out once for the scan.
    m_running = false;
    m_endTimer.stop();
    for (auto& slot : m_slots) {
        if (slot.started) {
            slot.started = false;
            slot.provider->stopDiscovery();
        }
    }
    emit finished();
}

void CastDiscoveryManager::dispose() {
    if (m_disposed) {
        return;
    }
    stop();
    m_disposed = true;
    for (auto& slot : m_slots) {
        // Cut before dispose(), so that what the provider emits while closing no longer reaches
        // this manager.
        slot.provider->disconnect(this);
        slot.provider->dispose();
    }
}

void CastDiscoveryManager::onProviderFailed(CastDiscoveryProvider* provider,
                                            const QString& message) {
    qCDebug(lcCast).noquote() << "CastService: discovery provider"
                              << castProtocolName(provider->protocol()) << "failed:" << message;
    if (!m_running) {
        return;
    }
    // A scanned provider that has not started yet counts as not failed. If DLNA fails while
    // Chromecast is still to start or running, the scan goes on; when Chromecast fails too, it
    // ends.
    bool allFailed = true;
    for (auto& slot : m_slots) {
        if (slot.provider.get() == provider) {
            slot.failed = true;
        }
        if (isScanned(slot.provider->protocol()) && !slot.failed) {
            allFailed = false;
        }
    }
    if (allFailed) {
        emit failed(message);
        stop();
    }
}

void CastDiscoveryManager::onProviderList(CastDiscoveryProvider* provider,
                                          const QList<CastReceiverDevice>& list) {
    if (!m_running) {
        return;
    }
    for (auto& slot : m_slots) {
        if (slot.provider.get() == provider) {
            if (!slot.started) {
                return;
            }
            slot.devices = list;
            break;
        }
    }
    merge();
    emit devicesChanged(m_merged);
}

// Rebuilds the list from slot order. With ids 1, 2 in the first slot and 2, 3 in the second, the
// result is 1, 2, 3, with 2 taken from the first.
void CastDiscoveryManager::merge() {
    QList<CastReceiverDevice> merged;
    QSet<QString> seen;
    for (const auto& slot : m_slots) {
        for (const auto& device : slot.devices) {
            if (!seen.contains(device.id)) {
                seen.insert(device.id);
                merged.append(device);
            }
        }
    }
    m_merged = merged;
}

}  // namespace corvane::cast
