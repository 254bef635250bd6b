#pragma once
// One viewer profile of the account.

#include <QtQml/qqmlregistration.h>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

#include "utils/json_read.h"

namespace corvane {

class ProfileModel {
    Q_GADGET
    QML_VALUE_TYPE(profileModel)
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(qint64 accountId MEMBER accountId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)

public:
    qint64 id = 0;
    qint64 accountId = 0;
    QString name;
    std::optional<QString> avatarUrl;

    // Throws JsonTypeError on a wrong type or a missing "id" / "account_id".
    static ProfileModel fromJson(const Json& json);
    Json toJson() const;

    QString avatarUrlText() const { return avatarUrl.value_or(QString()); }

    bool operator==(const ProfileModel&) const = default;
};

}  // namespace corvane
