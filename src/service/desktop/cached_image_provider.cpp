#include "cached_image_provider.h"

#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QRadialGradient>
#include <QRunnable>
#include <QThreadPool>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>

#include "local_image_cache_service.h"
#include "platform/allocator_limits.h"
#include "poster_timing.h"
#include "utils/log.h"

namespace corvane {

namespace {

// Shared between the response (owned by the QML image reader, on its thread) and the work
// that fills it; the response may be gone by the time the work ends.
struct Job {
    QMutex mutex;
    class CachedImageResponse* response = nullptr;
};

class CachedImageResponse : public QQuickImageResponse {
public:
    explicit CachedImageResponse(std::shared_ptr<Job> job) : m_job(std::move(job)) {
        m_job->response = this;
    }
    ~CachedImageResponse() override {
        QMutexLocker lock(&m_job->mutex);
        m_job->response = nullptr;
    }
    QQuickTextureFactory* textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }

    // Only on the response's own thread.
    void complete(const QImage& image, const QString& error) {
        m_image = image;
        m_error = error;
        Q_EMIT finished();
    }

private:
    std::shared_ptr<Job> m_job;
    QImage m_image;
    QString m_error;
};

// From any thread. The answer is handed to the response on its own thread (the QML image
// reader's), after the call that made it has returned and whoever asked has connected to it,
// and is dropped with a response deleted meanwhile.
void finish(const std::shared_ptr<Job>& job, const QImage& image, const QString& error) {
    QMutexLocker lock(&job->mutex);
    if (CachedImageResponse* response = job->response) {
        QMetaObject::invokeMethod(
            response, [response, image, error] { response->complete(image, error); },
            Qt::QueuedConnection);
    }
}

// Scales so the picture covers the requested box (never up): right for a cropped fill and
// sharp enough for a fitted one.
QSize decodeSize(const QSize& full, const QSize& requested) {
    if (!full.isValid() || full.isEmpty()) {
        return {};
    }
    double scale = 1.0;
    const bool w = requested.width() > 0;
    const bool h = requested.height() > 0;
    if (w && h) {
        scale = std::max(double(requested.width()) / full.width(),
                         double(requested.height()) / full.height());
    } else if (w) {
        scale = double(requested.width()) / full.width();
    } else if (h) {
        scale = double(requested.height()) / full.height();
    }
    if (scale >= 1.0) {
        return {};
    }
    // Rounded up, so the picture covers the whole box it was asked for and can be shown at
    // its own size, cut to the box, without being scaled again.
    auto side = [scale](int length) { return std::max(1, int(std::ceil(length * scale - 0.01))); };
    return QSize(side(full.width()), side(full.height()));
}

// No poster, logo or backdrop needs more. A larger picture is refused on its header alone:
// decoding 20000 x 20000 costs about a minute of CPU even when scaled down.
constexpr int kMaxSide = 8192;
constexpr qint64 kMaxPixels = qint64(6000) * 6000;
// Decoded pictures are kept for reuse in two stores, card-size ones (posters, logos,
// avatars) apart from large ones (the banner's backdrops, 3.5 MiB each at 1280 x 720): a
// scrolled grid streams hundreds of posters through, and in one store they pushed the
// backdrops out, which the banner then decoded again on its next turn.
constexpr qsizetype kCardPictureBytes = 512 * 1024;

bool tooLarge(const QSize& size) {
    return size.width() > kMaxSide || size.height() > kMaxSide ||
           qint64(size.width()) * size.height() > kMaxPixels;
}

// "#" + `hex` when it has exactly `digits` hex digits (6: rrggbb, 8: aarrggbb); invalid
// otherwise.
QColor hexColour(QStringView hex, qsizetype digits) {
    if (hex.size() != digits) {
        return {};
    }
    return QColor(QLatin1Char('#') + hex.toString());
}

// A line `width` wide along the inside of the rounded rectangle `outline`: a card's edge.
void strokeInside(QPainter& painter, const QRectF& outline, double radius, const QColor& colour,
                  double width) {
    const double half = width / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width));
    painter.drawRoundedRect(outline.adjusted(half, half, -half, -half), radius - half,
                            radius - half);
}

