/*
 * Defines an install hook that leaves the gateway unchanged.
 */
#include "dev_gateway.h"
#include "modules.h"

namespace devgw {

void installCatalogModule(DevGateway& gateway) {
    Q_UNUSED(gateway);
}

}  // namespace devgw
