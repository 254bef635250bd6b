#pragma once
// The set-up the sign-in, registration, profile and gate screen tests share: a gateway on
// loopback, one QML engine with the image providers, and for each case fresh per-user
// folders with no stored session and a clean gateway log.

#include <QQmlApplicationEngine>
#include <memory>

#include "fake_gateway.h"
#include "qml_env.h"
#include "run_task.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "test_env.h"

namespace corvane::test {

// Once per test program. busName keeps each program off any real session bus (and its
// keyring): the session then lives in memory only.
inline void startScreenTests(std::unique_ptr<FakeGateway>& gateway,
                             std::unique_ptr<QQmlApplicationEngine>& engine, const char* busName) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/") + busName);
    gateway = std::make_unique<FakeGateway>();
    gateway->useAsGateway();
    engine = makeQmlEngine();
    corvane::installImageProviders(*engine);
}

// Before each case.
inline void startScreenCase(FakeGateway& gateway, std::unique_ptr<TempUserDirs>& dirs) {
    // The old folders go first: their end unsets the variables the new ones set.
    dirs.reset();
    dirs = std::make_unique<TempUserDirs>();
    SessionStorageService::resetMemoryFallback();
    runTask(SessaoService::instance().clear());
    gateway.clearOverrides();
    gateway.clearLog();
}

}  // namespace corvane::test
