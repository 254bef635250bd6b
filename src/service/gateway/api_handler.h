#pragma once
// Validation of the gateway's answer envelope and the mapping of every failure inside
// ApiService::post onto the ApiException family.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <exception>
#include <stdexcept>

#include "service/gateway/api_exception.h"
#include "utils/json_read.h"

namespace corvane {

// Transport failures raised inside post before they are mapped.
class SocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class TimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ApiHandler {
public:
    // Bounds on an answer: the largest real one (a long series' detail) is a few MB, and
    // none nests more than a dozen levels. Past either it is refused as undecodable.
    static constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;
    static constexpr int kMaxAnswerDepth = 64;

    // The body is the raw bytes of the answer: they are decoded as strict UTF-8 before
    // the status code is looked at. Returns the "dados" object (an empty object when
    // absent or null) or throws a kind of the family (or FormatError for bad bytes,
    // which processCatch maps).
    static Json validateGatewayResponse(const QByteArray& body, const QString& endpoint,
                                        int statusCode);

    // The exception to throw in place of anything caught inside post: always one of the
    // ApiException family, carried as an exception_ptr so that its kind survives.
    static std::exception_ptr processCatch(std::exception_ptr error, const QString& endpoint);

    static QString sanitizeGatewayMessage(const QString& endpoint, const QString& message);

    // Strict UTF-8; malformed bytes, or more than kMaxAnswerBytes, throw FormatError.
    static QString decodeUtf8(const QByteArray& body);

    // Fails with FormatError whose text is only the place where decoding stopped (or the
    // bound the body passed).
    static Json decodeJson(const QString& endpoint, const QString& body);

    static void debug(const QString& endpoint, const QString& text);
};

}  // namespace corvane
