// DPAPI in the current-user scope. Built on Windows only.
#include "platform/data_protection.h"

#ifdef Q_OS_WIN

#include <dpapi.h>
#include <windows.h>

namespace corvane::platform {
namespace {

// Wraps the synchronous DPAPI calls as coroutines to fit the interface. Neither method awaits
// anything, so the work is done on the calling thread without suspending.
class DpapiDataProtection : public DataProtection {
public:
    QCoro::Task<QByteArray> protect(QByteArray plain) override {
        DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
        DATA_BLOB out{};
        // With the UI forbidden, a call that would need a prompt fails instead of showing one.
        if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &out)) {
            throw DataProtectionUnavailable(QStringLiteral("CryptProtectData failed"));
        }
        // Copied out first, because DPAPI allocates the output and the caller must release it with
        // LocalFree.
        QByteArray result(reinterpret_cast<const char*>(out.pbData),
                          static_cast<qsizetype>(out.cbData));
        LocalFree(out.pbData);
        co_return result;
    }

    QCoro::Task<QByteArray> unprotect(QByteArray data) override {
        DATA_BLOB in{static_cast<DWORD>(data.size()), reinterpret_cast<BYTE*>(data.data())};
        DATA_BLOB out{};
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                &out)) {
            // DPAPI failures here all become DataProtectionError, whatever their cause.
            throw DataProtectionError(QStringLiteral("CryptUnprotectData failed"));
        }
        QByteArray result(reinterpret_cast<const char*>(out.pbData),
                          static_cast<qsizetype>(out.cbData));
        LocalFree(out.pbData);
        co_return result;
    }

    // A DPAPI blob never starts like JSON text (after optional white space, "{").
    bool isProtected(const QByteArray& data) const override {
        // Decides by exclusion: text starting with a brace or bracket after white space is plain,
        // and so is empty or blank data; anything else counts as protected.
        const QByteArray t = data.trimmed();
        return !t.isEmpty() && !t.startsWith('{') && !t.startsWith('[');
    }
};

}  // namespace

std::shared_ptr<DataProtection> DataProtection::systemDefault() {
    // Created on first use and kept until the process ends.
    static const std::shared_ptr<DataProtection> shared = std::make_shared<DpapiDataProtection>();
    return shared;
}

}  // namespace corvane::platform

#endif  // Q_OS_WIN
