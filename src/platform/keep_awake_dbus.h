#pragma once
// Keep-awake on freedesktop systems over D-Bus:
// - the display: org.freedesktop.ScreenSaver Inhibit/UnInhibit (a cookie) on the session bus,
//   and SimulateUserActivity for the one-time reset of the idle timers;
// - the system: org.freedesktop.login1.Manager Inhibit("sleep:idle", ..., "block") on the
//   system bus, which hands back a file descriptor; the hold lasts while it stays open.
// Calls are asynchronous so a slow or missing service never stalls the UI thread. A missing
// bus or service is logged once and otherwise ignored.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/keep_awake_backend.h"

class QDBusPendingCall;
class QDBusMessage;

namespace corvane::platform {

struct DbusKeepAwakeConfig {
    // Bus addresses; none means the user's session bus and the machine's system bus.
    std::optional<QString> sessionBusAddress;
    std::optional<QString> systemBusAddress;
    QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
    QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
    QString login1Service = QStringLiteral("org.freedesktop.login1");
    QString login1Path = QStringLiteral("/org/freedesktop/login1");
    QString login1Interface = QStringLiteral("org.freedesktop.login1.Manager");
    QString applicationName = QStringLiteral("Corvane");
    QString reason = QStringLiteral("Reproducao de video");
    std::chrono::milliseconds callTimeout{5000};
};

// One inhibition that is either wanted or not; requests in flight are resolved against
// what is wanted when their answer arrives.
class DbusInhibitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~DbusInhibitor() override = default;
    void setWanted(bool wanted);
    bool wanted() const { return m_wanted; }
    bool held() const { return m_held; }
    bool pending() const { return m_pending; }

protected:
    // False when the bus is not there (the reason is logged once by the implementation).
    virtual bool usable() = 0;
    virtual QDBusPendingCall sendInhibit() = 0;
    // Keeps the cookie or descriptor of a successful answer; false when the answer is unusable.
    virtual bool keep(const QDBusMessage& reply) = 0;
    // Gives up the kept cookie or descriptor.
    virtual void sendRelease() = 0;
    void warnOnce(const QString& what);
    void releaseHeld();

private:
    bool m_wanted = false;
    bool m_pending = false;
    bool m_held = false;
    bool m_warned = false;
};

class DbusKeepAwakeBackend final : public QObject, public KeepAwakeBackend {
    Q_OBJECT

public:
    explicit DbusKeepAwakeBackend(DbusKeepAwakeConfig config = {}, QObject* parent = nullptr);
    ~DbusKeepAwakeBackend() override;

    void setExecutionState(quint32 state) override;

    bool screenSaverHeld() const;
    bool sleepHeld() const;
    // True while an Inhibit call has not been answered yet.
    bool busy() const;

private:
    class ScreenSaverInhibitor;
    class SleepInhibitor;

    DbusKeepAwakeConfig m_config;
    std::unique_ptr<ScreenSaverInhibitor> m_screenSaver;
    std::unique_ptr<SleepInhibitor> m_sleep;
};

}  // namespace corvane::platform
