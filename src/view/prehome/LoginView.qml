import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The sign-in form on the demo backdrop. Under the session gate both callbacks are set;
// bare (after a logout elsewhere) it navigates by itself.
FocusScope {
    id: root
    objectName: "loginView"

    property Navigator navigator
    // function(session): the owner routes the new session.
    property var onSessionAccepted: null
    // function(): the owner switches to the registration form.
    property var onShowRegister: null
    // A message from the owner, shown in the error line until the first attempt.
    property string notice: ""

    readonly property alias viewState: viewState

    function submit() {
        viewState.submit(loginField.text, passwordField.text)
    }

    LoginViewState {
        id: viewState
        navigator: root.navigator
        notice: root.notice
        sessionAcceptedCallback: root.onSessionAccepted
        showRegisterCallback: root.onShowRegister
    }

    onActiveFocusChanged: {
        if (activeFocus && !loginField.field.activeFocus && !passwordField.field.activeFocus)
            loginField.field.forceActiveFocus()
    }
    Component.onCompleted: loginField.field.forceActiveFocus()

    DemoShell {
        // The window has no system title bar; the backdrop moves it.
        MouseArea {
            anchors.fill: parent
            onPressed: WindowShell.startMove()
        }

        DemoGlassPanel {
            objectName: "loginPanel"
            anchors.centerIn: parent
            width: Math.min(460, parent.width - 48)
            radius: 26
            padding: 32

            ColumnLayout {
                spacing: 0

                Text {
                    text: "Entrar"
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: 36
                    font.bold: true
                }
                Text {
                    Layout.topMargin: 6
                    Layout.fillWidth: true
                    text: "Acesse sua conta para escolher o perfil."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }

                PreHomeField {
                    id: loginField
                    objectName: "loginFieldBox"
                    field.objectName: "loginField"
                    Layout.topMargin: 26
                    Layout.fillWidth: true
                    label: "Login"
                    onAccepted: passwordField.field.forceActiveFocus()
                }
                PreHomeField {
                    id: passwordField
                    objectName: "passwordFieldBox"
                    field.objectName: "passwordField"
                    Layout.topMargin: 14
                    Layout.fillWidth: true
                    label: "Senha"
                    echoMode: TextInput.Password
                    onAccepted: root.submit()
                }

                Text {
                    objectName: "loginError"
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
                    objectName: "loginSubmit"
                    Layout.topMargin: 22
                    Layout.fillWidth: true
                    label: "Entrar"
                    busy: viewState.loading
                    onClicked: root.submit()
                }
                PreHomeTextButton {
                    objectName: "loginCreateAccount"
                    Layout.topMargin: 8
                    Layout.fillWidth: true
                    text: "Criar uma conta"
                    enabled: !viewState.loading
                    onClicked: viewState.createAccount()
                }
                PreHomeTextButton {
                    objectName: "loginQuit"
                    Layout.fillWidth: true
                    text: "Sair do aplicativo"
                    enabled: !viewState.loading
                    onClicked: {
                        const window = root.Window.window
                        if (window)
                            window.close()
                    }
                }
            }
        }
    }
}
