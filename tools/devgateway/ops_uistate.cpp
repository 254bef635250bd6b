/*
 * Defines an install hook that adds no operations or routes.
 */
#include "dev_gateway.h"
#include "modules.h"

namespace devgw {

void installUiStateModule(DevGateway& gateway) {
    Q_UNUSED(gateway);
}

}  // namespace devgw
