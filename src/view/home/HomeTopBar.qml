import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Corvane

// The catalogue part of the app bar: title, popular button, type chips, sort and search.
// It only reports; the home screen's state acts.
Item {
    id: bar

    property CatalogController controller
    property var sortLabels: []
    property int sortIndex: 0
    property alias searchField: searchField
    property alias popularButton: popularButton

    signal openPopular()
    signal typeSelected(string type)
    signal searchChanged(string text)
    signal sortChosen(int index)
    // Tab past the search field and Shift+Tab before the popular button: the page's grid
    // is next in either direction.
    signal tabbedForward()
    signal tabbedBack()

    // Narrow windows drop the title and shrink the fields before anything overlaps; in the
    // narrowest the fields give way down to a minimum that still fits the minimum window.
    readonly property bool compact: width < 980
    readonly property var summary: controller ? controller.summary : null

    function clearSearch() {
        if (searchField.text.length > 0)
            searchField.clear()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The film-reel badge floats over this space.
        Item { Layout.preferredWidth: 75; Layout.fillHeight: true }

        Text {
            objectName: "homeTitle"
            visible: !bar.compact
            text: Theme.appTitle
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Black
        }
        Item { visible: !bar.compact; Layout.preferredWidth: 24 }
        Rectangle {
            visible: !bar.compact
            Layout.preferredWidth: 1
            Layout.preferredHeight: 32
            color: Qt.rgba(1, 1, 1, 0.12)
        }
        Item { visible: !bar.compact; Layout.preferredWidth: 14 }

        HomePopularButton {
            id: popularButton
            onClicked: bar.openPopular()
            Keys.onBacktabPressed: bar.tabbedBack()
        }
        Item { Layout.preferredWidth: 10 }

        Row {
            spacing: 8
            Repeater {
                model: [
                    { type: "movie", label: "Filmes" },
                    { type: "series", label: "Séries" },
                    { type: "live", label: "TV" }
                ]
                delegate: HomeFilterChip {
                    objectName: "typeChip_" + modelData.type
                    label: modelData.label
                    leftPadding: bar.compact ? 8 : 14
                    rightPadding: bar.compact ? 8 : 14
                    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
                    count: {
                        const s = bar.summary
                        if (!s)
                            return 0
                        const value = modelData.type === "movie" ? s.movie
                                    : modelData.type === "series" ? s.series : s.live
                        return value ? value : 0
                    }
                    selected: bar.controller && bar.controller.type === modelData.type
                    onClicked: bar.typeSelected(modelData.type)
                }
            }
        }
        Item { Layout.preferredWidth: bar.compact ? 8 : 18 }

        ComboBox {
            id: sortField
            objectName: "sortField"
            Layout.preferredWidth: 236
            Layout.minimumWidth: bar.compact ? 132 : 172
            Layout.fillWidth: bar.compact
            Layout.maximumWidth: 236
            model: bar.sortLabels
            currentIndex: bar.sortIndex
            font.family: Theme.fontFamily
            font.pixelSize: bar.compact ? 12 : 13
            onActivated: (index) => bar.sortChosen(index)

            // Return and Enter open the menu as Space does; in the open menu they choose.
            function openFromKey(event) {
                if (popup.visible) {
                    event.accepted = false
                    return
                }
                popup.open()
            }
            Keys.onReturnPressed: (event) => openFromKey(event)
            Keys.onEnterPressed: (event) => openFromKey(event)
            Rectangle {
                objectName: "sortFieldFocusRing"
                anchors.fill: parent
                radius: 4
                color: "transparent"
                border.width: 2
                border.color: Theme.accent
                visible: sortField.visualFocus
            }

            // Every entry of the menu reads whole: it is drawn in the field's font and the
            // menu grows past the field's width when the longest entry needs it.
            TextMetrics {
                id: sortMetrics
                font: sortField.font
                text: bar.sortLabels.reduce((a, b) => b.length > a.length ? b : a, "")
            }
            popup.width: Math.max(sortField.width, Math.ceil(sortMetrics.advanceWidth) + 48)
            delegate: MenuItem {
                required property int index
                required property var modelData
                objectName: "sortOption"
                width: ListView.view ? ListView.view.width : implicitWidth
                text: modelData
                font: sortField.font
                Material.foreground: sortField.currentIndex === index ? Theme.accent
                                                                      : Theme.textPrimary
                highlighted: sortField.highlightedIndex === index
                hoverEnabled: sortField.hoverEnabled
            }
        }
        Item { Layout.preferredWidth: bar.compact ? 8 : 14 }

        AppTextField {
            id: searchField
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.minimumWidth: bar.compact ? 76 : 104
            Layout.maximumWidth: 420
            Layout.preferredHeight: 42
            background.implicitHeight: 42
            topPadding: 8
            bottomPadding: 8
            leftPadding: 38
            rightPadding: text.length > 0 ? 40 : 16
            font.pixelSize: 14
            placeholderText: "Buscar no catalogo"
            onTextEdited: bar.searchChanged(text)
            Keys.onTabPressed: bar.tabbedForward()

            Keys.onPressed: (event) => {
                // Escape empties a non-empty field; otherwise the key goes on to others.
                if (event.key === Qt.Key_Escape && text.length > 0) {
                    clear()
                    bar.searchChanged("")
                    event.accepted = true
                }
            }

            AppIcon {
                name: "search"
                size: 20
                color: Theme.textSecondary
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
            }

            HomeWindowButton {
                objectName: "clearSearchButton"
                visible: searchField.text.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                tip: "Limpar busca"
                onClicked: {
                    searchField.clear()
                    bar.searchChanged("")
                }
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 0 }
    }
}
