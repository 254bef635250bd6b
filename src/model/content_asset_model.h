#pragma once
// One picture of a title: a poster, a backdrop or a banner.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_model_support.h"
#include "utils/json_read.h"

namespace corvane {

class ContentAssetModel {
    Q_GADGET
    Q_PROPERTY(QString assetType MEMBER assetType CONSTANT)
    Q_PROPERTY(QVariant remoteUrl READ remoteUrlValue CONSTANT)
    Q_PROPERTY(QVariant cacheUrl READ cacheUrlValue CONSTANT)

public:
    QString assetType;
    std::optional<QString> remoteUrl;  // as sent
    std::optional<QString> cacheUrl;   // made absolute on the gateway origin

    static ContentAssetModel fromJson(const Json& json);
    bool operator==(const ContentAssetModel&) const = default;

private:
    QVariant remoteUrlValue() const { return optionalToVariant(remoteUrl); }
    QVariant cacheUrlValue() const { return optionalToVariant(cacheUrl); }
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::ContentAssetModel)
