#pragma once
// The development gateway's fake Chromecast for tests: started on a loopback address
// (127.0.0.1 unless told) with a free port or the given one, and the device record a
// session connects to.

#include <stdexcept>

#include "cast/cast_receiver.h"
#include "cast/fake_cast_receiver.h"

namespace corvane::test {

class FakeChromecast : public devgw::FakeCastReceiver {
    Q_OBJECT
public:
    explicit FakeChromecast(Options options = {},
                            const QHostAddress& address = QHostAddress(QHostAddress::LocalHost),
                            quint16 port = 0, QObject* parent = nullptr)
        : devgw::FakeCastReceiver(std::move(options), parent) {
        QString error;
        if (start(address, port, &error) == 0) {
            throw std::runtime_error(error.toStdString());
        }
    }

    cast::CastReceiverDevice device() const {
        cast::CastReceiverDevice device;
        device.id = QStringLiteral("chromecast-") + address().toString();
        device.name = QStringLiteral("Sala Chromecast");
        device.protocol = cast::CastProtocol::Chromecast;
        device.address = address().toString();
        device.port = port();
        return device;
    }
};

}  // namespace corvane::test
