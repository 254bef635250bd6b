/*
 * Stores the session as JSON in one file, passed through a DataProtection on the way in and out.
 * When write() finds protection unavailable, the session moves to a fallback shared by the whole
 * process, and read() answers from there without touching the disk until resetMemoryFallback.
 * Other failures reach the caller as exceptions.
 */
#include "service/desktop/session_storage_service.h"

#include <QFile>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/user_data_dir.h"
#include "utils/bounded_json.h"
#include "utils/log.h"

namespace corvane {
namespace {

// The session kept for the process when it cannot be stored protected.
struct MemoryFallback {
    // Separate from session: after a clear() it stays true with no session, and read() then
    // returns none.
    bool active = false;
    std::optional<AuthSessionModel> session;
};

MemoryFallback& memoryFallback() {
    static MemoryFallback fallback;
    return fallback;
}

void removeFile(const QString& path) {
    // A missing file counts as removed; only a failed removal throws.
    if (QFile::exists(path) && !QFile::remove(path)) {
        throw platform::FileError(QStringLiteral("Nao foi possivel apagar %1").arg(path));
    }
}

void removeFileUnlessProtected(const QString& path, const platform::DataProtection& protection) {
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    // Only the first 16 bytes are needed for the test. A file that cannot be opened is not known
    // to be protected, so it goes on to removal.
    if (file.open(QIODevice::ReadOnly) && protection.isProtected(file.read(16))) {
        return;
    }
    // Windows does not let a file be removed while it is open this way.
    file.close();
    removeFile(path);
}

}  // namespace

SessionStorageService::SessionStorageService(std::shared_ptr<platform::DataProtection> protection)
    : m_protection(std::move(protection)) {}

QString SessionStorageService::filePath() {
    return platform::userDataFile(QString::fromLatin1(kFileName));
}

void SessionStorageService::resetMemoryFallback() {
    memoryFallback() = {};
}

QCoro::Task<std::optional<AuthSessionModel>> SessionStorageService::read() const {
    if (memoryFallback().active) {
        // A copy: co_return moves from an lvalue it is given.
        co_return std::optional<AuthSessionModel>(memoryFallback().session);
    }
    const QString path = filePath();
    QFile file(path);
    if (!file.exists()) {
        co_return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw platform::FileError(QStringLiteral("Nao foi possivel ler %1").arg(path));
    }
    // One byte more than the limit is enough to tell: a file of exactly kMaxFileBytes passes, a
    // longer one yields kMaxFileBytes + 1 and is refused without being loaded whole.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    file.close();
    if (bytes.size() > kMaxFileBytes) {
        throw Json::parse_error::create(101, 0, "session file over the size limit", nullptr);
    }

    const bool wasProtected = m_protection->isProtected(bytes);
    QByteArray text = bytes;
    if (wasProtected) {
        text = co_await m_protection->unprotect(bytes);
    }
    // An empty or blank text means no session, rather than a parse error.
    if (text.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    const Json json = json::parseBoundedOrThrow(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())), kMaxFileBytes);
    const AuthSessionModel session = AuthSessionModel::fromJson(json);
    if (!wasProtected) {
        // Tokens found in the clear are put under protection at once.
        qCInfo(lcSession) << "[SESSION] protecting a session file found in plain text";
        // If protection is unavailable, write() keeps the session in memory and deletes the plain
        // file.
        co_await write(session);
    }
    co_return session;
}

QCoro::Task<void> SessionStorageService::write(AuthSessionModel session) const {
    const std::string text = session.toJson().dump();
    const QString path = filePath();
    QByteArray bytes;
    try {
        bytes = co_await m_protection->protect(QByteArray::fromStdString(text));
    } catch (const platform::DataProtectionUnavailable& e) {
        MemoryFallback& fallback = memoryFallback();
        // Warns only on the change to memory, not on each later save.
        if (!fallback.active) {
            qCWarning(lcSession).noquote()
                << "[SESSION] session kept in memory only, not written to disk:" << e.what();
        }
        // Set before the removal below, which may throw; the session can then still be read from
        // memory.
        fallback.active = true;
        fallback.session = session;
        // Tokens in the clear never stay on disk; a protected file stays for a later
        // start that can reach its key.
        removeFileUnlessProtected(path, *m_protection);
        co_return;
    }
    platform::writeFileAtomically(path, bytes);
}

QCoro::Task<void> SessionStorageService::clear() const {
    MemoryFallback& fallback = memoryFallback();
    // The memory is emptied first, so it stays empty even when removing the file throws.
    fallback.session.reset();
    removeFile(filePath());
    co_return;
}

}  // namespace corvane
