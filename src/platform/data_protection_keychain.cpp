/*
 * Seals and opens bytes with OpenSSL under a key held in the system keyring. protect() and
 * unprotect() first await key(), then pass the key to the static seal() and open(), which touch no
 * object state. key() keeps the key in m_key after the first success, so the keyring is not asked
 * again. Only protect() lets key() create a key, since a new one could not open data sealed
 * earlier.
 */
#include "platform/data_protection_keychain.h"

#ifndef Q_OS_WIN

#include <QCoroSignal>
#include <QRandomGenerator>
#include <memory>

#include <openssl/evp.h>
#include <qt6keychain/keychain.h>

namespace corvane::platform {
namespace {

constexpr char kMagic[] = {'C', 'V', 'S', 'P'};
constexpr char kVersion = 1;
// Four magic bytes and one version byte. open() slices by this size, so it must match what
// header() builds.
constexpr int kHeaderSize = 5;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;

// Frees the context on each way out, a throw included. The allocation can give null, which seal()
// and open() test before use.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

QByteArray header() {
    return QByteArray(kMagic, 4) + QByteArray(1, kVersion);
}

// The generator fills whole 32-bit words, so count must be a multiple of four: 12 bytes are three
// words, 32 are eight.
QByteArray randomBytes(int count) {
    QByteArray out(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(out.data()),
                                         reinterpret_cast<quint32*>(out.data() + count));
    return out;
}

auto uc(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}
auto uc(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

// Auto-delete is off because key() still reads the job's error and data after it has finished. The
// deleter uses deleteLater() since the coroutine may resume from inside the job's own signal. With
// the insecure fallback off, the key is not stored in plain text when no keyring is available.
template <typename JobT>
std::unique_ptr<JobT, void (*)(JobT*)> makeJob(const QString& service) {
    auto* job = new JobT(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    return {job, [](JobT* j) { j->deleteLater(); }};
}

}  // namespace

KeychainDataProtection::KeychainDataProtection(QString service, QString keyName)
    : m_service(std::move(service)), m_keyName(std::move(keyName)) {}

// Stricter than isProtected(): the version must match too, so data of another version counts as
// protected but is refused for opening.
bool KeychainDataProtection::hasProtectedHeader(const QByteArray& data) {
    return data.startsWith(header());
}

bool KeychainDataProtection::isProtected(const QByteArray& data) const {
    // Any "CVSP" start is ours, whatever its version: plain JSON never starts so.
    return data.startsWith(QByteArray(kMagic, 4));
}

// The result is 33 bytes longer than plain: 100 bytes give 5 + 12 + 16 + 100 = 133.
QByteArray KeychainDataProtection::seal(const QByteArray& key, const QByteArray& plain) {
    if (key.size() != kKeySize) {
        throw DataProtectionError(QStringLiteral("invalid key"));
    }
    const QByteArray head = header();
    // Must be new for each call: GCM loses its protection when a nonce repeats under the same key.
    const QByteArray nonce = randomBytes(kNonceSize);
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    CipherCtx c;
    int len = 0;
    int total = 0;
    // The order is fixed: the nonce length is set before the key and nonce, the header goes in
    // with no output buffer as additional data, and the tag exists only after the final step. The
    // chain stops at the first failure.
    const bool ok = c.ctx &&
                    EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                    EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, uc(key), uc(nonce)) == 1 &&
                    EVP_EncryptUpdate(c.ctx, nullptr, &len, uc(head), head.size()) == 1 &&
                    EVP_EncryptUpdate(c.ctx, uc(cipher), &len, uc(plain), plain.size()) == 1 &&
                    (total = len, EVP_EncryptFinal_ex(c.ctx, uc(cipher) + total, &len) == 1) &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
    if (!ok) {
        throw DataProtectionError(QStringLiteral("encryption failed"));
    }
    // Drops the spare 16 bytes, as GCM output is as long as its input.
    cipher.resize(total + len);
    return head + nonce + tag + cipher;
}

QByteArray KeychainDataProtection::open(const QByteArray& key, const QByteArray& data) {
    // The size test makes the slices below full length. Exactly 33 bytes is valid and stands for
    // an empty plaintext.
    if (!hasProtectedHeader(data) || data.size() < kHeaderSize + kNonceSize + kTagSize) {
        throw DataProtectionError(QStringLiteral("unknown protected format"));
    }
    if (key.size() != kKeySize) {
        throw DataProtectionError(QStringLiteral("invalid key"));
    }
    const QByteArray head = data.left(kHeaderSize);
    const QByteArray nonce = data.mid(kHeaderSize, kNonceSize);
    QByteArray tag = data.mid(kHeaderSize + kNonceSize, kTagSize);
    const QByteArray cipher = data.mid(kHeaderSize + kNonceSize + kTagSize);
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    CipherCtx c;
    int len = 0;
    int total = 0;
    // The final step checks the tag, so the tag is set before it and nothing decrypted is returned
    // until it passes. A wrong key and an altered header, nonce, tag or cipher all fail here
    // alike.
    const bool ok = c.ctx &&
                    EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                    EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, uc(key), uc(nonce)) == 1 &&
                    EVP_DecryptUpdate(c.ctx, nullptr, &len, uc(head), head.size()) == 1 &&
                    EVP_DecryptUpdate(c.ctx, uc(plain), &len, uc(cipher), cipher.size()) == 1 &&
                    (total = len,
                     EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1) &&
                    EVP_DecryptFinal_ex(c.ctx, uc(plain) + total, &len) == 1;
    if (!ok) {
        throw DataProtectionError(
            QStringLiteral("the protected session cannot be opened with this user's key"));
    }
    plain.resize(total + len);
    return plain;
}

// A keyring that never answers (a locked keyring asking for a password nobody can
// type, an activation that hangs) must not hold sign-in forever: past this the
// session is kept in memory only.
constexpr std::chrono::seconds kKeychainLimit{15};

QCoro::Task<QByteArray> KeychainDataProtection::key(bool create) {
    if (m_key) {
        // A copy: co_return moves from an lvalue it is given.
        co_return QByteArray(*m_key);
    }
    auto read = makeJob<QKeychain::ReadPasswordJob>(m_service);
    read->setKey(m_keyName);
    // The wait is set up before start(), so a job that finishes quickly is still caught. An empty
    // result means the time limit passed.
    auto readDone = qCoro(read.get(), &QKeychain::Job::finished, kKeychainLimit);
    read->start();
    if (!(co_await readDone)) {
        throw DataProtectionUnavailable(QStringLiteral("Secret Service did not answer"));
    }
    if (read->error() == QKeychain::NoError) {
        const QByteArray stored = read->binaryData();
        // A key of the wrong length is neither cached nor replaced, as a replacement would make
        // data sealed under the old one unreadable.
        if (stored.size() != kKeySize) {
            throw DataProtectionError(QStringLiteral("the stored key is damaged"));
        }
        m_key = stored;
        co_return stored;
    }
    // Only a missing entry may lead on to a new key. After any other error a key may well exist,
    // and writing would overwrite it.
    if (read->error() != QKeychain::EntryNotFound) {
        throw DataProtectionUnavailable(
            QStringLiteral("Secret Service unavailable: %1").arg(read->errorString()));
    }
    if (!create) {
        // Not proof that the key is gone: a locked keyring whose unlock prompt was
        // dismissed answers the same. The file may open at a later start.
        throw DataProtectionUnavailable(QStringLiteral("no key in the Secret Service"));
    }
    const QByteArray fresh = randomBytes(kKeySize);
    auto write = makeJob<QKeychain::WritePasswordJob>(m_service);
    write->setKey(m_keyName);
    write->setBinaryData(fresh);
    auto writeDone = qCoro(write.get(), &QKeychain::Job::finished, kKeychainLimit);
    write->start();
    if (!(co_await writeDone)) {
        throw DataProtectionUnavailable(QStringLiteral("Secret Service did not answer"));
    }
    if (write->error() != QKeychain::NoError) {
        throw DataProtectionUnavailable(
            QStringLiteral("Secret Service refused the key: %1").arg(write->errorString()));
    }
    // Cached only once the keyring has accepted it, so nothing is sealed under a key that would be
    // lost at exit.
    m_key = fresh;
    co_return fresh;
}

QCoro::Task<QByteArray> KeychainDataProtection::protect(QByteArray plain) {
    const QByteArray k = co_await key(true);
    co_return seal(k, plain);
}

QCoro::Task<QByteArray> KeychainDataProtection::unprotect(QByteArray data) {
    // Tested before the keyring is asked, so foreign data fails at once instead of after a
    // possible wait.
    if (!hasProtectedHeader(data)) {
        throw DataProtectionError(QStringLiteral("unknown protected format"));
    }
    const QByteArray k = co_await key(false);
    co_return open(k, data);
}

std::shared_ptr<DataProtection> DataProtection::systemDefault() {
    // One instance for the process, so its callers share the cached key.
    static const std::shared_ptr<DataProtection> shared =
        std::make_shared<KeychainDataProtection>();
    return shared;
}

}  // namespace corvane::platform

#endif  // !Q_OS_WIN
