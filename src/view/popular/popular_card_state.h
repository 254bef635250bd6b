#pragma once
// One popular card's state: the pointer over the card and over its play button, and a
// play under way (a card runs one play at a time).

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "view/popular/popular_view_state.h"

namespace corvane {

class PopularCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PopularViewState* actions READ actions WRITE setActions NOTIFY actionsChanged)
    Q_PROPERTY(QVariant item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)
    Q_PROPERTY(bool playHovered READ playHovered WRITE setPlayHovered NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    using QObject::QObject;

    PopularViewState* actions() const { return m_actions; }
    void setActions(PopularViewState* actions);
    QVariant item() const { return m_item; }
    void setItem(const QVariant& item);
    bool hovered() const { return m_hovered; }
    // Leaving the card also leaves its play button.
    void setHovered(bool hovered);
    bool playHovered() const { return m_playHovered; }
    void setPlayHovered(bool hovered);
    bool busy() const { return m_busy; }

    // The play button: does nothing while a play runs.
    Q_INVOKABLE void play();
    // A tap anywhere else on the card (or on the play button while busy).
    Q_INVOKABLE void open();

Q_SIGNALS:
    void actionsChanged();
    void itemChanged();
    void changed();

private:
    QCoro::Task<void> runPlay(PopularItemModel item);

    QPointer<PopularViewState> m_actions;
    QVariant m_item;
    bool m_hovered = false;
    bool m_playHovered = false;
    bool m_busy = false;
};

}  // namespace corvane
