#pragma once
// The popular screen's logic: its PopularController, the auto-scroll hint, the window
// buttons, and the open and play actions every card is handed. PopularView.qml lays out
// and forwards input here.

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/popular_controller.h"
#include "model/auth_session_model.h"
#include "model/popular_item_model.h"
#include "view/shell/navigator.h"

namespace corvane {

class PopularViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    Q_PROPERTY(PopularController* controller READ controller CONSTANT)
    Q_PROPERTY(QString profileLabel READ profileLabel NOTIFY sessionChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY sessionChanged)
    Q_PROPERTY(bool windowMaximized READ windowMaximized NOTIFY flagsChanged)
    Q_PROPERTY(bool userScrolled READ userScrolled NOTIFY flagsChanged)
    Q_PROPERTY(bool autoScrolled READ autoScrolled NOTIFY flagsChanged)
    // The screen's vertical list (a Flickable); the hint scrolls it.
    Q_PROPERTY(QQuickItem* list READ list WRITE setList NOTIFY listChanged)
    // How long after the start the hint runs (tests shorten it).
    Q_PROPERTY(int hintDelay READ hintDelay WRITE setHintDelay NOTIFY hintDelayChanged)
    // The hint's timer is still running.
    Q_PROPERTY(bool hintPending READ hintPending NOTIFY flagsChanged)

public:
    static constexpr int kHintDelayMs = 5000;
    static constexpr int kHintDurationMs = 720;
    static constexpr qreal kHintShare = 0.21;
    static constexpr qreal kUserOffset = 8;

    explicit PopularViewState(QObject* parent = nullptr);
    ~PopularViewState() override;

    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    PopularController* controller() const { return m_controller; }
    // The selected profile's name (empty when the profile has none), else the login.
    QString profileLabel() const;
    // The selected profile's avatar made absolute; "" unless it is an http or https URL.
    QString avatarUrl() const;
    bool windowMaximized() const { return m_windowMaximized; }
    bool userScrolled() const { return m_userScrolled; }
    bool autoScrolled() const { return m_autoScrolled; }
    QQuickItem* list() const { return m_list; }
    void setList(QQuickItem* list);
    int hintDelay() const { return m_hintDelay; }
    bool hintPending() const { return m_hintTimer.isActive(); }
    void setHintDelay(int ms);

    // The first load with the session's token and the hint's timer (once).
    Q_INVOKABLE void start();
    // The error state's retry.
    Q_INVOKABLE void retry();
    // A drag or a wheel on the list.
    Q_INVOKABLE void noteUserScroll();
    // The list's offset from its top.
    Q_INVOKABLE void noteOffset(qreal offset);

    // Pushes the title page; nothing waits for it.
    Q_INVOKABLE void openItem(const QVariant& item);
    void openItem(const PopularItemModel& item);
    // Fetches the detail, picks the source and pushes the player (or the title page when
    // there is no active source); ends when the player closes. Never throws.
    QCoro::Task<void> playItem(PopularItemModel item);

    Q_INVOKABLE void minimizeWindow();
    Q_INVOKABLE void toggleMaximizeWindow();
    // Home and "Fechar populares": pop this screen only.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void sessionChanged();
    void navigatorChanged();
    void flagsChanged();
    void listChanged();
    void hintDelayChanged();

private Q_SLOTS:
    void runHint();

private:
    AuthSessionModel m_session;
    QPointer<Navigator> m_navigator;
    PopularController* m_controller;
    QPointer<QQuickItem> m_list;
    QTimer m_hintTimer;
    QPropertyAnimation* m_hintAnimation;
    int m_hintDelay = kHintDelayMs;
    bool m_started = false;
    bool m_windowMaximized = false;
    bool m_userScrolled = false;
    bool m_autoScrolled = false;
};

}  // namespace corvane
