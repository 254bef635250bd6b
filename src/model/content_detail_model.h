/*
 * Carries a title's metadata as a copyable value for QML. fromJson fills the public fields, and
 * the properties then expose them: the title directly, the optional ones through private getters
 * that return a QVariant.
 */
#pragma once
// A title's metadata as the title page shows it.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_model_support.h"
#include "utils/json_read.h"

namespace corvane {

class ContentDetailModel {
    // A gadget has properties but no signals, which suits these CONSTANT values: a change is shown
    // by replacing the whole object.
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant originalTitle READ originalTitleValue CONSTANT)
    Q_PROPERTY(QVariant overview READ overviewValue CONSTANT)
    Q_PROPERTY(QVariant releaseYear READ releaseYearValue CONSTANT)
    Q_PROPERTY(QVariant runtime READ runtimeValue CONSTANT)
    Q_PROPERTY(QVariant genres READ genresValue CONSTANT)
    Q_PROPERTY(QVariant certification READ certificationValue CONSTANT)

public:
    QString title;
    // Here and below, an empty optional means that no value was given, which is not the same as an
    // empty text or 0.
    std::optional<QString> originalTitle;
    std::optional<QString> overview;
    std::optional<qint64> releaseYear;
    std::optional<qint64> runtime;  // minutes
    std::optional<QString> genres;  // one text, as the gateway joins them
    std::optional<QString> certification;

    static ContentDetailModel fromJson(const Json& json);
    bool operator==(const ContentDetailModel&) const = default;

private:
    // The getters bridge std::optional to QVariant, so a new optional field needs its own getter
    // and property.
    QVariant originalTitleValue() const { return optionalToVariant(originalTitle); }
    QVariant overviewValue() const { return optionalToVariant(overview); }
    QVariant releaseYearValue() const { return optionalToVariant(releaseYear); }
    QVariant runtimeValue() const { return optionalToVariant(runtime); }
    QVariant genresValue() const { return optionalToVariant(genres); }
    QVariant certificationValue() const { return optionalToVariant(certification); }
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::ContentDetailModel)
