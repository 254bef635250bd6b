/*
 * Holds account data as a plain value that C++ copies and compares and QML reads through constant
 * properties. An updated account is a new value made by copyWith, not an edit seen through QML.
 */
#pragma once
// The signed-in account.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <optional>

#include "utils/json_read.h"

namespace corvane {

class AccountModel {
    Q_GADGET
    QML_VALUE_TYPE(accountModel)
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString login MEMBER login CONSTANT)
    Q_PROPERTY(QString ownerName READ ownerNameText CONSTANT)
    Q_PROPERTY(QString email READ emailText CONSTANT)
    Q_PROPERTY(bool emailVerified MEMBER emailVerified CONSTANT)
    Q_PROPERTY(QString catalogSetupStatus MEMBER catalogSetupStatus CONSTANT)
    Q_PROPERTY(bool isCatalogPendingM3u READ isCatalogPendingM3u CONSTANT)

public:
    static constexpr const char* kPendingM3u = "pending_m3u";
    static constexpr const char* kReady = "ready";

    qint64 id = 0;
    QString login;
    // Absent and empty differ here and in toJson(), but QML gets an empty text for both through
    // ownerNameText().
    std::optional<QString> ownerName;
    std::optional<QString> email;
    bool emailVerified = false;
    QString catalogSetupStatus = QString::fromLatin1(kPendingM3u);

    struct Changes {
        std::optional<QString> catalogSetupStatus{};
    };

    // Throws JsonTypeError on a wrong type or a missing "id".
    static AccountModel fromJson(const Json& json);
    Json toJson() const;
    AccountModel copyWith(const Changes& changes) const;

    // An exact, case-sensitive match: any other text, not just kReady, counts as not pending.
    bool isCatalogPendingM3u() const { return catalogSetupStatus == QLatin1String(kPendingM3u); }
    QString ownerNameText() const { return ownerName.value_or(QString()); }
    QString emailText() const { return email.value_or(QString()); }

    // Compares field by field, so an absent email is not equal to an empty one.
    bool operator==(const AccountModel&) const = default;
};

}  // namespace corvane
