/*
 * Supplies the update panel's texts and runs its download. downloadAndInstall() starts
 * runDownload() unless one is busy; the coroutine clears the last error, reports progress through
 * a callback, and then either hands the file to the installer or ends with an error text. The
 * property setters and the download share the single changed() signal, so bindings re-read
 * everything on each step.
 */
#include "version_update/version_update_panel_state.h"

#include <exception>

#include "service/gateway/version_update_exception.h"
#include "service/gateway/version_update_service.h"
#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane {

VersionUpdatePanelState::VersionUpdatePanelState(QObject* parent) : QObject(parent) {}

void VersionUpdatePanelState::setManifest(const QVariant& value) {
    m_manifest = value.value<VersionUpdateManifest>();
    emit changed();
}

void VersionUpdatePanelState::setRequired(bool required) {
    if (m_required != required) {
        m_required = required;
        emit changed();
    }
}

QString VersionUpdatePanelState::titleText() const {
    return m_required ? QStringLiteral("Atualizacao obrigatoria") : m_manifest.title;
}

QString VersionUpdatePanelState::versionLine() const {
    return QStringLiteral(CORVANE_APP_VERSION) + QLatin1Char(' ') +
           QLatin1String(VersionUpdateService::kChannel) + QStringLiteral(" -> ") +
           m_manifest.latestVersion;
}

QString VersionUpdatePanelState::messageText() const {
    return m_manifest.message.isEmpty()
               ? QStringLiteral("Uma nova versao do Corvane esta disponivel.")
               : m_manifest.message;
}

void VersionUpdatePanelState::downloadAndInstall() {
    if (m_busy) {
        return;
    }
    runDownload();
}

void VersionUpdatePanelState::quitApp() {
    VersionUpdateService::instance().exitApp();
}

QCoro::Task<void> VersionUpdatePanelState::runDownload() {
    auto alive = guard(this);
    m_busy = true;
    m_error.reset();
    m_progress = 0.0;
    ++m_downloadsStarted;
    emit changed();

    const VersionUpdateService& service = VersionUpdateService::instance();
    // The callback holds a weak pointer, so a progress report that comes after the panel is
    // destroyed returns at once.
    QPointer<VersionUpdatePanelState> self(this);
    auto onProgress = [self](qint64 received, std::optional<qint64> total) {
        if (!self) {
            return;
        }
        if (total && *total > 0) {
            // With 30 of 120 bytes received this gives 0.25; the cap keeps it at 1 if more arrives
            // than was announced.
            self->m_progress = std::min(1.0, double(received) / double(*total));
        } else {
            self->m_progress.reset();
        }
        emit self->changed();
    };
    // The handlers only record a text; the members are written once, after the liveness check
    // below.
    std::optional<QString> failure;
    try {
        // The panel's closing ("Depois") ends the download with it.
        const QString file = co_await service.downloadInstaller(m_manifest, onProgress, this);
        if (!alive) {
            co_return;
        }
        // m_busy stays true on this path, so downloadAndInstall() keeps ignoring calls after the
        // hand-over.
        service.runInstallerAndExit(file);
        co_return;
    } catch (const VersionUpdateException& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        // Anything else speaks the library's English: the log gets it, the panel a text.
        qCDebug(lcUpdate) << "[UPDATE] download failed unexpectedly:" << error.what();
        failure = QStringLiteral("Falha inesperada no download. Tente novamente.");
    }
    if (!alive) {
        co_return;
    }
    m_busy = false;
    m_error = failure;
    emit changed();
}

}  // namespace corvane
