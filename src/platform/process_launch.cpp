/*
 * Starts programs through QProcess and leaves them running on their own. The launcher holds no
 * state between calls.
 */
#include "platform/process_launch.h"

#include <QProcess>

namespace corvane::platform {

namespace {

class SystemProcessLauncher final : public ProcessLauncher {
public:
    std::optional<QString> startDetached(const QString& program,
                                         const QStringList& arguments) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // Detached, the child would otherwise share the app's streams and keep them open.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // The QProcess object may end with this call, since a detached child is not tied to it.
        if (!process.startDetached()) {
            return process.errorString();
        }
        return std::nullopt;
    }
};

}  // namespace

ProcessLauncher& ProcessLauncher::system() {
    // Built at first use, once even if threads race for it, and shared by all callers.
    static SystemProcessLauncher launcher;
    return launcher;
}

}  // namespace corvane::platform
