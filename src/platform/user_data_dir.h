#pragma once
// The per-user data folder that holds "session.json", "device.json" and "ui_state.json".

#include <QString>
#include <optional>

namespace corvane::platform {

// The Windows rule: APPDATA, else LOCALAPPDATA, else the working directory, then
// "\Corvane". A variable that is set but empty is used as it is.
QString windowsUserDataDir(const std::optional<QString>& appData,
                           const std::optional<QString>& localAppData, const QString& workingDir);

// Elsewhere: APPDATA, else LOCALAPPDATA (so tests and users can redirect it), else the
// XDG data home, then "/Corvane". Empty values are skipped: they would name the root.
QString otherUserDataDir(const std::optional<QString>& appData,
                         const std::optional<QString>& localAppData, const QString& xdgDataHome);

// The folder for this process's environment, not created.
QString userDataDir();

// The folder created (missing parents included, the folder itself with mode 0700) and
// the path of name inside it. Throws FileError when the folder cannot be made.
QString userDataFile(const QString& name);

}  // namespace corvane::platform
