#include "ops/modules.h"

#include "server/dev_gateway.h"

namespace devgw {

void installModules(DevGateway& gateway) {
    installCoreModule(gateway);
    installAuthModule(gateway);
    installUiStateModule(gateway);
    installCatalogModule(gateway);
    installPersonModule(gateway);
    installPlaybackModule(gateway);
    installImportModule(gateway);
    installPopularModule(gateway);
    installTraktModule(gateway);
    installUpdateModule(gateway);
}

}  // namespace devgw
