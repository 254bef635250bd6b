/*
 * Marks the start of main, then returns runPlayerApp's result as the exit code.
 */
#include <QtQml/qqmlextensionplugin.h>

#include "player_app.h"
#include "utils/start_timing.h"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char** argv) {
    corvane::timing::markMain();
    return corvane::runPlayerApp(argc, argv);
}
