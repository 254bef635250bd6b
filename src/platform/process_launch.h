#pragma once
// Starting a program that outlives the app: the program and its arguments are handed to
// the system as a list (no shell reads them), and no standard stream is connected.

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::platform {

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts program detached. Returns the system's description of the failure, or
    // nothing when the program is running.
    virtual std::optional<QString> startDetached(const QString& program,
                                                 const QStringList& arguments) = 0;

    // The launcher that really starts processes.
    static ProcessLauncher& system();
};

}  // namespace corvane::platform
