import QtQuick
import Corvane

// An entry of the TMDB filmography: for information only, it does not react to taps.
CreditCardShell {
    objectName: "tmdbCreditCard"
    tappable: false
}
