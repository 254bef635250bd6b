#pragma once
// For the discovery tests: every byte a search socket wrote reached the loopback responder,
// from loopback, so nothing the test started went anywhere else.

#include <QSignalSpy>
#include <QTest>

#include "fake_cast_network.h"

namespace corvane::test {

// sentBefore: the bytes of the searches that went out before `written` was made.
inline void verifySearchesStayedOnLoopback(const FakeSsdpResponder& responder,
                                           const QSignalSpy& written, qint64 sentBefore) {
    qint64 sent = sentBefore;
    for (const auto& args : written) {
        sent += args.at(0).toLongLong();
    }
    const auto received = [&responder] {
        qint64 bytes = 0;
        for (const auto& search : responder.searches()) {
            bytes += search.bytes.size();
        }
        return bytes;
    };
    QTRY_COMPARE(received(), sent);
    for (const auto& search : responder.searches()) {
        QVERIFY(search.from.isLoopback());
    }
}

}  // namespace corvane::test
