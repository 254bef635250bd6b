#pragma once
// Which of this machine's IPv4 addresses shares a subnet with a receiver, and whether an
// address lies on a directly attached subnet at all. The interface table is a parameter
// so tests can describe any set of networks.

#include <QHostAddress>
#include <QList>
#include <functional>
#include <optional>

namespace corvane::cast {

struct LocalIpv4Network {
    QHostAddress address;  // this machine's address on the network
    int prefixLength = 32;
};
using LocalNetworkTable = QList<LocalIpv4Network>;
using LocalNetworkSource = std::function<LocalNetworkTable()>;

// The IPv4 addresses of every interface that is up (loopback included).
LocalNetworkTable systemNetworkTable();

// This machine's address on the receiver's subnet (the longest matching prefix wins);
// none when no network holds the receiver. Never the wildcard address.
std::optional<QHostAddress> localAddressFor(const QHostAddress& receiver,
                                            const LocalNetworkTable& table);

bool isOnAttachedNetwork(const QHostAddress& address, const LocalNetworkTable& table);

}  // namespace corvane::cast
