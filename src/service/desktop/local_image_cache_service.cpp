#include "local_image_cache_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>

#include <unistd.h>

#include "poster_timing.h"
#include "utils/log.h"
#include "utils/redact.h"

namespace corvane {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates each missing folder of base/rel... with owner-only access. Safe to run on
// several threads at once.
bool makeOwnerOnlyPath(const QString& base, const QStringList& parts) {
    QString path = base;
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(path)) {
            return false;
        }
        QFile::setPermissions(path, kOwnerOnlyDir);
    }
    for (const QString& part : parts) {
        path = QDir(path).filePath(part);
        if (!QFileInfo(path).isDir()) {
            // Another write may make the same folder at the same moment.
            if (!QDir().mkdir(path) && !QFileInfo(path).isDir()) {
                return false;
            }
            QFile::setPermissions(path, kOwnerOnlyDir);
        }
    }
    return true;
}

QString cacheBase() {
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty()) {
        return appData;
    }
    // Not the shared temporary folder: other users can plant files there.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

const QStringList kRootParts{QStringLiteral("Corvane"), QStringLiteral("cache"),
                             QStringLiteral("images")};

// A bucket is a single folder name chosen by the app; nothing else may reach the path.
bool isValidBucket(const QString& bucket) {
    return !bucket.isEmpty() && bucket != QLatin1String(".") && bucket != QLatin1String("..") &&
           !bucket.contains(QLatin1Char('/')) && !bucket.contains(QLatin1Char('\\')) &&
           !bucket.contains(QChar(0));
}

QString cachePathUnder(const QString& base, const QString& url, const QString& bucket) {
    return QDir(base).filePath(kRootParts.join(QLatin1Char('/')) + QLatin1Char('/') + bucket +
                               QLatin1Char('/') + LocalImageCacheService::fileNameFor(url) +
                               LocalImageCacheService::extensionFor(url));
}

// Writes the file aside and renames it into place: a cut write never leaves a file that
// counts as cached. Runs on any thread, so it takes the base folder the path was made
// under instead of reading the environment again.
bool storeFile(const QString& base, const QString& bucket, const QString& path,
               const QByteArray& bytes) {
    const QString bucketDir = QFileInfo(path).path();
    QStringList parts = kRootParts;
    parts.append(bucket);
    if (!makeOwnerOnlyPath(base, parts)) {
        qCWarning(lcImage).noquote() << "[ImageCache] cannot create" << bucketDir;
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        ::fsync(file.handle()) != 0 || !file.commit()) {
        qCWarning(lcImage).noquote() << "[ImageCache] cannot write" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    QFile::setPermissions(path, kOwnerOnlyFile);
    return true;
}

bool isImageContentType(const QNetworkReply& reply) {
    const QByteArray header = reply.rawHeader("content-type");
    const QByteArray mediaType = header.split(';').value(0).trimmed().toLower();
    return mediaType.isEmpty() || mediaType.startsWith("image/");
}

// What the cache's thread has to say is said on the application's thread, in its order
// there: a test program's log ends with its last test, while downloads may still end after.
void logOnAppThread(QtMsgType type, QString text) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [type, text = std::move(text)] {
                if (type == QtWarningMsg) {
                    qCWarning(lcImage).noquote() << text;
                } else {
                    qCDebug(lcImage).noquote() << text;
                }
            },
            Qt::QueuedConnection);
    }
}

}  // namespace

LocalImageCacheService::LocalImageCacheService(ImageCacheLimits limits) : m_limits(limits) {}

LocalImageCacheService::~LocalImageCacheService() {
    // Downloads still under way end with the thread and their client: a cache goes only
    // once nothing waits on it (the application's end, a test's cache gone).
    m_worker.stop();
}

QNetworkAccessManager& LocalImageCacheService::client() {
    // Only ever called on the cache's thread, where its context lives.
    if (!m_client) {
        m_client = new QNetworkAccessManager(m_worker.context());
    }
    return *m_client;
}

LocalImageCacheService& LocalImageCacheService::instance() {
    static LocalImageCacheService service;
    return service;
}

QString LocalImageCacheService::cacheRoot() {
    return QDir(cacheBase()).filePath(kRootParts.join(QLatin1Char('/')));
}

