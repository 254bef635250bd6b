#pragma once
// The update panel's logic: the texts it shows for a manifest, and the one download at a
// time that checks the installer and hands over to it.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include <QCoroTask>

#include "model/version_update_manifest.h"

namespace corvane {

class VersionUpdatePanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant manifest READ manifestValue WRITE setManifest NOTIFY changed)
    Q_PROPERTY(bool isRequired READ isRequired WRITE setRequired NOTIFY changed)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Between 0 and 1, or -1 while the size is unknown.
    Q_PROPERTY(double progress READ progressValue NOTIFY changed)
    Q_PROPERTY(bool progressKnown READ progressKnown NOTIFY changed)
    Q_PROPERTY(int downloadsStarted READ downloadsStarted NOTIFY changed)

public:
    explicit VersionUpdatePanelState(QObject* parent = nullptr);

    QVariant manifestValue() const { return QVariant::fromValue(m_manifest); }
    void setManifest(const QVariant& value);
    bool isRequired() const { return m_required; }
    void setRequired(bool required);

    QString titleText() const;
    QString versionLine() const;
    QString messageText() const;
    bool busy() const { return m_busy; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    double progressValue() const { return m_progress.value_or(-1.0); }
    bool progressKnown() const { return m_progress.has_value(); }
    int downloadsStarted() const { return m_downloadsStarted; }

    // "Atualizar agora": ignored while a download runs.
    Q_INVOKABLE void downloadAndInstall();
    // "Sair": the app ends through its normal path, also while a download runs.
    Q_INVOKABLE void quitApp();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runDownload();

    VersionUpdateManifest m_manifest;
    bool m_required = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<double> m_progress;
    int m_downloadsStarted = 0;
};

}  // namespace corvane
