/*
 * Reads the update manifest into typed fields. Severity, download link and hash are trimmed,
 * severity and hash also lower-cased, while the other texts stay as the JSON helpers give them.
 */
#include "model/version_update_manifest.h"

namespace corvane {

namespace {

std::optional<QString> trimmedOrAbsent(const Json& json, std::string_view key) {
    const auto value = json::optText(json, key);
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    // A text of spaces alone counts as absent, so a caller that finds a value never holds an empty
    // one.
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

}  // namespace

VersionUpdateSeverity VersionUpdateManifest::severityFromText(const QString& text) {
    const QString word = text.trimmed().toLower();
    if (word == QStringLiteral("critical")) {
        return VersionUpdateSeverity::critical;
    }
    if (word == QStringLiteral("optional")) {
        return VersionUpdateSeverity::optional;
    }
    // Any other word, an empty one too, means none; " Critical " has matched above after trimming
    // and lower-casing.
    return VersionUpdateSeverity::none;
}

VersionUpdateManifest VersionUpdateManifest::fromJson(const Json& json) {
    json::expectObject(json, "update manifest");
    VersionUpdateManifest m;
    m.app = json::text(json, "app");
    m.channel = json::text(json, "channel");
    m.latestVersion = json::text(json, "latest_version");
    m.minimumSupportedVersion = json::text(json, "minimum_supported_version");
    m.severity = severityFromText(json::text(json, "severity"));
    // value_or replaces only a missing title; an empty text that optText returns would stay empty.
    m.title = json::optText(json, "title").value_or(QString::fromLatin1(kDefaultTitle));
    m.message = json::text(json, "message");
    m.downloadUrl = trimmedOrAbsent(json, "download_url");
    m.sha256 = trimmedOrAbsent(json, "sha256");
    if (m.sha256) {
        m.sha256 = m.sha256->toLower();
    }
    m.fileName = json::optText(json, "file_name").value_or(QString::fromLatin1(kDefaultFileName));
    // Read for its type only.
    json::optText(json, "published_at");
    return m;
}

}  // namespace corvane
