#pragma once
// AES-256-GCM under a random 256-bit key kept in the Secret Service (QtKeychain).
//
// Protected form: "CVSP" | version (1 byte) | nonce (12 bytes) | tag (16 bytes) | cipher.
// The magic and version are authenticated as additional data.

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/data_protection.h"

namespace corvane::platform {

class KeychainDataProtection : public DataProtection {
public:
    static constexpr const char* kDefaultService = "Corvane";
    static constexpr const char* kDefaultKeyName = "session-key";

    explicit KeychainDataProtection(QString service = QString::fromLatin1(kDefaultService),
                                    QString keyName = QString::fromLatin1(kDefaultKeyName));

    QCoro::Task<QByteArray> protect(QByteArray plain) override;
    QCoro::Task<QByteArray> unprotect(QByteArray data) override;
    bool isProtected(const QByteArray& data) const override;

    // The pure cipher steps, for a given key (32 bytes).
    static QByteArray seal(const QByteArray& key, const QByteArray& plain);
    static QByteArray open(const QByteArray& key, const QByteArray& data);  // throws
    static bool hasProtectedHeader(const QByteArray& data);

private:
    // The stored key; a new one is made and stored when create and none exists yet.
    QCoro::Task<QByteArray> key(bool create);

    QString m_service;
    QString m_keyName;
    std::optional<QByteArray> m_key;
};

}  // namespace corvane::platform
