/*
 * Turns the list server's raw answers into small typed values and gives none for what it cannot
 * use. Body bytes first pass through parseProbeJson, and the resulting tree goes to
 * readProbeAccount or probeCategoryCount. An unusable connection number only leaves its own field
 * empty, but an expiry beyond the date range discards the whole account.
 */
#include "onboarding/probe_account_reader.h"

#include <QStringDecoder>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "utils/bounded_json.h"

namespace corvane {

namespace {

// Seconds of the last moment QDateTime and the panels' dates share (9999-12-31 23:59:59).
constexpr qint64 kLastUnixSecond = 253402300799LL;

// A value's text form: a string as it is, a number as JSON writes it (1 and 1.0 differ);
// none for anything else. Cut to cap.
std::optional<QString> textForm(const Json* value, qsizetype cap) {
    // A null pointer stands for a missing member. JSON null reaches the last return, so both give
    // none.
    if (!value) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return json::capText(std::string_view(value->get_ref<const std::string&>()), cap);
    }
    if (value->is_number()) {
        return json::capText(QString::fromStdString(value->dump()), cap);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Json> parseProbeJson(const QByteArray& body, qint64 maxBytes) {
    // Size is checked before any decoding work. A negative limit is refused because the cast to
    // size_t below would turn it into a huge one.
    if (maxBytes < 0 || body.size() > maxBytes) {
        return std::nullopt;
    }
    // This pass only looks for bytes that are not valid UTF-8; the parser below reads the original
    // bytes, not the decoded text.
    QStringDecoder strict(QStringDecoder::Utf8);
    const QString decoded = strict(body);
    if (strict.hasError() || decoded.isNull()) {
        return std::nullopt;
    }
    json::BoundedParse parsed = json::parseBounded(
        std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
        static_cast<std::size_t>(maxBytes));
    if (!parsed.value) {
        return std::nullopt;
    }
    return std::move(parsed.value);
}

std::optional<ProbeAccountInfo> readProbeAccount(const Json& answer) {
    if (!answer.is_object()) {
        return std::nullopt;
    }
    const Json* info = json::member(answer, "user_info");
    if (!info || !info->is_object()) {
        return std::nullopt;
    }
    ProbeAccountInfo account;
    // Only compared with "1": a short cap keeps a long one from being copied.
    const std::optional<QString> auth = textForm(json::member(*info, "auth"), 8);
    account.status = textForm(json::member(*info, "status"), kMaxProbeStatusChars);
    try {
        account.expiresAt = probeUnixDate(json::member(*info, "exp_date"));
    } catch (const std::range_error&) {
        // Without an account, the probe goes on to check the link as a plain list.
        return std::nullopt;
    }
    account.maxConnections = probeIntValue(json::member(*info, "max_connections"));
    account.activeConnections = probeIntValue(json::member(*info, "active_cons"));
    // "auth" as 1 or "1" with status "Active" is active; with "Expired" it is not. A missing
    // "auth", true or 1.0 never equals "1".
    account.active = auth == QLatin1String("1") &&
                     (!account.status || account.status->toLower() == QLatin1String("active"));
    return account;
}

std::optional<qint64> probeCategoryCount(const Json& answer) {
    if (!answer.is_array()) {
        return std::nullopt;
    }
    return static_cast<qint64>(answer.size());
}

std::optional<qint64> probeIntValue(const Json* value) {
    if (!value) {
        return std::nullopt;
    }
    if (value->is_number_integer()) {
        // Non-negative JSON integers may be stored unsigned, and 9223372036854775808 would turn
        // negative when read as qint64, so larger values give none.
        if (value->is_number_unsigned() &&
            value->get<quint64>() > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return value->get<qint64>();
    }
    if (!value->is_string()) {
        return std::nullopt;  // reals, flags, objects
    }
    // The flag is needed because a failed conversion also returns 0: "0" gives 0, "abc" gives
    // none.
    bool ok = false;
    const qint64 n =
        QString::fromStdString(value->get_ref<const std::string&>()).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<QDateTime> probeUnixDate(const Json* value) {
    const std::optional<qint64> seconds = probeIntValue(value);
    if (!seconds || *seconds <= 0) {
        return std::nullopt;
    }
    // 253402300799 is still accepted. A time sent in milliseconds, such as 1700000000000, is over
    // the limit and throws.
    if (*seconds > kLastUnixSecond) {
        throw std::range_error("expiry out of range");
    }
    return QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC).toLocalTime();
}

}  // namespace corvane
