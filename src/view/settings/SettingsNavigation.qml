import QtQuick
import QtQuick.Controls
import Corvane

// The three tab buttons: a horizontally scrolling row sized to their labels when compact,
// else a column of full-width buttons with the security hint at its bottom.
Item {
    id: root

    property int selectedTab: 0
    property bool compact: false
    signal tabSelected(int tab)

    // The tabs, in order: identity, profiles, password.
    readonly property var items: [
        { tab: 0, icon: "account_circle", label: "Dados da conta" },
        { tab: 1, icon: "switch_account", label: "Perfis" },
        { tab: 2, icon: "lock", label: "Senha" }
    ]

    implicitHeight: compact ? 48 : column.implicitHeight

    ListView {
        id: row
        objectName: "settingsTabRow"
        visible: root.compact
        anchors.left: parent.left
        anchors.right: parent.right
        height: 48
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.compact ? root.items : []
        delegate: SettingsTabButton {
            required property var modelData
            objectName: "settingsTab" + modelData.tab
            height: 48
            item: modelData
            compact: true
            selected: root.selectedTab === modelData.tab
            onClicked: root.tabSelected(modelData.tab)
        }
    }

    Column {
        id: column
        objectName: "settingsTabColumn"
        visible: !root.compact
        width: parent.width
        spacing: 8

        Repeater {
            model: root.compact ? [] : root.items
            delegate: SettingsTabButton {
                required property var modelData
                objectName: "settingsTab" + modelData.tab
                width: column.width
                height: 50
                item: modelData
                compact: false
                selected: root.selectedTab === modelData.tab
                onClicked: root.tabSelected(modelData.tab)
            }
        }
    }

    SettingsHint {
        objectName: "settingsHint"
        visible: !root.compact
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
