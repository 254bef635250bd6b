// The tree keeps its shape: includes point down the layers only, and every C++ file is
// in the repository's clang-format style.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kSourceRoot = QStringLiteral(CORVANE_SOURCE_DIR);

// The layers of src/, lowest first. A file may include headers of its own layer and
// of the layers beneath it. Files directly in src/ (the entry point and the app root)
// stand above everything.
const QHash<QString, int>& layerRanks() {
    static const QHash<QString, int> ranks = {
        {QStringLiteral("utils"), 0},        {QStringLiteral("model"), 1},
        {QStringLiteral("platform"), 1},     {QStringLiteral("service"), 2},
        {QStringLiteral("cast"), 2},         {QStringLiteral("controller"), 3},
        {QStringLiteral("view"), 4},         {QStringLiteral("widget"), 4},
        {QStringLiteral("demo"), 4},         {QStringLiteral("version_update"), 4},
        {QStringLiteral("aspect_ratio"), 4}, {QStringLiteral("import_m3u"), 4},
        {QStringLiteral("onboarding"), 4},
    };
    return ranks;
}
constexpr int kRootRank = 5;

QStringList filesUnder(const QString& dir, const QStringList& patterns) {
    QStringList files;
    QDirIterator it(dir, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    files.sort();
    return files;
}

struct Include {
    QString path;
    int line = 0;
};

QList<Include> quotedIncludes(const QString& file) {
    static const QRegularExpression pattern(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    QList<Include> includes;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return includes;
    }
    int line = 0;
    while (!f.atEnd()) {
        ++line;
        const auto match = pattern.match(QString::fromUtf8(f.readLine()));
        if (match.hasMatch()) {
            includes.append({match.captured(1), line});
        }
    }
    return includes;
}

// The rank of a path relative to src/, or -1 when its first folder is no known layer.
int rankOf(const QString& relative) {
    const int slash = relative.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        return kRootRank;
    }
    return layerRanks().value(relative.left(slash), -1);
}

// Every include problem in the files under src/, one line each.
QStringList layerViolations(const QString& srcRoot) {
    QStringList problems;
    const QDir src(srcRoot);
    for (const QString& file :
         filesUnder(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")})) {
        const QString relative = src.relativeFilePath(file);
        const int own = rankOf(relative);
        if (own < 0) {
            problems << QStringLiteral("%1: lies in no known layer").arg(relative);
            continue;
        }
        const QString ownDir = QFileInfo(file).absolutePath();
        for (const Include& include : quotedIncludes(file)) {
            const QString where = QStringLiteral("%1:%2").arg(relative).arg(include.line);
            if (!include.path.contains(QLatin1Char('/'))) {
                // A bare name must be a neighbour: every source folder is on the include
                // path, so a bare name could otherwise reach any layer unseen.
                if (!QFileInfo::exists(ownDir + QLatin1Char('/') + include.path)) {
                    problems << QStringLiteral("%1: \"%2\" is not in this folder; name its layer")
                                    .arg(where, include.path);
                }
                continue;
            }
            if (!QFileInfo::exists(src.filePath(include.path))) {
                continue;  // a generated or library header
            }
            const int target = rankOf(include.path);
            if (target > own) {
                problems << QStringLiteral("%1: includes \"%2\" from a higher layer")
                                .arg(where, include.path);
            }
        }
    }
    return problems;
}

QString clangFormat() {
    for (const char* name : {"clang-format", "clang-format-14"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void includesPointDownTheLayers();
    void checkerCatchesAnUpwardInclude();
    void cppFilesAreFormatted();
};

void TestLayout::includesPointDownTheLayers() {
    const QStringList problems = layerViolations(kSourceRoot + QStringLiteral("/src"));
    if (!problems.isEmpty()) {
        QFAIL(qPrintable(QStringLiteral("\n") + problems.join(QLatin1Char('\n'))));
    }
}

// The checker itself, on a small tree that breaks each rule once.
void TestLayout::checkerCatchesAnUpwardInclude() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [&](const QString& relative, const QByteArray& text) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("utils/low.h"), "#pragma once\n");
    write(QStringLiteral("view/home/screen.h"), "#pragma once\n#include \"utils/low.h\"\n");
    write(QStringLiteral("service/gateway/client.cpp"),
          "#include \"utils/low.h\"\n#include \"view/home/screen.h\"\n#include \"screen.h\"\n");
    write(QStringLiteral("stray/thing.h"), "#pragma once\n");

    const QStringList problems = layerViolations(dir.path());
    QCOMPARE(problems.size(), 3);
    QVERIFY(problems.contains(QStringLiteral(
        "service/gateway/client.cpp:2: includes \"view/home/screen.h\" from a higher layer")));
    QVERIFY(problems.contains(QStringLiteral(
        "service/gateway/client.cpp:3: \"screen.h\" is not in this folder; name its layer")));
    QVERIFY(problems.contains(QStringLiteral("stray/thing.h: lies in no known layer")));
}

void TestLayout::cppFilesAreFormatted() {
    const QString tool = clangFormat();
    if (tool.isEmpty()) {
        QFAIL("clang-format is not installed (scripts/setup installs it)");
    }
    QStringList files;
    for (const char* top : {"src", "tests", "tools", "bench"}) {
        files << filesUnder(kSourceRoot + QLatin1Char('/') + QString::fromLatin1(top),
                            {QStringLiteral("*.h"), QStringLiteral("*.cpp")});
    }
    QVERIFY(files.size() > 100);

    QProcess process;
    process.setWorkingDirectory(kSourceRoot);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, QStringList{QStringLiteral("--dry-run"), QStringLiteral("-Werror"),
                                    QStringLiteral("--style=file")} +
                            files);
    QVERIFY(process.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (process.exitCode() != 0) {
        // One line per file is enough to find them; `clang-format -i` mends them.
        static const QRegularExpression fileLine(QStringLiteral(R"(^(\S+\.(?:h|cpp)):\d+:\d+: )"),
                                                 QRegularExpression::MultilineOption);
        QStringList unformatted;
        auto it = fileLine.globalMatch(output);
        while (it.hasNext()) {
            const QString name = QDir(kSourceRoot).relativeFilePath(it.next().captured(1));
            if (!unformatted.contains(name)) {
                unformatted << name;
            }
        }
        QFAIL(qPrintable(QStringLiteral("not in clang-format style:\n") +
                         (unformatted.isEmpty() ? output : unformatted.join(QLatin1Char('\n')))));
    }
}

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
