import QtQuick
import Corvane

// The portrait (292 x 438) and, beside it, the facts panel (at most 860 px wide): the
// department, the name, up to three alternative names, the fact pills and the biography.
// Both sit on one bottom line.
Item {
    id: root
    objectName: "personHero"

    property PersonDetailViewState state

    readonly property real panelWidth: Math.max(0, Math.min(860, width - portrait.width - 32))

    implicitHeight: Math.max(portrait.height, facts.height)

    Rectangle {
        id: portrait
        objectName: "personPortrait"
        anchors.bottom: parent.bottom
        width: 292
        height: 438
        radius: 22
        color: Theme.panel
        clip: true

        CachedPosterImage {
            objectName: "personPortraitImage"
            anchors.fill: parent
            url: root.state ? root.state.pictureUrl : ""
            bucket: "profiles"
            fit: Image.PreserveAspectCrop
            placeholderIcon: "person"
        }
    }

    Rectangle {
        id: facts
        objectName: "personFactsPanel"
        anchors.bottom: parent.bottom
        x: portrait.width + 32
        width: root.panelWidth
        height: factsColumn.implicitHeight + 48
        radius: 22
        color: Qt.rgba(0x0E / 255, 0x10 / 255, 0x16 / 255, 0.72)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)

        Column {
            id: factsColumn
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12

            Text {
                objectName: "personDepartment"
                width: parent.width
                text: root.state ? root.state.departmentLabel : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "personName"
                width: parent.width
                text: root.state ? root.state.displayName : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 44
                font.weight: Font.Black
            }
            Text {
                objectName: "personAlternativeNames"
                visible: text.length > 0
                width: parent.width
                text: root.state ? root.state.alternativeNames : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Flow {
                objectName: "personPills"
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.state ? root.state.pills : []
                    delegate: PersonMetaPill {
                        required property var modelData
                        iconName: modelData.icon
                        value: modelData.value
                        label: modelData.label
                    }
                }
            }
            Text {
                objectName: "personBiography"
                width: parent.width
                text: root.state ? root.state.biography : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 8
                elide: Text.ElideRight
                lineHeight: 1.15
                color: Qt.rgba(1, 1, 1, 0.86)
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
        }
    }
}
