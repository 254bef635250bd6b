// CachedImageProvider on its own: a file shown by many cards at one size is decoded once,
// the posters kept for reuse stay within their budget apart from the backdrops, and a
// picture whose header claims more than a poster can need is never decoded.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QQuickTextureFactory>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image_server.h"
#include "platform/allocator_limits.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/local_image_cache_service.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;

namespace {

QString imageId(const QString& size, const QString& url) {
    return QStringLiteral("posters/") + size + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(url));
}

// A BMP whose header claims width x height over a few real pixels: the size is read from
// the header alone, so no test has to make a picture that large.
QByteArray bmpClaiming(int width, int height) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    qToLittleEndian<qint32>(width, bytes.data() + 18);
    qToLittleEndian<qint32>(height, bytes.data() + 22);
    return bytes;
}

QByteArray png(int width, int height) {
    return pngBytes(width, height);
}

// Requests ids and waits for every answer; the responses are kept for reading.
struct Answers {
    std::vector<std::unique_ptr<QQuickImageResponse>> responses;
    int finished = 0;
    QObject context;

    void request(CachedImageProvider& provider, const QString& id, int times = 1) {
        for (int i = 0; i < times; ++i) {
            responses.emplace_back(provider.requestImageResponse(id, QSize()));
            QObject::connect(
                responses.back().get(), &QQuickImageResponse::finished, &context,
                [this] { ++finished; }, Qt::QueuedConnection);
        }
    }
    bool allDone() const { return finished == int(responses.size()); }
    QImage image(size_t i) const {
        std::unique_ptr<QQuickTextureFactory> factory(responses.at(i)->textureFactory());
        return factory ? factory->image() : QImage();
    }
};

}  // namespace

class TestCachedImageProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void oneDecodePerFileAndSize() {
        TempUserDirs dirs;
        LocalImageCacheService cache;
        CachedImageProvider provider(cache);
        ImageServer server;
        const QString url = server.url(QStringLiteral("/large/shared.png"));

        // A grid's worth of cards showing one poster at one size.
        Answers first;
        first.request(provider, imageId(QStringLiteral("160x240"), url), 12);
        QVERIFY(waitUntil([&] { return first.allDone(); }));
        QCOMPARE(provider.decodeCount(), 1);
        QCOMPARE(server.hits(QStringLiteral("/large/shared.png")), 1);
        for (size_t i = 0; i < first.responses.size(); ++i) {
            QCOMPARE(first.responses.at(i)->errorString(), QString());
            QCOMPARE(first.image(i).size(), QSize(160, 240));
        }

        // Cards made again later (scrolled back) reuse the decoded picture.
        Answers again;
        again.request(provider, imageId(QStringLiteral("160x240"), url), 3);
        QVERIFY(waitUntil([&] { return again.allDone(); }));
        QCOMPARE(provider.decodeCount(), 1);
        QCOMPARE(again.image(2).size(), QSize(160, 240));

