/*
 * Issues short numeric codes and checks them, holding at most one per account in memory and
 * writing the mail text to a file instead of sending it. issueCode replaces the account's entry in
 * m_codes and then writes the file; checkCode later looks at that same entry and erases it on
 * success, on expiry or after too many wrong tries. The outbox is not read back, so pending codes
 * end with the store object.
 */
#include "store/account_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace devgw {

namespace {

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

bool sameCode(const QString& a, const QString& b) {
    // Every character compared, so a wrong guess takes as long as a near one.
    if (a.size() != b.size()) {
        return false;
    }
    int diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        diff |= a.at(i).unicode() ^ b.at(i).unicode();
    }
    return diff == 0;
}

}  // namespace

AccountStore::AccountStore() : m_outboxDir(defaultOutboxDir()) {}

QString AccountStore::defaultOutboxDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/corvane-devgateway/outbox");
}

void AccountStore::setOutboxDir(const QString& path) {
    m_outboxDir = path;
}

QString AccountStore::issueCode(qint64 accountId, const QString& email) {
    EmailCode code;
    // The draw gives 0 to 999999 and the padding keeps six digits, so 42 becomes 000042.
    code.code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                         QLatin1Char('0'));
    code.expiresAtMs = nowMs() + kCodeSeconds * 1000LL;
    m_codes.insert(accountId, code);

    QDir dir(m_outboxDir);
    if (!dir.exists()) {
        if (!QDir().mkpath(m_outboxDir)) {
            return {};
        }
        QFile::setPermissions(
            m_outboxDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The counter keeps names apart when two codes fall in the same millisecond; NewOnly then
    // fails rather than overwrite a file.
    const QString name =
        QStringLiteral("%1-%2-%3.txt")
            .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
            .arg(accountId)
            .arg(++m_mailed);
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return {};
    }
    // Narrowed before the text is written, so the code is not in the file while its mode is still
    // wider.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString text = QStringLiteral(
                             "Para: %1\nAssunto: Codigo de validacao Corvane\n\n"
                             "Seu codigo de validacao: %2\n"
                             "Ele vale por 15 minutos e pode ser usado uma vez.\n")
                             .arg(email, code.code);
    file.write(text.toUtf8());
    file.close();
    m_lastFile = file.fileName();
    return m_lastFile;
}

AccountStore::Check AccountStore::checkCode(qint64 accountId, const QString& code) {
    auto it = m_codes.find(accountId);
    if (it == m_codes.end()) {
        return Check::Invalid;
    }
    // Expiry is tested before the code, so even a right code gets Expired; the entry is then gone
    // and the next try gets Invalid.
    if (it->expiresAtMs < nowMs()) {
        m_codes.erase(it);
        return Check::Expired;
    }
    if (!sameCode(it->code, code)) {
        // Counted before the test, so the fifth wrong try removes the entry and the right code
        // fails from then on.
        if (++it->wrongTries >= kMaxWrongTries) {
            m_codes.erase(it);
        }
        return Check::Invalid;
    }
    m_codes.erase(it);
    return Check::Accepted;
}

std::optional<EmailCode> AccountStore::pendingCode(qint64 accountId) const {
    auto it = m_codes.constFind(accountId);
    if (it == m_codes.cend()) {
        return std::nullopt;
    }
    return *it;
}

void AccountStore::setCodeExpiry(qint64 accountId, qint64 expiresAtMs) {
    auto it = m_codes.find(accountId);
    if (it != m_codes.end()) {
        it->expiresAtMs = expiresAtMs;
    }
}

}  // namespace devgw
