#include "utils/redact.h"

#include <QRegularExpression>
#include <QUrl>

namespace corvane {

namespace {

const QString kMask = QStringLiteral("***");

// Member or parameter names whose values are secret or personal: credentials, codes,
// and who the user is (e-mail, login, names).
const QString kSecretNames = QStringLiteral(
    R"([A-Za-z0-9_\-]*(?:token|password|passwd|senha|secret|code|codigo|credential|api_key|apikey|authorization|username|user_name|usuario|e[_\-]?mail|login|name|nome)[A-Za-z0-9_\-]*)");

// Members holding a stream or list link: an M3U provider puts its credentials in the
// path (/live/user/pass/1.ts), which no other rule can tell from a plain path.
const QString kLinkNames = QStringLiteral(R"((?:source_|stream_|m3u_)?url)");

}  // namespace

QString redactUrl(const QString& url) {
    QString out = url;
    // scheme://user:password@host  ->  scheme://***@host
    static const QRegularExpression userInfo(
        QStringLiteral(R"re(([A-Za-z][A-Za-z0-9+.\-]*://)[^/\s@"']+@)re"));
    out.replace(userInfo, QStringLiteral("\\1") + kMask + QStringLiteral("@"));
    // query or path parameters: password=..., username=..., token=...; a quoted value (as
    // an HTML page writes login='demo') is masked with its quotes.
    static const QRegularExpression param(
        QStringLiteral(R"re(((?:^|[?&;/\s,{])(?:)re") + kSecretNames +
            QStringLiteral(R"re()=)(?:'[^']*'?|"[^"]*"?|[^&#\s"']*))re"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(param, QStringLiteral("\\1") + kMask);
    return out;
}

QByteArray urlTransportForm(const QString& url) {
    QByteArray out;
    static const QByteArray unsafe = QByteArrayLiteral("\"<>\\^`{|}");
    for (const char c : url.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || unsafe.contains(c)) {
            out += '%';
            out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

QString describeUrl(const QString& url) {
    // Escaped first, so that a link with a space in its path still shows its host.
    const QUrl parsed(QString::fromLatin1(urlTransportForm(url)));
    if (!parsed.isValid() || parsed.scheme().isEmpty()) {
        return QStringLiteral("<url invalida>");
    }
    QString out = parsed.scheme() + QStringLiteral("://") + parsed.host();
    if (parsed.port() != -1) {
        out += QLatin1Char(':') + QString::number(parsed.port());
    }
    if (!parsed.path().isEmpty() && parsed.path() != QLatin1String("/")) {
        out += QStringLiteral("/...");
    }
    return redactUrl(out);
}

QString describeUrlsIn(const QString& text) {
    static const QRegularExpression link(
        QStringLiteral(R"re([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>()\[\]]*)re"));
    QString out;
    qsizetype from = 0;
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        out += describeUrl(match.captured());
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return redactUrl(out);
}

QString redact(const QString& text) {
    QString out = text;
    // "name": "value" and "name": 123 in JSON bodies; a text cut before its closing
    // quote (a broken answer) is masked to the end.
    static const QRegularExpression jsonMember(
        QStringLiteral(R"re(("(?:)re") + kSecretNames +
            QStringLiteral(R"re()"\s*:\s*)("(?:[^"\\]|\\.)*(?:"|\\?$)|[^,}\]\s]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(jsonMember, QStringLiteral("\\1\"") + kMask + QStringLiteral("\""));
    static const QRegularExpression linkMember(
        QStringLiteral(R"re(("(?:)re") + kLinkNames +
            QStringLiteral(R"re()"\s*:\s*)"(?:[^"\\]|\\.)*(?:"|\\?$))re"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(linkMember, QStringLiteral("\\1\"") + kMask + QStringLiteral("\""));
    // Bearer tokens in header dumps.
    static const QRegularExpression bearer(QStringLiteral(R"((Bearer\s+)[A-Za-z0-9._~+/=\-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    out.replace(bearer, QStringLiteral("\\1") + kMask);
    out = redactUrl(out);
    // E-mail addresses wherever they stand (a gateway message, a body cut mid-member).
    static const QRegularExpression email(
        QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)+)"));
    out.replace(email, kMask);
    return out;
}

}  // namespace corvane
