#include "ops/modules.h"
#include "server/dev_gateway.h"

namespace devgw {

// Operations every client can rely on while the rest of the protocol is filled in.
void installCoreModule(DevGateway& gateway) {
    gateway.addOperation(QStringLiteral("auth_service_v1"), QStringLiteral("player_ping"),
                         [](const OpRequest& request) {
                             Json dados = Json::object();
                             dados["echo"] = request.body;
                             return success(dados);
                         });
}

}  // namespace devgw
