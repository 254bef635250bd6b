#pragma once
// Whole-file writes that a crash can never leave half done: the bytes go to a temporary
// file beside the target (mode 0600), are flushed, then renamed over it.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace corvane::platform {

class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Replaces the file at path with data. Throws FileError on any failure; the old file is
// then left as it was.
void writeFileAtomically(const QString& path, const QByteArray& data);

}  // namespace corvane::platform
