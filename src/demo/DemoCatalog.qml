pragma Singleton
import QtQuick
import Corvane

// The fixed, purely illustrative catalogue behind the pre-home screens. Pictures are
// painted by the app ("image://demoart/..."): nothing is fetched for them.
QtObject {
    function item(title, kindLabel, year, rating, label, tagline) {
        const key = encodeURIComponent(title)
        return {
            title: title,
            kindLabel: kindLabel,
            year: year,
            rating: rating,
            posterUrl: "image://demoart/poster/" + key,
            backdropUrl: "image://demoart/backdrop/" + key,
            label: label,
            tagline: tagline === undefined ? "" : tagline
        }
    }

    readonly property var heroItems: [
        item("The Boys", "Serie", 2019, 8.5, "Series populares", "Series em alta para abrir a noite."),
        item("Duna: Parte Dois", "Filme", 2024, 8.2, "Filmes em destaque", "Grandes mundos, grandes telas."),
        item("Fallout", "Serie", 2024, 8.3, "Lancamentos", "Novas historias para descobrir."),
        item("Divertida Mente 2", "Filme", 2024, 7.6, "Filmes em destaque", "Para assistir junto, no seu tempo."),
        item("Oppenheimer", "Filme", 2023, 8.1, "Filmes em destaque", "Cinema com peso de evento.")
    ]

    readonly property var rows: [
        {
            title: "Filmes em destaque",
            items: [
                item("Duna: Parte Dois", "Filme", 2024, 8.2, "Ficcao"),
                item("Oppenheimer", "Filme", 2023, 8.1, "Drama"),
                item("Divertida Mente 2", "Filme", 2024, 7.6, "Animacao"),
                item("Furiosa", "Filme", 2024, 7.5, "Acao"),
                item("Godzilla Minus One", "Filme", 2023, 7.6, "Acao"),
                item("Challengers", "Filme", 2024, 7.1, "Drama")
            ]
        },
        {
            title: "Lancamentos",
            items: [
                item("Fallout", "Serie", 2024, 8.3, "Serie"),
                item("X-Men 97", "Serie", 2024, 8.6, "Animacao"),
                item("Planeta dos Macacos: O Reinado", "Filme", 2024, 7.1, "Aventura"),
                item("Shogun", "Serie", 2024, 8.6, "Drama")
            ]
        },
        {
            title: "Series populares",
            items: [
                item("The Boys", "Serie", 2019, 8.5, "Serie"),
                item("The Last of Us", "Serie", 2023, 8.6, "Drama"),
                item("House of the Dragon", "Serie", 2022, 8.4, "Fantasia"),
                item("Ruptura", "Serie", 2022, 8.4, "Suspense")
            ]
        }
    ]

    // The strip's cards: the items of the first three rows, in order.
    readonly property var stripItems: {
        let all = []
        for (let i = 0; i < Math.min(3, rows.length); ++i)
            all = all.concat(rows[i].items)
        return all
    }

    // Card width: 11.82 cards with 16 px gaps across the width, within 138..156 px.
    function cardWidth(availableWidth) {
        return Math.max(138, Math.min(156, (availableWidth - 173.12) / 11.82))
    }
}
