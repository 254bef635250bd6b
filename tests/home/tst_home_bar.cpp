// The home screen's app bar, real QML offscreen: from the keyboard, Tab goes round the
// bar's controls and the grid, each showing that it has the focus, and Return presses the
// control that has it (on the grid it opens the card marked by the ring); the sort menu's
// entries read whole.

#include <QColor>
#include <QTest>
#include <algorithm>
#include <functional>

#include "home_fixture.h"

using namespace corvane;
using namespace corvane::test;

class TestHomeBar : public HomeScreenTest {
    Q_OBJECT

    QQuickItem* focused() const { return m_window->activeFocusItem(); }

    // The named control that holds the focus: the focused item or the control it is part
    // of (a text field's inner editor, a list's content).
    static QString holderName(QQuickItem* item) {
        for (QQuickItem* p = item; p; p = p->parentItem()) {
            if (!p->objectName().isEmpty()) {
                return p->objectName();
            }
        }
        return QString();
    }

    // Presses Tab until the named control has the focus; the names met on the way.
    QStringList tabTo(const QString& name, int limit = 16) {
        QStringList met;
        for (int i = 0; i < limit; ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            met.append(holderName(focused()));
            if (met.last() == name) {
                break;
            }
        }
        return met;
    }

    static QColor borderOf(QQuickItem* control) {
        auto* background = control->property("background").value<QQuickItem*>();
        return background->property("border").value<QObject*>()->property("color").value<QColor>();
    }

private Q_SLOTS:
    void initTestCase() { startHomeTests("tst_home_bar"); }
    void init() { startHomeCase(); }
    void cleanup() { endHomeCase(); }

    // One round of Tab meets only the bar's controls and the grid, in the bar's order,
    // and each one shows the focus.
    void tabGoesRoundTheControlsThatShowIt() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QQuickItem* grid = item(home, QStringLiteral("catalogGrid"));
        QTRY_VERIFY(grid->property("count").toInt() > 0);
        const QStringList expected = {"popularButton", "typeChip_movie", "typeChip_series",
                                      "typeChip_live", "sortField",      "searchField",
                                      "catalogGrid"};
        QStringList round;
        for (int i = 0; i < expected.size() * 2 && round.size() < expected.size(); ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            const QString name = holderName(focused());
            if (!round.isEmpty() || name == expected.first()) {
                round.append(name);
            }
            QQuickItem* control = item(home, name);
            QVERIFY2(control, qPrintable(name));
            if (name.startsWith(QLatin1String("typeChip_")) || name == "popularButton") {
                QVERIFY(control->property("visualFocus").toBool());
                QCOMPARE(borderOf(control), QColor(0xFFFF475B));
            } else if (name == "sortField") {
                QVERIFY(item(control, QStringLiteral("sortFieldFocusRing"))->isVisible());
            } else if (name == "searchField") {
                QCOMPARE(borderOf(control), QColor(0xFFFF475B));
            }
        }
        QCOMPARE(round, expected);
        // On the grid the ring marks the card where the focus is.
        QVERIFY(grid->hasActiveFocus());
        QVERIFY(grid->property("currentIndex").toInt() >= 0);
        QVERIFY(!shownInWindow(home, QStringLiteral("catalogFocusRing")).isEmpty());
    }

    // Every entry of the sort menu reads whole, also in the narrow bar of a small window.
    void sortMenuEntriesReadWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280 x 800") << QSize(1280, 800);
        QTest::newRow("800 x 450") << QSize(800, 450);
    }
    void sortMenuEntriesReadWhole() {
        QFETCH(QSize, window);
        QQuickItem* home = openHome(window);
        QVERIFY(home);
        QObject* sortField = findByName(home, QStringLiteral("sortField"));
        auto* popup = sortField->property("popup").value<QObject*>();
        QVERIFY(popup);
        QVERIFY(QMetaObject::invokeMethod(popup, "open"));
        QTRY_VERIFY(popup->property("opened").toBool());
        auto* list = popup->property("contentItem").value<QQuickItem*>();
        // The menu's entries: the controls in the list that show an entry of the menu.
        const QStringList labels = stateOf(home)->sortLabels();
        auto entries = [&] {
            QList<QQuickItem*> out;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
                for (QQuickItem* child : at->childItems()) {
                    if (child->property("availableWidth").isValid() &&
                        labels.contains(child->property("text").toString())) {
                        out.append(child);
                    }
                    walk(child);
                }
            };
            walk(list);
            std::sort(out.begin(), out.end(),
                      [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
            return out;
        };
        QList<QQuickItem*> options;
        QTRY_COMPARE((options = entries()).size(), 6);
        QStringList texts;
        for (QQuickItem* option : options) {
            texts.append(option->property("text").toString());
            const qreal needed = option->property("implicitContentWidth").toReal();
            const qreal room = option->property("availableWidth").toReal();
            QVERIFY2(
                needed <= room + 0.5,
                qPrintable(QStringLiteral("%1: %2 > %3").arg(texts.last()).arg(needed).arg(room)));
        }
        QCOMPARE(texts.last(), QStringLiteral("Adicionados recentemente"));
        QVERIFY(QMetaObject::invokeMethod(popup, "close"));
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

    // Return presses the focused chip, and on the grid opens the marked card.
    void returnActsOnTheFocus() {
        QQuickItem* home = openHome();
        QVERIFY(home);
        QQuickItem* grid = item(home, QStringLiteral("catalogGrid"));
        QTRY_VERIFY(grid->property("count").toInt() > 0);
        auto* catalog = stateOf(home)->catalog();
        QCOMPARE(tabTo(QStringLiteral("typeChip_series")).last(),
                 QStringLiteral("typeChip_series"));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE(catalog->type(), QStringLiteral("series"));
        QTRY_VERIFY(!catalog->loading() && grid->property("count").toInt() > 0);

        QCOMPARE(tabTo(QStringLiteral("catalogGrid")).last(), QStringLiteral("catalogGrid"));
        const int current = grid->property("currentIndex").toInt();
        QVERIFY(current >= 0);
        const qint64 id = catalog->items().at(current).id;
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE(navigator()->depth(), 2);
        QQuickItem* page = navigator()->currentItem();
        QCOMPARE(page->objectName(), QStringLiteral("catalogDetailView"));
        QTRY_VERIFY(m_gateway->count(kDetail) > 0);
        QCOMPARE(m_gateway->requests(kDetail).last().json.value("item_id", qint64(0)), id);
    }
};

QTEST_MAIN(TestHomeBar)
#include "tst_home_bar.moc"
