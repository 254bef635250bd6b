#pragma once
// The process's own figures from /proc/self/status, for the tests and the benchmarks.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace corvane::test {

// A "VmRSS:"-style field of /proc/self/status in kB; -1 when it cannot be read.
inline qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

}  // namespace corvane::test
