// An SSDP answer as the discovery providers read it: the datagram (at most 8 KiB) decoded
// as UTF-8 with bad bytes replaced, its headers, and the URL its LOCATION names.
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>

#include "cast/discovery/ssdp_headers.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const corvane::cast::CastMetadata headers = corvane::cast::parseSsdpHeaders(text);
    for (const auto& [key, value] : headers.entries()) {
        // One header per line: no line break survives into a key or a value.
        FUZZ_CHECK(!key.contains(QLatin1Char('\n')) && !key.contains(QLatin1Char('\r')));
        FUZZ_CHECK(!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')));
    }
    const QUrl location(headers.value(QStringLiteral("location")).value_or(QString()),
                        QUrl::StrictMode);
    if (location.isValid()) {
        (void)location.scheme();
        (void)location.host();
        (void)location.userInfo();
    }
    return 0;
}
