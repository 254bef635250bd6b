/*
 * Sets up a gateway by running just the core installer.
 */
#include "dev_gateway.h"
#include "modules.h"

namespace devgw {

void installModules(DevGateway& gateway) {
    installCoreModule(gateway);
}

}  // namespace devgw
