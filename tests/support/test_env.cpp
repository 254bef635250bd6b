#include "test_env.h"

#include <QDir>
#include <QThreadPool>

namespace corvane::test {

namespace {

// Picture decodes run on pool threads, and the JPEG decoder reads the environment without
// Qt's lock: none may still run while a test changes it.
void waitForPoolWork() {
    // None is left once the application object has gone.
    if (QThreadPool* pool = QThreadPool::globalInstance()) {
        pool->waitForDone();
    }
}

}  // namespace

TempUserDirs::TempUserDirs() {
    waitForPoolWork();
    qputenv("APPDATA", m_dir.path().toUtf8());
    qputenv("LOCALAPPDATA", m_dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(m_dir.path()).filePath(QStringLiteral("cache")).toUtf8());
}

TempUserDirs::~TempUserDirs() {
    waitForPoolWork();
    qunsetenv("APPDATA");
    qunsetenv("LOCALAPPDATA");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
}

}  // namespace corvane::test
