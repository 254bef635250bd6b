/*
 * Finds the local IPv4 address that shares a subnet with a receiver. systemNetworkTable takes a
 * snapshot of the interfaces, and localAddressFor searches whatever table it is given.
 * isOnAttachedNetwork is the same search with the address thrown away, so the two always agree.
 */
#include "cast/cast_network.h"

#include <QNetworkInterface>

namespace corvane::cast {

namespace {

// An IPv4 address mapped into IPv6 converts too. Rebuilding it from the number gives a plain IPv4
// address, which the comparisons and the subnet test below need.
std::optional<QHostAddress> asIpv4(const QHostAddress& address) {
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return QHostAddress(value);
}

}  // namespace

LocalNetworkTable systemNetworkTable() {
    LocalNetworkTable table;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                table.append({entry.ip(), entry.prefixLength()});
            }
        }
    }
    return table;
}

std::optional<QHostAddress> localAddressFor(const QHostAddress& receiver,
                                            const LocalNetworkTable& table) {
    const auto target = asIpv4(receiver);
    if (!target || *target == QHostAddress(QHostAddress::AnyIPv4)) {
        return std::nullopt;
    }
    std::optional<QHostAddress> best;
    // Starting below zero lets a network with prefix 0 match when nothing better does.
    int bestPrefix = -1;
    for (const LocalIpv4Network& network : table) {
        const auto local = asIpv4(network.address);
        if (!local || *local == QHostAddress(QHostAddress::AnyIPv4) || network.prefixLength < 0 ||
            network.prefixLength > 32) {
            continue;
        }
        // The strict comparison keeps the first of two equally long prefixes. With matching
        // networks of prefix 16 and then 24, bestPrefix goes from -1 to 16 to 24 and the second
        // address is returned.
        if (target->isInSubnet(*local, network.prefixLength) && network.prefixLength > bestPrefix) {
            best = *local;
            bestPrefix = network.prefixLength;
        }
    }
    return best;
}

bool isOnAttachedNetwork(const QHostAddress& address, const LocalNetworkTable& table) {
    return localAddressFor(address, table).has_value();
}

}  // namespace corvane::cast
