/*
 * Registers sign-in, registration, token renewal and the handling of an account's profiles, plus a
 * route for simple built-in pictures. Login and registration issue tokens with profile id 0;
 * choosing a profile issues a new pair that carries its id, and renewal keeps whichever id the
 * grant had. The authenticator set here turns a bearer token back into those two ids, which the
 * profile operations use to find the caller's own data. Accounts, profiles and grants are all
 * reached through one AuthStore.
 */
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/auth_store.h"

namespace devgw {

namespace {

const QString kService = QStringLiteral("auth_service_v1");

// Missing and null both read as empty text, but a value of another type throws out of the handler,
// so a number sent as "login" is not mistaken for an absent one.
QString textMember(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        return {};
    }
    if (!it->is_string()) {
        throw std::runtime_error(std::string("\"") + key + "\" must be text");
    }
    return QString::fromStdString(it->get<std::string>());
}

Json profilesJson(AuthStore& store, qint64 accountId, const QString& origin) {
    Json list = Json::array();
    for (DevProfile* profile : store.profiles(accountId)) {
        list.push_back(store.profileJson(*profile, origin));
    }
    return list;
}

// The sign-in answer; a provisional (registration) answer carries no refresh token.
Json sessionAnswer(AuthStore& store, const DevAccount& account, const QString& origin,
                   bool withRefreshToken) {
    Json dados = Json::object();
    // Profile id 0 marks a session without a chosen profile; player_perfil_selecionar later issues
    // tokens for a real one.
    dados["access_token"] = store.issueAccessToken(account.id, 0).toStdString();
    // The conditional evaluates one arm, so without the flag no refresh token is issued at all;
    // the key is still present, as null.
    dados["refresh_token"] = withRefreshToken
                                 ? Json(store.issueRefreshToken(account.id, 0).toStdString())
                                 : Json(nullptr);
    dados["expires_in"] = AuthStore::kTokenLifetimeSeconds;
    dados["account"] = store.accountJson(account);
    dados["profiles"] = profilesJson(store, account.id, origin);
    return dados;
}

// The answer of every profile change: all of the account's profiles and its limit.
Json profilesAnswer(AuthStore& store, qint64 accountId, const QString& origin) {
    Json dados = Json::object();
    dados["profiles"] = profilesJson(store, accountId, origin);
    dados["max_profiles"] = AuthStore::kMaxProfiles;
    return dados;
}

// The caller's own profile named by "profile_id", or null.
DevProfile* ownProfile(AuthStore& store, const Json& body, qint64 accountId) {
    // The id must be a JSON integer: "7" and 7.0 both give null.
    auto it = body.find("profile_id");
    if (it == body.end() || !it->is_number_integer()) {
        return nullptr;
    }
    DevProfile* profile = store.profile(it->get<qint64>());
    // A profile of another account gives the same null as an unknown id, so callers answer both
    // cases alike.
    return profile && profile->accountId == accountId ? profile : nullptr;
}

// The picture a create or update names: absent or empty keeps what there is (nothing for
// a new profile); otherwise an http or https address, kept as given.
std::optional<QString> avatarMember(const Json& body, bool* valid) {
    *valid = true;
    // An empty result has two meanings, "nothing named" and "refused", and *valid tells them
    // apart, so a caller must test it before falling back to a default or the old picture.
    const QString value = textMember(body, "avatar_url").trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        *valid = false;
        return std::nullopt;
    }
    // The trimmed text is returned rather than the parsed QUrl, so its spelling is not normalised.
    return value;
}

// A round avatar with the profile's initial, drawn on demand.
HttpResponse avatarImage(const HttpRequest& request) {
    bool ok = false;
    // For "/avatars/3.png" the part at index 2 is "3.png", since the text before the leading slash
    // is an empty part 0; cutting at the first dot leaves "3".
    const int n =
        request.path.section(QLatin1Char('/'), 2, 2).section(QLatin1Char('.'), 0, 0).toInt(&ok);
    if (!ok || n < 1 || n > 64) {
        return HttpResponse::text(404, "not found");
    }
    static const QColor colors[] = {QColor(0xFF475B), QColor(0x3D8BFF), QColor(0x2BB673),
                                    QColor(0xF5A623), QColor(0x9B59B6), QColor(0x1ABC9C)};
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    // The divisor must match the number of colours above. Numbers count from 1, so 1 takes the
    // first colour and 7 takes it again.
    image.fill(colors[(n - 1) % 6]);
    {
        // The inner scope destroys the painter, which ends the painting before the image is
        // encoded.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(QPointF(128, 104), 52, 52);
        // The body reaches down to y = 320 on a 256 pixel image, so the lower edge cuts it off and
        // it reads as shoulders under the head.
        p.drawEllipse(QRectF(40, 170, 176, 150));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return HttpResponse::text(200, bytes, "image/png");
}

}  // namespace

