import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The registration form on the demo backdrop. Under the session gate both callbacks are
// set; pushed by a bare sign-in form it reports to that form's owner, or goes on by itself.
FocusScope {
    id: root
    objectName: "registerView"

    property Navigator navigator
    // function(session): the owner routes the new session.
    property var onSessionAccepted: null
    // function(): the owner switches back to the sign-in form.
    property var onShowLogin: null

    readonly property alias viewState: viewState

    function submit() {
        viewState.submit(nameField.text, emailField.text, loginField.text, passwordField.text,
                         confirmField.text)
    }

    RegisterViewState {
        id: viewState
        navigator: root.navigator
        routeItem: root
        sessionAcceptedCallback: root.onSessionAccepted
        showLoginCallback: root.onShowLogin
    }

    onActiveFocusChanged: {
        if (activeFocus && !form.hasFieldFocus())
            nameField.field.forceActiveFocus()
    }
    Component.onCompleted: nameField.field.forceActiveFocus()

    DemoShell {
        MouseArea {
            anchors.fill: parent
            onPressed: WindowShell.startMove()
        }

        DemoGlassPanel {
            objectName: "registerPanel"
            anchors.centerIn: parent
            width: Math.min(520, parent.width - 48)
            radius: 26
            padding: 32

            ColumnLayout {
                id: form
                spacing: 0

                function hasFieldFocus() {
                    return [nameField, emailField, loginField, passwordField, confirmField]
                        .some((f) => f.field.activeFocus)
                }

                Text {
                    text: "Criar conta"
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: 34
                    font.bold: true
                }
                Text {
                    Layout.topMargin: 6
                    Layout.fillWidth: true
                    text: "Cadastre seus dados para liberar o Corvane."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }

                PreHomeField {
                    id: nameField
                    field.objectName: "registerNameField"
                    Layout.topMargin: 24
                    Layout.fillWidth: true
                    label: "Nome"
                    enabled: !viewState.loading
                    onAccepted: emailField.field.forceActiveFocus()
                }
                PreHomeField {
                    id: emailField
                    field.objectName: "registerEmailField"
                    Layout.topMargin: 12
                    Layout.fillWidth: true
                    label: "E-mail"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    enabled: !viewState.loading
                    onAccepted: loginField.field.forceActiveFocus()
                }
                PreHomeField {
                    id: loginField
                    field.objectName: "registerLoginField"
                    Layout.topMargin: 12
                    Layout.fillWidth: true
                    label: "Login"
                    enabled: !viewState.loading
                    onAccepted: passwordField.field.forceActiveFocus()
                }
                PreHomeField {
                    id: passwordField
                    field.objectName: "registerPasswordField"
                    Layout.topMargin: 12
                    Layout.fillWidth: true
                    label: "Senha"
                    echoMode: TextInput.Password
                    enabled: !viewState.loading
                    onAccepted: confirmField.field.forceActiveFocus()
                }
                PreHomeField {
                    id: confirmField
                    field.objectName: "registerConfirmField"
                    Layout.topMargin: 12
                    Layout.fillWidth: true
                    label: "Confirmar senha"
                    echoMode: TextInput.Password
                    enabled: !viewState.loading
                    onAccepted: root.submit()
                }

                Text {
                    objectName: "registerError"
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    visible: viewState.hasError
                    text: viewState.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }

                PreHomeSubmitButton {
                    objectName: "registerSubmit"
                    Layout.topMargin: 22
                    Layout.fillWidth: true
                    label: "Criar conta"
                    busy: viewState.loading
                    onClicked: root.submit()
                }
                PreHomeTextButton {
                    objectName: "registerBackToLogin"
                    Layout.topMargin: 8
                    Layout.fillWidth: true
                    text: "Ja tenho conta"
                    enabled: !viewState.loading
                    onClicked: viewState.backToLogin()
                }
            }
        }
    }
}
