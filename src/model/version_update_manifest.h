#pragma once
// The update manifest: what the update server says about the newest build, and what the
// update check decided from it.

#include <QMetaType>
#include <QString>
#include <optional>

#include "utils/json_read.h"

namespace corvane {

enum class VersionUpdateSeverity { none, optional, critical };

enum class VersionUpdateDecision { none, optional, critical, unavailable };

class VersionUpdateManifest {
public:
    static constexpr const char* kDefaultTitle = "Atualizacao disponivel";
    static constexpr const char* kDefaultFileName = "Corvane_Setup.exe";

    QString app;
    QString channel;
    QString latestVersion;
    QString minimumSupportedVersion;
    VersionUpdateSeverity severity = VersionUpdateSeverity::none;
    QString title = QString::fromLatin1(kDefaultTitle);
    QString message;
    std::optional<QString> downloadUrl;  // trimmed, never empty
    std::optional<QString> sha256;       // trimmed, lower case, never empty
    QString fileName = QString::fromLatin1(kDefaultFileName);

    // Every listed key (and "published_at") must hold a text, or be absent or null; any
    // other type throws JsonTypeError. Keys not listed are ignored.
    static VersionUpdateManifest fromJson(const Json& json);

    static VersionUpdateSeverity severityFromText(const QString& text);

    bool operator==(const VersionUpdateManifest&) const = default;
};

class VersionUpdateResult {
public:
    VersionUpdateDecision decision = VersionUpdateDecision::unavailable;
    // Set for optional and critical only.
    std::optional<VersionUpdateManifest> manifest;

    static VersionUpdateResult unavailable() { return {}; }
    static VersionUpdateResult none() { return {VersionUpdateDecision::none, std::nullopt}; }
    static VersionUpdateResult offering(VersionUpdateDecision decision,
                                        VersionUpdateManifest manifest) {
        return {decision, std::move(manifest)};
    }
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::VersionUpdateManifest)
