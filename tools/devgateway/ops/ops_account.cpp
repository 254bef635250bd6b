/*
 * Registers the operations by which a signed-in user reads and changes the account, and a route
 * that serves generated profile pictures. Each operation first turns the request into a principal
 * and then into an account, and answers unauthorized if either step fails. Input is checked before
 * the account is changed, so a refused request leaves its fields as they were. Accounts and
 * profiles come from AuthStore, e-mail codes from AccountStore.
 */
#include <algorithm>

#include "media/avatar_painter.h"
#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/account_store.h"
#include "store/auth_store.h"

namespace devgw {

namespace {

const QString kService = QStringLiteral("auth_service_v1");

// A member that is missing, null or not a string reads as empty text, so a number sent as "login"
// fails the length check instead of throwing.
QString textMember(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null() || !it->is_string()) {
        return {};
    }
    return QString::fromStdString(it->get<std::string>());
}

Json accountAnswer(AuthStore& store, const DevAccount& account) {
    Json dados = Json::object();
    dados["account"] = store.accountJson(account);
    return dados;
}

// "/9.x/<style>/png?seed=...&size=N"
HttpResponse avatarImage(const HttpRequest& request) {
    // The split covers the whole path: "/9.x/shapes/png" gives "9.x", "shapes" and "png", hence
    // three parts with the style at index 1.
    const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 3 || parts.at(2) != QLatin1String("png")) {
        return HttpResponse::text(404, "not found");
    }
    bool ok = false;
    int size = request.query.queryItemValue(QStringLiteral("size")).toInt(&ok);
    if (!ok) {
        size = 96;
    }
    // The clamp bounds the image to be allocated and keeps it from being empty: 0 becomes 16 and
    // 5000 becomes 512.
    size = std::clamp(size, 16, 512);
    // Full decoding turns "%20" into a space before the seed is hashed. A missing seed is empty
    // text, which still gives a picture.
    const QString seed = request.query.queryItemValue(QStringLiteral("seed"), QUrl::FullyDecoded);
    const std::optional<QByteArray> png = paintAvatar(parts.at(1), seed, size);
    if (!png) {
        return HttpResponse::text(404, "not found");
    }
    HttpResponse response = HttpResponse::text(200, *png, "image/png");
    // The same style, seed and size give the same picture, so a client may keep it for a day.
    response.addHeader("Cache-Control", "max-age=86400");
    return response;
}

}  // namespace

