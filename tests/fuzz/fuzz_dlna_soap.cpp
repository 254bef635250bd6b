// A DLNA renderer's answer to an AVTransport action as the session reads it: the fault's
// UPnP code, the action's values, and the times among them ("RelTime", "TrackDuration").
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "cast/dlna/dlna_soap_answer.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::cast;
    const QByteArray body =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)readUpnpErrorCode(body);
    const auto values = readSoapAnswer(body);
    if (!values) {
        return 0;
    }
    for (auto it = values->cbegin(); it != values->cend(); ++it) {
        if (const auto time = parseDlnaTime(it.value())) {
            FUZZ_CHECK(time->count() >= 0);
        }
    }
    return 0;
}
