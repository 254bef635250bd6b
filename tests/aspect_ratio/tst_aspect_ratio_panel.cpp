// The aspect-ratio panel offscreen: its cards in the modes' order with their texts, the
// selected and hovered colours, taps that report a mode without changing the panel, the
// close button; and the drawing of each mode, pixel by pixel, at the card's size and at
// twice it, with no repaint when a drawing is given the mode it already has.
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <memory>

#include "aspect_ratio/aspect_ratio_illustration.h"
#include "aspect_ratio/aspect_ratio_mode.h"
#include "qml_env.h"

using namespace corvane;
using namespace corvane::test;

namespace {

using Mode = PlayerAspectRatioMode;

// Checks the panel along two paths. One builds the QML panel in a shown window, sends it mouse
// events and reads the outcome back as properties and signals of items found by object name. The
// other paints a mode straight into an image through drawing() and compares pixels, without using
// the window. One QML engine serves the whole run, while init() and cleanup() give every test row
// a new window; makePanel() fills it and has to run before find(), card() or inCard(). Animated
// colours are waited for, and state that must hold at once is compared directly.
const QColor kAccent = QColor::fromRgba(0xFFFF4764);
const QRgb kFrameFill = 0xFF070A10;

// Rounds the fraction to an 8-bit alpha, so expected colours land on the steps sameColour()
// compares: 0.12 gives 30.6 and is stored as 31, 0.04 gives 10.2 and is stored as 10.
QColor withAlpha(const QColor& colour, double alpha) {
    QColor out = colour;
    out.setAlpha(qRound(alpha * 255));
    return out;
}
QColor white(double alpha) {
    return withAlpha(Qt::white, alpha);
}

// Colours compared in 8-bit channels, one step apart at most (animations end on 8-bit
// values).
bool sameColour(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1 && std::abs(a.alpha() - b.alpha()) <= 1;
}
QString describe(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// The border is a grouped property, so its colour is read in two steps through the object behind
// it. Without that object the result is an invalid colour, which reads as black and so matches
// neither the accent nor a translucent white.
QColor borderOf(QQuickItem* card) {
    auto* border = card->property("border").value<QObject*>();
    return border ? border->property("color").value<QColor>() : QColor();
}
QColor fillOf(QQuickItem* card) {
    return card->property("color").value<QColor>();
}

// Paints with the same free function the item is later compared against. The image is cleared
// first because a new QImage holds undefined pixels, and the probes outside the frame rely on
// alpha 0.
QImage drawing(Mode mode, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintAspectRatioIllustration(painter, mode, QSizeF(size));
    // The painter has to let go of the image before it is converted. The result has straight
    // alpha, so channel values can be compared without undoing the premultiplication.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Used for the ratio between a darkened pixel and its neighbour. Black laid over a colour scales
// all three channels alike, so the ratio of the sums does not depend on the hue.
int channelSum(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c);
}
// Takes the strongest channel so that any hue of the gradient counts as bright: the red stop (255,
// 63, 104) gives 255, while the frame's fill (7, 10, 16) gives 16. The tests draw the line at 150.
int brightest(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)});
}

// What a probed pixel of a drawing must show.
enum class Shows {
    Nothing,       // outside the frame: untouched
    FrameEdge,     // just outside the frame: only the faint outline reaches it
    Frame,         // the frame's own fill
    Bar,           // black at 58 % over the frame
    Picture,       // the picture, at full brightness
    DarkenedEdge,  // the picture under black at 20 %, next to its undarkened self
};

// Counts its paints; otherwise the real drawing.
class CountingIllustration : public AspectRatioIllustration {
public:
    using AspectRatioIllustration::AspectRatioIllustration;
    // Painting may run on the scene graph's thread.
    std::atomic<int> paints = 0;
    // Counts before drawing, so a test that sees the number rise knows a paint has begun, not that
    // it has finished.
    void paint(QPainter* painter) override {
        ++paints;
        AspectRatioIllustration::paint(painter);
    }
};

}  // namespace

// Lets Shows be a column of test data, which travels through QVariant. The macro specialises a Qt
// template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Shows)

class TestAspectRatioPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Declared after the engine and before the panel: members are destroyed in reverse order, so
    // the panel goes first, then the window, then the engine that created the panel.
    std::unique_ptr<QQuickWindow> m_window;
    // Owns the panel. Placing it in the window sets just its visual parent, which does not take
    // ownership.
    std::unique_ptr<QQuickItem> m_panel;

    // Builds the panel with its mode and width as initial properties and places it in the window.
    // Returns null when creation fails or gives something other than an item, which is why callers
    // wrap it in QVERIFY. A second call within a test destroys the earlier panel, along with any
    // item pointers taken from it.
    QQuickItem* makePanel(Mode mode) {
        m_panel.reset(qobject_cast<QQuickItem*>(createComponent(
            *m_engine, QStringLiteral("PlayerAspectRatioPanel"),
            {{QStringLiteral("mode"), int(mode)}, {QStringLiteral("width"), 360}})));
        if (m_panel) {
            m_panel->setParentItem(m_window->contentItem());
            // With a width of 360 the panel spans x 20 to 380 in a window 480 wide. That leaves
            // the parked pointer at x 470 clear of it.
            m_panel->setPosition(QPointF(20, 20));
        }
        return m_panel.get();
    }
    // Searches the current panel by object name and gives null when the name is missing or belongs
    // to something that is not an item. Tooltips are looked up with findByName() directly, since
    // they are not fetched as items.
    QQuickItem* find(const QString& name) const {
        return qobject_cast<QQuickItem*>(findByName(m_panel.get(), name));
    }
    QQuickItem* card(int index) const {
        return find(QStringLiteral("aspectRatioCard%1").arg(index));
    }
    // Starts the search at the card, because the three cards use the same object names for their
    // label, radio mark, drawing and tap area. A search from the panel could not tell them apart.
    QQuickItem* inCard(int index, const QString& name) const {
        return qobject_cast<QQuickItem*>(findByName(card(index), name));
    }
    // Scene coordinates are the window's coordinates, which is what the QTest mouse functions
    // expect. A card 360 wide in a panel at x 20 has its centre at x 200.
    QPoint centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // Top and bottom of an item in the panel's coordinates.
    qreal topOf(QQuickItem* item) const { return item->mapToItem(m_panel.get(), QPointF()).y(); }
    qreal bottomOf(QQuickItem* item) const { return topOf(item) + item->height(); }

    // Waits for two frames to be drawn, so anything the scene was asked to repaint is.
    bool framesDrawn() {
        QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
        m_window->update();
        return QTest::qWaitFor(
            [&] {
                if (frames.size() >= 2) {
                    return true;
                }
                // An idle window draws nothing by itself, so each poll asks for another frame
                // until the second one has been swapped.
                m_window->update();
                return false;
            },
            kWaitMs);
    }

