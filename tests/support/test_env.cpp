#include "test_env.h"

#include <QDir>

namespace corvane::test {

TempUserDirs::TempUserDirs() {
    qputenv("APPDATA", m_dir.path().toUtf8());
    qputenv("LOCALAPPDATA", m_dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(m_dir.path()).filePath(QStringLiteral("cache")).toUtf8());
}

TempUserDirs::~TempUserDirs() {
    qunsetenv("APPDATA");
    qunsetenv("LOCALAPPDATA");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
}

}  // namespace corvane::test