// The decoded picture cut (centred) to the box's proportions, its top corners rounded with
// `corners.radius` box pixels, the bottom ones left square (a card's poster above its text)
// unless `corners.all` rounds them too (a picture standing alone, drawn with no mask over
// it). Shown over the box at any scale, its corners are the card's own. Outside the corners
// it is `corners.outside` when that is opaque (the colour behind the card: the picture stays
// opaque, and the scene draws it without blending), transparent otherwise. A valid
// `corners.edge` is blended in as a line one box pixel wide along the inside of the rounded
// shape: the card's border, drawn here so no node over the whole card keeps the scene from
// drawing the cards' like parts together.
QImage withCornersRounded(const QImage& decoded, const QSize& box, const CornerShape& corners) {
    if (decoded.isNull() || box.width() <= 0 || box.height() <= 0 || corners.radius <= 0) {
        return decoded;
    }
    const double boxAspect = double(box.width()) / box.height();
    QSize cut = decoded.size();
    if (double(cut.width()) / cut.height() > boxAspect) {
        cut.setWidth(std::clamp(int(std::lround(cut.height() * boxAspect)), 1, cut.width()));
    } else {
        cut.setHeight(std::clamp(int(std::lround(cut.width() / boxAspect)), 1, cut.height()));
    }
    const QImage cropped = decoded.copy(QRect(
        QPoint((decoded.width() - cut.width()) / 2, (decoded.height() - cut.height()) / 2), cut));
    const double scale = double(cut.width()) / box.width();
    const double r = std::min(corners.radius * scale, std::min(cut.width(), cut.height()) / 2.0);
    const bool opaque = corners.outside.isValid() && corners.outside.alpha() == 255;
    QImage rounded(cut, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    rounded.fill(opaque ? corners.outside : QColor(Qt::transparent));
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(cropped));
    // Taller than the picture by the radius when only the top corners fall inside.
    const QRectF outline(0, 0, cut.width(), cut.height() + (corners.all ? 0 : r));
    painter.drawRoundedRect(outline, r, r);
    if (corners.edge.isValid() && corners.edge.alpha() > 0) {
        strokeInside(painter, outline, r, corners.edge, scale);
    }
    painter.end();
    return rounded;
}

}  // namespace

// Decoded pictures shared per file and decode size. A grid shows one poster on many cards,
// and QML's own pixmap cache lets a picture go as soon as its card scrolls away: each card
// used to decode the same file again. Asks that come while a decode runs wait for it.
class DecodedImageStore : public std::enable_shared_from_this<DecodedImageStore> {
public:
    void request(std::shared_ptr<Job> job, const QString& path, const QSize& requested,
                 const CornerShape& corners, bool poster) {
        const QFileInfo info(path);
        // A file written again under the same name is another picture.
        const QString key = QStringLiteral("%1\n%2x%3%4%5%6%7\n%8\n%9")
                                .arg(path)
                                .arg(requested.width())
                                .arg(requested.height())
                                .arg(corners.all ? QLatin1Char('R') : QLatin1Char('r'))
                                .arg(corners.radius)
                                .arg(corners.outside.name(QColor::HexArgb))
                                .arg(corners.edge.name(QColor::HexArgb))
                                .arg(info.lastModified().toMSecsSinceEpoch())
                                .arg(info.size());
        {
            QMutexLocker lock(&m_mutex);
            const QImage* kept = m_cardPictures.object(key);
            if (!kept) {
                kept = m_largePictures.object(key);
            }
            if (kept) {
                const QImage image = *kept;
                lock.unlock();
                finish(job, image, {});
                return;
            }
            QList<std::shared_ptr<Job>>& waiting = m_waiting[key];
            waiting.append(std::move(job));
            if (waiting.size() > 1) {
                return;
            }
        }
        QThreadPool::globalInstance()->start(
            [self = shared_from_this(), key, path, requested, corners, poster] {
                self->decode(key, path, requested, corners);
                if (poster) {
                    posterTiming::mark("poster decoded");
                }
            });
    }

    int decodeCount() const { return m_decodes.loadRelaxed(); }

