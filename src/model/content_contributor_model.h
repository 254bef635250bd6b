/*
 * Carries one contributor as a copyable value that QML can read. Plain texts are exposed as
 * members, while optional ones pass through private getters that wrap them in a QVariant.
 */
#pragma once
// One person of a title's cast or crew.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_model_support.h"
#include "utils/json_read.h"

namespace corvane {

class ContentContributorModel {
    Q_GADGET
    Q_PROPERTY(QVariant entityTmdbId READ entityTmdbIdValue CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString role MEMBER role CONSTANT)
    Q_PROPERTY(QVariant job READ jobValue CONSTANT)
    Q_PROPERTY(QVariant characterName READ characterNameValue CONSTANT)
    Q_PROPERTY(QVariant profileUrl READ profileUrlValue CONSTANT)

public:
    // An empty optional means the answer gave no value, which stays distinct from 0.
    std::optional<qint64> entityTmdbId;
    QString name;
    QString role;
    std::optional<QString> job;
    std::optional<QString> characterName;
    std::optional<QString> profileUrl;  // as sent, not made absolute

    static ContentContributorModel fromJson(const Json& json);
    // Compares every field, so a field added later takes part without further code.
    bool operator==(const ContentContributorModel&) const = default;

private:
    QVariant entityTmdbIdValue() const { return optionalToVariant(entityTmdbId); }
    QVariant jobValue() const { return optionalToVariant(job); }
    QVariant characterNameValue() const { return optionalToVariant(characterName); }
    QVariant profileUrlValue() const { return optionalToVariant(profileUrl); }
};

}  // namespace corvane

// Must stay outside the namespace and after the complete class.
Q_DECLARE_METATYPE(corvane::ContentContributorModel)
