#pragma once
// Masks secrets and personal data before text reaches a log line: JSON members named
// like tokens, passwords, secrets, codes, e-mails, logins and names, e-mail addresses
// anywhere, and credentials carried inside URLs (user:password@host, password=,
// username=, token=). Every URL and body that is logged goes through here.

#include <QByteArray>
#include <QString>

namespace corvane {

QString redact(const QString& text);
QString redactUrl(const QString& url);

// The bytes of url with blanks, controls and characters a request line cannot carry
// percent-encoded, so a stored link with a quote, blank or line break stays the one URL
// it names (the form a stream link is opened and parsed in).
QByteArray urlTransportForm(const QString& url);

// A URL as a message shows it: scheme://host:port, and "/..." when it has a path. IPTV
// links carry the user name and password as plain path segments (/user/pass/77), which no
// pattern can tell from any other path, so nothing after the authority is kept.
// "<url invalida>" for a text that does not parse as a URL with a scheme.
QString describeUrl(const QString& url);
// text with every scheme://... in it shown as describeUrl does, and then redactUrl: for
// failure texts that quote a stream URL somewhere inside.
QString describeUrlsIn(const QString& text);

}  // namespace corvane
