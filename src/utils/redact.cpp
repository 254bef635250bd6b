#include "utils/redact.h"

#include <QRegularExpression>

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
    // query or path parameters: password=..., username=..., token=...
    static const QRegularExpression param(QStringLiteral(R"re(((?:^|[?&;/\s,{])(?:)re") +
                                              kSecretNames + QStringLiteral(R"re()=)[^&#\s"']*)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    out.replace(param, QStringLiteral("\\1") + kMask);
    return out;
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
