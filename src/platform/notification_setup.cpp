/*
 * Names the application to the system, with one implementation compiled per platform behind a
 * common interface. On Windows the name becomes the process's id through a shell function;
 * elsewhere it goes into Qt's application name. The factory hands the caller a new object at each
 * call.
 */
#include "platform/notification_setup.h"

#include <QCoreApplication>

#if defined(Q_OS_WIN)
#include <QLibrary>
#include <string>
#endif

namespace corvane::platform {

namespace {

#if defined(Q_OS_WIN)
class WindowsNotificationSetup final : public NotificationSetup {
public:
    bool setup(const QString& applicationName, NotificationShortcutPolicy policy) override {
        // Creating a shortcut is the installer's business; only "ignore" is supported here.
        if (policy != NotificationShortcutPolicy::Ignore) {
            return false;
        }
        using SetAppId = long(__stdcall*)(const wchar_t*);
        QLibrary shell32(QStringLiteral("shell32"));
        // Looked up at run time, so a missing function makes the set-up return false instead of
        // keeping the program from loading.
        auto setAppId =
            reinterpret_cast<SetAppId>(shell32.resolve("SetCurrentProcessExplicitAppUserModelID"));
        if (!setAppId) {
            return false;
        }
        const std::wstring id = applicationName.toStdWString();
        // The result is an HRESULT, in which zero and above mean success and negative values
        // failure.
        return setAppId(id.c_str()) >= 0;
    }
};
#else
class FreedesktopNotificationSetup final : public NotificationSetup {
public:
    bool setup(const QString& applicationName, NotificationShortcutPolicy) override {
        if (applicationName.isEmpty()) {
            return false;
        }
        // Notification servers show the sending application's name.
        if (QCoreApplication::applicationName().isEmpty()) {
            // A name that is already there is kept, and the set-up still counts as done.
            QCoreApplication::setApplicationName(applicationName);
        }
        return true;
    }
};
#endif

}  // namespace

std::unique_ptr<NotificationSetup> createPlatformNotificationSetup() {
#if defined(Q_OS_WIN)
    return std::make_unique<WindowsNotificationSetup>();
#else
    return std::make_unique<FreedesktopNotificationSetup>();
#endif
}

}  // namespace corvane::platform