QString LocalImageCacheService::fileNameFor(const QString& url) {
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : url.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= 0x100000001b3ULL;
    }
    QString text;
    if (hash >= (quint64(1) << 63)) {
        text = QLatin1Char('-') + QString::number(~hash + 1, 16);
    } else {
        text = QString::number(hash, 16);
    }
    return text.rightJustified(16, QLatin1Char('0'));
}

QString LocalImageCacheService::extensionFor(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        return QStringLiteral(".img");
    }
    const QString path = parsed.path().toLower();
    for (const char* ext : {".jpg", ".jpeg", ".png", ".webp"}) {
        if (path.endsWith(QLatin1String(ext))) {
            return QLatin1String(ext);
        }
    }
    return QStringLiteral(".img");
}

QString LocalImageCacheService::cacheFileFor(const QString& url, const QString& bucket) {
    return cachePathUnder(cacheBase(), url, bucket);
}

bool LocalImageCacheService::isFetchableUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<LocalImageCacheService::Target> LocalImageCacheService::targetFor(
    const QString& url, const QString& bucket) {
    if (url.isEmpty()) {
        return std::nullopt;
    }
    if (!isFetchableUrl(url) || !isValidBucket(bucket)) {
        qCDebug(lcImage).noquote()
            << "[ImageCache] refused" << redactUrl(url) << "bucket" << bucket;
        return std::nullopt;
    }
    Target target;
    target.base = cacheBase();
    target.path = cachePathUnder(target.base, url, bucket);
    return target;
}

std::optional<QString> LocalImageCacheService::onDisk(const Target& target, const QString& bucket) {
    const QFileInfo info(target.path);
    if (!info.isFile() || info.size() <= 0) {
        return std::nullopt;
    }
    if (bucket == QLatin1String("posters")) {
        posterTiming::mark("poster file ready");
    }
    return target.path;
}

QCoro::Task<std::optional<QString>> LocalImageCacheService::getImage(QString url, QString bucket) {
    const std::optional<Target> target = targetFor(url, bucket);
    if (!target) {
        co_return std::nullopt;
    }
    if (std::optional<QString> path = onDisk(*target, bucket)) {
        co_return path;
    }
    // Handed back to this thread through a future; work dropped unrun (a cache stopped
    // first) drops the promise with it, which ends the future with the path still unset.
    auto promise = std::make_shared<QPromise<void>>();
    auto path = std::make_shared<std::optional<QString>>();
    QFuture<void> done = promise->future();
    promise->start();
    start(url, bucket, *target, [promise = std::move(promise), path](std::optional<QString> got) {
        *path = std::move(got);
        promise->finish();
    });
    co_await done;
    co_return *path;
}

