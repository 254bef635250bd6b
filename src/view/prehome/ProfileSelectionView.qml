import QtQuick
import Corvane

// "Quem esta assistindo?": one card per profile of the session. A pick selects the
// profile on the gateway; the new session goes to the owner, or bare to the home screen.
FocusScope {
    id: root
    objectName: "profileSelectionView"

    property Navigator navigator
    property var session
    // function(session): the owner routes the session with its selected profile.
    property var onSessionAccepted: null

    readonly property alias viewState: viewState

    ProfileSelectionViewState {
        id: viewState
        navigator: root.navigator
        session: root.session
        sessionAcceptedCallback: root.onSessionAccepted
    }

    onActiveFocusChanged: {
        if (activeFocus && cards.count > 0 && !cards.anyFocused())
            cards.itemAt(0).forceActiveFocus()
    }

    DemoShell {
        MouseArea {
            anchors.fill: parent
            onPressed: WindowShell.startMove()
        }

        DemoGlassPanel {
            objectName: "profilePanel"
            anchors.centerIn: parent
            width: Math.min(760, parent.width - 48)
            radius: 24
            horizontalPadding: 42
            verticalPadding: 38

            Column {
                id: content
                spacing: 0

                // Cards per line, so that the lines can be centred one by one.
                readonly property int perLine: Math.max(1, Math.floor((width + 24) / (150 + 24)))

                Text {
                    width: parent.width
                    text: "Quem esta assistindo?"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: 38
                    font.bold: true
                }
                Item { width: 1; height: 8 }
                Text {
                    objectName: "profileAccountLogin"
                    width: parent.width
                    text: viewState.accountLogin
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                }
                Item { width: 1; height: cards.count > 0 ? 30 : 0 }

                Item {
                    id: cardArea
                    width: parent.width
                    readonly property int lines: Math.ceil(cards.count / content.perLine)
                    height: lines > 0 ? lines * cardHeight + (lines - 1) * 24 : 0
                    property real cardHeight: cards.count > 0 ? cards.itemAt(0).height : 0

                    Repeater {
                        id: cards
                        model: viewState.profiles

                        // Cards made after the screen took focus (the profiles arrive
                        // with the session) still put the first one under the keyboard.
                        onItemAdded: (index, item) => {
                            if (index === 0 && root.activeFocus && !anyFocused())
                                item.forceActiveFocus()
                        }

                        function anyFocused() {
                            for (let i = 0; i < count; ++i) {
                                if (itemAt(i) && itemAt(i).activeFocus)
                                    return true
                            }
                            return false
                        }

                        ProfileSelectionCard {
                            objectName: "profileCard" + index
                            readonly property int line: Math.floor(index / content.perLine)
                            readonly property int column: index % content.perLine
                            readonly property int inLine: Math.min(content.perLine,
                                                                   cards.count - line * content.perLine)
                            x: (cardArea.width - (inLine * 150 + (inLine - 1) * 24)) / 2 + column * (150 + 24)
                            y: line * (cardArea.cardHeight + 24)
                            name: modelData.name
                            avatarUrl: modelData.avatarUrl
                            busy: viewState.loading
                            onTap: () => viewState.select(index)
                            KeyNavigation.right: index + 1 < cards.count ? cards.itemAt(index + 1) : null
                            KeyNavigation.left: index > 0 ? cards.itemAt(index - 1) : null
                        }
                    }
                }

                Item { width: 1; height: viewState.hasError ? 20 : 0 }
                Text {
                    objectName: "profileError"
                    width: parent.width
                    visible: viewState.hasError
                    text: viewState.errorText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
        }
    }
}
