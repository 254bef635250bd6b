#pragma once
// A launcher for tests: records what it was asked to start and starts nothing.

#include <QList>
#include <optional>

#include "platform/process_launch.h"

namespace corvane::platform {

class FakeProcessLauncher final : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    std::optional<QString> startDetached(const QString& program,
                                         const QStringList& arguments) override {
        starts.append({program, arguments});
        return failure;
    }

    QList<Start> starts;
    // When set, every start fails with this text.
    std::optional<QString> failure;
};

}  // namespace corvane::platform
