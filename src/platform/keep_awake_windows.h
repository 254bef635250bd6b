#pragma once
// Keep-awake on Windows: SetThreadExecutionState of kernel32.dll, looked up at run time.

#include <QtGlobal>

#if defined(Q_OS_WIN)

#include "platform/keep_awake_backend.h"

namespace corvane::platform {

class WindowsPowerApi final : public KeepAwakeBackend {
public:
    WindowsPowerApi();
    // With the function missing every call does nothing and returns 0.
    quint32 call(quint32 state) const;
    void setExecutionState(quint32 state) override { call(state); }
    bool bound() const { return m_function != nullptr; }

private:
    using Function = unsigned long(__stdcall*)(unsigned long);
    Function m_function = nullptr;
};

}  // namespace corvane::platform

#endif
