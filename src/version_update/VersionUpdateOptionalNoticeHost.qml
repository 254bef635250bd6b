import QtQuick
import Corvane

// Around the home screen: a while after it is shown, the optional-update panel over it,
// unless the user postponed the update earlier in this process.
FocusScope {
    id: host
    objectName: "versionUpdateOptionalNoticeHost"

    default property alias content: holder.data
    readonly property Item child: holder.children.length > 0 ? holder.children[0] : null
    readonly property alias noticeState: noticeState

    VersionUpdateNoticeState {
        id: noticeState
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Loader {
        objectName: "versionUpdateNotice"
        anchors.fill: parent
        active: noticeState.noticeVisible
        sourceComponent: VersionUpdatePanel {
            manifest: noticeState.manifest
            isRequired: false
            dismissible: true
            backdropSource: holder
            onDismiss: noticeState.dismiss()
        }
        onLoaded: item.forceActiveFocus()
        onActiveChanged: {
            if (!active && host.child)
                host.child.forceActiveFocus()
        }
    }
}
