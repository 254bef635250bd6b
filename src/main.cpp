#include <QtQml/qqmlextensionplugin.h>

#include "player_app.h"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char** argv) {
    return corvane::runPlayerApp(argc, argv);
}
