#pragma once
// The version gate's logic: one update check when the gate is first built, then the app
// goes on (ready) or stays blocked behind the required-update panel (critical).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>
#include <optional>

#include <QCoroTask>

#include "model/version_update_manifest.h"

namespace corvane {

class VersionUpdateGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int status READ statusValue NOTIFY changed)
    Q_PROPERTY(QVariant manifest READ manifestValue NOTIFY changed)

public:
    enum Status { Checking, Ready, Critical };
    Q_ENUM(Status)

    explicit VersionUpdateGateState(QObject* parent = nullptr);

    int statusValue() const { return m_status; }
    QVariant manifestValue() const;

    // Runs the check once; later calls do nothing.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> checkUpdate();

    Status m_status = Checking;
    std::optional<VersionUpdateResult> m_result;
    bool m_started = false;
};

}  // namespace corvane
