/*
 * Defines the failures a gateway call can end in, one subclass per kind of cause under a common
 * base. A handler for the base catches them all and can show the message directly, while a handler
 * for a subclass can react to its cause and must stand before the base handler. Subclasses with a
 * fixed text take no argument; the others get theirs from the code that throws.
 */
#pragma once
// Every failure of the gateway reaches callers as one of these. what() is exactly the
// message the user sees, with no class name or prefix.

#include <QString>
#include <stdexcept>

namespace corvane {

class ApiException : public std::runtime_error {
public:
    // The text is kept twice: as UTF-8 for what(), and as a QString so message() needs no
    // conversion.
    explicit ApiException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

    static inline const char* kUnexpected = "Ocorreu um erro inesperado no aplicativo.";
    static inline const char* kSessionMissing = "Sessao expirada.";

private:
    QString m_message;
};

class ApiSessionExpiredException : public ApiException {
public:
    // Repeats the text of kSessionMissing, so a change of wording belongs in both places.
    ApiSessionExpiredException() : ApiException(QStringLiteral("Sessao expirada.")) {}
};

class ApiNotFoundException : public ApiException {
public:
    ApiNotFoundException() : ApiException(QStringLiteral("Servico nao encontrado no servidor.")) {}
};

class ApiServerException : public ApiException {
public:
    ApiServerException() : ApiException(QStringLiteral("Servidor indisponivel no momento.")) {}
};

class ApiContractException : public ApiException {
public:
    using ApiException::ApiException;
    static inline const char* kEmpty = "O servidor retornou uma resposta vazia.";
    static inline const char* kFormat = "O servidor retornou um formato de dados invalido.";
    static inline const char* kEnvelope = "Resposta inesperada do servidor.";
    static inline const char* kData = "Dados inesperados retornados pelo servidor.";
};

class ApiBusinessException : public ApiException {
public:
    using ApiException::ApiException;
};

class ApiConnectionException : public ApiException {
public:
    using ApiException::ApiException;
    static inline const char* kNoConnection = "Sem conexao com o servidor.";
    static inline const char* kTimeout = "O servidor demorou a responder. Tente novamente.";
};

}  // namespace corvane
