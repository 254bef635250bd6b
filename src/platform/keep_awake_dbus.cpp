/*
 * Turns execution-state values into two independent D-Bus inhibitions, one for the screen on the
 * session bus and one for sleep on the system bus. setExecutionState() tells each inhibitor
 * whether its hold is wanted; the shared base class sends Inhibit, waits for the answer without
 * blocking and keeps or drops the hold by what is wanted at that moment. The derived classes
 * supply the bus, the call and what is kept: a cookie for the screen, a file descriptor for sleep.
 */
#include "platform/keep_awake_dbus.h"

#include <QAtomicInteger>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>

#include "utils/log.h"

namespace corvane::platform {

namespace {

// A connection by address gets a name of its own so several backends never share one.
QString connectionName(const char* kind) {
    static QAtomicInteger<int> counter;
    // Qt returns the existing connection when a name is already in use. Both kinds share one
    // counter, so the first two names could end in "session-0" and "system-1".
    return QStringLiteral("corvane-keepawake-%1-%2")
        .arg(QLatin1String(kind))
        .arg(counter.fetchAndAddRelaxed(1));
}

// Only a connection opened by address is closed here. The default session and system connections
// are shared by the whole process, so closing one would cut off its other users.
class BusHandle {
public:
    BusHandle(const std::optional<QString>& address, QDBusConnection::BusType type,
              const char* kind)
        : m_connection(address
                           ? QDBusConnection::connectToBus(*address, connectionName(kind))
                           : (type == QDBusConnection::SessionBus ? QDBusConnection::sessionBus()
                                                                  : QDBusConnection::systemBus())),
          m_owned(address.has_value()) {}
    ~BusHandle() {
        if (m_owned) {
            QDBusConnection::disconnectFromBus(m_connection.name());
        }
    }
    QDBusConnection& connection() { return m_connection; }

private:
    QDBusConnection m_connection;
    bool m_owned;
};

}  // namespace

// One flag covers every kind of failure: after the first warning this inhibitor stays silent for
// the rest of its life, even if a later failure has another cause.
void DbusInhibitor::warnOnce(const QString& what) {
    if (m_warned) {
        return;
    }
    m_warned = true;
    qCWarning(lcPlayer).noquote() << "[CORVANE Player] keep-awake unavailable:" << what;
}

void DbusInhibitor::releaseHeld() {
    if (m_held) {
        m_held = false;
        sendRelease();
    }
}

// Repeated calls are harmless: while a hold or a request exists, true sends nothing new. False
// during a request only records the wish, since there is no cookie or descriptor to give back yet.
// So true, false, true before the answer costs one Inhibit call and ends with the hold kept. After
// a failure nothing retries until the next setWanted(true).
void DbusInhibitor::setWanted(bool wanted) {
    m_wanted = wanted;
    if (!wanted) {
        releaseHeld();
        return;
    }
    if (m_held || m_pending || !usable()) {
        return;
    }
    m_pending = true;
    auto* watcher = new QDBusPendingCallWatcher(sendInhibit(), this);
    // The watcher is a child of this object, which is also the connection's context, so the lambda
    // cannot run once the inhibitor is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                m_pending = false;
                const QDBusMessage reply = call->reply();
                if (reply.type() != QDBusMessage::ReplyMessage) {
                    warnOnce(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
                    return;
                }
                if (!keep(reply)) {
                    warnOnce(QStringLiteral("unexpected answer to Inhibit"));
                    return;
                }
                // Set before the check below, because releaseHeld() does nothing unless m_held is
                // true.
                m_held = true;
                // Released while the answer was on its way.
                if (!m_wanted) {
                    releaseHeld();
                }
            });
}

class DbusKeepAwakeBackend::ScreenSaverInhibitor final : public DbusInhibitor {
public:
    explicit ScreenSaverInhibitor(const DbusKeepAwakeConfig& config)
        : m_config(config),
          m_bus(config.sessionBusAddress, QDBusConnection::SessionBus, "session") {}
    // The release has to happen in the derived destructor: sendRelease() is pure virtual in the
    // base, and m_bus is already destroyed by the time the base destructor runs.
    ~ScreenSaverInhibitor() override { releaseHeld(); }

    void simulateActivity() {
        if (!m_bus.connection().isConnected()) {
            return;
        }
        // Fire and forget: a desktop without the method answers with an error nobody reads.
        m_bus.connection().send(message(QStringLiteral("SimulateUserActivity")));
    }

protected:
    bool usable() override {
        if (m_bus.connection().isConnected()) {
            return true;
        }
        warnOnce(QStringLiteral("no session bus (") + m_bus.connection().lastError().message() +
                 QStringLiteral("); the screen may blank during playback"));
        return false;
    }