    CachedImageProvider::KeptPictures kept() {
        QMutexLocker lock(&m_mutex);
        return {int(m_cardPictures.count()), int(m_cardPictures.totalCost()),
                int(m_largePictures.count()), int(m_largePictures.totalCost())};
    }

private:
    void decode(const QString& key, const QString& path, const QSize& requested,
                const CornerShape& corners) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        QImage image;
        QString error;
        if (!full.isValid()) {
            // Every picture format the gateway sends tells its size in its header.
            error = QStringLiteral("the cached image tells no size: ") + reader.errorString();
        } else if (tooLarge(full)) {
            error = QStringLiteral("the cached image is too large: %1 x %2")
                        .arg(full.width())
                        .arg(full.height());
        } else {
            const QSize scaled = decodeSize(full, requested);
            if (scaled.isValid()) {
                reader.setScaledSize(scaled);
            }
            m_decodes.fetchAndAddRelaxed(1);
            image = reader.read();
            if (image.isNull()) {
                error = QStringLiteral("cannot decode the cached image: ") + reader.errorString();
            } else {
                image = withCornersRounded(image, requested, corners);
            }
        }
        QList<std::shared_ptr<Job>> jobs;
        {
            QMutexLocker lock(&m_mutex);
            if (!image.isNull()) {
                const bool card = image.sizeInBytes() <= kCardPictureBytes;
                const auto kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
                // A picture larger than its store's budget is not kept (QCache refuses it).
                (card ? m_cardPictures : m_largePictures).insert(key, new QImage(image), int(kib));
            }
            jobs = m_waiting.take(key);
        }
        returnFreedMemoryWhenQuiet();
        for (const auto& job : jobs) {
            finish(job, image, error);
        }
    }

    QMutex m_mutex;
    QCache<QString, QImage> m_cardPictures{CachedImageProvider::kCardPicturesKeptKiB};
    QCache<QString, QImage> m_largePictures{CachedImageProvider::kLargePicturesKeptKiB};
    QHash<QString, QList<std::shared_ptr<Job>>> m_waiting;
    QAtomicInt m_decodes;
};

CachedImageProvider::CachedImageProvider(LocalImageCacheService& cache)
    : m_cache(cache), m_decoded(std::make_shared<DecodedImageStore>()) {}

CachedImageProvider::~CachedImageProvider() = default;

int CachedImageProvider::decodeCount() const {
    return m_decoded->decodeCount();
}

CachedImageProvider::KeptPictures CachedImageProvider::kept() const {
    return m_decoded->kept();
}

std::optional<CachedImageProvider::ImageId> CachedImageProvider::parseId(const QString& id) {
    // The URL part is fully percent-encoded, so it holds no "/" of its own.
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.size() > 4 || parts.first().isEmpty()) {
        return std::nullopt;
    }
    ImageId parsed{QUrl::fromPercentEncoding(parts.first().toUtf8()),
                   QUrl::fromPercentEncoding(parts.last().toUtf8()),
                   QSize(),
                   {}};
    if (parts.size() >= 3) {
        const QStringList wh = parts.at(1).split(QLatin1Char('x'));
        bool okW = false;
        bool okH = false;
        const int w = wh.value(0).toInt(&okW);
        const int h = wh.value(1).toInt(&okH);
        if (wh.size() != 2 || !okW || !okH || w < 0 || h < 0 || w > 16384 || h > 16384) {
            return std::nullopt;
        }
        parsed.size = QSize(w, h);
    }
    if (parts.size() == 4) {
        // "r<radius>", "r<radius>-<rrggbb>" or "r<radius>-<rrggbb>-<aarrggbb>" (the top
        // corners, what lies outside them, the edge line); "R" for all four
        const QStringList corner = parts.at(2).split(QLatin1Char('-'));
        bool ok = false;
        const int radius = corner.first().mid(1).toInt(&ok);
        const bool all = corner.first().startsWith(QLatin1Char('R'));
        if (corner.size() > 3 || !(all || corner.first().startsWith(QLatin1Char('r'))) || !ok ||
            radius < 0 || radius > 512) {
            return std::nullopt;
        }
        parsed.corners.radius = radius;
        parsed.corners.all = all;
        if (corner.size() >= 2) {
            parsed.corners.outside = hexColour(corner.at(1), 6);
            if (!parsed.corners.outside.isValid()) {
                return std::nullopt;
            }
        }
        if (corner.size() == 3) {
            parsed.corners.edge = hexColour(corner.at(2), 8);
            if (!parsed.corners.edge.isValid()) {
                return std::nullopt;
            }
        }
    }
    return parsed;
}

