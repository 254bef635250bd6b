/*
 * Turns a raw gateway answer into its data object or into an exception whose text can be shown to
 * the user. An answer passes through UTF-8 decoding, the HTTP status checks, JSON parsing and the
 * envelope checks, and the first step that fails decides the exception. Lower-level errors are
 * then mapped to the ApiException family by processCatch, which returns the new exception instead
 * of throwing it. Details go to the debug log, redacted, while the user gets a short text.
 */
#include "service/gateway/api_handler.h"

#include <QStringDecoder>
#include <array>
#include <string_view>

#include "utils/bounded_json.h"
#include "utils/log.h"
#include "utils/redact.h"

namespace corvane {

namespace {

// Words that betray a database or server internals; such messages are not shown.
constexpr std::array<const char*, 15> kTechnicalFragments = {
    "sqlstate",     "pdoexception", "undefined column",
    "syntax error", "select ",      " from ",
    " where ",      "insert into",  "update ",
    "delete from",  "mariadb",      "postgres",
    "mysql",        "stack trace",  "internal server error"};

// A message is one sentence for the user; a body in a debug line needs no more than its
// start to be recognised.
constexpr qsizetype kMaxMessageChars = 2048;
constexpr qsizetype kMaxLoggedBodyChars = 2048;

// A string is taken without its JSON quotes; any other value becomes compact JSON, so the number
// 42 reads as "42".
QString jsonToText(const Json& value) {
    if (value.is_string()) {
        return json::capText(std::string_view(value.get_ref<const std::string&>()),
                             kMaxMessageChars);
    }
    return json::compactText(value, kMaxMessageChars);
}

QString loggedBody(const QString& body) {
    return json::capText(body, kMaxLoggedBodyChars);
}

}  // namespace

// Redaction happens here, so callers pass their text as it is. A log line written around this
// method would skip it.
void ApiHandler::debug(const QString& endpoint, const QString& text) {
    qCDebug(lcApi).noquote() << QStringLiteral("[API][%1] %2").arg(endpoint, redact(text));
}

QString ApiHandler::decodeUtf8(const QByteArray& body) {
    // Refused before decoding, like bad bytes, whatever the status code: an answer this
    // large is no answer of the gateway's.
    if (static_cast<std::size_t>(body.size()) > kMaxAnswerBytes) {
        throw FormatError("answer body over the size limit");
    }
    // Stateless makes a character cut off at the end of the body count as an error; otherwise the
    // decoder would hold it back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    // Decoding happens when the decoder's result is converted to QString, so hasError() means
    // something only after that line.
    if (decoder.hasError()) {
        throw FormatError("invalid UTF-8 in answer body");
    }
    return text;
}

Json ApiHandler::decodeJson(const QString& endpoint, const QString& body) {
    // The text is encoded as UTF-8 again, so the sizes and positions reported below count bytes,
    // not QString characters.
    const std::string text = body.toStdString();
    json::BoundedParse parsed = json::parseBounded(text, kMaxAnswerBytes, kMaxAnswerDepth);
    if (parsed.value) {
        return std::move(*parsed.value);
    }
    // The parser's message quotes the bytes it last read (a cut token, a password), and
    // so would the body: only where it stopped, or which bound it passed, and the size.
    QString place;
    switch (parsed.failure) {
        case json::ParseFailure::TooLarge:
            place = QStringLiteral("resposta de %1 bytes acima do limite de %2")
                        .arg(text.size())
                        .arg(kMaxAnswerBytes);
            break;
        case json::ParseFailure::TooDeep:
            place = QStringLiteral("aninhamento acima de %1 niveis em %2 bytes")
                        .arg(kMaxAnswerDepth)
                        .arg(text.size());
            break;
        case json::ParseFailure::Malformed:
        case json::ParseFailure::None:
            place =
                QStringLiteral("posicao %1 de %2 bytes").arg(parsed.failedAtByte).arg(text.size());
            break;
    }
    debug(endpoint, QStringLiteral("Falha ao decodificar JSON: %1.").arg(place));
    // The same place text travels in the exception, where processCatch logs it; the user gets the
    // general kFormat text instead.
    throw FormatError(place.toStdString());
}

// The status checks come before JSON parsing because an error page is often not JSON: a 404 with
// an HTML body gives ApiNotFoundException, not a format error. Decoding still comes first, so
// invalid UTF-8 fails as a format error even with a 401.
Json ApiHandler::validateGatewayResponse(const QByteArray& rawBody, const QString& endpoint,
                                         int statusCode) {
    const QString body = decodeUtf8(rawBody);

    if (statusCode == 401 || statusCode == 403) {
        debug(endpoint,
              QStringLiteral("Sessao expirada ou acesso negado. HTTP %1").arg(statusCode));
        throw ApiSessionExpiredException();
    }
    if (statusCode == 404) {
        debug(endpoint, QStringLiteral("Gateway nao encontrado. HTTP 404"));
        throw ApiNotFoundException();
    }
    if (statusCode >= 500) {
        debug(endpoint, QStringLiteral("Erro HTTP %1: %2").arg(statusCode).arg(loggedBody(body)));
        throw ApiServerException();
    }
    // Applies to every code that got this far, so a blank 200 and a blank 400 both end here rather
    // than as a parse failure.
    if (body.trimmed().isEmpty()) {
        debug(endpoint, QStringLiteral("Resposta vazia do servidor."));
        throw ApiContractException(QString::fromUtf8(ApiContractException::kEmpty));
    }

    Json envelope = decodeJson(endpoint, body);
    if (!envelope.is_object()) {
        debug(endpoint, QStringLiteral("Envelope nao e objeto JSON: %1")
                            .arg(QString::fromStdString(json::typeName(envelope))));
        throw ApiContractException(QString::fromUtf8(ApiContractException::kEnvelope));
    }

    // A "status" of another type is a type failure of the envelope (mapped to the
    // generic unexpected-error text by processCatch).
    const std::optional<QString> status = json::optText(envelope, "status");

    // Checked before the 2xx range, so a 200 and a 422 carrying {"status":"error","message":"X"}
    // both give a business exception with the text X.
    if (status == QStringLiteral("error")) {
        QString message;
        // A missing or null message stays empty, and sanitizeGatewayMessage puts a general
        // sentence in its place.
        if (const Json* m = json::member(envelope, "message"); m && !m->is_null()) {
            message = jsonToText(*m);
        }
        const QString shown = sanitizeGatewayMessage(endpoint, message);
        debug(endpoint, QStringLiteral("Regra/erro retornado pelo gateway: %1").arg(message));
        throw ApiBusinessException(shown);
    }

    if (statusCode >= 200 && statusCode <= 299) {
        // An empty optional is unequal to any text, so a missing status is refused here too.
        if (status != QStringLiteral("success")) {
            debug(endpoint, QStringLiteral("Status ausente ou invalido: %1")
                                .arg(status ? *status : QStringLiteral("null")));
            throw ApiContractException(QString::fromUtf8(ApiContractException::kEnvelope));
        }
        const auto dados = envelope.find("dados");
        if (dados == envelope.end() || dados->is_null()) {
            // An operation with nothing to return may leave "dados" out. Its caller gets an empty
            // object, and a reader that requires a key still fails on it.
            return Json::object();
        }
        if (dados->is_object()) {
            return std::move(*dados);  // taken out of the envelope, not copied
        }
        debug(endpoint, QStringLiteral("Campo dados invalido: %1")
                            .arg(QString::fromStdString(json::typeName(*dados))));
        throw ApiContractException(QString::fromUtf8(ApiContractException::kData));
    }

    // Left for codes below 500 outside 2xx whose envelope does not say "error": a 400 with status
    // "success" shows "Falha na requisicao. Codigo 400."
    debug(endpoint, QStringLiteral("HTTP inesperado %1: %2").arg(statusCode).arg(loggedBody(body)));
    throw ApiException(QStringLiteral("Falha na requisicao. Codigo %1.").arg(statusCode));
}

QString ApiHandler::sanitizeGatewayMessage(const QString& endpoint, const QString& message) {
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("Nao foi possivel concluir a operacao.");
    }
    // The fragments are lower case, so the comparison needs a lower-case copy; the returned text
    // keeps its own case. Matching is by substring and the spaces count: "update " is found in
    // "UPDATE users" but not in "updated". One hit replaces the whole message.
    const QString lower = trimmed.toLower();
    for (const char* fragment : kTechnicalFragments) {
        if (lower.contains(QLatin1String(fragment))) {
            debug(endpoint, QStringLiteral("Mensagem tecnica ocultada da UI: %1").arg(trimmed));
            return QStringLiteral("Ocorreu um erro interno ao processar os dados.");
        }
    }
    return trimmed;
}

