// The media engine's library, opened on first use: a library that is not there makes every
// entry point fail as libmpv reports failures (null handle, error codes, no events), with
// one warning and no crash; and the start check finds the library file without opening it.

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/mpv/mpv_engine.h"
#include "platform/mpv/mpv_library.h"

namespace {

// A name that no search should find. The cases look for it in the warning and in the error texts.
constexpr const char* kMissing = "libcorvane-no-such-engine.so.2";

// The first bytes of an ELF shared object header of the given class and machine.
QByteArray elfHeader(unsigned char elfClass, quint16 machine) {
    // Only the fields that tell one library from another are filled; the rest of the 64 bytes stay
    // zero. The class is 1 for 32-bit and 2 for 64-bit; the type sits at offset 16 and the machine
    // at 18.
    QByteArray head(64, '\0');
    head[0] = 0x7f;
    head[1] = 'E';
    head[2] = 'L';
    head[3] = 'F';
    head[4] = static_cast<char>(elfClass);
    head[5] = 1;             // little endian
    head[6] = 1;             // version
    const quint16 type = 3;  // ET_DYN
    std::memcpy(head.data() + 16, &type, sizeof type);
    std::memcpy(head.data() + 18, &machine, sizeof machine);
    return head;
}

// A short write counts as failure. An empty array writes 0 of 0 bytes and succeeds, which is how
// the empty library file is made.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// The order of the slots matters, and Qt Test runs them as declared. The library's name and the
// outcome of the first load hold for the whole process: initTestCase sets a missing name, the
// first case triggers the only load attempt, and the next two depend on its failure. The locate
// rows come last and only search for files, so they can still find the real library.
class TestMpvLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void missingLibraryFailsEveryCall();
    void engineReportsMissingLibrary();
    void fileNameIsFixedOnceTried();
    void locate_data();
    void locate();

private:
    // Holds the files planted by locate_data, so it has to outlive all the rows.
    QTemporaryDir m_dir;
    QString m_realLibrary;
};

void TestMpvLibrary::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Found before anything opens it: this program then runs with a name that is nowhere.
    const auto real = corvane::mpv::locateLibrary(corvane::mpv::kLibraryFileName);
    // The program needs a real libmpv on the machine. Without one this fails, and Qt Test then
    // runs none of the cases.
    QVERIFY2(real.error.isEmpty(), qPrintable(real.error));
    m_realLibrary = real.path;
    // Accepted only because nothing has tried to load the library yet; fileNameIsFixedOnceTried
    // shows the refusal afterwards.
    QVERIFY(corvane::mpv::setLibraryFileName(kMissing));
}

void TestMpvLibrary::missingLibraryFailsEveryCall() {
    // Announced before the call that logs it. It covers one message, and the case fails if that
    // message never comes.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(
            QStringLiteral("libmpv could not be loaded: .*%1").arg(QLatin1String(kMissing))));
    QCOMPARE(mpv_create(), nullptr);
    QVERIFY(!corvane::mpv::loadLibrary());
    QVERIFY2(corvane::mpv::libraryError().contains(QLatin1String(kMissing)),
             qPrintable(corvane::mpv::libraryError()));

    // Calls that a caller might still make: each fails, none crashes; no second warning.
    QCOMPARE(mpv_initialize(nullptr), int(MPV_ERROR_UNINITIALIZED));
    QCOMPARE(mpv_set_option_string(nullptr, "config", "no"), int(MPV_ERROR_UNINITIALIZED));
    const char* command[] = {"loadfile", "x", nullptr};
    QCOMPARE(mpv_command_async(nullptr, 1, command), int(MPV_ERROR_UNINITIALIZED));
    QCOMPARE(mpv_get_property_string(nullptr, "volume"), nullptr);
    QCOMPARE(mpv_client_api_version(), 0UL);
    QVERIFY(mpv_error_string(MPV_ERROR_NOMEM) != nullptr);
    // The event is never null, even without a library, so a loop that reads event_id unchecked
    // sees "no event" and goes on.
    const mpv_event* event = mpv_wait_event(nullptr, 0);
    QVERIFY(event != nullptr);
    QCOMPARE(event->event_id, MPV_EVENT_NONE);
    // Starts as null so that the check below shows that a failed creation leaves no handle behind.
    mpv_render_context* context = nullptr;
    QVERIFY(mpv_render_context_create(&context, nullptr, nullptr) < 0);
    QCOMPARE(context, nullptr);
    QCOMPARE(mpv_render_context_update(nullptr), quint64(0));
    // These return nothing, so coming back without a crash is the whole check.
    mpv_terminate_destroy(nullptr);
    mpv_render_context_free(nullptr);
    mpv_free(nullptr);
}

