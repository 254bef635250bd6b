import QtQuick
import Corvane

// A title of the user's catalogue: the card opens its title page.
CreditCardShell {
    objectName: "localCreditCard"
    tappable: true
}
