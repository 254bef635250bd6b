/*
 * Routes Qt's log messages into a list for as long as the object lives. The handler is a plain
 * function and finds the list through s_current, which is therefore set before the handler is
 * installed and cleared after the previous one is back.
 */
#include "log_capture.h"

#include <QLoggingCategory>

namespace corvane::test {

LogCapture* LogCapture::s_current = nullptr;

LogCapture::LogCapture() {
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.*=true"));
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

void LogCapture::clear() {
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& msg) {
    if (s_current) {
        QMutexLocker lock(&s_current->m_mutex);
        s_current->m_lines.append(msg);
    }
}

}  // namespace corvane::test
