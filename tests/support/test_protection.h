#pragma once
// A data protection for tests: the real cipher under a key held in memory, with an
// optional delay and failure modes.

#include <QCoroTimer>
#include <chrono>

#include "platform/data_protection.h"
#include "platform/data_protection_keychain.h"

namespace corvane::test {

class TestProtection : public platform::DataProtection {
public:
    explicit TestProtection(QByteArray key = QByteArray(32, 'k')) : m_key(std::move(key)) {}

    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds firstDelay{-1};  // for the first call only, when set
    bool unavailable = false;
    int protectCalls = 0;
    int unprotectsDone = 0;  // answered, with a key or a failure

    QCoro::Task<QByteArray> protect(QByteArray plain) override {
        ++protectCalls;
        co_await wait();
        if (unavailable) {
            throw platform::DataProtectionUnavailable(QStringLiteral("no store in this test"));
        }
        co_return platform::KeychainDataProtection::seal(m_key, plain);
    }
    QCoro::Task<QByteArray> unprotect(QByteArray data) override {
        co_await wait();
        ++unprotectsDone;
        if (unavailable) {
            throw platform::DataProtectionUnavailable(QStringLiteral("no store in this test"));
        }
        co_return platform::KeychainDataProtection::open(m_key, data);
    }
    bool isProtected(const QByteArray& data) const override { return data.startsWith("CVSP"); }

private:
    QCoro::Task<void> wait() {
        auto d = delay;
        if (firstDelay.count() >= 0) {
            d = firstDelay;
            firstDelay = std::chrono::milliseconds(-1);
        }
        if (d.count() > 0) {
            co_await QCoro::sleepFor(d);
        }
    }
    QByteArray m_key;
};

}  // namespace corvane::test
