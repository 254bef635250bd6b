import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Corvane

ApplicationWindow {
    width: 1500
    height: 700
    visible: true
    color: "#0E1016"
    Material.theme: Material.Dark

    Row {
        anchors.fill: parent
        AppEmptyState {
            width: 500; height: 420
            title: "Nenhum favorito ainda"
            message: "Os titulos que voce marcar como favoritos aparecem aqui."
            icon: "favorite_border"
        }
        AppErrorState {
            width: 500; height: 420
            title: "Nao foi possivel carregar favoritos"
            message: "Servidor indisponivel no momento."
        }
        Column {
            width: 500
            AppLoadingState { width: 500; height: 220; text: "Carregando favoritos..." }
            AppConnectionErrorState { width: 500; height: 300; message: "Sem conexao com o servidor." }
        }
    }
    Column {
        x: 24; y: 450; spacing: 12
        AppFeedbackMessage { text: "Perfil salvo com sucesso."; kind: AppFeedbackKind.Success }
        AppFeedbackMessage { text: "Nao foi possivel salvar o perfil."; kind: AppFeedbackKind.Error }
        AppFeedbackMessage { text: "Sua lista M3U tem canais repetidos."; kind: AppFeedbackKind.Warning }
        AppFeedbackMessage { text: "As alteracoes valem para este perfil."; kind: AppFeedbackKind.Info }
    }
    AppEmptyState {
        x: 1100; y: 450; width: 200; height: 130
        title: "Area pequena"
        message: "Este estado encolhe como um todo."
        icon: "inbox"
    }
}
