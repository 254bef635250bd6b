#include "platform/keep_awake_windows.h"

#if defined(Q_OS_WIN)

#include <QLibrary>

namespace corvane::platform {

WindowsPowerApi::WindowsPowerApi() {
    // kernel32 is loaded in every process; QLibrary only takes another reference to it.
    QLibrary kernel32(QStringLiteral("kernel32"));
    m_function = reinterpret_cast<Function>(kernel32.resolve("SetThreadExecutionState"));
}

quint32 WindowsPowerApi::call(quint32 state) const {
    if (!m_function) {
        return 0;
    }
    return static_cast<quint32>(m_function(static_cast<unsigned long>(state)));
}

}  // namespace corvane::platform

#endif
