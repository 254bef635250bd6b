/*
 * Asks the Windows window manager for dark mode and then for the backdrop material, and returns
 * true only when both are accepted. If just the second is refused, the result is false but dark
 * mode stays set.
 */
#include "backdrop.h"

#include <QWindow>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <windows.h>
#pragma comment(lib, "dwmapi.lib")
#endif

namespace corvane {

bool applyDarkBackdrop(QWindow* window) {
    if (!window) {
        return false;
    }
#ifdef Q_OS_WIN
    // Attribute numbers of the Windows 11 DWM interface; older systems refuse them.
    constexpr DWORD kUseImmersiveDarkMode = 20;
    constexpr DWORD kSystemBackdropType = 38;
    constexpr int kMainWindowBackdrop = 2;  // Mica
    // winId() creates the native window if it does not exist yet, so there is a handle to set
    // attributes on.
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    const BOOL dark = TRUE;
    if (FAILED(DwmSetWindowAttribute(hwnd, kUseImmersiveDarkMode, &dark, sizeof dark))) {
        return false;
    }
    const int backdrop = kMainWindowBackdrop;
    return SUCCEEDED(DwmSetWindowAttribute(hwnd, kSystemBackdropType, &backdrop, sizeof backdrop));
#else
    return false;
#endif
}

}  // namespace corvane
