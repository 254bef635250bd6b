// CachedPosterImage offscreen: what it shows while loading, after loading and on failure,
// and that only a new url or bucket reloads it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "image_server.h"
#include "qml_env.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/local_image_cache_service.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;

// Puts the component in an offscreen window, feeds it from a local image server and reads back its
// phase, its loaders and its image item. Each test builds a View, which holds the user folders,
// cache, engine, provider and window for that case. Two counters tell reloads apart: the
// provider's request count shows that a picture was asked for, the server's hits that it was also
// downloaded.
class TestCachedPosterImage : public QObject {
    Q_OBJECT

    struct View {
        // Order matters: members are built from top to bottom and destroyed in reverse. The
        // folders come first so that they outlast the cache, and the cache comes before the engine
        // whose provider is handed a pointer to it.
        std::unique_ptr<TempUserDirs> dirs = std::make_unique<TempUserDirs>();
        std::unique_ptr<LocalImageCacheService> cache = std::make_unique<LocalImageCacheService>();
        std::unique_ptr<QQmlApplicationEngine> engine = makeQmlEngine();
        CachedImageProvider* provider = installImageProviders(*engine, cache.get());
        QQuickWindow window;
        QQuickItem* poster = nullptr;

        explicit View(const QVariantMap& props) {
            window.resize(300, 300);
            auto* object = createComponent(*engine, "CachedPosterImage", props);
            poster = qobject_cast<QQuickItem*>(object);
            if (poster) {
                // This sets only the visual parent. The window does not own the item, so the
                // destructor below has to delete it.
                poster->setParentItem(window.contentItem());
            }
        }
        ~View() { delete poster; }
        QString phase() const { return poster->property("phase").toString(); }
        bool loaderActive(const char* name) const {
            QObject* loader = findByName(poster, QString::fromLatin1(name));
            return loader && loader->property("active").toBool();
        }
        QObject* image() const { return findByName(poster, "posterImage"); }
    };

private Q_SLOTS:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void fitAloneDoesNotReloadUrlDoes() {
        ImageServer server;
        View view({{"url", server.url("/large/a.png")},
                   {"bucket", "posters"},
                   {"width", 100},
                   {"height", 150}});
        QVERIFY(view.poster);
        QVERIFY(waitUntil([&] { return view.phase() == "ready"; }));
        QVERIFY(!view.loaderActive("posterSkeleton"));
        QVERIFY(!view.loaderActive("posterPlaceholder"));
        const int requestsWhenShown = view.provider->requestCount();
        // The first load may ask the provider more than once, so its count is a baseline and later
        // checks look only at what is added.
        QVERIFY(requestsWhenShown >= 1);
        // Decoded at the shown size, not at the file's 342 x 513.
        const QSize decoded = view.image()->property("implicitWidth").toInt() > 0
                                  ? QSize(view.image()->property("implicitWidth").toInt(),
                                          view.image()->property("implicitHeight").toInt())
                                  : QSize();
        // The upper bound rules out a full-size decode, which would be 342 wide. Without an
        // implicitWidth above 0 the QSize is the default one, with width -1, and the lower bound
        // fails.
        QVERIFY2(decoded.width() >= 100 && decoded.width() < 200,
                 qPrintable(QString::number(decoded.width())));
        QVERIFY(decoded.height() >= 150 && decoded.height() < 300);
        // Covering: at least the box in both directions.
        QVERIFY(view.image()->property("width").toReal() >= 100.0);
        QVERIFY(view.image()->property("height").toReal() >= 150.0);

        view.poster->setProperty("fit", 1);  // Image.PreserveAspectFit
        // Contained: the whole 2:3 picture inside the 100 x 150 box.
        QTRY_COMPARE(view.image()->property("width").toReal(), 100.0);
        // The box has the picture's own shape, 100 x 513 / 342 = 150, so containing it leaves no
        // empty band.
        QCOMPARE(view.image()->property("height").toReal(), 150.0);
        QCOMPARE(view.phase(), QStringLiteral("ready"));

        // A reload for the fit would have asked the provider before the new url does, and the
        // new url's slow answer comes long after that: so a's count is final once b is shown.
        view.poster->setProperty("url", server.url("/slow/b.png"));
        // The old picture was already ready, so loading has to be seen first; otherwise the wait
        // for ready below could end on a's state. The slow answer leaves time to see it.
        QVERIFY(waitUntil([&] { return view.phase() == "loading"; }));
        QVERIFY(view.loaderActive("posterSkeleton"));
        QVERIFY(waitUntil([&] { return view.phase() == "ready"; }));
        QVERIFY(!view.loaderActive("posterSkeleton"));
        QCOMPARE(view.provider->requestCount(), requestsWhenShown + 1);
        QCOMPARE(server.hits("/large/a.png"), 1);
        QCOMPARE(server.hits("/slow/b.png"), 1);
        const int requestsForB = view.provider->requestCount();

        // A new bucket is a new file: it loads again.
        view.poster->setProperty("bucket", "backdrops");
        // The phase can still be the ready of the old bucket, so the wait also needs the request
        // count to have grown.
        QVERIFY(waitUntil([&] {
            return view.provider->requestCount() > requestsForB && view.phase() == "ready";
        }));
        QCOMPARE(server.hits("/slow/b.png"), 2);
    }

