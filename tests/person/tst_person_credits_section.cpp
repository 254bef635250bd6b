// A person credit section, real QML offscreen: paging by one visible width with its
// clamp, nothing before layout, arrows only while the carousel is hovered, the empty
// strip, mouse drags, and the two kinds of card (the TMDB one ignores clicks).

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "person_page_fixture.h"

using namespace corvane;
using namespace corvane::test;

namespace {

qreal contentX(QQuickItem* list) {
    return list->property("contentX").toReal();
}

}  // namespace

class TestPersonCreditsSection : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QList<QQmlComponent*> m_components;
    int m_clicks = 0;

    QQmlComponent* component(const QByteArray& qml) {
        auto* c = new QQmlComponent(m_engine.get(), this);
        c->setData("import QtQuick\nimport Corvane\n" + qml, QUrl(QStringLiteral("qrc:/t.qml")));
        if (c->isError()) {
            qWarning() << c->errorString();
        }
        m_components.append(c);
        return c;
    }

    // A section of count cards from delegate, in a shown window at width (0: not shown).
    QQuickItem* section(int count, QQmlComponent* delegate, qreal width) {
        auto* item = qobject_cast<QQuickItem*>(
            createComponent(*m_engine, QStringLiteral("PersonCreditsSection"),
                            {{QStringLiteral("title"), QStringLiteral("Na sua biblioteca")},
                             {QStringLiteral("subtitle"), QStringLiteral("Filmes e series")},
                             {QStringLiteral("emptyText"), QStringLiteral("Nada aqui.")},
                             {QStringLiteral("count"), count},
                             {QStringLiteral("delegate"), QVariant::fromValue(delegate)}}));
        if (!item || width <= 0) {
            return item;
        }
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(int(width) + 100, 500);
        item->setParentItem(m_window->contentItem());
        item->setPosition(QPointF(50, 20));
        item->setWidth(width);
        item->setHeight(item->implicitHeight());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        return item;
    }

    void page(QQuickItem* section, int direction) {
        QMetaObject::invokeMethod(section, "page", Q_ARG(QVariant, direction));
    }

    void move(QQuickItem* target, QPointF at) {
        QTest::mouseMove(m_window.get(), target->mapToScene(at).toPoint());
    }

    void click(QQuickItem* target) {
        const qreal side = (m_clicks++ % 2 == 0) ? -6 : 6;
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2 + side, target->height() / 3)).toPoint();
        QTest::mouseMove(m_window.get(), centre);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }

