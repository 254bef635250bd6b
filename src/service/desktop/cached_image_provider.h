#pragma once
// QML reaches the image cache through "image://cached/<bucket>/<percent-encoded url>",
// or "image://cached/<bucket>/<w>x<h>/<percent-encoded url>" to decode at that size:
// the file is fetched on the image cache's own thread, then read and decoded on a worker
// thread at the size it is shown: no step waits for the UI thread, and no full-size decode
// lands on the scene.
// "image://cached/<bucket>/<w>x<h>/r<radius>[-<rrggbb>[-<aarrggbb>]]/<percent-encoded url>"
// also cuts the picture to the box's proportions and rounds its two top corners (a card's
// poster), transparent outside them or filled with the colour given (what lies behind the
// card, so the picture stays opaque), and blends in the card's edge line in the last colour:
// the scene then needs neither a clip nor a mask nor a border over it.

#include <QAtomicInt>
#include <QColor>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QQmlEngine;

namespace corvane {

class LocalImageCacheService;
class DecodedImageStore;

// How a card's poster is cut: its top corners' radius in the box's pixels (none at 0), and
// the colour outside them (transparent when invalid).
struct CornerShape {
    int radius = 0;
    QColor outside;
    // All four corners rounded ("R"), not only the top ones ("r"): a picture that stands
    // alone, with no text below it.
    bool all = false;
    // The card's edge line along the rounded shape, one box pixel wide (none when invalid).
    QColor edge;
};

class CachedImageProvider : public QQuickAsyncImageProvider {
public:
    explicit CachedImageProvider(LocalImageCacheService& cache);
    ~CachedImageProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

    // How many images QML has asked for so far (a reused, already decoded image asks nothing).
    int requestCount() const { return m_requests.loadRelaxed(); }
    // How many pictures were decoded so far: one per file and size, however many ask.
    int decodeCount() const;

    // Decoded pictures kept for reuse, in KiB (the ones items show count too). Card-size
    // pictures (up to 512 KiB decoded: posters, logos, avatars): about forty posters of the
    // home grid, a few rows to scroll back to. Larger ones (backdrops) are kept apart, so
    // the posters a grid streams through never push out the banner's pictures.
    static constexpr int kCardPicturesKeptKiB = 6 * 1024;
    static constexpr int kLargePicturesKeptKiB = 24 * 1024;
    struct KeptPictures {
        int cardPictures = 0;
        int cardKiB = 0;
        int largePictures = 0;
        int largeKiB = 0;
    };
    KeptPictures kept() const;

    struct ImageId {
        QString bucket;
        QString url;
        QSize size;           // the decode size, when the id carries one
        CornerShape corners;  // only with a size
    };
    // Splits "<bucket>/[<w>x<h>/[r|R<radius>[-<rrggbb>[-<aarrggbb>]]/]]<percent-encoded url>";
    // none when it is malformed.
    static std::optional<ImageId> parseId(const QString& id);

private:
    LocalImageCacheService& m_cache;
    QAtomicInt m_requests;
    // Shared with the decodes under way, which may outlive the provider.
    std::shared_ptr<DecodedImageStore> m_decoded;
};

// The generated art of the demo backdrop: "image://demoart/poster/<title>" and
// "image://demoart/backdrop/<title>", painted here so nothing is fetched for it.
class DemoArtProvider : public QQuickImageProvider {
public:
    DemoArtProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// A card's rating pill with its star, "image://badge/rating-pill", drawn at the size asked
// for (the pill's height is 24 units; the star and its place scale with it). The cards of
// a grid share the picture of each width: one node per card on screen where a rounded
// rectangle and an icon glyph were two, and every node a card draws is a draw call of its
// own on a software renderer.
// "image://badge/card-foot/<radius>-<fill rrggbb>-<outside rrggbb>[-<width>-<aarrggbb>]"
// is the opaque fill under a card's text, its bottom corners rounded against what lies
// behind the card, with the card's edge line blended in when one is given; sizes are in
// the picture's pixels, and it needs the size it is drawn at.
class BadgeArtProvider : public QQuickImageProvider {
public:
    BadgeArtProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// Installs "cached" (with the process-wide cache unless another is given), "demoart" and
// "badge".
// Returns the cached-image provider, owned by the engine.
CachedImageProvider* installImageProviders(QQmlEngine& engine,
                                           LocalImageCacheService* cache = nullptr);

}  // namespace corvane
