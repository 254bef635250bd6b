#pragma once
// Masks secrets and personal data before text reaches a log line: JSON members named
// like tokens, passwords, secrets, codes, e-mails, logins and names, e-mail addresses
// anywhere, and credentials carried inside URLs (user:password@host, password=,
// username=, token=). Every URL and body that is logged goes through here.

#include <QString>

namespace corvane {

QString redact(const QString& text);
QString redactUrl(const QString& url);

}  // namespace corvane
