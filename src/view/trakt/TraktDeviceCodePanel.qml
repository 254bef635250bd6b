import QtQuick
import QtQuick.Controls
import Corvane

// The code to type on Trakt's page, the page's address and "Ja autorizei".
Item {
    id: root

    property var viewState

    implicitHeight: Math.max(codeTile.height, confirm.height)

    Rectangle {
        id: codeTile
        objectName: "traktCodeTile"
        width: Math.max(180, codeColumn.implicitWidth + 36)
        height: codeColumn.implicitHeight + 24
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)
        Column {
            id: codeColumn
            anchors.centerIn: parent
            spacing: 2
            Text {
                text: "Codigo"
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Bold
            }
            TextEdit {
                objectName: "traktUserCode"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                text: root.viewState.userCode
                color: Theme.textPrimary
                selectionColor: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: 28
                font.weight: Font.Bold
                font.letterSpacing: 2
            }
        }
    }

    Row {
        id: address
        anchors.left: codeTile.right
        anchors.leftMargin: 20
        anchors.right: confirm.left
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text {
            id: addressText
            objectName: "traktVerificationUrl"
            width: Math.min(implicitWidth, address.width - openIcon.width - address.spacing)
            anchors.verticalCenter: parent.verticalCenter
            text: root.viewState.verificationUrl
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.underline: true
            font.family: Theme.fontFamily
            font.pixelSize: 15
            color: "#FFC857"
        }
        AppIcon {
            id: openIcon
            anchors.verticalCenter: parent.verticalCenter
            visible: root.viewState.verificationUrl !== ""
            name: "open_in_new"
            size: 18
            color: "#FFC857"
        }
    }
    MouseArea {
        objectName: "traktVerificationUrlArea"
        anchors.fill: address
        enabled: root.viewState.verificationUrl !== ""
        hoverEnabled: true
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.viewState.openVerificationUrl()
        AppToolTip {
            visible: parent.containsMouse && parent.enabled
            delay: 400
            text: "Abrir site do Trakt"
        }
    }

    AppActionButton {
        id: confirm
        objectName: "traktConfirmButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: "Ja autorizei"
        iconName: "verified"
        enabled: !root.viewState.authBusy
        onClicked: root.viewState.confirm()
    }
}
