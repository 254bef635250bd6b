/*
 * Passes one gateway to twelve area installers in turn: core first, then the auth area, which sets
 * the gateway's authenticator, then the other ten.
 */
#include "ops/modules.h"

#include "server/dev_gateway.h"

namespace devgw {

void installModules(DevGateway& gateway) {
    installCoreModule(gateway);
    installAuthModule(gateway);
    installAccountModule(gateway);
    installUiStateModule(gateway);
    installCatalogModule(gateway);
    installPersonModule(gateway);
    installPlaybackModule(gateway);
    installHistoryModule(gateway);
    installImportModule(gateway);
    installPopularModule(gateway);
    installTraktModule(gateway);
    installUpdateModule(gateway);
}

}  // namespace devgw
