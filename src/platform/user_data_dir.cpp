/*
 * Works out the user's data folder and creates it only when the path of a file in it is asked for.
 * The two platform rules take their inputs as arguments, and userDataDir() feeds the right one
 * from the real environment.
 */
#include "platform/user_data_dir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/atomic_file.h"

namespace corvane::platform {
namespace {

// Keeps unset apart from set but empty, a difference the Windows rule depends on.
std::optional<QString> env(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qEnvironmentVariable(name);
}

}  // namespace

QString windowsUserDataDir(const std::optional<QString>& appData,
                           const std::optional<QString>& localAppData, const QString& workingDir) {
    // Only an absent value moves on to the next: an empty appData still wins and gives "\Corvane".
    const QString base = appData ? *appData : localAppData ? *localAppData : workingDir;
    return base + QStringLiteral("\\Corvane");
}

QString otherUserDataDir(const std::optional<QString>& appData,
                         const std::optional<QString>& localAppData, const QString& xdgDataHome) {
    QString base = xdgDataHome;
    if (appData && !appData->isEmpty()) {
        base = *appData;
    } else if (localAppData && !localAppData->isEmpty()) {
        base = *localAppData;
    }
    // Cleaning drops a trailing slash, so "/tmp/data/" gives "/tmp/data/Corvane".
    return QDir::cleanPath(base) + QStringLiteral("/Corvane");
}

QString userDataDir() {
#ifdef Q_OS_WIN
    return windowsUserDataDir(env("APPDATA"), env("LOCALAPPDATA"), QDir::currentPath());
#else
    return otherUserDataDir(env("APPDATA"), env("LOCALAPPDATA"),
                            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
}

QString userDataFile(const QString& name) {
    const QString dir = userDataDir();
    const QFileInfo info(dir);
    // A folder that already exists is taken as it is, with its permissions unchanged.
    if (!info.isDir()) {
        const QString parent = info.absolutePath();
        if (!QDir().mkpath(parent) ||
            !QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            // Creation also fails when another process made the folder in the meantime, so only a
            // folder that is still absent is an error.
            if (!QFileInfo(dir).isDir()) {
                throw FileError(
                    QStringLiteral("Nao foi possivel criar a pasta de dados do usuario"));
            }
        }
    }
    return QDir(dir).filePath(name);
}

}  // namespace corvane::platform
