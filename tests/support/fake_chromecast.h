#pragma once
// The development gateway's fake Chromecast for tests: started on 127.0.0.1 with a free
// port, and the device record a session connects to.

#include <stdexcept>

#include "cast/cast_receiver.h"
#include "cast/fake_cast_receiver.h"

namespace corvane::test {

class FakeChromecast : public devgw::FakeCastReceiver {
    Q_OBJECT
public:
    explicit FakeChromecast(Options options = {}, QObject* parent = nullptr)
        : devgw::FakeCastReceiver(std::move(options), parent) {
        QString error;
        if (start(QHostAddress(QHostAddress::LocalHost), 0, &error) == 0) {
            throw std::runtime_error(error.toStdString());
        }
    }

    cast::CastReceiverDevice device() const {
        cast::CastReceiverDevice device;
        device.id = QStringLiteral("chromecast-127.0.0.1");
        device.name = QStringLiteral("Sala Chromecast");
        device.protocol = cast::CastProtocol::Chromecast;
        device.address = address().toString();
        device.port = port();
        return device;
    }
};

}  // namespace corvane::test
