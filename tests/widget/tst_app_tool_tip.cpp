// AppToolTip offscreen: text from outside is shown as plain text, inside the window and cut
// short when long; and the rule across the app's QML: every Text is plain text and every
// tooltip is an AppToolTip.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include "qml_env.h"

using namespace corvane::test;

namespace {

QString sourceRoot() {
    // The fixtures folder is tests/fixtures in the source tree.
    return QDir::cleanPath(qEnvironmentVariable("CORVANE_FIXTURES") + QStringLiteral("/../.."));
}

// The block of an element whose opening brace is at open, with nested blocks taken out.
QString ownLevel(const QString& text, qsizetype open) {
    // For "{ a: 1; Item { b: 2 } c: 3 }" this keeps a, c and the word Item but not b. A textFormat
    // set on a nested Text therefore cannot pass for one on the outer element.
    QString out;
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{')) {
            ++depth;
            continue;
        }
        if (c == QLatin1Char('}')) {
            // The brace that brings the depth back to 0 closes the element itself, so the scan
            // stops there and later siblings are not read.
            if (--depth == 0) {
                break;
            }
            continue;
        }
        if (depth == 1) {
            out.append(c);
        }
    }
    return out;
}

int lineOf(const QString& text, qsizetype at) {
    return int(text.left(at).count(QLatin1Char('\n'))) + 1;
}

}  // namespace

class TestAppToolTip : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;

private Q_SLOTS:
    // One engine serves all rows; the tooltips created from it are destroyed at the end of each
    // row.
    void initTestCase() { m_engine = makeQmlEngine(); }

    void showsPlainTextInsideTheWindow_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QString huge;
        // The phrase has 17 characters, so 6024 repeats give 102408, just past 100 * 1024. Its
        // spaces allow wrapping, unlike the single long word above it in the table of rows.
        while (huge.size() < 100 * 1024) {
            huge += QStringLiteral("palavra comprida ");
        }
        QTest::newRow("short") << QStringLiteral("Marcar como assistido") << false;
        // Short enough to be shown whole, so the tags have to come back unchanged.
        QTest::newRow("markup") << QStringLiteral("<b>Negrito</b> <img src=\"file:///etc/x.png\">")
                                << false;
        QTest::newRow("one long word") << QString(5000, QLatin1Char('x')) << true;
        QTest::newRow("100 KB of words") << huge << true;
    }
    void showsPlainTextInsideTheWindow() {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QQuickWindow window;
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Declared after the window and before the tooltip, so on return the tooltip goes first,
        // then its host, then the window.
        QQuickItem host(window.contentItem());
        // The host spans 600 to 630 in a window 640 wide. A wider tooltip centred on it would pass
        // the right edge, so the check below needs the popup to move inwards.
        host.setPosition(QPointF(600, 20));
        host.setSize(QSizeF(30, 20));

        std::unique_ptr<QObject> tip(createComponent(*m_engine, QStringLiteral("AppToolTip"),
                                                     {{QStringLiteral("text"), text}}));
        QVERIFY(tip);
        // The popup finds its window through this parent, so it has to be set before visible.
        tip->setProperty("parent", QVariant::fromValue(&host));
        tip->setProperty("visible", true);
        auto* content = tip->property("contentItem").value<QQuickItem*>();
        QVERIFY(content);
        QCOMPARE(content->property("textFormat").toInt(), int(Qt::PlainText));
        const QString shown = content->property("text").toString();
        if (cut) {
            // The string itself has to be shortened, not merely elided when drawn, so a huge text
            // never reaches the layout in full.
            QVERIFY(shown.size() < text.size());
        } else {
            QCOMPARE(shown, text);
        }
        // The content item is only the inside of the tooltip; its parent is the popup item, with
        // padding and background, and that is what must fit.
        QQuickItem* popup = content->parentItem();
        QVERIFY(popup);
        // Size and position are settled only once the popup is open, so measuring earlier could
        // compare an empty box.
        QTRY_VERIFY(popup->isVisible() && popup->height() > 0);
        const QRectF box = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
        QVERIFY2(QRectF(0, 0, window.width(), window.height()).contains(box),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
        // A cut text ends in an ellipsis, whichever way it was cut.
        if (cut) {
            // U+2026 stands at the end when the string was cut; truncated is true when the Text
            // element elided what did not fit.
            QVERIFY(shown.endsWith(QChar(0x2026)) || content->property("truncated").toBool());
        }
    }

    void everyTextOfTheAppIsPlainAndEveryTooltipIsTheAppOne() {
        const QString root = sourceRoot() + QStringLiteral("/src");
        QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
        // The lookbehind refuses a preceding letter or dot, so "AppText {" and "T.Label {" are not
        // matched while a bare "Text {" is.
        static const QRegularExpression textElement(
            QStringLiteral("(?<![\\w.])(Text|Label)\\s*\\{"));
        static const QRegularExpression plain(
            QStringLiteral("\\btextFormat\\s*:\\s*Text\\.PlainText\\b"));
        // Covers the attached form "ToolTip.text" and the element "ToolTip {". "AppToolTip {" does
        // not match, because a letter stands before it.
        static const QRegularExpression tooltip(QStringLiteral("(?<![\\w.])ToolTip\\s*(\\.|\\{)"));
        // Findings are collected and reported together, so one run lists all the places to change.
        QStringList faults;
        int texts = 0;
        QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            const QString name = QDir(root).relativeFilePath(path);
            for (auto it = textElement.globalMatch(text); it.hasNext();) {
                const auto match = it.next();
                ++texts;
                // The pattern ends with the brace, so the last matched character is the opening
                // one, where ownLevel has to start.
                const qsizetype open = match.capturedEnd() - 1;
                if (!plain.match(ownLevel(text, open)).hasMatch()) {
                    faults.append(QStringLiteral("%1:%2 %3 without plain text")
                                      .arg(name)
                                      .arg(lineOf(text, match.capturedStart()))
                                      .arg(match.captured(1)));
                }
            }
            // The app's own tooltip may build on the plain one. The skip comes after the text
            // loop, so its Text elements are still checked.
            if (name == QLatin1String("widget/AppToolTip.qml")) {
                continue;
            }
            for (auto it = tooltip.globalMatch(text); it.hasNext();) {
                const auto match = it.next();
                faults.append(QStringLiteral("%1:%2 Material tooltip")
                                  .arg(name)
                                  .arg(lineOf(text, match.capturedStart())));
            }
        }
        // A wrong folder or a pattern that matches nothing would leave the list of faults empty
        // and pass; this minimum prevents that.
        QVERIFY(texts > 20);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestAppToolTip)
#include "tst_app_tool_tip.moc"