// The lambdas hold references to the store and the gateway, which must therefore outlive the
// handlers registered here.
void installAuthModule(DevGateway& gateway) {
    AuthStore& store = gateway.state<AuthStore>();

    // An unknown bearer gives no principal. The account is not looked up here, so a handler that
    // needs it must fetch it by id and deal with null.
    gateway.setAuthenticator([&store](const QString& bearer) -> std::optional<Principal> {
        const auto grant = store.accessGrant(bearer);
        if (!grant) {
            return std::nullopt;
        }
        return Principal{grant->accountId, grant->profileId};
    });

    gateway.addOperation(
        kService, QStringLiteral("player_auth_login"), [&store, &gateway](const OpRequest& r) {
            const QString login = textMember(r.body, "login").trimmed();
            const QString password = textMember(r.body, "password");
            DevAccount* account = store.accountByLogin(login);
            // An unknown login and a wrong password share one message, so the answer does not tell
            // which was wrong. The null test must come first, as checkPassword takes the account
            // by reference.
            if (!account || !store.checkPassword(*account, password)) {
                return failure(QStringLiteral("Login ou senha invalidos."));
            }
            return success(sessionAnswer(store, *account, gateway.publicOrigin(), true));
        });

    gateway.addOperation(
        kService, QStringLiteral("player_auth_register"), [&store, &gateway](const OpRequest& r) {
            const QString login = textMember(r.body, "login").trimmed();
            const QString password = textMember(r.body, "password");
            const QString confirm = textMember(r.body, "password_confirm");
            const QString ownerName = textMember(r.body, "owner_name").trimmed();
            const QString email = textMember(r.body, "email").trimmed();
            if (login.size() < 3) {
                return failure(QStringLiteral("Informe um login com pelo menos 3 caracteres."));
            }
            if (password.size() < 6) {
                return failure(QStringLiteral("A senha precisa ter pelo menos 6 caracteres."));
            }
            if (password != confirm) {
                return failure(QStringLiteral("As senhas nao conferem."));
            }
            if (!email.contains(QLatin1Char('@'))) {
                return failure(QStringLiteral("Informe um e-mail valido."));
            }
            // The login must be free before createAccount runs; by then the cheaper checks on the
            // input have passed, so a refused registration creates nothing.
            if (store.accountByLogin(login)) {
                return failure(QStringLiteral("Este login ja esta em uso."));
            }
            DevAccount& account = store.createAccount(login, password);
            // The owner's name and e-mail are not arguments of createAccount. They are set through
            // the returned reference, before the answer below reads the account.
            account.ownerName = ownerName;
            account.email = email;
            // The false makes this a provisional session, with an access token but a null refresh
            // token.
            return success(sessionAnswer(store, account, gateway.publicOrigin(), false));
        });

    gateway.addOperation(
        kService, QStringLiteral("player_auth_refresh"), [&store, &gateway](const OpRequest& r) {
            // The refresh token itself identifies the caller here; no principal is asked for, so
            // renewal does not depend on a working access token.
            const auto grant = store.takeRefreshGrant(textMember(r.body, "refresh_token"));
            DevAccount* account = grant ? store.account(grant->accountId) : nullptr;
            if (!account) {
                return unauthorized();
            }
            Json dados = Json::object();
            // Both new tokens take the grant's profile id, so the chosen profile survives a
            // renewal.
            dados["access_token"] =
                store.issueAccessToken(account->id, grant->profileId).toStdString();
            dados["refresh_token"] =
                store.issueRefreshToken(account->id, grant->profileId).toStdString();
            dados["expires_in"] = AuthStore::kTokenLifetimeSeconds;
            dados["account"] = store.accountJson(*account);
            dados["profiles"] = profilesJson(store, account->id, gateway.publicOrigin());
            return success(dados);
        });

    gateway.addOperation(
        kService, QStringLiteral("player_perfil_selecionar"),
        [&store, &gateway](const OpRequest& r) {
            const auto principal = gateway.authenticate(r);
            if (!principal) {
                return unauthorized();
            }
            auto it = r.body.find("profile_id");
            // A missing or non-integer id is answered as invalid, while a well-formed id that is
            // unknown or belongs to another account is answered as not found.
            if (it == r.body.end() || !it->is_number_integer()) {
                return failure(QStringLiteral("Perfil invalido."));
            }
            DevProfile* profile = store.profile(it->get<qint64>());
            DevAccount* account = store.account(principal->accountId);
            if (!profile || !account || profile->accountId != principal->accountId) {
                return failure(QStringLiteral("Perfil nao encontrado."));
            }
            Json dados = Json::object();
            dados["profile"] = store.profileJson(*profile, gateway.publicOrigin());
            // This pair carries the profile's id, so later requests made with it have a principal
            // whose profileId is set.
            dados["access_token"] = store.issueAccessToken(account->id, profile->id).toStdString();
            dados["refresh_token"] =
                store.issueRefreshToken(account->id, profile->id).toStdString();
            dados["expires_in"] = AuthStore::kTokenLifetimeSeconds;
            dados["account"] = store.accountJson(*account);
            return success(dados);
        });

    gateway.addOperation(
        kService, QStringLiteral("player_perfil_criar"), [&store, &gateway](const OpRequest& r) {
            const auto principal = gateway.authenticate(r);
            if (!principal) {
                return unauthorized();
            }
            const QString name = textMember(r.body, "name").trimmed();
            if (name.size() < 2) {
                return failure(QStringLiteral("Informe um nome de perfil."));
            }
            // The count is taken before the new profile is added, and serves both the limit and
            // the choice of a default picture.
            const int count = static_cast<int>(store.profiles(principal->accountId).size());
            if (count >= AuthStore::kMaxProfiles) {
                return failure(
                    QStringLiteral("Limite de %1 perfis atingido.").arg(AuthStore::kMaxProfiles));
            }
            bool avatarValid = true;
            const std::optional<QString> avatar = avatarMember(r.body, &avatarValid);
            if (!avatarValid) {
                return failure(QStringLiteral("Avatar invalido."));
            }
            // With two profiles present the default is "/avatars/3.png"; the sixth gets number 6
            // and a seventh would get 1 again. These paths are ones that avatarImage serves, and
            // they do not pass through avatarMember's address check.
            store.addProfile(principal->accountId, name,
                             avatar.value_or(QStringLiteral("/avatars/%1.png").arg(count % 6 + 1)));
            return success(profilesAnswer(store, principal->accountId, gateway.publicOrigin()));
        });

    gateway.addOperation(
        kService, QStringLiteral("player_perfil_atualizar"),
        [&store, &gateway](const OpRequest& r) {
            const auto principal = gateway.authenticate(r);
            if (!principal) {
                return unauthorized();
            }
            DevProfile* profile = ownProfile(store, r.body, principal->accountId);
            if (!profile) {
                return failure(QStringLiteral("Perfil nao encontrado."));
            }
            // The name is required even when just the picture changes, so a client has to send the
            // current one along.
            const QString name = textMember(r.body, "name").trimmed();
            if (name.size() < 2) {
                return failure(QStringLiteral("Informe um nome de perfil."));
            }
            bool avatarValid = true;
            const std::optional<QString> avatar = avatarMember(r.body, &avatarValid);
            if (!avatarValid) {
                return failure(QStringLiteral("Avatar invalido."));
            }
            // Writing starts after both name and picture have been accepted, so a bad picture does
            // not leave a half-made change.
            profile->name = name;
            // No picture in the request leaves the old one in place.
            if (avatar) {
                profile->avatarPath = *avatar;
            }
            return success(profilesAnswer(store, principal->accountId, gateway.publicOrigin()));
        });

    gateway.addOperation(
        kService, QStringLiteral("player_perfil_excluir"), [&store, &gateway](const OpRequest& r) {
            const auto principal = gateway.authenticate(r);
            if (!principal) {
                return unauthorized();
            }
            DevProfile* profile = ownProfile(store, r.body, principal->accountId);
            if (!profile) {
                return failure(QStringLiteral("Perfil nao encontrado."));
            }
            // Ownership is checked first, so the count concerns the account that holds this
            // profile; with one profile left, deletion is refused.
            if (store.profiles(principal->accountId).size() <= 1) {
                return failure(QStringLiteral("A conta precisa manter pelo menos um perfil."));
            }
            store.removeProfile(profile->id);
            // The list is built after the removal, so the client gets the profiles that remain.
            return success(profilesAnswer(store, principal->accountId, gateway.publicOrigin()));
        });

    // The handler reads the number from the rest of the path and answers 404 for anything outside
    // 1 to 64.
    gateway.addGetRoute(QStringLiteral("/avatars/"), avatarImage);
}

}  // namespace devgw