void LocalImageCacheService::fetch(QString url, QString bucket, Done done) {
    // Where the file goes is read here, as getImage reads it. Even an answer known at once is
    // given on the cache's thread: the caller may still be setting up what `done` reports to.
    std::optional<Target> target = targetFor(url, bucket);
    if (!target) {
        if (QObject* context = m_worker.context()) {
            QMetaObject::invokeMethod(
                context, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        }
        return;
    }
    start(std::move(url), std::move(bucket), std::move(*target), std::move(done));
}

void LocalImageCacheService::start(QString url, QString bucket, Target target, Done done) {
    QObject* context = m_worker.context();
    if (!context) {
        return;
    }
    QMetaObject::invokeMethod(
        context,
        [this, url = std::move(url), bucket = std::move(bucket), target = std::move(target),
         done = std::move(done)]() mutable {
            (void)obtain(std::move(url), std::move(bucket), std::move(target), std::move(done));
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> LocalImageCacheService::obtain(QString url, QString bucket, Target target,
                                                 Done done) {
    if (std::optional<QString> path = onDisk(target, bucket)) {
        done(std::move(path));
        co_return;
    }
    const bool poster = bucket == QLatin1String("posters");
    const QString key = bucket + QLatin1Char('\n') + url;
    if (auto running = m_inFlight.value(key)) {
        if (!running->done) {
            co_await qCoro(running.get(), &InFlight::finished);
        }
        done(running->result);
        co_return;
    }
    auto flight = std::make_shared<InFlight>();
    m_inFlight.insert(key, flight);
    if (poster) {
        posterTiming::mark("poster fetch started");
    }
    std::optional<QString> result;
    try {
        result = co_await fetchAndStore(url, target.base, bucket, target.path);
    } catch (const std::exception& error) {
        logOnAppThread(QtWarningMsg, QStringLiteral("[ImageCache] fetch failed: ") +
                                         QString::fromUtf8(error.what()));
    }
    if (poster && result) {
        posterTiming::mark("poster file ready");
    }
    flight->result = result;
    flight->done = true;
    if (m_inFlight.value(key) == flight) {
        m_inFlight.remove(key);
    }
    Q_EMIT flight->finished();
    done(result);
}

QCoro::Task<std::optional<QString>> LocalImageCacheService::fetchAndStore(QString url, QString base,
                                                                          QString bucket,
                                                                          QString path) {
    const std::optional<QByteArray> bytes = co_await download(url);
    if (!bytes || bytes->isEmpty()) {
        co_return std::nullopt;
    }
    // The disk work (folders, write, sync, rename) runs on a pool thread: a sync can take
    // long, and the window must not wait for it.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> stored = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, base, bucket, path, bytes = *bytes] {
        promise->addResult(storeFile(base, bucket, path, bytes));
        promise->finish();
    });
    const bool ok = co_await stored;
    if (!ok) {
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<std::optional<QByteArray>> LocalImageCacheService::download(QString url) {
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("accept", "image/*,*/*;q=0.8");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The client owns its replies and takes them along when the application object goes:
    // the reply is deleted here only while it still exists.
    QNetworkReply* raw = client().get(request);
    const QPointer<QNetworkReply> reply(raw);
    const auto release = qScopeGuard([&reply] { delete reply.data(); });

    bool refused = false;
    QString reason;
    auto refuse = [&](const QString& why) {
        if (!refused) {
            refused = true;
            reason = why;
            // Not from inside the reply's own signal: Qt wants the abort afterwards.
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    };
    QByteArray body;

    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, raw,
                     [&] { refuse(QStringLiteral("connection time-out")); });
    QObject::connect(raw, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
    connectTimer.start(m_limits.connectTimeout);

    QTimer transferTimer;
    transferTimer.setSingleShot(true);
    QObject::connect(&transferTimer, &QTimer::timeout, raw,
                     [&] { refuse(QStringLiteral("transfer time-out")); });
    transferTimer.start(m_limits.transferTimeout);

    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&] {
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            return;
        }
        const int code = status.toInt();
        if (code >= 300 && code < 400) {
            return;  // a redirect being followed
        }
        if (code < 200 || code > 299) {
            refuse(QStringLiteral("status %1").arg(code));
        } else if (!isImageContentType(*raw)) {
            refuse(QStringLiteral("content type ") +
                   QString::fromLatin1(raw->rawHeader("content-type")));
        } else if (raw->header(QNetworkRequest::ContentLengthHeader).toLongLong() >
                   m_limits.maxBytes) {
            refuse(QStringLiteral("too large"));
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
        body += raw->readAll();
        if (body.size() > m_limits.maxBytes) {
            refuse(QStringLiteral("too large"));
        }
    });

    if (!raw->isFinished()) {
        co_await qCoro(raw).waitForFinished();
    }
    if (!reply) {
        co_return std::nullopt;
    }
    if (!refused) {
        body += raw->readAll();
        const int code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (raw->error() != QNetworkReply::NoError) {
            refused = true;
            reason = raw->errorString();
        } else if (code < 200 || code > 299) {
            refused = true;
            reason = QStringLiteral("status %1").arg(code);
        } else if (!isImageContentType(*raw)) {
            refused = true;
            reason = QStringLiteral("content type");
        } else if (body.size() > m_limits.maxBytes) {
            refused = true;
            reason = QStringLiteral("too large");
        }
    }
    if (refused) {
        logOnAppThread(
            QtDebugMsg,
            QStringLiteral("[ImageCache] no image from %1 %2").arg(redactUrl(url), reason));
        co_return std::nullopt;
    }
    co_return body;
}

}  // namespace corvane
