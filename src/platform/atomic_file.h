#pragma once
// Whole-file writes that a crash can never leave half done: the bytes go to a temporary
// file beside the target (mode 0600), which is renamed over it; the new file is in place
// the moment the rename returns, and is synced to disk after.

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
