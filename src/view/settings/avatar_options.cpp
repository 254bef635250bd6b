#include "view/settings/avatar_options.h"

namespace corvane::avatar_options {

const QStringList& styles() {
    static const QStringList list{QStringLiteral("shapes"),     QStringLiteral("personas"),
                                  QStringLiteral("adventurer"), QStringLiteral("bottts"),
                                  QStringLiteral("pixel-art"),  QStringLiteral("thumbs"),
                                  QStringLiteral("notionists"), QStringLiteral("fun-emoji")};
    return list;
}

QString encodeUriComponent(const QString& text) {
    static const char* const hex = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                          byte == '.' || byte == '!' || byte == '~' || byte == '*' ||
                          byte == '\'' || byte == '(' || byte == ')';
        if (kept) {
            out.append(QLatin1Char(static_cast<char>(byte)));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[byte >> 4]));
            out.append(QLatin1Char(hex[byte & 0x0F]));
        }
    }
    return out;
}

QString seed(const QString& login, const QString& nameText, std::optional<qint64> editingId,
             int shuffle) {
    const QStringList parts{login, nameText.trimmed(),
                            editingId ? QString::number(*editingId) : QStringLiteral("novo"),
                            QString::number(shuffle)};
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty()) {
            kept.append(part);
        }
    }
    return kept.join(QLatin1Char('-'));
}

QStringList options(const QString& baseUrl, const QString& seedText) {
    QStringList out;
    out.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        out.append(baseUrl + QStringLiteral("/9.x/") + styles().at(i) +
                   QStringLiteral("/png?seed=") +
                   encodeUriComponent(seedText + QLatin1Char('-') + QString::number(i)) +
                   QStringLiteral("&size=96"));
    }
    return out;
}

QString asPng(const QString& avatarUrl) {
    QString out = avatarUrl;
    const qsizetype at = out.indexOf(QLatin1String("/svg?"));
    if (at >= 0) {
        out.replace(at, 5, QStringLiteral("/png?"));
    }
    return out;
}

}  // namespace corvane::avatar_options
