#include "platform/atomic_file.h"

#include <QSaveFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace corvane::platform {

void writeFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw FileError(
            QStringLiteral("Nao foi possivel gravar %1: %2").arg(path, file.errorString()));
    }
#ifndef Q_OS_WIN
    // The temporary file becomes the target; restrict it before any byte is written.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        file.cancelWriting();
        throw FileError(QStringLiteral("Nao foi possivel proteger %1").arg(path));
    }
#endif
    if (file.write(data) != data.size() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw FileError(QStringLiteral("Nao foi possivel gravar %1: %2").arg(path, why));
    }
}

}  // namespace corvane::platform
