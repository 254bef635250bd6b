#pragma once
// The development gateway a benchmark starts with "--port 0": the port it got, read from
// its ready line ("... listening on http://127.0.0.1:PORT; ...").

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <chrono>

namespace corvane::bench {

// 0 when the gateway ends or says nothing of the kind in time.
inline quint16 gatewayPort(QProcess& gateway, std::chrono::milliseconds limit) {
    static const QRegularExpression ready(
        QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        const QRegularExpressionMatch match = ready.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            return match.captured(1).toUShort();
        }
        if (gateway.state() == QProcess::NotRunning) {
            return 0;
        }
        gateway.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        out += gateway.readAllStandardOutput();
    }
    return 0;
}

}  // namespace corvane::bench
