#pragma once
// The AVTransport SOAP exchange with a DLNA renderer: the envelope, the DIDL-Lite
// metadata of a media, the reading of answers and faults, and the times in "H:MM:SS".

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

#include <QCoroTask>

#include "cast/cast_http.h"
#include "cast/cast_receiver.h"
#include "cast/dlna/dlna_soap_answer.h"

namespace corvane::cast {

using SoapArguments = QList<QPair<QString, QString>>;

// <?xml version="1.0"?> then s:Envelope / s:Body / u:ACTION with its arguments in order,
// no whitespace between elements. Every text is escaped by the writer.
QByteArray avTransportEnvelope(const QString& action, const SoapArguments& arguments);

// DIDL-Lite for one video item: title, class, poster, and the stream as its resource.
QString didlLiteMetadata(const CastMedia& media);
QString dlnaMimeType(CastMediaType type);

// Sends one action; fails with a CastError whose text names no URL: "Renderer DLNA nao
// respondeu" without an answer in time, "DLNA ACTION falhou: HTTP 500 (UPnP 714)" on an
// error status.
QCoro::Task<QHash<QString, QString>> sendAvTransportAction(QUrl controlUrl, QString action,
                                                           SoapArguments arguments,
                                                           HttpStageLimits limits);

// "H:MM:SS" of whole seconds.
QString formatDlnaTime(std::chrono::seconds time);

}  // namespace corvane::cast