// The handlers run from specific to general, because ApiException and Json::parse_error also
// derive from std::exception and would be swallowed by that clause if it stood earlier. The given
// pointer must not be null, as std::rethrow_exception requires one that holds an exception.
std::exception_ptr ApiHandler::processCatch(std::exception_ptr error, const QString& endpoint) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException&) {
        // Already fit for the user: the same pointer goes back, so the subclass and its message
        // are kept.
        return error;
    } catch (const SocketError& e) {
        debug(endpoint, QStringLiteral("Falha de rede: %1").arg(e.what()));
        return std::make_exception_ptr(
            ApiConnectionException(QString::fromUtf8(ApiConnectionException::kNoConnection)));
    } catch (const TimeoutError& e) {
        debug(endpoint, QStringLiteral("Timeout: %1").arg(e.what()));
        return std::make_exception_ptr(
            ApiConnectionException(QString::fromUtf8(ApiConnectionException::kTimeout)));
    } catch (const FormatError& e) {
        debug(endpoint, QStringLiteral("JSON invalido: %1").arg(e.what()));
        return std::make_exception_ptr(
            ApiContractException(QString::fromUtf8(ApiContractException::kFormat)));
    } catch (const Json::parse_error& e) {
        // A decoding failure from outside decodeJson: a format error all the same, and its
        // message quotes what it read, so only the position is logged.
        debug(endpoint, QStringLiteral("JSON invalido: posicao %1").arg(e.byte));
        return std::make_exception_ptr(
            ApiContractException(QString::fromUtf8(ApiContractException::kFormat)));
    } catch (const std::exception& e) {
        debug(endpoint, QStringLiteral("Erro nao mapeado: %1\n").arg(e.what()));
    } catch (...) {
        debug(endpoint, QStringLiteral("Erro nao mapeado: unknown\n"));
    }
    // Reached from the last two handlers only. The cause stays in the debug log, and the caller
    // gets the general text.
    return std::make_exception_ptr(ApiException(QString::fromUtf8(ApiException::kUnexpected)));
}

}  // namespace corvane