    QDBusPendingCall sendInhibit() override {
        QDBusMessage call = message(QStringLiteral("Inhibit"));
        call << m_config.applicationName << m_config.reason;
        return m_bus.connection().asyncCall(call, int(m_config.callTimeout.count()));
    }

    bool keep(const QDBusMessage& reply) override {
        const QVariantList args = reply.arguments();
        // The type is checked strictly because toUInt() would turn an unusable value into 0, which
        // could pass for a cookie.
        if (args.size() != 1 || args.first().metaType() != QMetaType::fromType<uint>()) {
            return false;
        }
        m_cookie = args.first().toUInt();
        return true;
    }

    void sendRelease() override {
        QDBusMessage call = message(QStringLiteral("UnInhibit"));
        call << m_cookie;
        m_bus.connection().send(call);
    }

private:
    QDBusMessage message(const QString& method) const {
        return QDBusMessage::createMethodCall(m_config.screenSaverService, m_config.screenSaverPath,
                                              m_config.screenSaverInterface, method);
    }

    const DbusKeepAwakeConfig& m_config;
    BusHandle m_bus;
    uint m_cookie = 0;
};

class DbusKeepAwakeBackend::SleepInhibitor final : public DbusInhibitor {
public:
    explicit SleepInhibitor(const DbusKeepAwakeConfig& config)
        : m_config(config), m_bus(config.systemBusAddress, QDBusConnection::SystemBus, "system") {}
    ~SleepInhibitor() override { releaseHeld(); }

protected:
    bool usable() override {
        if (m_bus.connection().isConnected()) {
            return true;
        }
        warnOnce(QStringLiteral("no system bus (") + m_bus.connection().lastError().message() +
                 QStringLiteral("); the system may sleep during playback"));
        return false;
    }

    QDBusPendingCall sendInhibit() override {
        QDBusMessage call =
            QDBusMessage::createMethodCall(m_config.login1Service, m_config.login1Path,
                                           m_config.login1Interface, QStringLiteral("Inhibit"));
        call << QStringLiteral("sleep:idle") << m_config.applicationName << m_config.reason
             << QStringLiteral("block");
        return m_bus.connection().asyncCall(call, int(m_config.callTimeout.count()));
    }

    bool keep(const QDBusMessage& reply) override {
        const QVariantList args = reply.arguments();
        if (args.size() != 1) {
            return false;
        }
        // The cast gives an invalid descriptor when the argument has another type, so the test
        // below covers that case as well.
        auto fd = qvariant_cast<QDBusUnixFileDescriptor>(args.first());
        if (!fd.isValid()) {
            return false;
        }
        // This copy keeps the descriptor open after the reply message is destroyed, and with it
        // the hold.
        m_fd = fd;
        return true;
    }

    // The manager drops the inhibition once every copy of the descriptor is closed.
    void sendRelease() override { m_fd = QDBusUnixFileDescriptor(); }

private:
    const DbusKeepAwakeConfig& m_config;
    BusHandle m_bus;
    QDBusUnixFileDescriptor m_fd;
};

// Both inhibitors keep a reference to the member m_config, not to the parameter, so m_config must
// stay declared before them: it is then built first and destroyed last.
DbusKeepAwakeBackend::DbusKeepAwakeBackend(DbusKeepAwakeConfig config, QObject* parent)
    : QObject(parent),
      m_config(std::move(config)),
      m_screenSaver(std::make_unique<ScreenSaverInhibitor>(m_config)),
      m_sleep(std::make_unique<SleepInhibitor>(m_config)) {}

// Defined here because unique_ptr needs the complete inhibitor classes to delete them; their
// destructors release what is held.
DbusKeepAwakeBackend::~DbusKeepAwakeBackend() = default;

// 0x80000003 asks for both holds, 0x80000001 keeps the system awake but releases the screen, and
// 0x80000000 releases both. Without kContinuous no hold changes: 0x00000002 only simulates
// activity, and 0x00000001 has no effect.
void DbusKeepAwakeBackend::setExecutionState(quint32 state) {
    using namespace ExecutionState;
    if (!(state & kContinuous)) {
        if (state & kDisplayRequired) {
            m_screenSaver->simulateActivity();
        }
        return;
    }
    m_screenSaver->setWanted(state & kDisplayRequired);
    m_sleep->setWanted(state & (kSystemRequired | kAwayModeRequired));
}

bool DbusKeepAwakeBackend::screenSaverHeld() const {
    return m_screenSaver->held();
}
bool DbusKeepAwakeBackend::sleepHeld() const {
    return m_sleep->held();
}
bool DbusKeepAwakeBackend::busy() const {
    return m_screenSaver->pending() || m_sleep->pending();
}

}  // namespace corvane::platform
