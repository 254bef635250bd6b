#pragma once
// Keeps every fetched image as a file under a per-user cache folder, one subfolder
// (bucket) per kind of image, so a picture is downloaded once and read from disk after.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;

namespace corvane {

namespace detail {
// One download shared by every caller that asks for the same file while it runs.
class ImageCacheInFlight : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<QString> result;
Q_SIGNALS:
    void finished();
};
}  // namespace detail

struct ImageCacheLimits {
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    std::chrono::milliseconds transferTimeout{std::chrono::seconds(60)};
    qint64 maxBytes = 20 * 1024 * 1024;
};

class LocalImageCacheService {
public:
    explicit LocalImageCacheService(ImageCacheLimits limits = {});
    ~LocalImageCacheService();
    LocalImageCacheService(const LocalImageCacheService&) = delete;
    LocalImageCacheService& operator=(const LocalImageCacheService&) = delete;

    // The process-wide cache; it holds no state besides downloads in flight.
    static LocalImageCacheService& instance();

    // APPDATA when set and not empty, else the per-user cache location; then
    // "Corvane/cache/images".
    static QString cacheRoot();
    // FNV-1a 64 of the URL's UTF-8 bytes as signed hexadecimal, padded to 16.
    static QString fileNameFor(const QString& url);
    static QString extensionFor(const QString& url);
    static QString cacheFileFor(const QString& url, const QString& bucket);
    // Only http and https images are ever fetched.
    static bool isFetchableUrl(const QString& url);

    // The cached file's path, downloading it first when needed; none when there is no image.
    QCoro::Task<std::optional<QString>> getImage(QString url, QString bucket);

private:
    using InFlight = detail::ImageCacheInFlight;
    QCoro::Task<std::optional<QString>> fetchAndStore(QString url, QString base, QString bucket,
                                                      QString path);
    QCoro::Task<std::optional<QByteArray>> download(QString url);
    // One client for every download, so posters of one host share its connections. It
    // belongs to the application object and goes with it; the process-wide cache outlives
    // that.
    QNetworkAccessManager& client();

    ImageCacheLimits m_limits;
    QPointer<QNetworkAccessManager> m_client;
    QHash<QString, std::shared_ptr<InFlight>> m_inFlight;
};

}  // namespace corvane
