#pragma once
// The failure of an installer download, its check or the hand-over to it. what() is the
// message alone, shown on the update panel as it is.

#include <QString>
#include <stdexcept>

namespace corvane {

class VersionUpdateException : public std::runtime_error {
public:
    explicit VersionUpdateException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace corvane
