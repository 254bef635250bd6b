#pragma once
// Per-user protection of the bytes of "session.json" (it holds the gateway's tokens).
// Windows: DPAPI, current-user scope. Linux: AES-256-GCM under a random key kept in the
// Secret Service. Tests inject their own implementation (slow, failing).

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

#include <QCoroTask>

namespace corvane::platform {

// The protection cannot be applied or removed at all here (no Secret Service reachable).
class DataProtectionUnavailable : public std::runtime_error {
public:
    explicit DataProtectionUnavailable(const QString& why)
        : std::runtime_error(why.toStdString()) {}
};

// Protected bytes that cannot be opened: another user's, another key's, or damaged.
class DataProtectionError : public std::runtime_error {
public:
    explicit DataProtectionError(const QString& why) : std::runtime_error(why.toStdString()) {}
};

class DataProtection {
public:
    virtual ~DataProtection() = default;

    // Throws DataProtectionUnavailable when nothing can be protected here.
    virtual QCoro::Task<QByteArray> protect(QByteArray plain) = 0;
    // Throws DataProtectionError for bytes that cannot be opened, and
    // DataProtectionUnavailable when the protection cannot be reached.
    virtual QCoro::Task<QByteArray> unprotect(QByteArray data) = 0;
    // Whether data is in this layer's protected form (plain JSON is not).
    virtual bool isProtected(const QByteArray& data) const = 0;

    // The platform's protection, shared by the process.
    static std::shared_ptr<DataProtection> systemDefault();
};

}  // namespace corvane::platform
