/*
 * Decides from a fetched manifest whether this build is current, and downloads, verifies and
 * starts the installer that the manifest names. check fetches the manifest and passes it through
 * parseUpdateManifest and classify; the manifest it offers is then the input of downloadInstaller,
 * whose path goes to runInstallerAndExit. Both transfers run as an UpdateTransfer whose callbacks
 * write into locals of the waiting coroutine. Failures of the check become a decision, while those
 * of the download and the launch are thrown as VersionUpdateException.
 */
#include "service/gateway/version_update_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <memory>

#include <QCoroSignal>

#include "platform/process_launch.h"
#include "service/desktop/player_system_tray_service.h"
#include "service/gateway/update_manifest_reader.h"
#include "service/gateway/version_update_exception.h"
#include "service/gateway/version_update_transfer.h"
#include "utils/app_settings.h"
#include "utils/log.h"
#include "utils/redact.h"

namespace corvane {

namespace {

// Created on first use. The mutable reference stays within this source file: instance hands it out
// as const, and configureInstance is the one place that changes it.
VersionUpdateService& sharedInstance() {
    static VersionUpdateService service;
    return service;
}

// Accepts the name localhost in any case or a literal loopback address such as 127.0.0.1. No name
// is looked up, so another host name that resolves to this computer still gives false.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// Runs the transfer to its end.
QCoro::Task<void> runTransfer(UpdateTransfer* transfer) {
    transfer->start();
    // A transfer may already be done when start returns. Its finished signal would then have
    // passed, and waiting for it would never end.
    if (!transfer->done()) {
        co_await qCoro(transfer, &UpdateTransfer::finished);
    }
}

// Matches lower case only, so the caller lowers the text first. The 64 digits are the 32 bytes of
// a SHA-256.
bool isSha256Hex(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

}  // namespace

const VersionUpdateService& VersionUpdateService::instance() {
    return sharedInstance();
}

// Replaces the options as a whole, so fields left unset go back to their defaults. A check or
// download already under way goes on with the values it took at its start.
void VersionUpdateService::configureInstance(Options options) {
    sharedInstance().m_options = std::move(options);
}

bool VersionUpdateService::isAllowedUrl(const QUrl& url) {
    // A URL without a host is refused whatever its scheme, since there is no server to judge.
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("https") ||
           (scheme == QStringLiteral("http") && isLoopbackHost(url.host()));
}

bool VersionUpdateService::isAllowedRedirect(const QUrl& from, const QUrl& to) {
    if (from.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 &&
        to.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    return isAllowedUrl(to);
}

VersionUpdateResult VersionUpdateService::classify(const VersionUpdateManifest& manifest) const {
    // A manifest for another app or channel means there is nothing to offer, which is told apart
    // from unavailable, the result for versions that cannot be read.
    if (manifest.app != QLatin1String(kAppId)) {
        return VersionUpdateResult::none();
    }
    if (manifest.channel != QLatin1String(kChannel)) {
        return VersionUpdateResult::none();
    }
    const auto current = SimpleSemVer::parse(m_options.currentVersion);
    const auto latest = SimpleSemVer::parse(manifest.latestVersion);
    const auto minimum = SimpleSemVer::parse(manifest.minimumSupportedVersion);
    // All three versions must parse before any comparison, so one unreadable version gives no
    // verdict rather than a partial one.
    if (!current || !latest || !minimum) {
        return VersionUpdateResult::unavailable();
    }
    // Tested before the severity, so a build below the minimum is critical whatever the manifest
    // says: current 1.2.0 with minimum 1.3.0 is critical even when the severity is optional.
    if (current->compareTo(*minimum) < 0) {
        return VersionUpdateResult::offering(VersionUpdateDecision::critical, manifest);
    }
    // Equal versions offer nothing. With current 1.4.0, a latest of 1.4.0 or 1.3.9 falls through
    // to none, and so does a newer one whose severity is neither critical nor optional.
    if (latest->compareTo(*current) > 0) {
        if (manifest.severity == VersionUpdateSeverity::critical) {
            return VersionUpdateResult::offering(VersionUpdateDecision::critical, manifest);
        }
        if (manifest.severity == VersionUpdateSeverity::optional) {
            return VersionUpdateResult::offering(VersionUpdateDecision::optional, manifest);
        }
    }
    return VersionUpdateResult::none();
}

QCoro::Task<VersionUpdateResult> VersionUpdateService::check() const {
    // A copy in the coroutine frame, so a change of the options or the end of the service during
    // the transfer does not affect this check.
    const Options options = m_options;
    const QUrl url = options.manifestUrl.value_or(AppSettings::updateManifestUrl());
    if (!isAllowedUrl(url)) {
        qCWarning(lcUpdate).noquote()
            << "[UPDATE] manifest URL refused:" << redactUrl(url.toString());
        co_return VersionUpdateResult::unavailable();
    }

    // Lives in the coroutine frame and is declared before the transfer, because onBlock appends to
    // it by reference while the coroutine is suspended.
    QByteArray body;
    UpdateTransfer::Plan plan;
    plan.url = url;
    plan.accept = QByteArrayLiteral("application/json");
    plan.connect = options.timings.manifestConnect;
    plan.head = options.timings.manifestHead;
    plan.body = options.timings.manifestBody;
    plan.total = options.timings.manifestTotal;
    plan.maxBytes = options.limits.manifestBytes;
    plan.maxRedirects = options.limits.redirects;
    plan.onBlock = [&body](const QByteArray& block) -> std::optional<QString> {
        body += block;
        return std::nullopt;
    };
    auto transfer = std::make_unique<UpdateTransfer>(plan);
    co_await runTransfer(transfer.get());
    // The outcome is copied out before the reset, which destroys the transfer along with its
    // callbacks.
    const auto failure = transfer->failure();
    const QString errorText = transfer->errorText();
    transfer.reset();
    if (failure != UpdateTransfer::Failure::None) {
        qCDebug(lcUpdate).noquote() << "[UPDATE] manifest check failed:" << errorText;
        co_return VersionUpdateResult::unavailable();
    }

    const UpdateManifestRead read = parseUpdateManifest(body, options.limits.manifestBytes);
    if (!read.manifest) {
        qCDebug(lcUpdate).noquote() << "[UPDATE]" << read.failure;
        co_return VersionUpdateResult::unavailable();
    }
    const VersionUpdateResult result = classify(*read.manifest);
    qCDebug(lcUpdate) << "[UPDATE] decision" << static_cast<int>(result.decision);
    co_return result;
}

// Path separators are among the characters replaced, so the result is a single name that cannot
// lead out of the downloads folder. For example, "..\setup 1.exe" first becomes ".._setup_1.exe"
// and then "___setup_1.exe".
QString VersionUpdateService::safeFileName(const QString& name) {
    QString out;
    const QString trimmed = name.trimmed();
    out.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_');
        out.append(kept ? c : QLatin1Char('_'));
    }
    // Must run before the dots are replaced, or "." would end as "_" instead of the default name.
    // A longer run such as "..." is not caught here and becomes "___".
    if (out.isEmpty() || out == QStringLiteral(".") || out == QStringLiteral("..")) {
        return QString::fromLatin1(VersionUpdateManifest::kDefaultFileName);
    }
    // A leading dot would make a hidden file, such as a shell's start-up file.
    for (qsizetype i = 0; i < out.size() && out[i] == QLatin1Char('.'); ++i) {
        out[i] = QLatin1Char('_');
    }
    // Only ASCII is left by now, so the cut cannot split a character.
    out.truncate(128);
    return out;
}

QString VersionUpdateService::windowsDownloadsDirectory(const std::optional<QString>& userProfile,
                                                        const QString& workingDir) {
    if (userProfile && !userProfile->trimmed().isEmpty()) {
        return *userProfile + QStringLiteral("\\Downloads");
    }
    return workingDir;
}

QString VersionUpdateService::downloadsDirectory() const {
    if (m_options.downloadsFolder) {
        return *m_options.downloadsFolder;
    }
#ifdef Q_OS_WIN
    const std::optional<QString> profile =
        qEnvironmentVariableIsSet("USERPROFILE")
            ? std::optional<QString>(qEnvironmentVariable("USERPROFILE"))
            : std::nullopt;
    return windowsDownloadsDirectory(profile, QDir::currentPath());
#else
    const QString xdg = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return xdg.isEmpty() ? QDir::currentPath() : xdg;
#endif
}

// The URL and the hash are checked before the folder is made or anything is sent, so a manifest
// that cannot lead to a verified installer leaves no trace. The throws happen inside a coroutine,
// so the caller sees them when it awaits the task.
QCoro::Task<QString> VersionUpdateService::downloadInstaller(VersionUpdateManifest manifest,
                                                             ProgressCallback onProgress,
                                                             const QObject* cancelWith) const {
    const Options options = m_options;
    if (!manifest.downloadUrl || manifest.downloadUrl->isEmpty()) {
        throw VersionUpdateException(QString::fromLatin1(kNoDownloadUrl));
    }
    // StrictMode leaves a malformed URL invalid, which isAllowedUrl then refuses; the tolerant
    // mode would try to repair it.
    const QUrl url(*manifest.downloadUrl, QUrl::StrictMode);
    if (!isAllowedUrl(url)) {
        throw VersionUpdateException(QString::fromLatin1(kRefusedDownloadUrl));
    }
    // Brought to the form that toHex gives, so a manifest hash in upper case or with spaces around
    // it still compares equal. A missing hash becomes an empty text and fails the pattern.
    const QString expected = manifest.sha256.value_or(QString()).trimmed().toLower();
    if (!isSha256Hex(expected)) {
        throw VersionUpdateException(QString::fromLatin1(kNoSha256));
    }

    // Reads the options directly, which is fine at this point because the coroutine has not been
    // suspended yet.
    const QString folder = downloadsDirectory();
    // Held apart from the test below: the owner may be gone by the time it is asked.
    const bool cancellable = cancelWith != nullptr;
    QPointer<const QObject> owner(cancelWith);
    if (!QDir().mkpath(folder)) {
        throw VersionUpdateException(
            QStringLiteral("Nao foi possivel criar a pasta de downloads: ") + folder);
    }
    const QString path = QDir(folder).filePath(safeFileName(manifest.fileName));

    // Written under a temporary name beside the final one; only a checked file gets the
    // final name, and a failure leaves any earlier file of that name as it was.
    QSaveFile file(path);
    // Without this fallback, opening fails when no temporary file can be made beside the target,
    // instead of writing straight over the existing file.
    file.setDirectWriteFallback(false);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    std::optional<qint64> total;

    UpdateTransfer::Plan plan;
    plan.url = url;
    plan.connect = options.timings.downloadConnect;
    // The wait for the head uses the stall time too, so silence is bounded alike before and after
    // the first byte.
    plan.head = options.timings.downloadStall;
    plan.stall = options.timings.downloadStall;
    plan.rateWindow = options.timings.downloadRateWindow;
    plan.minBytes = options.limits.downloadMinBytes;
    plan.total = options.timings.downloadTotal;
    plan.maxBytes = options.limits.installerBytes;
    plan.maxRedirects = options.limits.redirects;
    // Keeps the announced size only when it is at least 1; any other value counts as unknown,
    // which leaves progress without a total and skips the length check at the end. Opening the
    // file here means no temporary file exists before a head arrives.
    plan.onHead = [&](qint64 length) -> std::optional<QString> {
        total = length >= 1 ? std::optional<qint64>(length) : std::nullopt;
        if (!file.open(QIODevice::WriteOnly)) {
            return file.errorString();
        }
        return std::nullopt;
    };
    plan.onBlock = [&](const QByteArray& block) -> std::optional<QString> {
        // Write, hash and count go in this order, so the hash and the progress cover only blocks
        // the file took in full. A short write returns the error text instead of nullopt.
        if (file.write(block) != block.size()) {
            return file.errorString();
        }
        hash.addData(block);
        received += block.size();
        if (onProgress) {
            onProgress(received, total);
        }
        return std::nullopt;
    };
    auto transfer = std::make_unique<UpdateTransfer>(plan);
    if (cancellable) {
        // Keeps an owner that has gone apart from one that was never given: the first cancels, the
        // second downloads without a link to any object.
        if (!owner) {
            throw VersionUpdateException(QString::fromLatin1(kCancelled));
        }
        // Queued: the transfer ends from the event loop, not inside the owner's destructor.
        UpdateTransfer* running = transfer.get();
        // The transfer is the context object, so the connection ends with it, and an owner
        // destroyed after the download does not reach a deleted transfer. Qt also drops a queued
        // cancel whose receiver is gone.
        QObject::connect(owner.data(), &QObject::destroyed, running, [running] {
            QMetaObject::invokeMethod(running, &UpdateTransfer::cancel, Qt::QueuedConnection);
        });
    }
    qCDebug(lcUpdate).noquote() << "[UPDATE] downloading" << redactUrl(url.toString());
    co_await runTransfer(transfer.get());
    // These are read before the reset, as the switch below still needs the failure and the HTTP
    // status.
    const auto failure = transfer->failure();
    const QString errorText = transfer->errorText();
    const int status = transfer->status();
    transfer.reset();

    if (failure != UpdateTransfer::Failure::None) {
        // The transport's own words (Qt's English) are for the log only.
        qCDebug(lcUpdate).noquote() << "[UPDATE] download failed:" << describeUrlsIn(errorText);
    }
    // Turns the transfer's failure into the text for the user. Every case but None throws, and
    // leaving without a commit makes QSaveFile discard its temporary file.
    switch (failure) {
        case UpdateTransfer::Failure::None:
            break;
        case UpdateTransfer::Failure::RefusedRedirect:
            throw VersionUpdateException(QString::fromLatin1(kRefusedDownloadUrl));
        case UpdateTransfer::Failure::TooManyRedirects:
            throw VersionUpdateException(QString::fromLatin1(kTooManyRedirects));
        case UpdateTransfer::Failure::Status:
            throw VersionUpdateException(
                QStringLiteral("Download indisponivel. HTTP %1.").arg(status));
        case UpdateTransfer::Failure::TooLarge:
            throw VersionUpdateException(QString::fromLatin1(kTooLarge));
        case UpdateTransfer::Failure::Stalled:
        case UpdateTransfer::Failure::BodyTimeout:
            throw VersionUpdateException(QString::fromLatin1(kStalled));
        case UpdateTransfer::Failure::TooSlow:
            throw VersionUpdateException(QString::fromLatin1(kTooSlow));
        case UpdateTransfer::Failure::TotalTimeout:
            throw VersionUpdateException(QString::fromLatin1(kTooLong));
        case UpdateTransfer::Failure::Short:
            throw VersionUpdateException(QString::fromLatin1(kShortDownload));
        case UpdateTransfer::Failure::ConnectTimeout:
        case UpdateTransfer::Failure::Refused:
            throw VersionUpdateException(QString::fromLatin1(kNoConnection));
        case UpdateTransfer::Failure::Network:
            throw VersionUpdateException(QString::fromLatin1(kConnectionFailed));
        case UpdateTransfer::Failure::Cancelled:
            throw VersionUpdateException(QString::fromLatin1(kCancelled));
        case UpdateTransfer::Failure::Sink:
            throw VersionUpdateException(QString::fromLatin1(kNotWritable));
    }
    // Applies only when a size was announced: 1000 bytes announced and 990 received is a short
    // download, reported as such rather than as a hash mismatch.
    if (total && received != *total) {
        throw VersionUpdateException(QString::fromLatin1(kShortDownload));
    }
    // A commit needs an open file, so one that onHead did not open is opened here; in the usual
    // case it is open already and the second test does not run.
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly)) {
        qCDebug(lcUpdate).noquote() << "[UPDATE] installer not writable:" << file.errorString();
        throw VersionUpdateException(QString::fromLatin1(kNotWritable));
    }
    // Has to come before the commit, since that is what gives the file its final name. The hash
    // was built from the blocks as they were written, so the file need not be read again.
    if (QString::fromLatin1(hash.result().toHex()) != expected) {
        qCWarning(lcUpdate) << "[UPDATE] installer hash mismatch";
        throw VersionUpdateException(QString::fromLatin1(kHashMismatch));
    }
    // Buffered data is flushed and the file renamed here, so a write error such as a full disk can
    // still show up at this step.
    if (!file.commit()) {
        qCDebug(lcUpdate).noquote() << "[UPDATE] installer not saved:" << file.errorString();
        throw VersionUpdateException(QString::fromLatin1(kNotWritable));
    }
#ifndef Q_OS_WIN
    // Executable for its owner alone, like the rest of the user's files.
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
    qCDebug(lcUpdate) << "[UPDATE] installer checked," << received << "bytes";
    co_return path;
}

void VersionUpdateService::runInstallerAndExit(const QString& file) const {
    // The launcher in the options is a plain pointer and is not owned, so whoever sets it must
    // keep it alive until this call.
    platform::ProcessLauncher& launcher =
        m_options.launcher ? *m_options.launcher : platform::ProcessLauncher::system();
    // An absolute path does not depend on the working directory or on a search for the program.
    const QString program = QFileInfo(file).absoluteFilePath();
    // A launch error throws before exitApp is reached, so the app stays open and the caller can
    // show the message.
    if (auto error = launcher.startDetached(program, {})) {
        qCDebug(lcUpdate).noquote() << "[UPDATE] installer not started:" << *error;
        throw VersionUpdateException(QString::fromLatin1(kInstallerNotStarted));
    }
    qCDebug(lcUpdate) << "[UPDATE] installer started; quitting";
    exitApp();
}

void VersionUpdateService::exitApp() const {
    // The replacement takes the place of the tray's quit entirely; the two do not both run.
    if (m_options.exitApp) {
        m_options.exitApp();
    } else {
        PlayerTray::instance().requestQuit();
    }
}

}  // namespace corvane
