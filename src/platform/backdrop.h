#pragma once
// The dark backdrop material behind the window (Mica on Windows 11). Elsewhere there is no
// such material and the call reports false, so the start goes on without it.

class QWindow;

namespace corvane {

bool applyDarkBackdrop(QWindow* window);

}  // namespace corvane
