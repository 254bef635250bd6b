#pragma once
// Reads, writes and deletes "session.json" in the per-user data folder. The file's bytes
// are the session's JSON text under the per-user data protection; a plain JSON file is
// read too and rewritten protected at once.
//
// With no protection reachable (no Secret Service), the session is kept in memory for
// the life of the process and nothing is written: tokens are never stored in the clear.
// A protected file already there stays for a later start that can reach its key.

#include <QString>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "model/auth_session_model.h"
#include "platform/atomic_file.h"
#include "platform/data_protection.h"

namespace corvane {

class SessionStorageService {
public:
    static constexpr const char* kFileName = "session.json";
    // A session with every profile is a few KB; a larger file, or one nested past
    // json::kMaxDepth, fails the read like a malformed one.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    explicit SessionStorageService(std::shared_ptr<platform::DataProtection> protection =
                                       platform::DataProtection::systemDefault());

    // None when there is no file (or a blank one). Fails with JsonTypeError,
    // nlohmann::json::exception (not JSON), platform::DataProtectionError (another key,
    // damaged), platform::FileError (unreadable), or platform::DataProtectionUnavailable
    // when its key cannot be had now (the file is not to blame).
    QCoro::Task<std::optional<AuthSessionModel>> read() const;
    // Fails with platform::FileError when the file cannot be written.
    QCoro::Task<void> write(AuthSessionModel session) const;
    QCoro::Task<void> clear() const;

    static QString filePath();
    // Forgets the process's in-memory fallback (tests).
    static void resetMemoryFallback();

private:
    std::shared_ptr<platform::DataProtection> m_protection;
};

}  // namespace corvane
