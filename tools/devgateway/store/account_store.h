#pragma once
// The account settings side of the development gateway: e-mail validation codes and the
// outbox they are "mailed" to. A code is 6 random digits, valid for 900 s, used once, and
// void after a few wrong tries. Each mailed code is one file in the outbox folder (mode
// 0600); codes never reach the console.

#include <QHash>
#include <QString>
#include <optional>

namespace devgw {

struct EmailCode {
    QString code;
    qint64 expiresAtMs = 0;
    int wrongTries = 0;
};

class AccountStore {
public:
    static constexpr int kCodeSeconds = 900;
    static constexpr int kMaxWrongTries = 5;

    AccountStore();

    // Where mailed codes go; made with mode 0700 when it does not exist.
    void setOutboxDir(const QString& path);
    QString outboxDir() const { return m_outboxDir; }
    // The default: the per-user data folder + "/corvane-devgateway/outbox".
    static QString defaultOutboxDir();

    // A new code for the account, replacing any earlier one, written to the outbox.
    // Returns the file's path, or an empty text when it could not be written.
    QString issueCode(qint64 accountId, const QString& email);

    enum class Check { Accepted, Invalid, Expired };
    // Accepted uses the code up; wrong tries count toward its end.
    Check checkCode(qint64 accountId, const QString& code);
    void dropCode(qint64 accountId) { m_codes.remove(accountId); }

    // For tests: the code pending for the account and the file it was mailed in.
    std::optional<EmailCode> pendingCode(qint64 accountId) const;
    QString lastOutboxFile() const { return m_lastFile; }
    // For tests: moves a pending code's end.
    void setCodeExpiry(qint64 accountId, qint64 expiresAtMs);

private:
    QString m_outboxDir;
    QHash<qint64, EmailCode> m_codes;
    QString m_lastFile;
    quint64 m_mailed = 0;
};

}  // namespace devgw
