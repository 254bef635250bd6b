#pragma once
// Reading a DLNA renderer's SOAP answers and the times they carry, apart from the
// exchange itself so that it builds with QtCore alone.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>

namespace corvane::cast {

// The child values of the answer's action element (by local name); none for text that
// is not a well-formed SOAP answer.
std::optional<QHash<QString, QString>> readSoapAnswer(const QByteArray& body);
// The UPnP errorCode of a fault, when the body carries one.
std::optional<int> readUpnpErrorCode(const QByteArray& body);

// "H:MM:SS" with optional fractions; none for "NOT_IMPLEMENTED", empty or malformed text.
std::optional<std::chrono::milliseconds> parseDlnaTime(const QString& text);

}  // namespace corvane::cast