    void pictureSmallerThanItsBoxIsScaledAndClipped_data() {
        QTest::addColumn<int>("fit");
        QTest::addColumn<bool>("clipped");
        QTest::newRow("cover") << 2 << true;     // Image.PreserveAspectCrop
        QTest::newRow("contain") << 1 << false;  // Image.PreserveAspectFit
    }
    // The 342 x 513 picture in a square box: covering scales by 600 / 342 to 600 x 900, containing
    // by 600 / 513 to 400 x 600. Only the first overhangs the box and has to be clipped.
    void pictureSmallerThanItsBoxIsScaledAndClipped() {
        QFETCH(int, fit);
        QFETCH(bool, clipped);
        ImageServer server;
        // The file is 342 x 513: never decoded larger, so it is scaled into the box here.
        View view({{"url", server.url("/large/small.png")},
                   {"bucket", "posters"},
                   {"fit", fit},
                   {"width", 600},
                   {"height", 600}});
        QVERIFY(view.poster);
        QVERIFY(waitUntil([&] { return view.phase() == "ready"; }));
        const auto* image = qobject_cast<QQuickItem*>(view.image());
        QCOMPARE(image->implicitWidth(), 342.0);
        if (clipped) {
            QCOMPARE(image->width(), 600.0);
            QVERIFY(image->height() > 600.0);
        } else {
            QCOMPARE(image->height(), 600.0);
            QVERIFY(image->width() < 600.0);
        }
        QCOMPARE(view.poster->clip(), clipped);
    }

    void placeholderCases_data() {
        QTest::addColumn<QString>("path");  // empty: no url at all
        QTest::newRow("no url") << QString();
        QTest::newRow("not an image") << "/html/a.png";
        QTest::newRow("not found") << "/missing/a.png";
    }
    void placeholderCases() {
        QFETCH(QString, path);
        ImageServer server;
        const QString url = path.isEmpty() ? QString() : server.url(path);
        View view({{"url", url},
                   {"bucket", "posters"},
                   {"placeholderIcon", "live_tv"},
                   {"width", 80},
                   {"height", 120}});
        QVERIFY(view.poster);
        QVERIFY(waitUntil([&] { return view.loaderActive("posterPlaceholder"); }));
        QVERIFY(!view.loaderActive("posterSkeleton"));
        QVERIFY(!view.image()->property("visible").toBool());
        // With no url there is nothing to ask for, so the provider must not be called at all.
        if (path.isEmpty()) {
            QCOMPARE(view.provider->requestCount(), 0);
        }
    }

    // Plants a bad file where the cache will look. The view has to exist before cacheFileFor is
    // called, because its temporary folders decide the path; its empty url keeps anything from
    // loading until the file is in place.
    void undecodableCachedFileShowsPlaceholder() {
        ImageServer server;
        View view({{"url", QString()}, {"width", 80}, {"height", 120}});
        QVERIFY(view.poster);
        const QString url = server.url("/png/broken.png");
        // The view was given no bucket, so the planted file is found only if the component falls
        // back to posters.
        const QString path = LocalImageCacheService::cacheFileFor(url, "posters");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content must not be empty: an empty file would count as not cached and be
        // downloaded.
        file.write("this is not a picture");
        file.close();
        view.poster->setProperty("url", url);
        QVERIFY(waitUntil([&] { return view.phase() == "failed"; }));
        QVERIFY(view.loaderActive("posterPlaceholder"));
        // A file with content is taken as cached, and failing to decode it does not start a
        // download.
        QCOMPARE(server.hits("/png/broken.png"), 0);
        QVERIFY(QFileInfo::exists(path));  // kept, not removed
    }
};

QTEST_MAIN(TestCachedPosterImage)
#include "tst_cached_poster_image.moc"
