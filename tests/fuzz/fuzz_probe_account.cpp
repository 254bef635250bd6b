// The list server's player_api.php answers, as the M3U link probe reads them: the account
// check and a category list.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "onboarding/probe_account_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto answer = corvane::parseProbeJson(body, 4 * 1024 * 1024);
    if (!answer) {
        return 0;
    }
    if (const auto account = corvane::readProbeAccount(*answer)) {
        if (account->status && account->status->size() > corvane::kMaxProbeStatusChars) {
            __builtin_trap();
        }
    }
    (void)corvane::probeCategoryCount(*answer);
    return 0;
}