QQuickImageResponse* CachedImageProvider::requestImageResponse(const QString& id,
                                                               const QSize& requestedSize) {
    m_requests.fetchAndAddRelaxed(1);
    auto job = std::make_shared<Job>();
    auto* response = new CachedImageResponse(job);
    const std::optional<ImageId> parsed = parseId(id);
    if (!parsed || parsed->url.isEmpty()) {
        finish(job, {}, QStringLiteral("no image"));
        return response;
    }
    posterTiming::noteImageAsked(parsed->bucket, parsed->url);
    if (parsed->bucket == QLatin1String("posters")) {
        posterTiming::mark("poster asked");
    }
    // The file comes from the cache's own thread, then a pool thread decodes it: nothing on
    // the way waits for the UI thread. Work a stopped cache drops unrun still ends the
    // response, with no image.
    struct Pending {
        std::shared_ptr<Job> job;
        bool handedOn = false;
        ~Pending() {
            if (!handedOn) {
                finish(job, {}, QStringLiteral("no image"));
            }
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->job = job;
    const bool poster = parsed->bucket == QLatin1String("posters");
    m_cache.fetch(parsed->url, parsed->bucket,
                  [pending, poster, corners = parsed->corners, decoded = m_decoded,
                   size = requestedSize.isValid() && !requestedSize.isEmpty()
                              ? requestedSize
                              : parsed->size](std::optional<QString> path) {
                      if (path) {
                          pending->handedOn = true;
                          decoded->request(pending->job, *path, size, corners, poster);
                      }
                  });
    return response;
}

DemoArtProvider::DemoArtProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

namespace {

quint32 seedOf(const QString& text) {
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return hash;
}

// A layered landscape in the title's own hues: sky, a glowing sun and ridges of hills.
void paintScene(QPainter& p, const QSize& size, quint32 seed) {
    const int hue = int(seed % 360);
    const int hue2 = (hue + 25 + int((seed >> 9) % 60)) % 360;
    const double w = size.width();
    const double h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor::fromHsv(hue, 170, 70));
    sky.setColorAt(0.55, QColor::fromHsv(hue2, 150, 170));
    sky.setColorAt(1.0, QColor::fromHsv(hue2, 120, 60));
    p.fillRect(QRectF(0, 0, w, h), sky);

    const double sunX = w * (0.25 + ((seed >> 3) % 50) / 100.0);
    const double sunY = h * (0.28 + ((seed >> 7) % 20) / 100.0);
    const double sunR = std::min(w, h) * 0.22;
    QRadialGradient glow(sunX, sunY, sunR * 2.6);
    glow.setColorAt(0.0, QColor(255, 236, 200, 230));
    glow.setColorAt(0.25, QColor::fromHsv((hue + 40) % 360, 90, 255, 150));
    glow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(sunX, sunY), sunR * 2.6, sunR * 2.6);
    p.setBrush(QColor(255, 244, 225, 235));
    p.drawEllipse(QPointF(sunX, sunY), sunR * 0.45, sunR * 0.45);

    for (int layer = 0; layer < 4; ++layer) {
        QPainterPath ridge;
        const double base = h * (0.55 + layer * 0.11);
        ridge.moveTo(0, h);
        ridge.lineTo(0, base);
        const int steps = 7 + layer * 2;
        quint32 s = seed * (layer + 3) + 77;
        for (int i = 0; i <= steps; ++i) {
            s = s * 1103515245u + 12345u;
            const double x = w * i / steps;
            const double y = base - h * 0.12 * ((s >> 16) % 100) / 100.0;
            ridge.lineTo(x, y);
        }
        ridge.lineTo(w, h);
        ridge.closeSubpath();
        p.setBrush(QColor::fromHsv(hue, 120 + layer * 20, 110 - layer * 25));
        p.drawPath(ridge);
    }
}

}  // namespace

QImage DemoArtProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString kind = id.left(slash);
    const QString title = QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8());
    const bool poster = kind == QLatin1String("poster");
    QSize full = poster ? QSize(500, 750) : QSize(1920, 1080);
    if (requestedSize.width() > 0 || requestedSize.height() > 0) {
        full = full.scaled(requestedSize.width() > 0 ? requestedSize.width() : full.width(),
                           requestedSize.height() > 0 ? requestedSize.height() : full.height(),
                           Qt::KeepAspectRatioByExpanding);
    }
    QImage image(full, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintScene(p, full, seedOf(title));
    if (poster) {
        QLinearGradient shade(0, full.height() * 0.40, 0, full.height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 200));
        p.fillRect(image.rect(), shade);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(10, full.width() / 9));
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 235));
        // Kept clear of the top and bottom sixth, which a card's cover crop may cut off.
        const QRectF box(full.width() * 0.08, full.height() * 0.50, full.width() * 0.84,
                         full.height() * 0.30);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, title.toUpper());
    }
    p.end();
    if (size) {
        *size = full;
    }
    return image;
}

