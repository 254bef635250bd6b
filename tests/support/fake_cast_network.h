#pragma once
// The development gateway's fake SSDP responder and DLNA renderer for tests: started on 127.0.0.1
// with a free port, and the search settings that point a provider at it.

#include <chrono>
#include <stdexcept>

#include "cast/discovery/ssdp.h"
#include "cast/fake_dlna_renderer.h"
#include "cast/fake_ssdp_responder.h"

namespace corvane::test {

class FakeSsdpResponder : public devgw::FakeSsdpResponder {
    Q_OBJECT
public:
    explicit FakeSsdpResponder(QObject* parent = nullptr) : devgw::FakeSsdpResponder(parent) {
        if (start(QHostAddress::LocalHost, 0) == 0) {
            throw std::runtime_error("the fake SSDP responder could not listen on 127.0.0.1");
        }
    }

    // Searches aimed at this responder from 127.0.0.1, bursts interval apart.
    cast::SsdpConfig config(std::chrono::milliseconds interval = std::chrono::seconds(3)) const {
        cast::SsdpConfig config;
        config.target = QHostAddress(QHostAddress::LocalHost);
        config.port = port();
        config.bindAddress = QHostAddress(QHostAddress::LocalHost);
        config.burstInterval = interval;
        return config;
    }
};

// A fake renderer listening on its own loopback address (127.0.0.2, .3 ...).
class FakeDlnaRenderer : public devgw::FakeDlnaRenderer {
    Q_OBJECT
public:
    explicit FakeDlnaRenderer(const QString& address, Options options = {},
                              QObject* parent = nullptr)
        : devgw::FakeDlnaRenderer(std::move(options), parent) {
        if (start(QHostAddress(address)) == 0) {
            throw std::runtime_error("the fake DLNA renderer could not listen");
        }
    }

    // The SSDP answer that announces this renderer.
    devgw::SsdpAnswerScript answer() const {
        devgw::SsdpAnswerScript script;
        script.from = address();
        script.location = location().toUtf8();
        script.usn = "uuid:usn-" + address().toString().toUtf8();
        return script;
    }
};

}  // namespace corvane::test
