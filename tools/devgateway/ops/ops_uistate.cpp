// Player UI state: a free-form object of state values per profile.
#include <QHash>
#include <QPair>

#include "ops/modules.h"
#include "server/dev_gateway.h"

namespace devgw {
namespace {

// The name has to be in the serviceFiles() list, because DevGateway::handle() answers 404 for a
// service that isn't there and the operations below would never be reached.
const QString kPlayback = QStringLiteral("playback_service_v1");

// Kept through DevGateway::state(), so it is created on first use, lives in memory only and ends
// with the gateway.
struct UiStateStore {
    QHash<QPair<qint64, qint64>, Json> states;  // (account, profile) -> {key: value}
};

}  // namespace

void installUiStateModule(DevGateway& gateway) {
    DevGateway* gw = &gateway;

    gateway.addOperation(kPlayback, QStringLiteral("player_ui_state_list"),
                         [gw](const OpRequest& request) {
                             const auto principal = gw->authenticate(request);
                             if (!principal) {
                                 return unauthorized();
                             }
                             // Signed in, but with no profile chosen. failure() defaults to HTTP
                             // 200 here, so the client must read "status" in the body.
                             if (principal->profileId == 0) {
                                 return failure(QStringLiteral("Selecione um perfil."));
                             }
                             auto& store = gw->state<UiStateStore>();
                             const auto key = qMakePair(principal->accountId, principal->profileId);
                             Json dados = Json::object();
                             // value() doesn't insert, so listing a profile that has saved nothing
                             // returns {} and leaves the store unchanged.
                             dados["states"] = store.states.value(key, Json::object());
                             return success(dados);
                         });

    gateway.addOperation(
        kPlayback, QStringLiteral("player_ui_state_set"), [gw](const OpRequest& request) {
            const auto principal = gw->authenticate(request);
            if (!principal) {
                return unauthorized();
            }
            if (principal->profileId == 0) {
                return failure(QStringLiteral("Selecione um perfil."));
            }
            const auto key = request.body.find("state_key");
            // The type check must come first, since get_ref() throws on a non-string. The limit
            // counts UTF-8 bytes: 50 two-byte letters fit, 51 are refused.
            if (key == request.body.end() || !key->is_string() ||
                key->get_ref<const std::string&>().empty() ||
                key->get_ref<const std::string&>().size() > 100) {
                return failure(QStringLiteral("state_key invalido."), 400);
            }
            const auto value = request.body.find("state_value");
            // Only presence is checked. A JSON null is accepted and stored as null; it doesn't
            // remove the key.
            if (value == request.body.end()) {
                return failure(QStringLiteral("state_value obrigatorio."), 400);
            }
            auto& store = gw->state<UiStateStore>();
            Json& states = store.states[qMakePair(principal->accountId, principal->profileId)];
            // operator[] on the hash inserts a null Json for a new profile; this makes it an
            // object before the key is written.
            if (!states.is_object()) {
                states = Json::object();
            }
            states[key->get_ref<const std::string&>()] = *value;
            return success(Json::object());
        });
}

}  // namespace devgw