BadgeArtProvider::BadgeArtProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

namespace {

// "card-foot/<radius>-<fill rrggbb>-<outside rrggbb>[-<width>-<edge aarrggbb>]", sizes in
// the picture's pixels.
QImage cardFoot(QStringView spec, const QSize& requestedSize) {
    constexpr int kMaxFootSide = 2048;
    constexpr int kMaxFootRadius = 128;
    const QList<QStringView> parts = spec.split(u'-');
    if ((parts.size() != 3 && parts.size() != 5) || requestedSize.width() <= 0 ||
        requestedSize.height() <= 0) {
        return {};
    }
    bool numeric = false;
    const int radius = parts[0].toInt(&numeric);
    const QColor fill = hexColour(parts[1], 6);
    const QColor outside = hexColour(parts[2], 6);
    if (!numeric || radius < 0 || radius > kMaxFootRadius || !fill.isValid() ||
        !outside.isValid()) {
        return {};
    }
    int line = 0;
    QColor edge;
    if (parts.size() == 5) {
        line = parts[3].toInt(&numeric);
        edge = hexColour(parts[4], 8);
        if (!numeric || line < 1 || line > radius || !edge.isValid()) {
            return {};
        }
    }
    const int width = std::min(requestedSize.width(), kMaxFootSide);
    const int height = std::min(requestedSize.height(), kMaxFootSide);
    // No alpha channel: the scene draws it with the opaque pictures, in one pass for every
    // card, and the texts above it then merge across the cards too.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(outside);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The top corners fall above the picture: it meets the poster's box with a straight edge.
    const QRectF outline(0, -radius, width, height + radius);
    p.drawRoundedRect(outline, radius, radius);
    if (line > 0) {
        // The card's edge, going on from the poster's down the sides and along the bottom.
        strokeInside(p, outline, radius, edge, line);
    }
    p.end();
    return image;
}

}  // namespace

QImage BadgeArtProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    constexpr int kHeight = 24;
    constexpr int kMaxBadgeSide = 512;
    static constexpr QLatin1StringView kFoot("card-foot/");
    if (id.startsWith(kFoot)) {
        QImage foot = cardFoot(QStringView(id).mid(kFoot.size()), requestedSize);
        if (size) {
            *size = foot.size();
        }
        return foot;
    }
    if (id != QLatin1String("rating-pill")) {
        return {};
    }
    const int height =
        std::clamp(requestedSize.height() > 0 ? requestedSize.height() : kHeight, 1, kMaxBadgeSide);
    const int width = std::clamp(requestedSize.width() > 0 ? requestedSize.width() : 2 * kHeight,
                                 height, kMaxBadgeSide);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = qreal(height) / kHeight;
    p.scale(scale, scale);
    const qreal w = width / scale;
    // Fully rounded: black at 52 % with a 1 px white border at 10 %.
    p.setPen(QPen(QColor(255, 255, 255, 26), 1));
    p.setBrush(QColor(0, 0, 0, 133));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, kHeight - 1), (kHeight - 1) / 2.0,
                      (kHeight - 1) / 2.0);
    // The gold star, 15 px, 8 px from the left, centred in the height; the icon font is
    // Theme.iconFontFamily's.
    QFont icons(QStringLiteral("Material Icons"));
    icons.setPixelSize(15);
    p.setFont(icons);
    p.setPen(QColor(0xFF, 0xC8, 0x57));
    p.drawText(QRectF(8, 0, 15, kHeight), Qt::AlignCenter, QStringLiteral("star"));
    p.end();
    if (size) {
        *size = image.size();
    }
    return image;
}

CachedImageProvider* installImageProviders(QQmlEngine& engine, LocalImageCacheService* cache) {
    auto* provider = new CachedImageProvider(cache ? *cache : LocalImageCacheService::instance());
    engine.addImageProvider(QStringLiteral("cached"), provider);
    engine.addImageProvider(QStringLiteral("demoart"), new DemoArtProvider);
    engine.addImageProvider(QStringLiteral("badge"), new BadgeArtProvider);
    return provider;
}

}  // namespace corvane
