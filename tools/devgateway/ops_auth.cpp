/*
 * Defines an install hook that registers nothing on the gateway.
 */
#include "dev_gateway.h"
#include "modules.h"

namespace devgw {

void installAuthModule(DevGateway& gateway) {
    Q_UNUSED(gateway);
}

}  // namespace devgw