private Q_SLOTS:
    void initTestCase() { m_engine = makeQmlEngine(); }

    void cleanup() {
        m_window.reset();
        qDeleteAll(m_components);
        m_components.clear();
    }

    // A 900 px viewport over 2,100 px of cards (the furthest offset is 1,200): forward
    // 900, 1,200, 1,200; back 300, 0.
    void pagingByOneViewport() {
        // Six cards of 335 px with 18 px gaps: 6 * 335 + 5 * 18 = 2,100.
        QQuickItem* s = section(6, component("Item { width: 335; height: 286 }"), 900);
        QVERIFY(s);
        QQuickItem* list = nullptr;
        QTRY_VERIFY((list = namedItem(s, "creditsList")) != nullptr);
        QTRY_COMPARE(list->width(), 900.0);
        QTRY_COMPARE(list->property("contentWidth").toReal(), 2100.0);
        QCOMPARE(list->height(), 286.0);
        QCOMPARE(list->property("spacing").toReal(), 18.0);
        QCOMPARE(contentX(list), 0.0);
        QObject* scroll = findByName(s, QStringLiteral("creditsScroll"));
        QVERIFY(scroll);
        // Each step is read once its scroll has ended: at an end, a press that moved past
        // the bound would show only then.
        for (qreal expected : {900.0, 1200.0, 1200.0}) {
            page(s, 1);
            QTRY_VERIFY(!scroll->property("running").toBool());
            QCOMPARE(contentX(list), expected);
        }
        for (qreal expected : {300.0, 0.0, 0.0}) {
            page(s, -1);
            QTRY_VERIFY(!scroll->property("running").toBool());
            QCOMPARE(contentX(list), expected);
        }
    }

    // Before the section is laid out, or while it is not shown, an arrow does nothing;
    // once shown, the same press starts the scroll.
    void nothingBeforeLayout() {
        QQuickItem* s = section(6, component("Item { width: 335; height: 286 }"), 0);
        QVERIFY(s);
        page(s, 1);
        QObject* scroll = findByName(s, QStringLiteral("creditsScroll"));
        QVERIFY(!scroll || !scroll->property("running").toBool());
        delete s;

        s = section(6, component("Item { width: 335; height: 286 }"), 900);
        QVERIFY(s);
        QTRY_VERIFY(namedItem(s, "creditsList") != nullptr);
        scroll = findByName(s, QStringLiteral("creditsScroll"));
        QVERIFY(scroll);
        s->setVisible(false);
        page(s, 1);
        QVERIFY(!scroll->property("running").toBool());
        s->setVisible(true);
        page(s, 1);
        QVERIFY(scroll->property("running").toBool());
        QTRY_COMPARE(contentX(namedItem(s, "creditsList")), 900.0);
    }

    // The arrows show while the pointer is over the carousel, not the header; an arrow
    // press pages.
    void arrowsWhileTheCarouselIsHovered() {
        QQuickItem* s = section(6, component("Item { width: 335; height: 286 }"), 900);
        QVERIFY(s);
        QQuickItem* area = namedItem(s, "creditsCarouselArea");
        QQuickItem* header = namedItem(s, "creditsHeader");
        QQuickItem* right = namedItem(s, "creditsArrowRight");
        QQuickItem* left = namedItem(s, "creditsArrowLeft");
        QVERIFY(area && header && right && left);
        QVERIFY(!right->isVisible() && !left->isVisible());
        move(area, QPointF(450, 143));
        QTRY_VERIFY(right->isVisible() && left->isVisible());
        click(right);
        QTRY_COMPARE(contentX(namedItem(s, "creditsList")), 900.0);
        move(header, QPointF(40, header->height() / 2));
        QTRY_VERIFY(!right->isVisible() && !left->isVisible());
    }

    // No credits: the strip with its red icon and the text; no carousel, no arrows.
    void noCreditsShowsTheStripOnly() {
        QQuickItem* s = section(0, component("Item { width: 335; height: 286 }"), 900);
        QVERIFY(s);
        QQuickItem* strip = namedItem(s, "personEmptyStrip");
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(namedItem(strip, "personEmptyStripText")->property("text").toString(),
                 QStringLiteral("Nada aqui."));
        QCOMPARE(namedItem(strip, "personEmptyStripIcon")->property("color").value<QColor>(),
                 QColor(QStringLiteral("#FF475B")));
        QVERIFY(!namedItem(s, "creditsList"));
        QVERIFY(!namedItem(s, "creditsCarouselArea")->isVisible());
        move(strip, QPointF(100, strip->height() / 2));
        QVERIFY(!namedItem(s, "creditsArrowRight")->isVisible());
        QVERIFY(!s->property("hovered").toBool());
        QCOMPARE(s->height(), namedItem(s, "creditsHeader")->height() + 16 + strip->height());
    }

    // Cards are built as they come into view: 300 entries build only a few.
    void cardsAreBuiltLazily() {
        QQuickItem* s = section(300,
                                component("CreditCardShell { required property int index;"
                                          " objectName: \"lazyCard\" }"),
                                900);
        QVERIFY(s);
        QQuickItem* list = nullptr;
        QTRY_VERIFY((list = namedItem(s, "creditsList")) != nullptr);
        QTRY_VERIFY(!allNamed(list, "lazyCard").isEmpty());
        const auto built = allNamed(list, "lazyCard").size();
        QVERIFY2(built < 20, qPrintable(QString::number(built)));
    }

    // The mouse drags the carousel.
    void mouseDragScrolls() {
        QQuickItem* s = section(6, component("Item { width: 335; height: 286 }"), 900);
        QVERIFY(s);
        QQuickItem* list = nullptr;
        QTRY_VERIFY((list = namedItem(s, "creditsList")) != nullptr);
        QTRY_COMPARE(list->property("contentWidth").toReal(), 2100.0);
        const QPoint start = list->mapToScene(QPointF(700, 140)).toPoint();
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 12; ++step) {
            QTest::mouseMove(m_window.get(), start - QPoint(step * 40, 0), 16);
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, start - QPoint(480, 0),
                            16);
        QTRY_VERIFY(contentX(list) > 200);
    }

    // The same click: a catalogue card runs its action, a TMDB card does nothing.
    void tmdbCardIgnoresClicks() {
        const QByteArray card =
            R"(card: ({ title: "O Eco", roleLine: "Nina", metaLine: "1999  |  Filme",
                                            hasRating: true, ratingText: "0.0" }))";
        QQuickItem* s = section(
            2, component("TmdbCreditCard { required property int index; " + card + " }"), 900);
        QVERIFY(s);
        QQuickItem* tmdb = nullptr;
        QTRY_VERIFY((tmdb = namedItem(s, "tmdbCreditCard")) != nullptr);
        QCOMPARE(tmdb->width(), 168.0);
        QCOMPARE(tmdb->height(), 286.0);
        QCOMPARE(namedItem(tmdb, "ratingBadgeText")->property("text").toString(),
                 QStringLiteral("0.0"));
        QVERIFY(namedItem(tmdb, "ratingBadge")->isVisible());
        QCOMPARE(namedItem(tmdb, "creditMeta")->property("text").toString(),
                 QStringLiteral("1999  |  Filme"));
        QSignalSpy tmdbTaps(tmdb, SIGNAL(tapped()));
        click(tmdb);
        // MouseArea's own "enabled", not the item's.
        QVERIFY(!namedItem(tmdb, "creditCardTapArea")->property("enabled").toBool());
        m_window.reset();

        s = section(2, component("LocalCreditCard { required property int index; " + card + " }"),
                    900);
        QVERIFY(s);
        QQuickItem* local = nullptr;
        QTRY_VERIFY((local = namedItem(s, "localCreditCard")) != nullptr);
        QSignalSpy localTaps(local, SIGNAL(tapped()));
        click(local);
        QTRY_COMPARE(localTaps.count(), 1);
        QCOMPARE(tmdbTaps.count(), 0);
    }

    // A card without a rating has no badge; without a meta line the line is not shown.
    void cardWithoutRatingOrMeta() {
        QQuickItem* s = section(
            1,
            component("LocalCreditCard { required property int index; card: ({ title: \"A\","
                      " roleLine: \"Elenco\", metaLine: \"\", hasRating: false }) }"),
            900);
        QVERIFY(s);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = namedItem(s, "localCreditCard")) != nullptr);
        QVERIFY(!namedItem(card, "ratingBadge")->isVisible());
        QVERIFY(!namedItem(card, "creditMeta")->isVisible());
        QCOMPARE(namedItem(card, "creditRole")->property("text").toString(),
                 QStringLiteral("Elenco"));
    }
};

QTEST_MAIN(TestPersonCreditsSection)
#include "tst_person_credits_section.moc"
