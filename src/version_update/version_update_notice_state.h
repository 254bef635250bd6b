#pragma once
// The optional-update notice over the home screen: shown once, a while after the home
// screen appears, unless the user postponed it earlier in this process.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QTimer>
#include <QVariant>

namespace corvane {

class VersionUpdateNoticeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool noticeVisible READ noticeVisible NOTIFY changed)
    Q_PROPERTY(QVariant manifest READ manifestValue NOTIFY changed)
    // Until the notice timer has run out.
    Q_PROPERTY(bool pending READ pending NOTIFY changed)

public:
    // Starts the notice timer.
    explicit VersionUpdateNoticeState(QObject* parent = nullptr);

    bool noticeVisible() const;
    QVariant manifestValue() const;
    bool pending() const { return m_timer.isActive(); }

    // "Depois": hidden, and postponed for the rest of the process.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    void showIfStillApplicable();

    QTimer m_timer;
    bool m_visible = false;
};

}  // namespace corvane
