#include "utils/iso_date.h"

namespace corvane {

std::optional<QDateTime> readIsoDateTime(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Qt's ISO reader takes the blank separator too, and a text without an offset as
    // local time.
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        return std::nullopt;
    }
    return moment;
}

QString isoLocalText(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString isoNowText() {
    return isoLocalText(QDateTime::currentDateTime());
}

}  // namespace corvane
