import QtQuick
import Corvane

// A favourites row without titles.
AppEmptyState {
    title: "Nenhum favorito"
    message: "Esta categoria ainda nao possui itens favoritados."
    icon: "star_border"
}
