#pragma once
// Small figures every benchmark reads: the median of its runs and the process's own memory.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>

namespace corvane::bench {

// The middle value (the mean of the two middle ones for an even count); -1 without values.
inline double median(QList<double> values) {
    if (values.isEmpty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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

}  // namespace corvane::bench
