#pragma once
// What the update server of the development gateway offers: nothing new (none), an
// optional or a required update, or a required update whose installer fails its hash
// check (bad-hash). Outside none the answers come slowly, so that the app's checking card
// and download progress can be seen.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace devgw {

struct UpdateStore {
    enum class Mode { None, Optional, Required, BadHash };

    Mode mode = Mode::None;
    int manifestDelayMs = 0;
    int installerDurationMs = 0;

    static const QStringList& modeNames();
    // False for a name that is not one of modeNames().
    bool setMode(const QString& name);
    // The slow answers of a running development gateway, for every mode but none.
    void useDemoPace();

    static QString installerFileName();
    // A harmless script: it appends one line to a log beside itself.
    static QByteArray installerBytes();
};

}  // namespace devgw
