/*
 * Writes a whole file by filling a temporary one and putting it in the target's place. On Windows
 * QSaveFile does this; elsewhere the steps are mkostemp, writeAll(), rename, then a sync of the
 * file and of its folder. Failures to write or rename reach the caller as FileError with the path
 * and the system's reason.
 */
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace corvane::platform {

#ifdef Q_OS_WIN

void writeFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw FileError(
            QStringLiteral("Nao foi possivel gravar %1: %2").arg(path, file.errorString()));
    }
    // The commit runs only if all bytes were taken, so a short write does not replace the target.
    if (file.write(data) != data.size() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw FileError(QStringLiteral("Nao foi possivel gravar %1: %2").arg(path, why));
    }
}

#else

namespace {

[[noreturn]] void fail(const QString& path, int error) {
    throw FileError(QStringLiteral("Nao foi possivel gravar %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// One write may take only part of the data: of 10000 bytes with 4096 taken, the next round sends
// the remaining 5904. An interrupted call is repeated. On false, errno is left for the caller;
// empty data succeeds without a write.
bool writeAll(int fd, const QByteArray& data) {
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& data) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // mkstemp makes the temporary file with mode 0600 before any byte is written.
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.") + target.fileName() +
                                             QStringLiteral(".XXXXXX"));
    // Fills in the X's inside the buffer itself, so the later rename and unlink use the real name.
    // Being in the target's folder keeps the rename within one directory.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(path, errno);
    }
    // The error comes in as an argument, read before close and unlink can overwrite errno.
    const auto discard = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        fail(path, error);
    };
    if (!writeAll(fd, data)) {
        discard(errno != 0 ? errno : EIO);
    }
    // Renamed before the sync: the page cache outlives a killed process, so the new file
    // is whole and in place from here on; the syncs after only guard against power loss.
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        discard(errno);
    }
    const bool synced = ::fsync(fd) == 0;
    // Saved before the close below, which may change errno.
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        fail(path, syncError);
    }
    // The new name is an entry of the folder, so the folder is synced as well. This step is best
    // effort: a failure here is not reported.
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

#endif

}  // namespace corvane::platform
