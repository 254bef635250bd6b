#pragma once
// The GPU driver's shader cache for a benchmark whose process moves its per-user folders to a
// temporary place (TempUserDirs, or XDG_CACHE_HOME set for a child). Mesa keeps its cache under
// XDG_CACHE_HOME, so a moved folder would leave the app to compile every shader on its render
// thread, in the middle of what is timed, which a user pays only on a machine's very first
// start. Call before the first window (or before starting the children): the cache is then the
// real one for every side of the comparison. `cold` turns the caches off for every side, as on
// that very first start.

#include <QDir>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

namespace corvane::bench {

inline void shareShaderCache(bool cold) {
    if (cold) {
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
        qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
        return;
    }
    if (qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DIR")) {
        return;
    }
    const QString cacheHome = qEnvironmentVariableIsSet("XDG_CACHE_HOME")
                                  ? qEnvironmentVariable("XDG_CACHE_HOME")
                                  : QDir::home().filePath(QStringLiteral(".cache"));
    qputenv("MESA_SHADER_CACHE_DIR", cacheHome.toLocal8Bit());  // Mesa adds its own folder
}

// The same, cold when the command line holds "--cold-shaders" (read before any
// QCoreApplication exists, which the first window must not precede).
inline void shareShaderCache(int argc, char** argv) {
    shareShaderCache(std::any_of(argv + 1, argv + argc, [](const char* arg) {
        return std::strcmp(arg, "--cold-shaders") == 0;
    }));
}

}  // namespace corvane::bench
