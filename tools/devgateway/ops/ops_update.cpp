/*
 * Serves an update manifest and the installer it points to, both under one GET prefix. The store's
 * mode picks the version, the severity and whether the published hash matches the bytes sent. Both
 * answers are built anew for each request, so a change of mode or pace shows in the next one. The
 * manifest hashes what installerBytes() returns and the download calls it again, so that function
 * must give the same bytes each time. setMode() has to run before useDemoPace(), which does
 * nothing while the mode is None.
 */
#include <QCryptographicHash>

#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/update_store.h"

namespace devgw {

namespace {

// Needs both slashes: the route handler cuts exactly this many characters off the path, and the
// download URL is the origin, this prefix and the file name joined as they are.
constexpr const char* kPrefix = "/corvane_updates/";

Json manifestFor(const UpdateStore& store, const QString& origin) {
    const QByteArray installer = UpdateStore::installerBytes();
    QByteArray hash = QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex();
    Json m = Json::object();
    m["app"] = "corvane";
    m["channel"] = "producao";
    m["published_at"] = "2026-12-01T09:00:00Z";
    switch (store.mode) {
        // Only the version and severity fields depend on the mode here; the download fields below
        // are filled in for this mode too.
        case UpdateStore::Mode::None:
            m["latest_version"] = "1.0.3";
            m["minimum_supported_version"] = "1.0.0";
            m["severity"] = "none";
            break;
        case UpdateStore::Mode::Optional:
            m["latest_version"] = "1.0.4";
            m["minimum_supported_version"] = "1.0.0";
            m["severity"] = "optional";
            m["title"] = "Corvane 1.0.4 disponivel";
            m["message"] =
                "Reproducao mais estavel, retomada mais rapida e correcoes no envio para a TV.";
            break;
        // The minimum equals the latest version, so 1.0.3 falls below it. BadHash shares all these
        // fields and differs only in the hash.
        case UpdateStore::Mode::Required:
        case UpdateStore::Mode::BadHash:
            m["latest_version"] = "1.0.4";
            m["minimum_supported_version"] = "1.0.4";
            m["severity"] = "critical";
            m["title"] = "Corvane 1.0.4";
            m["message"] =
                "Esta versao corrige uma falha de seguranca na sessao. Atualize para continuar "
                "assistindo.";
            break;
    }
    if (store.mode == UpdateStore::Mode::BadHash) {
        // The hash of other bytes: the app must refuse to run what it downloads.
        hash = QCryptographicHash::hash(installer + "tampered", QCryptographicHash::Sha256).toHex();
    }
    m["download_url"] =
        (origin + QLatin1String(kPrefix) + UpdateStore::installerFileName()).toStdString();
    m["sha256"] = hash.toStdString();
    m["file_name"] = UpdateStore::installerFileName().toStdString();
    return m;
}

}  // namespace

const QStringList& UpdateStore::modeNames() {
    // setMode() casts the index in this list straight to Mode, so the order must follow the
    // enumerators: "optional" is at index 1 and becomes Mode(1).
    static const QStringList names{QStringLiteral("none"), QStringLiteral("optional"),
                                   QStringLiteral("required"), QStringLiteral("bad-hash")};
    return names;
}

bool UpdateStore::setMode(const QString& name) {
    const qsizetype index = modeNames().indexOf(name);
    // An unknown name leaves the mode as it was. The match is case-sensitive, so "Optional" is
    // refused.
    if (index < 0) {
        return false;
    }
    mode = static_cast<Mode>(index);
    return true;
}

void UpdateStore::useDemoPace() {
    if (mode != Mode::None) {
        manifestDelayMs = 2000;
        installerDurationMs = 5000;
    }
}

QString UpdateStore::installerFileName() {
    return QStringLiteral("Corvane_Setup_1.0.4.sh");
}

QByteArray UpdateStore::installerBytes() {
    QByteArray script =
        "#!/bin/sh\n"
        "# Corvane 1.0.4 demo installer of the development gateway. It installs nothing:\n"
        "# it only notes, beside itself, that it was started.\n"
        "log=\"$(dirname \"$0\")/corvane_demo_installer.log\"\n"
        "echo \"$(date '+%Y-%m-%d %H:%M:%S') demo installer started\" >> \"$log\"\n"
        "exit 0\n";
    // Padding, so the download takes long enough to be watched.
    for (int line = 0; script.size() < 96 * 1024; ++line) {
        // Each line adds 79 bytes (2 + 76 + 1), so the script ends less than 79 bytes past 98304.
        // The padding is shell comments after "exit 0" and has no effect when run.
        script += "# " + QByteArray(76, static_cast<char>('a' + line % 26)) + "\n";
    }
    return script;
}

void installUpdateModule(DevGateway& gateway) {
    gateway.addGetRoute(QLatin1String(kPrefix), [&gateway](const HttpRequest& request) {
        const UpdateStore& store = gateway.state<UpdateStore>();
        const QString name = request.path.mid(qsizetype(qstrlen(kPrefix)));
        // The rest of the path must match a name exactly; anything else, an empty name included,
        // falls through to the 404.
        if (name == QStringLiteral("update.json")) {
            HttpResponse r = HttpResponse::text(
                200, QByteArray::fromStdString(manifestFor(store, gateway.publicOrigin()).dump(2)),
                "application/json; charset=utf-8");
            if (store.manifestDelayMs > 0) {
                r.streaming = HttpResponse::Streaming{.headDelayMs = store.manifestDelayMs};
            }
            return r;
        }
        if (name == UpdateStore::installerFileName()) {
            HttpResponse r =
                HttpResponse::text(200, UpdateStore::installerBytes(), "application/octet-stream");
            if (store.installerDurationMs > 0) {
                // Forty blocks over the whole duration.
                HttpResponse::Streaming pace;
                // The +1 makes forty blocks enough despite integer division: 98304 / 40 gives
                // 2457, and 40 blocks of 2458 cover 98320 bytes.
                pace.blockBytes = r.body.size() / 40 + 1;
                // 5000 ms gives a block every 125 ms. A duration under 40 ms gives 0, which
                // HttpExchange treats as unpaced.
                pace.intervalMs = store.installerDurationMs / 40;
                r.streaming = pace;
            }
            return r;
        }
        return HttpResponse::text(404, "not found");
    });
}

}  // namespace devgw