// The handlers capture the stores and the gateway by reference, so these must live as long as the
// registered operations.
void installAccountModule(DevGateway& gateway) {
    AuthStore& auth = gateway.state<AuthStore>();
    AccountStore& accounts = gateway.state<AccountStore>();

    gateway.addOperation(
        kService, QStringLiteral("player_conta_configuracoes"),
        [&auth, &gateway](const OpRequest& r) {
            const auto principal = gateway.authenticate(r);
            // The account is null both for a request without a principal and for an account id the
            // store does not find; past the check below, principal is therefore set as well.
            DevAccount* account = principal ? auth.account(principal->accountId) : nullptr;
            if (!account) {
                return unauthorized();
            }
            Json profiles = Json::array();
            for (DevProfile* profile : auth.profiles(account->id)) {
                profiles.push_back(auth.profileJson(*profile, gateway.publicOrigin()));
            }
            Json dados = accountAnswer(auth, *account);
            dados["profiles"] = profiles;
            dados["max_profiles"] = AuthStore::kMaxProfiles;
            // Profile id 0 stands for a session with no profile chosen yet, and the client sees it
            // as null.
            dados["selected_profile_id"] =
                principal->profileId > 0 ? Json(principal->profileId) : Json(nullptr);
            return success(dados);
        });

    gateway.addOperation(
        kService, QStringLiteral("player_conta_atualizar_identidade"),
        [&auth, &accounts, &gateway](const OpRequest& r) {
            const auto principal = gateway.authenticate(r);
            DevAccount* account = principal ? auth.account(principal->accountId) : nullptr;
            if (!account) {
                return unauthorized();
            }
            const QString login = textMember(r.body, "login").trimmed();
            const QString ownerName = textMember(r.body, "owner_name").trimmed();
            const QString email = textMember(r.body, "email").trimmed();
            // The length is taken after trimming, so " ab " counts as 2 and is refused; an absent
            // member counts as 0.
            if (login.size() < 3) {
                return failure(QStringLiteral("Informe um login com pelo menos 3 caracteres."));
            }
            if (ownerName.size() < 2) {
                return failure(QStringLiteral("Informe o nome do titular."));
            }
            // "a@b" passes, while "@b" and "a@" do not.
            if (!email.contains(QLatin1Char('@')) || email.startsWith(QLatin1Char('@')) ||
                email.endsWith(QLatin1Char('@'))) {
                return failure(QStringLiteral("Informe um e-mail valido."));
            }
            const DevAccount* holder = auth.accountByLogin(login);
            // The login may already belong to this very account, as when only the name or e-mail
            // changes; that is no conflict.
            if (holder && holder->id != account->id) {
                return failure(QStringLiteral("Este login ja esta em uso."));
            }
            // This must run before account->email is overwritten below, or no change would be
            // seen. Going from "A@b" to "a@b" stores the new spelling but keeps the verified mark.
            if (email.compare(account->email, Qt::CaseInsensitive) != 0) {
                // A new address is not proven yet, and a code sent to the old one is void.
                account->emailVerified = false;
                accounts.dropCode(account->id);
            }
            account->login = login;
            account->ownerName = ownerName;
            account->email = email;
            return success(accountAnswer(auth, *account));
        });

    gateway.addOperation(
        kService, QStringLiteral("player_conta_email_validacao_enviar"),
        [&auth, &accounts, &gateway](const OpRequest& r) {
            const auto principal = gateway.authenticate(r);
            DevAccount* account = principal ? auth.account(principal->accountId) : nullptr;
            if (!account) {
                return unauthorized();
            }
            if (account->emailVerified) {
                return failure(QStringLiteral("Este email ja foi validado."));
            }
            // An empty code means that none was issued. The answer tells the client how long the
            // code lasts, not the code itself.
            if (accounts.issueCode(account->id, account->email).isEmpty()) {
                return failure(QStringLiteral("Nao foi possivel enviar o codigo agora."));
            }
            Json dados = Json::object();
            dados["expires_in"] = AccountStore::kCodeSeconds;
            return success(dados);
        });

    gateway.addOperation(kService, QStringLiteral("player_conta_email_validacao_confirmar"),
                         [&auth, &accounts, &gateway](const OpRequest& r) {
                             const auto principal = gateway.authenticate(r);
                             DevAccount* account =
                                 principal ? auth.account(principal->accountId) : nullptr;
                             if (!account) {
                                 return unauthorized();
                             }
                             // Both refusals return from inside the switch, so the account is
                             // marked as verified just for an accepted code.
                             switch (accounts.checkCode(account->id, textMember(r.body, "code"))) {
                                 case AccountStore::Check::Expired:
                                     return failure(QStringLiteral("Codigo expirado."));
                                 case AccountStore::Check::Invalid:
                                     return failure(QStringLiteral("Codigo invalido."));
                                 case AccountStore::Check::Accepted:
                                     break;
                             }
                             account->emailVerified = true;
                             return success(accountAnswer(auth, *account));
                         });

    gateway.addOperation(
        kService, QStringLiteral("player_conta_alterar_senha"),
        [&auth, &gateway](const OpRequest& r) {
            const auto principal = gateway.authenticate(r);
            DevAccount* account = principal ? auth.account(principal->accountId) : nullptr;
            if (!account) {
                return unauthorized();
            }
            // Passwords are not trimmed, unlike the identity fields, so leading and trailing
            // spaces count as part of them.
            const QString current = textMember(r.body, "current_password");
            const QString next = textMember(r.body, "new_password");
            const QString confirm = textMember(r.body, "confirm_password");
            // The current password is tested first, so a wrong one is reported before any problem
            // with the new one.
            if (!auth.checkPassword(*account, current)) {
                return failure(QStringLiteral("Senha atual incorreta."));
            }
            if (next.size() < 6) {
                return failure(QStringLiteral("A senha precisa ter pelo menos 6 caracteres."));
            }
            if (next != confirm) {
                return failure(QStringLiteral("A confirmacao nao confere."));
            }
            auth.setPassword(*account, next);
            return success();
        });

    gateway.addGetRoute(QStringLiteral("/9.x/"), avatarImage);
}

}  // namespace devgw
