#pragma once
// What the import overlay's panels show, as plain functions of their inputs, so the
// tables are checked without drawing: the header's title and text, the countdown badge,
// the status card's tone, icon, title and rows, the preparation text, the blocked
// reimport message and the onboarding look's one button. ImportPresentation hands them
// to QML.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

#include <QtQml/qqmlregistration.h>

#include "model/import_job_model.h"

namespace corvane {

namespace import_view {

// Tones of the status card and badge.
inline constexpr QRgb kAccentRed = 0xFF475B;
inline constexpr QRgb kGreen = 0x63E6A9;
inline constexpr QRgb kBlue = 0x8FB3FF;
inline constexpr QRgb kGrey = 0xB3B6C2;

// A gateway date ("2024-05-01 18:30:00", ISO 8601 with a blank or a "T", a zone or
// none) as local "dd/MM/yyyy HH:mm"; nothing for no text, a blank one or one that does
// not parse.
std::optional<QString> formatDateTime(const std::optional<QString>& text);

QString friendlyStatus(const ImportJobModel& job);
QRgb tone(const ImportJobModel& job);
QString cardIcon(const ImportJobModel& job);
QString cardTitle(const ImportJobModel& job);
QString newItemsLabel(const ImportJobModel& job);
std::optional<QString> finishedAtLabel(const ImportJobModel& job);
using StatusRow = QPair<QString, QString>;  // label, value
QList<StatusRow> statusRows(const ImportJobModel& job, bool showFinishTime);

QString headerTitle(bool onboardingLook, bool preparing, const std::optional<ImportJobModel>& job);
QString headerText(bool onboardingLook, bool preparing, const std::optional<ImportJobModel>& job);

// The countdown badge: the ring's value (nothing: an endless ring), its icon, and
// whether the seconds show.
std::optional<double> ringValue(bool preparing, bool finished, bool countdownActive,
                                double progress);
QString badgeIcon(bool preparing, bool finished, bool countdownActive);
bool badgeShowsSeconds(bool preparing, bool finished, bool countdownActive);

QString preparationText(int remainingSeconds);

QString manualReimportBlockedMessage(const ImportJobModel& job);

// The onboarding look's single button.
enum class OnboardingAction { RequestHide, RetryRecovery, None };
struct OnboardingButton {
    QString text;
    OnboardingAction action = OnboardingAction::None;
    bool enabled = false;
};
OnboardingButton onboardingButton(const std::optional<ImportJobModel>& job, bool canHide, bool busy,
                                  int countdownSeconds);

}  // namespace import_view

// The functions above for QML; a job is passed as the QVariant the state hands out.
class ImportPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString headerTitle(bool onboardingLook, bool preparing, const QVariant& job) const;
    Q_INVOKABLE QString headerText(bool onboardingLook, bool preparing, const QVariant& job) const;
    // -1 for an endless ring.
    Q_INVOKABLE double ringValue(bool preparing, bool finished, bool countdownActive,
                                 double progress) const;
    Q_INVOKABLE QString badgeIcon(bool preparing, bool finished, bool countdownActive) const;
    Q_INVOKABLE bool badgeShowsSeconds(bool preparing, bool finished, bool countdownActive) const;
    Q_INVOKABLE QColor tone(const QVariant& job) const;
    Q_INVOKABLE QString cardIcon(const QVariant& job) const;
    Q_INVOKABLE QString cardTitle(const QVariant& job) const;
    // [{label, value}, ...]
    Q_INVOKABLE QVariantList statusRows(const QVariant& job, bool showFinishTime) const;
    Q_INVOKABLE QString preparationText(int remainingSeconds) const;

    static std::optional<ImportJobModel> jobOf(const QVariant& job);
};

}  // namespace corvane
