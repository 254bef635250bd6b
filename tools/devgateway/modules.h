#pragma once
// One install function per area of the protocol; each lives in its own ops_*.cpp.

namespace devgw {

class DevGateway;

void installCoreModule(DevGateway& gateway);

}  // namespace devgw
