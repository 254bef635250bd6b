import QtQuick
import QtQuick.Controls
import Corvane

// One side panel's frame: a header with the title and, when the panel has one, its close
// button ("Fechar"); 14 px below, the panel's content.
Column {
    id: section

    property string title
    property bool closable: false
    default property alias sectionItems: body.data

    signal close()

    spacing: 14

    Item {
        width: section.width
        height: Math.max(titleText.implicitHeight, section.closable ? 30 : 0)

        Text {
            id: titleText
            objectName: "panelSectionTitle"
            anchors.left: parent.left
            anchors.right: closeButton.visible ? closeButton.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: section.title
            color: Theme.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: 900
        }
        PlayerIconButton {
            id: closeButton
            objectName: "panelCloseButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: section.closable
            width: 30
            height: 30
            iconSize: 18
            iconName: "close"
            tooltip: "Fechar"
            onClicked: section.close()
        }
    }

    Column {
        id: body
        width: section.width
    }
}
