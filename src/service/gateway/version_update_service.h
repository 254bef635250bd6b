#pragma once
// The update check and the installer download: reads the update manifest once per start,
// decides whether this build may go on, and fetches, checks and starts the installer.

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "model/simple_sem_ver.h"
#include "model/version_update_manifest.h"

namespace corvane {

namespace platform {
class ProcessLauncher;
}

struct VersionUpdateTimings {
    // Manifest: to connect, then to the answer's head, then for the whole body, and the
    // whole check, redirects included (the gate shows its card until it ends).
    std::chrono::milliseconds manifestConnect{4000};
    std::chrono::milliseconds manifestHead{8000};
    std::chrono::milliseconds manifestBody{8000};
    std::chrono::milliseconds manifestTotal{20000};
    // Installer: to connect, then at most this long without a byte (head or body).
    std::chrono::milliseconds downloadConnect{8000};
    std::chrono::milliseconds downloadStall{30000};
    // ... at least VersionUpdateLimits::downloadMinBytes in every window of this length,
    // so that a trickle of a byte now and then cannot hold the panel ...
    std::chrono::milliseconds downloadRateWindow{30000};
    // ... and the whole download, redirects included.
    std::chrono::milliseconds downloadTotal{60 * 60 * 1000};
};

struct VersionUpdateLimits {
    qint64 manifestBytes = 64 * 1024;
    qint64 installerBytes = qint64(1) << 30;
    // Bytes of the installer in each rate window: about 2 KiB/s.
    qint64 downloadMinBytes = 64 * 1024;
    int redirects = 5;
};

class VersionUpdateService {
public:
    static constexpr const char* kAppId = "corvane";
    static constexpr const char* kChannel = "producao";
    static constexpr const char* kManifestPath = "/corvane_updates/update.json";

    // Texts of the download's own failures.
    static constexpr const char* kNoDownloadUrl = "URL de download nao informada.";
    static constexpr const char* kRefusedDownloadUrl = "URL de download recusada: use https.";
    static constexpr const char* kNoSha256 = "Hash SHA-256 nao informado.";
    static constexpr const char* kHashMismatch =
        "O arquivo baixado nao passou na validacao de integridade.";
    static constexpr const char* kStalled = "O download parou de responder. Tente novamente.";
    static constexpr const char* kTooSlow =
        "O download esta lento demais e foi interrompido. Tente novamente.";
    static constexpr const char* kTooLong =
        "O download demorou demais e foi interrompido. Tente novamente.";
    static constexpr const char* kShortDownload =
        "O download terminou antes do fim do arquivo. Tente novamente.";
    static constexpr const char* kTooManyRedirects =
        "O servidor de download redirecionou vezes demais.";
    static constexpr const char* kNoConnection =
        "Nao foi possivel conectar ao servidor de download.";
    static constexpr const char* kConnectionFailed =
        "A conexao com o servidor de download falhou. Tente novamente.";
    static constexpr const char* kNotWritable =
        "Nao foi possivel gravar o instalador na pasta de downloads.";
    static constexpr const char* kTooLarge = "O instalador passa do tamanho maximo de 1 GiB.";
    static constexpr const char* kCancelled = "Download cancelado.";
    static constexpr const char* kInstallerNotStarted = "Nao foi possivel iniciar o instalador.";

    // received so far, and the announced size when it is 1 or more.
    using ProgressCallback = std::function<void(qint64 received, std::optional<qint64> total)>;

    struct Options {
        VersionUpdateTimings timings;
        VersionUpdateLimits limits;
        QString currentVersion = QStringLiteral(CORVANE_APP_VERSION);
        std::optional<QUrl> manifestUrl;                // the settings' when unset
        std::optional<QString> downloadsFolder;         // the platform's when unset
        platform::ProcessLauncher* launcher = nullptr;  // the system's when unset
        std::function<void()> exitApp;                  // the app's normal quit when unset
    };

    VersionUpdateService() = default;
    explicit VersionUpdateService(Options options) : m_options(std::move(options)) {}

    // The one instance the screens use.
    static const VersionUpdateService& instance();
    // Tests point the shared instance at their own folders, launcher and limits.
    static void configureInstance(Options options);

    // Never fails: any failure on the way gives the decision unavailable.
    QCoro::Task<VersionUpdateResult> check() const;
    VersionUpdateResult classify(const VersionUpdateManifest& manifest) const;

    // The checked installer's path. Fails with VersionUpdateException, whose text is
    // Portuguese for every failure (the transport's own words go to the log only). When
    // cancelWith is given and is destroyed first, the download stops there (kCancelled)
    // and nothing is kept.
    QCoro::Task<QString> downloadInstaller(VersionUpdateManifest manifest,
                                           ProgressCallback onProgress,
                                           const QObject* cancelWith = nullptr) const;
    // Starts the file detached, then ends the app; returns only by throwing.
    void runInstallerAndExit(const QString& file) const;
    // Ends the app through its normal path (exit code 0).
    void exitApp() const;

    // Letters, digits, ".", "-" and "_" are kept, anything else and leading dots become
    // "_"; at most 128 characters; nothing usable gives "Corvane_Setup.exe".
    static QString safeFileName(const QString& name);
    // The Downloads folder: the USERPROFILE rule on Windows, the XDG one elsewhere.
    QString downloadsDirectory() const;
    static QString windowsDownloadsDirectory(const std::optional<QString>& userProfile,
                                             const QString& workingDir);

    // Whether a URL from outside may be fetched: https, or http to this computer.
    static bool isAllowedUrl(const QUrl& url);
    // Whether a redirect from one URL to another may be followed (never https to http).
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to);

private:
    Options m_options;
};

}  // namespace corvane