        // Another size is another decode.
        Answers smaller;
        smaller.request(provider, imageId(QStringLiteral("80x120"), url), 2);
        QVERIFY(waitUntil([&] { return smaller.allDone(); }));
        QCOMPARE(provider.decodeCount(), 2);
        QCOMPARE(smaller.image(0).size(), QSize(80, 120));
    }

    // A card's poster: cut to its box's proportions (centred), the top corners rounded over
    // the colour behind the card or left transparent, the bottom ones square. A poster that
    // stands alone ("R") has all four rounded. A card's edge line is blended in along the
    // sides and the rounded top, not across a square bottom.
    void posterCutAndRoundedForItsCard_data() {
        QTest::addColumn<QString>("corners");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<bool>("bottomRounded");
        QTest::addColumn<bool>("edge");
        QTest::newRow("over the page colour") << "r14-0e1016" << true << false << false;
        QTest::newRow("transparent") << "r14" << false << false << false;
        QTest::newRow("all four, transparent") << "R14" << false << true << false;
        QTest::newRow("all four, over the page colour") << "R14-0e1016" << true << true << false;
        QTest::newRow("with the card's edge") << "r14-0e1016-0dffffff" << true << false << true;
    }
    void posterCutAndRoundedForItsCard() {
        QFETCH(QString, corners);
        QFETCH(bool, opaque);
        QFETCH(bool, bottomRounded);
        QFETCH(bool, edge);
        TempUserDirs dirs;
        LocalImageCacheService cache;
        CachedImageProvider provider(cache);
        ImageServer server;
        // 342 x 513 decodes to 100 x 150 to cover 100 x 120, then loses 15 rows top and bottom.
        Answers answers;
        answers.request(provider, imageId(QStringLiteral("100x120/") + corners,
                                          server.url(QStringLiteral("/large/corners.png"))));
        QVERIFY(waitUntil([&] { return answers.allDone(); }));
        QCOMPARE(answers.responses.front()->errorString(), QString());
        const QImage image = answers.image(0);
        QCOMPARE(image.size(), QSize(100, 120));
        QCOMPARE(image.hasAlphaChannel(), !opaque);
        const QColor picture(Qt::darkCyan);
        const QColor outside = opaque ? QColor(0x0E, 0x10, 0x16) : QColor(Qt::transparent);
        auto at = [&](int x, int y) { return image.pixelColor(x, y).toRgb(); };
        for (const QPoint& corner : {QPoint(0, 0), QPoint(99, 0), QPoint(2, 2), QPoint(97, 2)}) {
            QCOMPARE(at(corner.x(), corner.y()).rgba(), outside.rgba());
        }
        for (const QPoint& inside :
             {QPoint(50, 1), QPoint(1, 60), QPoint(14, 14), QPoint(50, 119), QPoint(14, 105)}) {
            QCOMPARE(at(inside.x(), inside.y()).rgba(), picture.rgba());
        }
        // White at 13/255 over the picture.
        auto over = [&](int channel) { return channel + (255 - channel) * 13 / 255.0; };
        for (const QPoint& line : {QPoint(50, 0), QPoint(0, 60), QPoint(99, 60)}) {
            const QColor c = at(line.x(), line.y());
            if (!edge) {
                QCOMPARE(c.rgba(), picture.rgba());
                continue;
            }
            QVERIFY2(std::abs(c.red() - over(picture.red())) <= 1 &&
                         std::abs(c.green() - over(picture.green())) <= 1 &&
                         std::abs(c.blue() - over(picture.blue())) <= 1,
                     qPrintable(c.name()));
        }
        for (const QPoint& bottom :
             {QPoint(1, 119), QPoint(98, 119), QPoint(2, 117), QPoint(97, 117)}) {
            QCOMPARE(at(bottom.x(), bottom.y()).rgba(),
                     bottomRounded ? outside.rgba() : picture.rgba());
        }
        // A rounded cut is its own picture: the plain one at that size is decoded apart.
        Answers plain;
        plain.request(provider, imageId(QStringLiteral("100x120"),
                                        server.url(QStringLiteral("/large/corners.png"))));
        QVERIFY(waitUntil([&] { return plain.allDone(); }));
        QCOMPARE(plain.image(0).size(), QSize(100, 150));
        QCOMPARE(provider.decodeCount(), 2);
    }

    // A grid scrolled through many posters keeps no more of them than the card pictures'
    // budget, and the banner's backdrop decoded before them is still kept after.
    void postersKeptWithinTheirBudgetWhileTheBackdropStays() {
        TempUserDirs dirs;
        LocalImageCacheService cache;
        CachedImageProvider provider(cache);
        ImageServer server;
        // Already in the disk cache: only the decodes and what they keep are in question.
        auto cached = [&](const QString& url, const QString& bucket, int w, int h) {
            const QString path = LocalImageCacheService::cacheFileFor(url, bucket);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(png(w, h));
            }
        };
        const QString backdrop = server.url(QStringLiteral("/png/backdrop"));
        cached(backdrop, QStringLiteral("backdrops"), 1280, 720);
        const QString backdropId = QStringLiteral("backdrops/1280x720/") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(backdrop));
        {
            Answers shown;
            shown.request(provider, backdropId);
            QVERIFY(waitUntil([&] { return shown.allDone(); }));
            QCOMPARE(shown.image(0).size(), QSize(1280, 720));
        }
        QCOMPARE(provider.decodeCount(), 1);

        // 120 posters of 180 x 270 (190 KiB each decoded): over three times the budget.
        constexpr int kPosters = 120;
        QStringList posters;
        for (int i = 0; i < kPosters; ++i) {
            posters << server.url(QStringLiteral("/png/poster%1").arg(i));
            cached(posters.last(), QStringLiteral("posters"), 180, 270);
        }
        const int returnsBefore = freedMemoryReturns();
        int heldKiB = 0;
        for (const QString& url : posters) {
            // One card at a time, released when it scrolls away.
            Answers card;
            card.request(provider, imageId(QStringLiteral("180x270"), url));
            QVERIFY(waitUntil([&] { return card.allDone(); }));
            QCOMPARE(card.image(0).size(), QSize(180, 270));
            const CachedImageProvider::KeptPictures kept = provider.kept();
            QVERIFY2(kept.cardKiB <= CachedImageProvider::kCardPicturesKeptKiB,
                     qPrintable(QString::number(kept.cardKiB)));
            heldKiB = std::max(heldKiB, kept.cardKiB);
        }
        QCOMPARE(provider.decodeCount(), 1 + kPosters);
        // The pages of the posters pushed out go back to the system once the decodes stop.
        QTRY_VERIFY(freedMemoryReturns() > returnsBefore);
        // The budget was used, not left empty.
        QVERIFY(heldKiB > CachedImageProvider::kCardPicturesKeptKiB / 2);
        const CachedImageProvider::KeptPictures kept = provider.kept();
        QCOMPARE(kept.largePictures, 1);
        QVERIFY(kept.cardPictures < kPosters / 3);

        // The backdrop and the last poster come from the store; the first poster, pushed
        // out long ago, is decoded again.
        Answers again;
        again.request(provider, backdropId);
        again.request(provider, imageId(QStringLiteral("180x270"), posters.last()));
        QVERIFY(waitUntil([&] { return again.allDone(); }));
        QCOMPARE(provider.decodeCount(), 1 + kPosters);
        Answers first;
        first.request(provider, imageId(QStringLiteral("180x270"), posters.first()));
        QVERIFY(waitUntil([&] { return first.allDone(); }));
        QCOMPARE(provider.decodeCount(), 2 + kPosters);
        QCOMPARE(server.hits(QStringLiteral("/png/backdrop")), 0);
    }

    // The cards' rating pill: drawn at the size asked for, its star gold in the star's place
    // at any scale, its corners clear and its middle black at 52 %.
    void ratingPillDrawnAtTheSizeAskedFor_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("a card's pill") << QSize(48, 24) << QSize(48, 24);
        QTest::newRow("twice as dense a screen") << QSize(96, 48) << QSize(96, 48);
        QTest::newRow("no size: the pill's own") << QSize() << QSize(48, 24);
        QTest::newRow("too wide a size") << QSize(5000, 24) << QSize(512, 24);
    }
    void ratingPillDrawnAtTheSizeAskedFor() {
        QFETCH(QSize, asked);
        QFETCH(QSize, drawn);
        BadgeArtProvider provider;
        QSize size;
        const QImage pill = provider.requestImage(QStringLiteral("rating-pill"), &size, asked);
        QCOMPARE(pill.size(), drawn);
        QCOMPARE(size, drawn);
        QCOMPARE(qAlpha(pill.pixel(0, 0)), 0);
        const qreal scale = drawn.height() / 24.0;
        // Between the star and the end cap: the fill alone.
        const QRgb middle = pill.pixel(int(30 * scale), drawn.height() / 2);
        QVERIFY2(std::abs(qAlpha(middle) - 133) <= 3, qPrintable(QString::number(qAlpha(middle))));
        QCOMPARE(qRed(middle), 0);
        bool gold = false;
        for (int x = int(8 * scale); x < int(23 * scale) && !gold; ++x) {
            const QColor c = QColor::fromRgba(pill.pixel(x, drawn.height() / 2)).toRgb();
            gold = c.alpha() == 255 && c.red() > 240 && c.green() > 180 && c.blue() < 120;
        }
        QVERIFY(gold);
    }

    void unknownBadgeIsNoPicture_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("asked");
        QTest::newRow("another name") << QStringLiteral("other") << QSize(48, 24);
        QTest::newRow("a foot without its size")
            << QStringLiteral("card-foot/14-161920-0e1016") << QSize();
        QTest::newRow("a foot missing a colour")
            << QStringLiteral("card-foot/14-161920") << QSize(200, 60);
        QTest::newRow("a foot's colour not hex")
            << QStringLiteral("card-foot/14-16192g-0e1016") << QSize(200, 60);
        QTest::newRow("a foot's colour too long")
            << QStringLiteral("card-foot/14-161920ff-0e1016") << QSize(200, 60);
        QTest::newRow("a foot's radius negative")
            << QStringLiteral("card-foot/-14-161920-0e1016") << QSize(200, 60);
        QTest::newRow("a foot's radius absurd")
            << QStringLiteral("card-foot/9999-161920-0e1016") << QSize(200, 60);
    }
    void unknownBadgeIsNoPicture() {
        QFETCH(QString, id);
        QFETCH(QSize, asked);
        BadgeArtProvider provider;
        QSize size(-1, -1);
        QVERIFY(provider.requestImage(id, &size, asked).isNull());
    }

    void cardFootIsOpaqueWithItsBottomCornersCut_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("line");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("a card's foot") << QSize(178, 54) << 14 << 0 << QSize(178, 54);
        QTest::newRow("with the edge line") << QSize(178, 54) << 14 << 1 << QSize(178, 54);
        QTest::newRow("twice as dense a screen") << QSize(356, 108) << 28 << 2 << QSize(356, 108);
        QTest::newRow("too large a size") << QSize(9000, 54) << 14 << 0 << QSize(2048, 54);
    }
    void cardFootIsOpaqueWithItsBottomCornersCut() {
        QFETCH(QSize, asked);
        QFETCH(int, radius);
        QFETCH(int, line);
        QFETCH(QSize, drawn);
        BadgeArtProvider provider;
        QSize size;
        const QString edge = line > 0 ? QStringLiteral("-%1-0dffffff").arg(line) : QString();
        const QImage foot = provider.requestImage(
            QStringLiteral("card-foot/%1-161920-0e1016").arg(radius) + edge, &size, asked);
        QCOMPARE(foot.size(), drawn);
        QCOMPARE(size, drawn);
        // Opaque, so the scene draws it without blending.
        QVERIFY(!foot.hasAlphaChannel());
        const QRgb fill = qRgb(0x16, 0x19, 0x20);
        const QRgb page = qRgb(0x0e, 0x10, 0x16);
        const int w = drawn.width();
        const int h = drawn.height();
        // Square at the top, where it meets the poster's box; the bottom corners are the page.
        QCOMPARE(foot.pixel(line, 0), fill);
        QCOMPARE(foot.pixel(w - 1 - line, 0), fill);
        QCOMPARE(foot.pixel(0, h - 1), page);
        QCOMPARE(foot.pixel(w - 1, h - 1), page);
        QCOMPARE(foot.pixel(w / 2, h - 1 - line), fill);
        QCOMPARE(foot.pixel(line, h - radius - 1), fill);
        QCOMPARE(foot.pixel(w / 2, h / 2), fill);
        // The edge line down the sides and along the bottom, none across the top.
        const QRgb lined = qRgb(0x16 + (255 - 0x16) * 13 / 255, 0x19 + (255 - 0x19) * 13 / 255,
                                0x20 + (255 - 0x20) * 13 / 255);
        for (const QPoint& at :
             {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(line - 1, 0)}) {
            if (line == 0) {
                QVERIFY(at.x() < 0 || foot.pixel(at) == fill || foot.pixel(at) == page);
                continue;
            }
            const QRgb c = foot.pixel(at);
            QVERIFY2(std::abs(qRed(c) - qRed(lined)) <= 1 &&
                         std::abs(qGreen(c) - qGreen(lined)) <= 1 &&
                         std::abs(qBlue(c) - qBlue(lined)) <= 1,
                     qPrintable(QColor(c).name()));
        }
    }

    void oversizedPicturesAreRefusedUndecoded_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("20000 x 20000") << bmpClaiming(20000, 20000) << false;
        QTest::newRow("a side of 12000") << png(12000, 2) << false;
        QTest::newRow("9000 x 9000") << bmpClaiming(9000, 9000) << false;
        QTest::newRow("a poster") << png(342, 513) << true;
        QTest::newRow("a 4K backdrop's header") << bmpClaiming(3840, 2160) << true;
    }
    void oversizedPicturesAreRefusedUndecoded() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        TempUserDirs dirs;
        LocalImageCacheService cache;
        CachedImageProvider provider(cache);
        ImageServer server;
        // Already in the disk cache: nothing is fetched, only the decode is in question.
        const QString url = server.url(QStringLiteral("/png/picture"));
        const QString path = LocalImageCacheService::cacheFileFor(url, QStringLiteral("posters"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        Answers answers;
        answers.request(provider, imageId(QStringLiteral("160x240"), url));
        QVERIFY(waitUntil([&] { return answers.allDone(); }));
        QCOMPARE(server.hits(QStringLiteral("/png/picture")), 0);
        if (shown) {
            QCOMPARE(provider.decodeCount(), 1);
            return;
        }
        QCOMPARE(provider.decodeCount(), 0);
        QVERIFY(!answers.responses.front()->errorString().isEmpty());
        QVERIFY(answers.image(0).isNull());
    }
};

QTEST_MAIN(TestCachedImageProvider)
#include "tst_cached_image_provider.moc"
