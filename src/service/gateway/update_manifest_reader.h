#pragma once
// Reading the update server's manifest from its bytes, apart from the transfer so that it
// builds with QtCore and nlohmann-json alone.

#include <QByteArray>
#include <QString>
#include <optional>

#include "model/version_update_manifest.h"

namespace corvane {

struct UpdateManifestRead {
    std::optional<VersionUpdateManifest> manifest;
    // Why there is none, for the debug line; empty when read.
    QString failure;
};

// Strict UTF-8, JSON of at most maxBytes within the nesting limit, an object, and the
// members VersionUpdateManifest::fromJson reads with their types.
UpdateManifestRead parseUpdateManifest(const QByteArray& body, qint64 maxBytes);

}  // namespace corvane
