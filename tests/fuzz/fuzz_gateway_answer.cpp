// A gateway answer, as the gateway client validates it. The first byte picks the HTTP
// status the answer came with; the rest is the body.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "service/gateway/api_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int statuses[] = {200, 201, 204, 302, 400, 401, 403, 404, 418, 422, 500, 503};
    if (size == 0) {
        return 0;
    }
    const int status = statuses[data[0] % (sizeof(statuses) / sizeof(statuses[0]))];
    const QByteArray body(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    const QString endpoint = QStringLiteral("player_fuzz");
    try {
        const corvane::Json dados =
            corvane::ApiHandler::validateGatewayResponse(body, endpoint, status);
        if (!dados.is_object()) {
            __builtin_trap();
        }
    } catch (...) {
        // Every failure must map onto the family, as ApiService::post maps it.
        const std::exception_ptr mapped =
            corvane::ApiHandler::processCatch(std::current_exception(), endpoint);
        try {
            std::rethrow_exception(mapped);
        } catch (const corvane::ApiException&) {
        }
    }
    return 0;
}
