import QtQuick
import Corvane

// The person page's way out, fixed at the top left: "Voltar" and "Início".
Row {
    id: root
    objectName: "personFloatingButtons"

    signal back()
    signal home()

    spacing: 10

    PersonNavigationButton {
        objectName: "personBackButton"
        label: "Voltar"
        iconName: "arrow_back"
        onClicked: root.back()
    }
    PersonNavigationButton {
        objectName: "personHomeButton"
        label: "Início"
        iconName: "home"
        onClicked: root.home()
    }
}
