// The image cache: file naming, where files go, and what a download must and must not store.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include "image_server.h"
#include "run_task.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/local_image_cache_service.h"
#include "test_env.h"

using corvane::LocalImageCacheService;
using corvane::test::ImageServer;
using corvane::test::pngBytes;
using namespace std::chrono_literals;

// Checks the cache at three levels: the static functions that turn a url and bucket into a file
// path, the downloads themselves against a local server, and the provider's parsing of image ids.
// Download tests create TempUserDirs first, since the cache root follows the environment it sets,
// and the cache after it. Most of them call getImage and hand the task to runTask, which yields
// the path, or an empty optional on failure; hit counts then show whether the network was used.
// One test uses the callback form, fetch, because it must not run an event loop.
class TestLocalImageCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // The names are a 64-bit hash read as a signed number and written in hexadecimal. For the
    // empty text the hash is 0xcbf29ce484222325; as it is at least 2^63 it reads as negative, and
    // 2^64 minus it gives the magnitude 340d631b7bdddcdb.
    void fileName_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // Below 2^63: plain hexadecimal, padded to 16 with "0".
        QTest::newRow("aa") << "aa"
                            << "089c4307b54596b7";
        // 2^63 or more: "-" and the magnitude; 17 characters are left as they are.
        QTest::newRow("abc") << "abc"
                             << "-18e05de6fabea8b5";
        // The empty text hashes to the offset basis, which is at least 2^63.
        QTest::newRow("empty") << ""
                               << "-340d631b7bdddcdb";
        QTest::newRow("a") << "a"
                           << "-509c23b379fe1374";
        QTest::newRow("url") << "https://image.tmdb.org/t/p/w342/x.jpg"
                             << "-12e55d3e6fcff53b";
        // 39231913392937 has 14 digits and gets two zeros. In the row after it the magnitude has
        // 14 digits too, but the "-" counts towards the 16, so only one zero is added.
        QTest::newRow("padded below 2^63") << "baa"
                                           << "0039231913392937";
        // A short negative text: the padding goes in front of the "-".
        QTest::newRow("padded above 2^63") << "b0a"
                                           << "0-66d8e6ed4efb76";
    }
    void fileName() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        // Compared with fixed names, not computed ones: if the naming changed, files already on
        // disk would no longer be found and would be downloaded again.
        QCOMPARE(LocalImageCacheService::fileNameFor(url), name);
    }

    void fileNameShapes() {
        // Every name is 16 characters of hexadecimal, or "-" and 16; a "-" may follow zeros.
        for (int i = 0; i < 2000; ++i) {
            const QString name = LocalImageCacheService::fileNameFor(QString::number(i));
            const bool negative = name.contains(QLatin1Char('-'));
            QVERIFY2(name.size() == 16 || (negative && name.size() == 17), qPrintable(name));
            if (negative) {
                // Whatever stands before the "-" must be padding: the number of zeros there has to
                // equal the index of the "-". For 0-66d8e6ed4efb76 both are 1, for a name that
                // starts with "-" both are 0.
                QVERIFY2(QStringView(name)
                                 .left(name.indexOf(QLatin1Char('-')))
                                 .count(QLatin1Char('0')) == name.indexOf(QLatin1Char('-')),
                         qPrintable(name));
            }
        }
    }

    // The extension is taken from the path alone, in lower case, and only if it is one of the
    // accepted picture types; anything else becomes .img.
    void extension_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("upper JPG with query") << "https://h.example/p/A.JPG?w=342&x=1"
                                              << ".jpg";
        QTest::newRow("jpeg") << "https://h.example/p/a.jpeg"
                              << ".jpeg";
        QTest::newRow("png") << "https://h.example/a.png"
                             << ".png";
        QTest::newRow("webp") << "https://h.example/a.WebP#frag"
                              << ".webp";
        QTest::newRow("gif") << "https://h.example/a.gif"
                             << ".img";
        QTest::newRow("png only in query") << "https://h.example/image?file=a.png"
                                           << ".img";
        QTest::newRow("png only in fragment") << "https://h.example/image#a.png"
                                              << ".img";
        QTest::newRow("no path") << "https://h.example"
                                 << ".img";
        // The unclosed bracket makes the url invalid, and even then a usable extension comes back.
        QTest::newRow("unparsable") << "http://[::1"
                                    << ".img";
    }
    void extension() {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QCOMPARE(LocalImageCacheService::extensionFor(url), extension);
    }

    void cacheRoot() {
        corvane::test::TempUserDirs dirs;
        // TempUserDirs has pointed APPDATA at its own folder, and a set APPDATA wins over the
        // per-user cache folder.
        QCOMPARE(LocalImageCacheService::cacheRoot(),
                 QDir(dirs.path()).filePath("Corvane/cache/images"));
        // An empty APPDATA counts as unset; the per-user cache folder is used, not /tmp.
        qputenv("APPDATA", "");
        QCOMPARE(LocalImageCacheService::cacheRoot(),
                 QDir(dirs.path()).filePath("cache/Corvane/cache/images"));
        qunsetenv("APPDATA");
        QCOMPARE(LocalImageCacheService::cacheRoot(),
                 QDir(dirs.path()).filePath("cache/Corvane/cache/images"));
    }

    void cachedFileServedWithoutNetwork() {
        corvane::test::TempUserDirs dirs;
        LocalImageCacheService cache;
        // A port nobody listens on: any network access would fail.
        const QString url = QStringLiteral("http://127.0.0.1:9/p/cached.jpg");
        const QString path = LocalImageCacheService::cacheFileFor(url, "posters");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes are PNG under a .jpg name. The cache returns the path all the same, as it does
        // not compare content with extension.
        file.write(pngBytes());
        file.close();
        const auto result = corvane::test::runTask(cache.getImage(url, "posters"));
        QCOMPARE(result, std::optional<QString>(path));
    }

    void downloadAndStore() {
        corvane::test::TempUserDirs dirs;
        ImageServer server;
        LocalImageCacheService cache;
        const QString url = server.url("/png/poster.png");
        const auto first = corvane::test::runTask(cache.getImage(url, "posters"));
        QVERIFY(first);
        QCOMPARE(*first, LocalImageCacheService::cacheFileFor(url, "posters"));
        QVERIFY(first->endsWith(".png"));
        QFile stored(*first);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), pngBytes());
        // The mask keeps only the group and other read bits; comparing with an empty set demands
        // that neither is on. The folder check after it covers others only.
        QCOMPARE(stored.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(*first).path()).permissions() & QFileDevice::ReadOther,
                 QFileDevice::Permissions());
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().header("accept"), QByteArray("image/*,*/*;q=0.8"));
        // Shown again: read from disk, no second request.
        QCOMPARE(corvane::test::runTask(cache.getImage(url, "posters")), first);
        QCOMPARE(server.hits("/png/poster.png"), 1);
        // The same URL in another bucket is a file of its own.
        const auto backdrop = corvane::test::runTask(cache.getImage(url, "backdrops"));
        QVERIFY(backdrop);
        QVERIFY(*backdrop != *first);
        QVERIFY(backdrop->contains("/backdrops/"));
        QCOMPARE(server.hits("/png/poster.png"), 2);
    }

    void emptyFileFetchedAgain() {
        corvane::test::TempUserDirs dirs;
        ImageServer server;
        LocalImageCacheService cache;
        const QString url = server.url("/png/empty-before.png");
        const QString path = LocalImageCacheService::cacheFileFor(url, "posters");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Opened and closed without writing, which leaves a file of 0 bytes. Such a file does not
        // count as cached.
        file.close();
        QCOMPARE(corvane::test::runTask(cache.getImage(url, "posters")),
                 std::optional<QString>(path));
        QCOMPARE(server.hits("/png/empty-before.png"), 1);
        QCOMPARE(QFileInfo(path).size(), pngBytes().size());
    }

    void refusedAnswers_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("text/html") << "/html/a.png";
        QTest::newRow("404") << "/missing/a.png";
        QTest::newRow("cut transfer") << "/cut/a.png";
        QTest::newRow("over the size limit") << "/big/a.png";
        QTest::newRow("over the size limit, no length") << "/endless/a.png";
        QTest::newRow("transfer trickles past the limit") << "/trickle/a.png";
        QTest::newRow("transfer never ends") << "/hang/a.png";
    }
    void refusedAnswers() {
        QFETCH(QString, path);
        corvane::test::TempUserDirs dirs;
        ImageServer server;
        // Small limits keep the rows short: more than 1024 bytes is too big, and a transfer that
        // is not done within 500 ms is given up.
        LocalImageCacheService cache(
            {.connectTimeout = 2s, .transferTimeout = 500ms, .maxBytes = 1024});
        const QString url = server.url(path);
        QCOMPARE(corvane::test::runTask(cache.getImage(url, "posters")), std::optional<QString>());
        // One hit: a failed download is not repeated within the same call.
        QCOMPARE(server.hits(path), 1);
        // The path is only computed here; if the bucket folder was never made, the listing below
        // is empty as well.
        const QString file = LocalImageCacheService::cacheFileFor(url, "posters");
        QVERIFY(!QFileInfo::exists(file));
        // Nothing, not even a half-written temporary file, is left in the bucket.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        // A later showing tries again.
        QCOMPARE(corvane::test::runTask(cache.getImage(url, "posters")), std::optional<QString>());
        QCOMPARE(server.hits(path), 2);
    }

    void untypedAnswerAccepted() {
        corvane::test::TempUserDirs dirs;
        ImageServer server;
        LocalImageCacheService cache;
        const QString url = server.url("/untyped/a.jpg");
        const auto result = corvane::test::runTask(cache.getImage(url, "posters"));
        QVERIFY(result);
        QVERIFY(result->endsWith(".jpg"));
        QCOMPARE(QFileInfo(*result).size(), pngBytes().size());
    }

    void nonHttpUrlsRefused_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "";
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("qrc") << "qrc:/qt/qml/Corvane/Main.qml";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png";
        QTest::newRow("no host") << "http:///a.png";
    }
    void nonHttpUrlsRefused() {
        QFETCH(QString, url);
        corvane::test::TempUserDirs dirs;
        LocalImageCacheService cache;
        QCOMPARE(corvane::test::runTask(cache.getImage(url, "posters")), std::optional<QString>());
        // Refused before anything is made on disk: not even the root folder exists. This can be
        // checked because each row gets fresh user folders.
        QVERIFY(!QFileInfo::exists(LocalImageCacheService::cacheRoot()));
    }

    void bucketCannotLeaveTheCache_data() {
        QTest::addColumn<QString>("bucket");
        QTest::newRow("parent") << "..";
        // The bucket becomes a folder name under the root. This one begins like a valid bucket,
        // but images/posters/../../x comes out as cache/x, beside the root.
        QTest::newRow("nested") << "posters/../../x";
        QTest::newRow("empty") << "";
    }
    void bucketCannotLeaveTheCache() {
        QFETCH(QString, bucket);
        corvane::test::TempUserDirs dirs;
        ImageServer server;
        LocalImageCacheService cache;
        QCOMPARE(corvane::test::runTask(cache.getImage(server.url("/png/a.png"), bucket)),
                 std::optional<QString>());
        // The url is one the server would answer, so the bucket alone causes the refusal, and it
        // comes before any request.
        QCOMPARE(server.requests.size(), 0);
    }

    void sameImageAtOnceDownloadedOnce() {
        corvane::test::TempUserDirs dirs;
        ImageServer server;
        LocalImageCacheService cache;
        const QString url = server.url("/slow/a.png");
        // QCoro tasks start running when they are called, so both requests are under way before
        // runTask waits for either. The slow answer keeps the first one unfinished while the
        // second asks, and the second has to join it.
        auto first = cache.getImage(url, "posters");
        auto second = cache.getImage(url, "posters");
        const auto a = corvane::test::runTask(std::move(first));
        const auto b = corvane::test::runTask(std::move(second));
        QVERIFY(a);
        QVERIFY2(b, "the second view got no image");
        QCOMPARE(*a, *b);
        QCOMPARE(server.hits("/slow/a.png"), 1);
    }

    // The write runs later on a pool thread: a change of the per-user folders meanwhile (a
    // new sign-in, a test's next case) must not split the path it returns from the folders
    // it makes.
    void aDownloadLandsWhereItWasAsked() {
        corvane::test::TempUserDirs dirs;
        ImageServer server;
        LocalImageCacheService cache;
        const QString url = server.url("/slow/moved.png");
        auto task = cache.getImage(url, "posters");
        // Computed while APPDATA still names the first folder; after the change below cacheFileFor
        // would give a path under elsewhere.
        const QString asked = LocalImageCacheService::cacheFileFor(url, "posters");
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        // The task has started, but its slow answer is handled only later, so the change falls
        // between asking and writing.
        qputenv("APPDATA", QFile::encodeName(elsewhere.path()));
        const auto path = corvane::test::runTask(std::move(task));
        // Put back before the checks, since a failing QCOMPARE leaves the function at once.
        qputenv("APPDATA", QFile::encodeName(dirs.path()));
        QCOMPARE(path, std::optional<QString>(asked));
        QCOMPARE(QFileInfo(asked).size(), pngBytes().size());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // Writes run on pool threads: several first images of a new bucket at once all land.
    void manyImagesAtOnceIntoANewBucket() {
        corvane::test::TempUserDirs dirs;
        ImageServer server;
        LocalImageCacheService cache;
        std::vector<QCoro::Task<std::optional<QString>>> tasks;
        for (int i = 0; i < 8; ++i) {
            // Eight different urls, so no call joins another, and the bucket folder does not exist
            // yet: any of the writes may be the one that makes it, and the others must cope.
            tasks.push_back(cache.getImage(server.url(QStringLiteral("/png/%1.png").arg(i)),
                                           QStringLiteral("profiles")));
        }
        for (auto& task : tasks) {
            const auto path = corvane::test::runTask(std::move(task));
            QVERIFY(path);
            QCOMPARE(QFileInfo(*path).size(), pngBytes().size());
        }
    }

    // The download, its answer and the write run off the asking thread: they end while that
    // thread is busy and turns no event loop (the UI thread making a screen). The server runs
    // on a thread of its own for this.
    void aDownloadEndsWhileTheAskingThreadIsBusy() {
        corvane::test::TempUserDirs dirs;
        QThread serverThread;
        QObject serverSide;
        serverSide.moveToThread(&serverThread);
        serverThread.start();
        std::unique_ptr<ImageServer> server;
        // The server has to be created on the thread whose event loop will serve it. The blocking
        // call returns only when the pointer is set, so it can be used right after.
        QMetaObject::invokeMethod(
            &serverSide, [&] { server = std::make_unique<ImageServer>(); },
            Qt::BlockingQueuedConnection);
        // A failed check returns early, so the shutdown sits in a guard. The order counts: the
        // server is destroyed on its own thread while the loop still runs, then the loop is told
        // to quit, and wait() makes sure the thread has ended before serverThread is destroyed,
        // which a running QThread does not survive.
        const auto stopServer = qScopeGuard([&] {
            QMetaObject::invokeMethod(
                &serverSide, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
            serverThread.quit();
            serverThread.wait();
        });
        const QString url = server->url("/png/busy.png");
        QSemaphore answered;
        std::optional<QString> path;
        {
            // This scope destroys the cache before the guard stops the server and before path and
            // answered, which the callback refers to, go away.
            LocalImageCacheService cache;
            cache.fetch(url, "posters", [&](std::optional<QString> got) {
                // The path is stored before the release, so the waiting thread finds it complete
                // once it wakes.
                path = std::move(got);
                answered.release();
            });
            // Blocks this thread without turning its event loop. If any step of the download
            // needed that loop, nothing would be released and the wait would end after 30 s with a
            // failure.
            QVERIFY(answered.tryAcquire(1, 30000));
        }
        QCOMPARE(path,
                 std::optional<QString>(LocalImageCacheService::cacheFileFor(url, "posters")));
        QCOMPARE(QFileInfo(*path).size(), pngBytes().size());
    }

    void providerIdRoundTrip_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "https://image.tmdb.org/t/p/w342/abc.jpg";
        // The %2F in the url is encoded once more to %252F and the # to %23. Decoding exactly once
        // must give the original back; a second decoding would turn the %2F into a slash.
        QTest::newRow("query and fragment") << "https://h.example/a b.png?x=1&y=%2F#frag";
        QTest::newRow("percent and plus") << "https://h.example/100%25+x.jpg";
    }
    void providerIdRoundTrip() {
        QFETCH(QString, url);
        // As CachedPosterImage builds it, and as the QML engine hands the id to the provider.
        const QString source =
            "image://cached/posters/" + QString::fromUtf8(QUrl::toPercentEncoding(url));
        const QUrl asUrl(source);
        // In the source, cached is the authority and names the provider, so the id is the path
        // without its leading slash: posters/ and then the encoded url.
        const QString id = asUrl.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        const auto parsed = corvane::CachedImageProvider::parseId(id);
        QVERIFY(parsed);
        QCOMPARE(parsed->bucket, QStringLiteral("posters"));
        QCOMPARE(parsed->url, url);
        QVERIFY(!parsed->size.isValid());

        // The optional segments stand between bucket and url: first the size as width x height,
        // then the corners.
        const QUrl sized("image://cached/posters/112x160/" +
                         QString::fromUtf8(QUrl::toPercentEncoding(url)));
        const auto withSize = corvane::CachedImageProvider::parseId(
            sized.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1));
        QVERIFY(withSize);
        QCOMPARE(withSize->url, url);
        QCOMPARE(withSize->size, QSize(112, 160));
        QCOMPARE(withSize->corners.radius, 0);

        // r14-0e1016 is the radius 14 and the colour outside the corners as rrggbb.
        const QUrl rounded("image://cached/posters/112x160/r14-0e1016/" +
                           QString::fromUtf8(QUrl::toPercentEncoding(url)));
        const auto withCorners = corvane::CachedImageProvider::parseId(
            rounded.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1));
        QVERIFY(withCorners);
        QCOMPARE(withCorners->url, url);
        QCOMPARE(withCorners->size, QSize(112, 160));
        QCOMPARE(withCorners->corners.radius, 14);
        QCOMPARE(withCorners->corners.outside, QColor(0x0E, 0x10, 0x16));

        QVERIFY(!withCorners->corners.edge.isValid());

        // The second colour is the edge and has its alpha first: 0dffffff is alpha 0x0d = 13 with
        // white.
        const auto withEdge =
            corvane::CachedImageProvider::parseId("posters/112x160/r14-0e1016-0dffffff/" +
                                                  QString::fromUtf8(QUrl::toPercentEncoding(url)));
        QVERIFY(withEdge);
        QCOMPARE(withEdge->url, url);
        QCOMPARE(withEdge->corners.outside, QColor(0x0E, 0x10, 0x16));
        QCOMPARE(withEdge->corners.edge, QColor(255, 255, 255, 13));

        const auto transparentCorners = corvane::CachedImageProvider::parseId(
            "posters/112x160/r9/" + QString::fromUtf8(QUrl::toPercentEncoding(url)));
        QVERIFY(transparentCorners);
        QCOMPARE(transparentCorners->corners.radius, 9);
        QVERIFY(!transparentCorners->corners.outside.isValid());
        QVERIFY(!transparentCorners->corners.all);

        // A capital R is read like r, with a radius after it, but sets corners.all.
        const auto allCorners = corvane::CachedImageProvider::parseId(
            "posters/390x585/R22/" + QString::fromUtf8(QUrl::toPercentEncoding(url)));
        QVERIFY(allCorners);
        QCOMPARE(allCorners->size, QSize(390, 585));
        QCOMPARE(allCorners->corners.radius, 22);
        QVERIFY(allCorners->corners.all);
    }

    // The url part, where there is one, is the same well-formed encoded url, so each row fails
    // only for what its name says.
    void providerIdMalformed_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("no bucket") << "/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("no url part") << "posters";
        QTest::newRow("bad size") << "posters/axb/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("huge size") << "posters/99999x99999/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("extra segment") << "posters/1x1/x/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("two extra segments") << "posters/1x1/r4/r4/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("radius not a number") << "posters/1x1/rx/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("negative radius") << "posters/1x1/r-4/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("huge radius") << "posters/1x1/r9999/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("colour not hex") << "posters/1x1/r4-zz0000/https%3A%2F%2Fh%2Fa.png";
        // QColor itself can read three-digit and named colours; the id takes only the six-digit
        // form here.
        QTest::newRow("short colour") << "posters/1x1/r4-0e1/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("named colour") << "posters/1x1/r4-red/https%3A%2F%2Fh%2Fa.png";
        // The outside colour takes six digits and the edge eight, so one cannot stand in for the
        // other.
        QTest::newRow("an edge without its alpha")
            << "posters/1x1/r4-0e1016-0e1016/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("edge not hex") << "posters/1x1/r4-0e1016-0dffffzz/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("three colours")
            << "posters/1x1/r4-0e1016-0dffffff-0dffffff/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("another corner letter") << "posters/1x1/q4/https%3A%2F%2Fh%2Fa.png";
        QTest::newRow("both corner letters") << "posters/1x1/rR4/https%3A%2F%2Fh%2Fa.png";
    }
    void providerIdMalformed() {
        QFETCH(QString, id);
        // One bad segment refuses the whole id; nothing falls back to a default.
        QVERIFY(!corvane::CachedImageProvider::parseId(id));
    }
};

// Runs with a QCoreApplication only: the network gets its event loop, and no display is needed.
QTEST_GUILESS_MAIN(TestLocalImageCache)
#include "tst_local_image_cache.moc"