private Q_SLOTS:
    // Runs once before all tests. The engine is shared, since only the window and the panel carry
    // state from user input.
    void initTestCase() { m_engine = makeQmlEngine(); }
    // Runs before each data row as well as each plain test. Waiting for exposure matters because
    // frames are not drawn and framesDrawn() cannot succeed until the window is on screen.
    void init() {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 640);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The pointer starts away from every card.
        QTest::mouseMove(m_window.get(), QPoint(470, 630));
    }
    // The panel goes before the window that shows it, the same order the members would be
    // destroyed in.
    void cleanup() {
        m_panel.reset();
        m_window.reset();
    }

    void headerHelpAndSpacing() {
        QVERIFY(makePanel(Mode::Contain));
        QQuickItem* title = find(QStringLiteral("aspectRatioTitle"));
        QQuickItem* help = find(QStringLiteral("aspectRatioHelp"));
        QQuickItem* close = find(QStringLiteral("aspectRatioCloseButton"));
        QVERIFY(title && help && close);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Proporcao"));
        const QFont titleFont = title->property("font").value<QFont>();
        QCOMPARE(titleFont.pixelSize(), 18);
        QCOMPARE(titleFont.weight(), QFont::Black);
        QCOMPARE(help->property("text").toString(),
                 QStringLiteral("Escolha como o video ocupa a tela."));
        QVERIFY(sameColour(help->property("color").value<QColor>(), white(0.66)));
        for (QQuickItem* text : {title, help}) {
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        }
        QCOMPARE(close->size(), QSizeF(30, 30));
        auto* icon = close->property("contentItem").value<QQuickItem*>();
        QVERIFY(icon);
        QCOMPARE(icon->property("text").toString(), QStringLiteral("close"));
        QCOMPARE(icon->property("size").toInt(), 18);
        // The close button sits at the end of the header row, the title takes the rest.
        QCOMPARE(close->mapToItem(m_panel.get(), QPointF(close->width(), 0)).x(), 360.0);

        // 4 px under the header, 18 px under the help line, 10 px after every card; the
        // panel is as tall as its column, so a host can stack it.
        const qreal headerBottom = std::max(bottomOf(title), bottomOf(close));
        QCOMPARE(topOf(help), headerBottom + 4);
        QVERIFY(card(0) && card(1) && card(2));
        // Card names count from 0, so a missing index 3 together with the line above proves there
        // are exactly three.
        QVERIFY(!card(3));
        QCOMPARE(topOf(card(0)), bottomOf(help) + 18);
        QCOMPARE(topOf(card(1)), bottomOf(card(0)) + 10);
        QCOMPARE(topOf(card(2)), bottomOf(card(1)) + 10);
        // The gap of 10 px follows the last card too, hence the extra 10 in the implicit height.
        QCOMPARE(m_panel->implicitHeight(), bottomOf(card(2)) + 10);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(card(i)->width(), 360.0);
        }
    }

    // Moves the pointer over the button before clicking, so the tip is seen to go from hidden to
    // shown, and then checks that the click is reported without also selecting a card.
    void closeButtonShowsItsTipAndAsksToClose() {
        QVERIFY(makePanel(Mode::Cover));
        QQuickItem* close = find(QStringLiteral("aspectRatioCloseButton"));
        QVERIFY(close);
        auto* tip = findByName(close, QStringLiteral("appToolTip"));
        QVERIFY2(tip, "the close button's tooltip is the app's plain-text one");
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Fechar"));
        QVERIFY(!tip->property("visible").toBool());
        QTest::mouseMove(m_window.get(), centreOf(close));
        // Waited for, since a tooltip may open after a delay.
        QTRY_VERIFY(tip->property("visible").toBool());

        // The signals are named as strings because the panel's type is defined in QML and offers
        // no C++ member to point at. The text has to match the QML signal's signature, argument
        // type included.
        QSignalSpy closes(m_panel.get(), SIGNAL(closeRequested()));
        QSignalSpy selections(m_panel.get(), SIGNAL(selected(int)));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(close));
        QCOMPARE(closes.size(), 1);
        QCOMPARE(selections.size(), 0);
        // Closing is the host's business: the panel stays as it was.
        QVERIFY(m_panel->isVisible());
        QCOMPARE(m_panel->property("mode").toInt(), int(Mode::Cover));
    }

    void cardsInTheModesOrderWithTheirTexts_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");
        QTest::newRow("first: original")
            << 0 << Mode::Original << QStringLiteral("Original")
            << QStringLiteral("Mantem a proporcao informada pelo video.");
        QTest::newRow("second: contain")
            << 1 << Mode::Contain << QStringLiteral("Ajustar sem cortar")
            << QStringLiteral("Mostra tudo e aceita faixas quando necessario.");
        QTest::newRow("third: cover")
            << 2 << Mode::Cover << QStringLiteral("Preencher tela")
            << QStringLiteral("Ocupa toda a tela e pode cortar partes da imagem.");
    }
    void cardsInTheModesOrderWithTheirTexts() {
        QFETCH(int, index);
        QFETCH(Mode, mode);
        QFETCH(QString, label);
        QFETCH(QString, description);
        // The panel is made with contain in every row: order and texts must not depend on which
        // card is selected.
        QVERIFY(makePanel(Mode::Contain));
        QQuickItem* c = card(index);
        QVERIFY(c);
        QCOMPARE(c->property("mode").toInt(), int(mode));

        QQuickItem* labelText = inCard(index, QStringLiteral("aspectRatioLabel"));
        QQuickItem* descriptionText = inCard(index, QStringLiteral("aspectRatioDescription"));
        QQuickItem* radio = inCard(index, QStringLiteral("aspectRatioRadio"));
        QQuickItem* picture = inCard(index, QStringLiteral("aspectRatioIllustration"));
        QVERIFY(labelText && descriptionText && radio && picture);
        QCOMPARE(labelText->property("text").toString(), label);
        QCOMPARE(descriptionText->property("text").toString(), description);
        QCOMPARE(picture->property("mode").toInt(), int(mode));

        // Label: 13 px black weight, one line with an ellipsis; description: 11 px, white at
        // 66 %, line height 1.25, two lines at most with an ellipsis.
        const QFont labelFont = labelText->property("font").value<QFont>();
        QCOMPARE(labelFont.pixelSize(), 13);
        QCOMPARE(labelFont.weight(), QFont::Black);
        QCOMPARE(labelText->property("maximumLineCount").toInt(), 1);
        QCOMPARE(labelText->property("elide").toInt(), int(Qt::ElideRight));
        QCOMPARE(descriptionText->property("font").value<QFont>().pixelSize(), 11);
        QCOMPARE(descriptionText->property("lineHeight").toReal(), 1.25);
        QCOMPARE(descriptionText->property("maximumLineCount").toInt(), 2);
        QCOMPARE(descriptionText->property("elide").toInt(), int(Qt::ElideRight));
        QVERIFY(sameColour(descriptionText->property("color").value<QColor>(), white(0.66)));
        for (QQuickItem* text : {labelText, descriptionText}) {
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        }

        // Padding 12, radius 8, a 1 px border; the drawing 92 by 58, then 12 px, the radio
        // mark (18 px), 8 px and the label, 6 px above the description.
        QCOMPARE(c->property("radius").toReal(), 8.0);
        QCOMPARE(c->property("border").value<QObject*>()->property("width").toReal(), 1.0);
        // Positions are taken in the card's own coordinates, so the padding can be read off
        // directly, wherever the card lies in the panel.
        const auto at = [&](QQuickItem* item) { return item->mapToItem(c, QPointF()); };
        QCOMPARE(picture->size(), QSizeF(92, 58));
        QCOMPARE(at(picture).x(), 12.0);
        // A lower bound rather than an exact value, because texts taller than the drawing may make
        // the card higher and leave room above the drawing.
        QVERIFY(at(picture).y() >= 12);
        QCOMPARE(radio->property("size").toInt(), 18);
        QCOMPARE(radio->width(), 18.0);
        // The radio mark starts at 12 + 92 + 12 = 116 and the label at 116 + 18 + 8 = 142. In a
        // card 360 wide the label is then 206 wide, and the description, which starts under the
        // radio mark, is 232 wide.
        QCOMPARE(at(radio).x(), 12.0 + 92 + 12);
        QCOMPARE(at(labelText).x(), at(radio).x() + 18 + 8);
        QCOMPARE(at(labelText).x() + labelText->width(), c->width() - 12);
        QCOMPARE(at(descriptionText).x(), at(radio).x());
        QCOMPARE(at(descriptionText).x() + descriptionText->width(), c->width() - 12);
        // The description hangs 6 px below the taller of radio mark and label, so a larger label
        // font moves it down instead of overlapping it.
        QCOMPARE(
            at(descriptionText).y(),
            std::max(at(radio).y() + radio->height(), at(labelText).y() + labelText->height()) + 6);
        QVERIFY(at(descriptionText).y() + descriptionText->height() <= c->height() - 12);
        // The drawing's 58 px plus 12 px of padding above and below give a minimum of 82, even
        // when the texts need less.
        QVERIFY(c->height() >= 58 + 24);
    }

    // The card of the panel's mode is drawn selected, the others plain; when the host
    // rebuilds the panel with another mode the colours move over to it, animated.
    void selectedCardFollowsThePanelsMode_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<Mode>("next");
        QTest::newRow("original") << Mode::Original << Mode::Cover;
        QTest::newRow("contain") << Mode::Contain << Mode::Original;
        QTest::newRow("cover") << Mode::Cover << Mode::Contain;
    }
    void selectedCardFollowsThePanelsMode() {
        QFETCH(Mode, mode);
        QFETCH(Mode, next);
        QVERIFY(makePanel(mode));
        // Checks all three cards and not just the selected one, so a highlight left behind on
        // another card is caught as well. It serves both for the panel as created and for the
        // change of mode.
        const auto expectSelected = [&](Mode selected) {
            for (int i = 0; i < 3; ++i) {
                QQuickItem* c = card(i);
                const bool on = c->property("mode").toInt() == int(selected);
                QCOMPARE(c->property("selected").toBool(), on);
                const QColor border = on ? kAccent : white(0.10);
                const QColor fill = on ? withAlpha(kAccent, 0.12) : white(0.04);
                // The macro retries until the animation has reached its end colour. The card's
                // selected flag, the radio mark's text and its colour are checked without waiting,
                // so they have to change at once.
                QTRY_VERIFY2(
                    sameColour(borderOf(c), border),
                    qPrintable(
                        QStringLiteral("card %1 border %2").arg(i).arg(describe(borderOf(c)))));
                QTRY_VERIFY2(
                    sameColour(fillOf(c), fill),
                    qPrintable(QStringLiteral("card %1 fill %2").arg(i).arg(describe(fillOf(c)))));
                QQuickItem* radio = inCard(i, QStringLiteral("aspectRatioRadio"));
                QCOMPARE(radio->property("text").toString(),
                         on ? QStringLiteral("radio_button_checked")
                            : QStringLiteral("radio_button_unchecked"));
                QVERIFY(sameColour(radio->property("color").value<QColor>(),
                                   on ? kAccent : white(0.64)));
            }
        };
        expectSelected(mode);

        // Uses the mode's number as the card's index, which holds only while the enum's values run
        // 0, 1, 2 in the cards' order.
        QQuickItem* leaving = card(int(mode));
        m_panel->setProperty("mode", int(next));
        // The change starts from the old colour rather than jumping to the new one.
        QVERIFY(sameColour(borderOf(leaving), kAccent));
        expectSelected(next);
    }

    // A tap reports the card's mode, also when it is the current one; the panel keeps
    // showing the mode its host gave it.
    void tapReportsTheCardsMode_data() {
        QTest::addColumn<Mode>("current");
        QTest::addColumn<int>("tapped");
        QTest::addColumn<Mode>("reported");
        QTest::newRow("current mode again") << Mode::Contain << 1 << Mode::Contain;
        QTest::newRow("current original again") << Mode::Original << 0 << Mode::Original;
        QTest::newRow("another: cover") << Mode::Contain << 2 << Mode::Cover;
        QTest::newRow("another: original") << Mode::Cover << 0 << Mode::Original;
    }
    void tapReportsTheCardsMode() {
        QFETCH(Mode, current);
        QFETCH(int, tapped);
        QFETCH(Mode, reported);
        QVERIFY(makePanel(current));
        // Both spies are set up before the click, since a spy records only what is emitted after
        // its creation.
        QSignalSpy selections(m_panel.get(), SIGNAL(selected(int)));
        QSignalSpy closes(m_panel.get(), SIGNAL(closeRequested()));
        QQuickItem* c = card(tapped);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(c));
        QCOMPARE(selections.size(), 1);
        // The first index picks the emission, the second its argument, which is the mode as an
        // int.
        QCOMPARE(selections.at(0).at(0).toInt(), int(reported));
        QCOMPARE(closes.size(), 0);
        // The panel keeps the mode it was given: tapping cover while contain is current reports
        // cover and leaves contain selected until the host changes it.
        QCOMPARE(m_panel->property("mode").toInt(), int(current));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(card(i)->property("selected").toBool(),
                     card(i)->property("mode").toInt() == int(current));
        }
    }

    void wholeCardIsOneTapTargetWithTheHandCursor() {
        QVERIFY(makePanel(Mode::Contain));
        QQuickItem* c = card(2);
        QQuickItem* area = inCard(2, QStringLiteral("aspectRatioTapArea"));
        QVERIFY(area);
        QCOMPARE(area->size(), c->size());
        QCOMPARE(area->cursor().shape(), Qt::PointingHandCursor);
        QSignalSpy selections(m_panel.get(), SIGNAL(selected(int)));
        // The padding and the drawing take the tap as well as the texts.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          c->mapToScene(QPointF(4, 4)).toPoint());
        QCOMPARE(selections.size(), 1);
        QQuickItem* picture = inCard(2, QStringLiteral("aspectRatioIllustration"));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(picture));
        QTRY_COMPARE(selections.size(), 2);
        QCOMPARE(selections.at(1).at(0).toInt(), int(Mode::Cover));
    }

    // Moves the pointer from a plain card to the selected one and then away, checking both cards
    // at the second stop, so that losing the hover is covered as well as gaining it.
    void hoverLightsAPlainCardOnly() {
        QVERIFY(makePanel(Mode::Contain));
        QQuickItem* plain = card(0);
        QQuickItem* selected = card(1);
        QVERIFY(!plain->property("hovered").toBool());

        QTest::mouseMove(m_window.get(), centreOf(plain));
        QTRY_VERIFY(plain->property("hovered").toBool());
        QTRY_VERIFY2(sameColour(borderOf(plain), white(0.20)),
                     qPrintable(describe(borderOf(plain))));
        QTRY_VERIFY2(sameColour(fillOf(plain), white(0.07)), qPrintable(describe(fillOf(plain))));

        // Hovering the selected card leaves it in the accent.
        QTest::mouseMove(m_window.get(), centreOf(selected));
        QTRY_VERIFY(selected->property("hovered").toBool());
        QVERIFY(!plain->property("hovered").toBool());
        QTRY_VERIFY(sameColour(borderOf(plain), white(0.10)));
        QTRY_VERIFY(sameColour(fillOf(plain), white(0.04)));
        // Checked after the waits on the plain card's fade. By then a hover colour on the selected
        // card would have had time to show too.
        QVERIFY(sameColour(borderOf(selected), kAccent));
        QVERIFY(sameColour(fillOf(selected), withAlpha(kAccent, 0.12)));

        QTest::mouseMove(m_window.get(), QPoint(470, 630));
        QTRY_VERIFY(!selected->property("hovered").toBool());
        QVERIFY(sameColour(borderOf(selected), kAccent));
    }

    // Probes of the drawing: the clip, the frame's fill and faint outline, the bars of
    // contain, the cut and darkened edges of cover, and original's fixed picture.
    void drawingPixels_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<Shows>("shows");
        // The second size is exactly twice the first, which separates parts that follow the area
        // from parts with a fixed position.
        const struct {
            QSize size;
            const char* name;
        } areas[] = {{QSize(92, 58), "92x58"}, {QSize(184, 116), "184x116"}};
        for (const auto& area : areas) {
            const int w = area.size.width();
            const int h = area.size.height();
            // Builds the row's name from size, mode and point, for example "92x58 contain
            // (10,29)", so a failure names the probe and no two rows of a mode look alike.
            const auto row = [&](const char* what, Mode mode, QPoint at, Shows shows) {
                QTest::addRow("%s %s (%d,%d)", area.name, what, at.x(), at.y())
                    << mode << area.size << at << shows;
            };
            for (Mode mode : kAspectRatioModes) {
                const char* name = mode == Mode::Original  ? "original"
                                   : mode == Mode::Contain ? "contain"
                                                           : "cover";
                // The frame's rounded corners and the margin around it stay transparent,
                // whatever the scene draws under the clip.
                row(name, mode, QPoint(0, 0), Shows::Nothing);
                // These four points mirror each other: x becomes w - 1 - x, so 2 turns into w - 3,
                // and y becomes h - 1 - y, so 3 turns into h - 4. They sit where a square-cornered
                // frame would be filled.
                row(name, mode, QPoint(2, 3), Shows::Nothing);
                row(name, mode, QPoint(w - 3, 3), Shows::Nothing);
                row(name, mode, QPoint(2, h - 4), Shows::Nothing);
                row(name, mode, QPoint(w - 3, h - 4), Shows::Nothing);
                row(name, mode, QPoint(w - 1, h - 1), Shows::Nothing);
                row(name, mode, QPoint(0, h / 2), Shows::Nothing);
                row(name, mode, QPoint(w - 1, h / 2), Shows::Nothing);
                row(name, mode, QPoint(w / 2, 1), Shows::Nothing);
                // The outline, drawn once the clip is gone, reaches just past the frame.
                row(name, mode, QPoint(1, h / 2), Shows::FrameEdge);
                row(name, mode, QPoint(w - 2, h / 2), Shows::FrameEdge);
            }
            // Original's probes use the same numbers at both sizes because its picture does not
            // grow. Scaled by two it would cover x 42 to 141 and y 24 to 91, and the frame probes
            // at (74, 29) and (46, 49) would hit it at 184x116.
            row("original", Mode::Original, QPoint(10, 29), Shows::Frame);
            row("original", Mode::Original, QPoint(18, 29), Shows::Frame);
            row("original", Mode::Original, QPoint(25, 20), Shows::Picture);
            row("original", Mode::Original, QPoint(66, 41), Shows::Picture);
            row("original", Mode::Original, QPoint(46, 9), Shows::Frame);
            row("original", Mode::Original, QPoint(46, 49), Shows::Frame);
            row("original", Mode::Original, QPoint(74, 29), Shows::Frame);
            row("original", Mode::Original, QPoint(w - 10, h - 10), Shows::Frame);

            // The bars lie at the left and right over the full height, which (10, 5) shows near
            // the top. Above and below the picture, at w / 2, the frame's fill is bare.
            row("contain", Mode::Contain, QPoint(10, h / 2), Shows::Bar);
            row("contain", Mode::Contain, QPoint(w - 11, h / 2), Shows::Bar);
            row("contain", Mode::Contain, QPoint(10, 5), Shows::Bar);
            row("contain", Mode::Contain, QPoint(w / 2, 5), Shows::Frame);
            row("contain", Mode::Contain, QPoint(w / 2, h - 6), Shows::Frame);
            row("contain", Mode::Contain, QPoint(21, h / 2), Shows::Picture);
            row("contain", Mode::Contain, QPoint(w - 22, h / 2), Shows::Picture);
            row("contain", Mode::Contain, QPoint(w / 2 + 10, h - 12), Shows::Picture);

            // Each point sits within 8 px of a side. The probes at 12 and w - 13 show that the
            // darkening has ended by there.
            row("cover", Mode::Cover, QPoint(5, h / 2), Shows::DarkenedEdge);
            row("cover", Mode::Cover, QPoint(7, h / 2 + 5), Shows::DarkenedEdge);
            row("cover", Mode::Cover, QPoint(w - 6, h / 2), Shows::DarkenedEdge);
            row("cover", Mode::Cover, QPoint(w - 8, h / 2 - 5), Shows::DarkenedEdge);
            row("cover", Mode::Cover, QPoint(12, h / 2), Shows::Picture);
            row("cover", Mode::Cover, QPoint(w / 2 + 6, 5), Shows::Picture);
            row("cover", Mode::Cover, QPoint(w / 2 - 6, h - 6), Shows::Picture);
            row("cover", Mode::Cover, QPoint(w - 13, h / 2), Shows::Picture);
        }
    }
    void drawingPixels() {
        QFETCH(Mode, mode);
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        QFETCH(Shows, shows);
        const QImage image = drawing(mode, size);
        const QRgb pixel = image.pixel(at);
        const QString seen = describe(QColor::fromRgba(pixel));
        switch (shows) {
            case Shows::Nothing:
                QVERIFY2(qAlpha(pixel) == 0, qPrintable(seen));
                break;
            case Shows::FrameEdge:
                // A range instead of one value, because how much of the faint outline reaches this
                // pixel depends on antialiasing. It still rules out both an untouched pixel and a
                // filled one.
                QVERIFY2(qAlpha(pixel) > 10 && qAlpha(pixel) < 90, qPrintable(seen));
                break;
            case Shows::Frame:
                QVERIFY2(sameColour(QColor::fromRgba(pixel), QColor::fromRgba(kFrameFill)),
                         qPrintable(seen));
                break;
            case Shows::Bar: {
                // Black at 58 % leaves 42 % of the colour below: (7, 10, 16) becomes (3, 4, 7).
                const QColor bar(qRound(qRed(kFrameFill) * 0.42), qRound(qGreen(kFrameFill) * 0.42),
                                 qRound(qBlue(kFrameFill) * 0.42));
                QVERIFY2(sameColour(QColor::fromRgba(pixel), bar), qPrintable(seen));
                break;
            }
            case Shows::Picture:
                QVERIFY2(qAlpha(pixel) == 255 && brightest(pixel) >= 150, qPrintable(seen));
                break;
            case Shows::DarkenedEdge: {
                // 6 px further in the picture is barely a different colour, and not darkened.
                const int inward = at.x() < size.width() / 2 ? 6 : -6;
                const QRgb beside = image.pixel(at + QPoint(inward, 0));
                // Black at 20 % leaves 80 %, and 0.74 to 0.86 allows for the gradient's drift over
                // 6 px. Beside (255, 63, 104), with sum 422, a darkened (204, 50, 83) has sum 337
                // and ratio 0.80. Brightness alone would not do, as 204 still passes the limit of
                // 150.
                const double ratio = double(channelSum(pixel)) / channelSum(beside);
                QVERIFY2(qAlpha(pixel) == 255 && brightest(beside) >= 150 && ratio > 0.74 &&
                             ratio < 0.86,
                         qPrintable(QStringLiteral("%1 beside %2, ratio %3")
                                        .arg(seen, describe(QColor::fromRgba(beside)))
                                        .arg(ratio)));
                break;
            }
        }
    }

    // Original's picture is 50 by 34 at (21, 12) in any area; contain's follows the area.
    void pictureExtent_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("original 92x58") << Mode::Original << QSize(92, 58) << QRect(21, 12, 50, 34);
        QTest::newRow("original 184x116")
            << Mode::Original << QSize(184, 116) << QRect(21, 12, 50, 34);
        QTest::newRow("original 300x200")
            << Mode::Original << QSize(300, 200) << QRect(21, 12, 50, 34);
        // Contain keeps margins of 17 px at the sides and 8 px above and below: 92 - 34 = 58 by 58
        // - 16 = 42, and 184 - 34 = 150 by 116 - 16 = 100.
        QTest::newRow("contain 92x58") << Mode::Contain << QSize(92, 58) << QRect(17, 8, 58, 42);
        QTest::newRow("contain 184x116")
            << Mode::Contain << QSize(184, 116) << QRect(17, 8, 150, 100);
    }
    void pictureExtent() {
        QFETCH(Mode, mode);
        QFETCH(QSize, size);
        QFETCH(QRect, picture);
        const QImage image = drawing(mode, size);
        const auto bright = [&](int x, int y) {
            const QRgb pixel = image.pixel(x, y);
            return qAlpha(pixel) == 255 && brightest(pixel) >= 150;
        };
        // The picture's bright run across its middle row and down its middle column; its
        // antialiased edges may lose a pixel on either side.
        const int y = picture.center().y();
        const int x = picture.center().x();
        // Stays -1 when no pixel is bright. That is more than one pixel away from every expected
        // edge, so an empty drawing fails the comparison.
        int left = -1;
        int right = -1;
        for (int i = 0; i < size.width(); ++i) {
            if (bright(i, y)) {
                // Keeps the first bright pixel while right moves on to the last, so the pair gives
                // the outer extent of everything bright in the row.
                left = left < 0 ? i : left;
                right = i;
            }
        }
        int top = -1;
        int bottom = -1;
        for (int j = 0; j < size.height(); ++j) {
            if (bright(x, j)) {
                top = top < 0 ? j : top;
                bottom = j;
            }
        }
        const QString seen =
            QStringLiteral("x %1..%2, y %3..%4").arg(left).arg(right).arg(top).arg(bottom);
        QVERIFY2(std::abs(left - picture.left()) <= 1 && std::abs(right - picture.right()) <= 1,
                 qPrintable(seen));
        QVERIFY2(std::abs(top - picture.top()) <= 1 && std::abs(bottom - picture.bottom()) <= 1,
                 qPrintable(seen));
    }

    // The picture runs from cyan at its top-left through red to yellow at its bottom-right,
    // with a light stroke through its middle.
    void pictureGradientAndStroke() {
        const QImage image = drawing(Mode::Original, QSize(92, 58));
        // Two pixels in from the picture's corner at (21, 12), clear of its antialiased edge. The
        // other end is probed likewise, at (68, 43) against the corner at (70, 45).
        const QRgb topLeft = image.pixel(23, 14);
        QVERIFY2(qBlue(topLeft) > 200 && qGreen(topLeft) > qRed(topLeft),
                 qPrintable(describe(QColor::fromRgba(topLeft))));
        const QRgb bottomRight = image.pixel(68, 43);
        QVERIFY2(qRed(bottomRight) > 240 && qGreen(bottomRight) > 150 &&
                     qBlue(bottomRight) < qGreen(bottomRight) - 60,
                 qPrintable(describe(QColor::fromRgba(bottomRight))));
        // The middle: 0xFFFF3F68 under white at 24 %.
        const QRgb middle = image.pixel(45, 28);
        // White at 24 % moves each channel that share of the way to 255: 63 becomes 109 and 104
        // becomes 140. The tolerance of 14 still tells this from the bare stop, whose green is 46
        // lower.
        const QColor stroked(255, qRound(0x3F + 0.24 * (255 - 0x3F)),
                             qRound(0x68 + 0.24 * (255 - 0x68)));
        const auto near = [](const QColor& a, const QColor& b, int by) {
            return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by &&
                   std::abs(a.blue() - b.blue()) <= by;
        };
        QVERIFY2(near(QColor::fromRgba(middle), stroked, 14),
                 qPrintable(describe(QColor::fromRgba(middle))));
        // Off the stroke, at the same point of the gradient, the red stop shows bare.
        const QRgb offStroke = image.pixel(45 - 5, 28 + 7);
        QVERIFY2(near(QColor::fromRgba(offStroke), QColor(0xFF, 0x3F, 0x68), 14),
                 qPrintable(describe(QColor::fromRgba(offStroke))));
    }

    void illustrationItemPaintsItsModeAndRefusesOthers() {
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(
            createComponent(*m_engine, QStringLiteral("AspectRatioIllustration"),
                            {{QStringLiteral("mode"), int(Mode::Cover)}})));
        QVERIFY(item);
        QCOMPARE(item->implicitWidth(), 92.0);
        QCOMPARE(item->implicitHeight(), 58.0);
        item->setSize(QSizeF(92, 58));
        // Calls the item's paint() directly on an image, so the item needs no window and the
        // result can be compared with drawing() pixel for pixel.
        const auto painted = [&] {
            QImage image(92, 58, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            static_cast<QQuickPaintedItem*>(item.get())->paint(&painter);
            painter.end();
            return image.convertToFormat(QImage::Format_ARGB32);
        };
        QCOMPARE(painted(), drawing(Mode::Cover, QSize(92, 58)));
        // Shows that the comparison above can tell modes apart, so an item that ignored its mode
        // would not pass.
        QVERIFY(painted() != drawing(Mode::Contain, QSize(92, 58)));

        QSignalSpy changes(item.get(), SIGNAL(modeChanged()));
        // Announced before the property is set, because the warning comes during that call. The
        // test also fails if the expected warning does not appear.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("no aspect-ratio mode 7")));
        item->setProperty("mode", 7);
        QCOMPARE(item->property("mode").toInt(), int(Mode::Cover));
        // A refused value must leave no trace: the mode, the signal count and the drawing are all
        // as before.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(painted(), drawing(Mode::Cover, QSize(92, 58)));
    }

    void sameModeDoesNotRepaint() {
        // Lives on the stack with the window's content item as parent, so it is gone before
        // cleanup() destroys the window.
        CountingIllustration item(m_window->contentItem());
        item.setSize(QSizeF(92, 58));
        item.setMode(int(Mode::Contain));
        QTRY_VERIFY(item.paints >= 1);
        // Lets any paint still pending from the size and the first mode finish. Otherwise it would
        // be counted later as if the repeated mode had caused it.
        QVERIFY(framesDrawn());
        const int paints = item.paints.load();
        // Created after the first setMode(), so the count starts at zero and the single change
        // expected below comes from original alone.
        QSignalSpy changes(&item, &AspectRatioIllustration::modeChanged);

        item.setMode(int(Mode::Contain));
        QVERIFY(framesDrawn());
        QCOMPARE(item.paints.load(), paints);
        QCOMPARE(changes.size(), 0);

        item.setMode(int(Mode::Original));
        // Waits for the one repaint a real change causes. The check after two more frames then
        // makes sure no second one follows.
        QTRY_COMPARE(item.paints.load(), paints + 1);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(item.mode(), int(Mode::Original));
        QVERIFY(framesDrawn());
        QCOMPARE(item.paints.load(), paints + 1);
    }

    void modeTextsForQml_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("original") << int(Mode::Original) << QStringLiteral("Original")
                                  << QStringLiteral("aspect_ratio");
        QTest::newRow("contain") << int(Mode::Contain) << QStringLiteral("Ajustar sem cortar")
                                 << QStringLiteral("fit_screen");
        QTest::newRow("cover") << int(Mode::Cover) << QStringLiteral("Preencher tela")
                               << QStringLiteral("fullscreen");
        // 3 is the first number past the modes and -1 lies before them; both lookups answer with
        // an empty text.
        QTest::newRow("no mode") << 3 << QString() << QString();
        QTest::newRow("negative") << -1 << QString() << QString();
    }
    void modeTextsForQml() {
        QFETCH(int, mode);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        // Read through QML, as the cards do.
        QQmlComponent component(m_engine.get());
        // The component is compiled from this text, not loaded from the URL, which gives the
        // source a name for error messages.
        component.setData(
            QByteArrayLiteral("import QtQuick\nimport Corvane\nQtObject {\n"
                              "property int mode\n"
                              "property string label: AspectRatioModeInfo.label(mode)\n"
                              "property string icon: AspectRatioModeInfo.icon(mode)\n"
                              "property var modes: AspectRatioModeInfo.modes\n}\n"),
            QUrl(QStringLiteral("qrc:/test/ModeTexts.qml")));
        // An empty expected label marks the rows without a valid mode, so no extra column is
        // needed.
        const bool known = !label.isEmpty();
        if (!known) {
            // Each of the two lookups says what it was given.
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("no aspect-ratio mode %1").arg(mode)));
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("no aspect-ratio mode %1").arg(mode)));
        }
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{QStringLiteral("mode"), mode}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("label").toString(), label);
        QCOMPARE(object->property("icon").toString(), icon);
        // The list has the same order as the cards in the panel, whatever mode the row asks about.
        const QVariantList modes = object->property("modes").toList();
        QCOMPARE(modes.size(), 3);
        QCOMPARE(modes.at(0).toInt(), int(Mode::Original));
        QCOMPARE(modes.at(1).toInt(), int(Mode::Contain));
        QCOMPARE(modes.at(2).toInt(), int(Mode::Cover));
    }
};

// Supplies main() with the application object and runs the slots. The class with Q_OBJECT is
// defined in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestAspectRatioPanel)
#include "tst_aspect_ratio_panel.moc"
