#pragma once
// Captures every debug line written while it lives (all categories enabled).

#include <QMutex>
#include <QString>
#include <QStringList>

namespace corvane::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    QString joined() const { return lines().join(QLatin1Char('\n')); }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& msg);
    static LogCapture* s_current;
    QtMessageHandler m_previous;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

}  // namespace corvane::test
