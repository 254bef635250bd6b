// The shared state views: texts, colours, icons, shrinking and the retry signal.
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "qml_env.h"

using namespace corvane::test;

// Builds the shared state views inside a window and checks what they show, how they fit small
// areas and whether they pass the retry signal on. The slots share the engine from initTestCase;
// window and view are made anew for each data row. Fit is checked on the inner column found by
// objectName, because the outer item keeps the size it was given.
class TestStateWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;

    // Creates the component and puts it in the window as a visual child. The window does not own
    // the item: the caller must take the returned pointer into a unique_ptr, declared after the
    // window so that the item is destroyed first. Gives null when the component is not a
    // QQuickItem.
    QQuickItem* make(const QString& type, const QVariantMap& props, QQuickWindow& window) {
        auto* item = qobject_cast<QQuickItem*>(createComponent(*m_engine, type, props));
        if (item) {
            item->setParentItem(window.contentItem());
        }
        return item;
    }

private Q_SLOTS:
    void initTestCase() { m_engine = makeQmlEngine(); }

    void emptyStateShrinksInSmallAreas_data() {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<bool>("shrinks");
        // With 24 px of padding on both sides, 800x600 leaves 752x552 for the column, 200x600
        // leaves 152 in width, and 800x120 leaves 72 in height. The last two rows thus press on
        // one dimension at a time.
        QTest::newRow("roomy") << QSizeF(800, 600) << false;
        QTest::newRow("narrow") << QSizeF(200, 600) << true;
        QTest::newRow("low") << QSizeF(800, 120) << true;
    }
    void emptyStateShrinksInSmallAreas() {
        QFETCH(QSizeF, area);
        QFETCH(bool, shrinks);
        QQuickWindow window;
        std::unique_ptr<QQuickItem> item(
            make("AppEmptyState",
                 {{"title", "Nada por aqui"},
                  {"message", "Nenhum titulo encontrado nesta categoria."},
                  {"icon", "inbox"},
                  {"width", area.width()},
                  {"height", area.height()}},
                 window));
        QVERIFY(item);
        auto* column = qobject_cast<QQuickItem*>(findByName(item.get(), "emptyStateColumn"));
        QVERIFY(column);
        QVERIFY(column->width() <= 460);
        // Scale is a transform in Qt Quick: width() and height() keep their unscaled values, so
        // the size on screen is their product with the scale. That is also why the tile still
        // reports 72 in the shrunken rows.
        const qreal scale = column->scale();
        QCOMPARE(scale < 1.0, shrinks);
        // Whatever the area, the scaled column fits inside it with the 24 px padding.
        QVERIFY(column->width() * scale <= area.width() - 48 + 0.5);
        // The half pixel allows for rounding in the layout. In the "low" row the limit is 120 - 48
        // = 72.
        QVERIFY(column->height() * scale <= area.height() - 48 + 0.5);
        auto* tile = qobject_cast<QQuickItem*>(findByName(item.get(), "emptyStateTile"));
        QCOMPARE(tile->width(), 72.0);
        QCOMPARE(tile->property("color").value<QColor>(), QColor("#20242E"));
        QCOMPARE(findByName(item.get(), "emptyStateTitle")->property("text").toString(),
                 QStringLiteral("Nada por aqui"));
    }

    // Without shrinkToFit an error state keeps its full size even where it does not fit. Two views
    // differing just in height are built, and the roomy one serves as the reference for the
    // cramped one.
    void errorStateRetriesAndDoesNotShrink() {
        QQuickWindow window;
        window.resize(300, 800);
        // Both views get the same width of 300, so their texts wrap alike and the column heights
        // can be compared directly.
        const auto errorState = [&](int height) {
            return std::unique_ptr<QQuickItem>(
                make("AppErrorState",
                     {{"title", "Nao foi possivel carregar favoritos"},
                      {"message", "Servidor indisponivel no momento."},
                      {"width", 300},
                      {"height", height}},
                     window));
        };
        std::unique_ptr<QQuickItem> roomy = errorState(800);
        std::unique_ptr<QQuickItem> cramped = errorState(120);
        QVERIFY(roomy && cramped);

        // The signal is declared in QML and has no C++ member to point to, hence the string form
        // of SIGNAL.
        QSignalSpy retries(cramped.get(), SIGNAL(retry()));
        auto* button = qobject_cast<QQuickItem*>(findByName(cramped.get(), "retryButton"));
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Tentar novamente"));
        // Emits clicked without a mouse event, so this checks the link from the button to the
        // view's retry signal and not the hit area.
        QMetaObject::invokeMethod(button, "clicked");
        QCOMPARE(retries.count(), 1);

        // Too small an area: the column runs past it at its full size, exactly as it is laid
        // out where there is room, rather than scaling or squeezing its parts.
        auto* roomyColumn = qobject_cast<QQuickItem*>(findByName(roomy.get(), "errorStateColumn"));
        auto* crampedColumn =
            qobject_cast<QQuickItem*>(findByName(cramped.get(), "errorStateColumn"));
        QVERIFY(roomyColumn && crampedColumn);
        // Proves that the area really is too small; without it the comparisons below could pass on
        // a column that simply fits.
        QVERIFY(crampedColumn->height() > cramped->height());
        QCOMPARE(crampedColumn->scale(), 1.0);
        QCOMPARE(crampedColumn->width(), roomyColumn->width());
        QCOMPARE(crampedColumn->height(), roomyColumn->height());
        // A button squeezed by the layout would be lower than its implicit height.
        QCOMPARE(button->height(), button->implicitHeight());
    }

    // The option the account pages turn on: the whole panel scales down, like the empty
    // state, and stays inside its area; where there is room nothing changes.
    void errorStateShrinksWhenAskedTo_data() {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("roomy") << QSizeF(800, 600) << false;
        // 744x200 leaves 696x152. The column is at most 460 wide, so here the height forces the
        // scaling.
        QTest::newRow("low") << QSizeF(744, 200) << true;
        QTest::newRow("narrow") << QSizeF(240, 600) << true;
    }
    void errorStateShrinksWhenAskedTo() {
        QFETCH(QSizeF, area);
        QFETCH(bool, shrinks);
        QQuickWindow window;
        std::unique_ptr<QQuickItem> item(make("AppErrorState",
                                              {{"title", "Nao foi possivel carregar o historico"},
                                               {"message", "Servidor indisponivel no momento."},
                                               {"shrinkToFit", true},
                                               {"width", area.width()},
                                               {"height", area.height()}},
                                              window));
        QVERIFY(item);
        auto* column = qobject_cast<QQuickItem*>(findByName(item.get(), "errorStateColumn"));
        QVERIFY(column);
        QCOMPARE(column->scale() < 1.0, shrinks);
        // The limit of 460 applies before scaling, so a wide area does not stretch the text.
        QVERIFY(column->width() <= 460);
        QVERIFY(column->width() * column->scale() <= area.width() - 48 + 0.5);
        QVERIFY(column->height() * column->scale() <= area.height() - 48 + 0.5);
        auto* button = qobject_cast<QQuickItem*>(findByName(item.get(), "retryButton"));
        // The button shrinks with the whole panel through the column's scale; its own height must
        // stay as it was.
        QCOMPARE(button->height(), button->implicitHeight());
    }

    // Just the message is passed in. Title, icon and button text must come from the preset, and a
    // click on the inner button must arrive as retry on the outer item.
    void connectionErrorPreset() {
        QQuickWindow window;
        std::unique_ptr<QQuickItem> item(make(
            "AppConnectionErrorState",
            {{"message", "Sem conexao com o servidor."}, {"width", 600}, {"height", 400}}, window));
        QVERIFY(item);
        // A preset: its title and icon are its own.
        QCOMPARE(findByName(item.get(), "errorStateTitle")->property("text").toString(),
                 QStringLiteral("Falha de conexao"));
        QCOMPARE(item->property("icon").toString(), QStringLiteral("wifi_off"));
        QCOMPARE(findByName(item.get(), "errorStateMessage")->property("text").toString(),
                 QStringLiteral("Sem conexao com o servidor."));
        QCOMPARE(findByName(item.get(), "retryButton")->property("text").toString(),
                 QStringLiteral("Tentar novamente"));
        QSignalSpy retries(item.get(), SIGNAL(retry()));
        QMetaObject::invokeMethod(findByName(item.get(), "retryButton"), "clicked");
        QCOMPARE(retries.count(), 1);
    }

    // No size is given, so the spinner's 28x28 has to come from the component itself.
    void loadingState() {
        QQuickWindow window;
        std::unique_ptr<QQuickItem> item(
            make("AppLoadingState", {{"text", "Carregando favoritos..."}}, window));
        QVERIFY(item);
        auto* spinner = qobject_cast<QQuickItem*>(findByName(item.get(), "loadingSpinner"));
        QCOMPARE(spinner->width(), 28.0);
        QCOMPARE(spinner->height(), 28.0);
        auto* text = findByName(item.get(), "loadingText");
        QCOMPARE(text->property("text").toString(), QStringLiteral("Carregando favoritos..."));
        QCOMPARE(text->property("color").value<QColor>(), QColor("#B3B6C2"));
    }

    // The kinds are passed as plain numbers; feedbackKindNamesReachQml ties the same numbers to
    // their QML names. Reordering the enum means changing both tests.
    void feedbackKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("colour");
        QTest::newRow("success") << 0 << "check_circle_outline"
                                 << "#3DDC97";
        QTest::newRow("error") << 1 << "error_outline"
                               << "#FF475B";
        QTest::newRow("warning") << 2 << "warning"
                                 << "#FFC857";
        QTest::newRow("info") << 3 << "info_outline"
                              << "#B3B6C2";
    }
    void feedbackKinds() {
        QFETCH(int, kind);
        QFETCH(QString, icon);
        QFETCH(QString, colour);
        QQuickWindow window;
        // The text carries a tag on purpose, so that the plain text check below has something to
        // guard against.
        std::unique_ptr<QQuickItem> item(
            make("AppFeedbackMessage", {{"text", "<b>Salvo</b>"}, {"kind", kind}}, window));
        QVERIFY(item);
        auto* iconText = findByName(item.get(), "feedbackIcon");
        QCOMPARE(iconText->property("text").toString(), icon);
        QCOMPARE(iconText->property("color").value<QColor>(), QColor(colour));
        // The border is a grouped property: it is read as an object first, then asked for its
        // colour.
        QColor border =
            item->property("border").value<QObject*>()->property("color").value<QColor>();
        // rgb() leaves the alpha out, so the hue is compared here and the 0.38 opacity on the next
        // line. The tolerance there covers the rounding of the stored alpha.
        QCOMPARE(border.rgb(), QColor(colour).rgb());
        QVERIFY(qAbs(border.alphaF() - 0.38) < 0.01);
        auto* text = findByName(item.get(), "feedbackText");
        // Text from outside is shown as it is, never as markup.
        QCOMPARE(text->property("textFormat").toInt(), 0 /* Text.PlainText */);
        QCOMPARE(item->property("radius").toReal(), 8.0);
    }

    // QML code uses the names and C++ passes numbers, so the values 0 to 3 in this order are a
    // contract between the two. A name unknown to QML would not give its number and would fail the
    // comparison.
    void feedbackKindNamesReachQml() {
        QQmlComponent component(m_engine.get());
        component.setData(
            "import QtQuick\nimport Corvane\nQtObject { property var kinds: "
            "[AppFeedbackKind.Success, "
            "AppFeedbackKind.Error, AppFeedbackKind.Warning, AppFeedbackKind.Info] }",
            QUrl("qrc:/test/kinds.qml"));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("kinds").toList(), (QVariantList{0, 1, 2, 3}));
    }
};

QTEST_MAIN(TestStateWidgets)
#include "tst_state_widgets.moc"