void TestMpvLibrary::engineReportsMissingLibrary() {
    // The warning comes from the engine's constructor, so it has to be expected before the object
    // exists.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("mpv_create failed")));
    corvane::MpvEngine engine;
    QCOMPARE(engine.errorText(), QStringLiteral("Nao foi possivel iniciar o reprodutor de video."));
}

void TestMpvLibrary::fileNameIsFixedOnceTried() {
    // Even the proper name is refused after an attempt, and the name in use stays as it was.
    QVERIFY(!corvane::mpv::setLibraryFileName(corvane::mpv::kLibraryFileName));
    QCOMPARE(corvane::mpv::libraryFileName(), QByteArray(kMissing));
}

void TestMpvLibrary::locate_data() {
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QString>("libraryPath");  // LD_LIBRARY_PATH for the search
    QTest::addColumn<QString>("foundPath");    // empty: not found
    QTest::addColumn<QString>("error");        // part of the error text

    const QString dir = m_dir.path();
    QVERIFY(writeFile(dir + QStringLiteral("/libtext.so.1"), "not a library\n"));
    QVERIFY(writeFile(dir + QStringLiteral("/libarm32.so.1"), elfHeader(1, 40)));
    QVERIFY(writeFile(dir + QStringLiteral("/libempty.so.1"), QByteArray()));
    // Gives the real library a second place under its usual name, so the search path can be seen
    // to win.
    QVERIFY(QFile::link(m_realLibrary,
                        dir + QStringLiteral("/") + QLatin1String(corvane::mpv::kLibraryFileName)));

    QTest::newRow("the engine, by name")
        << QByteArray(corvane::mpv::kLibraryFileName) << QString() << m_realLibrary << QString();
    // The path expected is the link's own, not the file it points to: the search does not resolve
    // links.
    QTest::newRow("LD_LIBRARY_PATH first")
        << QByteArray(corvane::mpv::kLibraryFileName) << dir
        << dir + QStringLiteral("/") + QLatin1String(corvane::mpv::kLibraryFileName) << QString();
    QTest::newRow("a file path") << QFile::encodeName(m_realLibrary) << QString() << m_realLibrary
                                 << QString();
    QTest::newRow("nowhere") << QByteArray(kMissing) << dir << QString() << "was not found";
    QTest::newRow("a missing file path") << QFile::encodeName(dir + QStringLiteral("/libno.so"))
                                         << QString() << QString() << "was not found";
    QTest::newRow("text") << QByteArray("libtext.so.1") << dir << QString()
                          << "is not a shared library";
    QTest::newRow("another machine")
        << QByteArray("libarm32.so.1") << dir << QString() << "is not a shared library";
    QTest::newRow("empty") << QByteArray("libempty.so.1") << dir << QString()
                           << "is not a shared library";
}

void TestMpvLibrary::locate() {
    QFETCH(QByteArray, fileName);
    QFETCH(QString, libraryPath);
    QFETCH(QString, foundPath);
    QFETCH(QString, error);

    // Kept apart from the value, because an unset variable and an empty one both read as an empty
    // array.
    const QByteArray saved = qgetenv("LD_LIBRARY_PATH");
    const bool hadPath = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
    if (libraryPath.isEmpty()) {
        qunsetenv("LD_LIBRARY_PATH");
    } else {
        qputenv("LD_LIBRARY_PATH", QFile::encodeName(libraryPath));
    }
    const auto found = corvane::mpv::locateLibrary(fileName);
    // Restored before the first comparison: a failing QCOMPARE leaves the function at once, and
    // the changed path would carry over to the next rows.
    if (hadPath) {
        qputenv("LD_LIBRARY_PATH", saved);
    } else {
        qunsetenv("LD_LIBRARY_PATH");
    }

    QCOMPARE(found.path, foundPath);
    // A row expects either a path with no error, or an empty path with an error containing the
    // given words.
    if (error.isEmpty()) {
        QVERIFY2(found.error.isEmpty(), qPrintable(found.error));
    } else {
        QVERIFY2(found.error.contains(error), qPrintable(found.error));
    }
}

// No GUI application is created, so this program needs no display.
QTEST_GUILESS_MAIN(TestMpvLibrary)
#include "tst_mpv_library.moc"
