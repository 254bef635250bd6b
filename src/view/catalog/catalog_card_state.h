#pragma once
// One catalogue card's own state: the favourite and watched flags it shows, and the two
// toggles that change them on the gateway. The toggles run in the listing's controller, so
// their answer outlives the card; a card accepts one toggle at a time.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/catalog_controller.h"
#include "model/catalog_item_model.h"
#include "view/catalog/catalog_card_continue_actions.h"

namespace corvane {

class CatalogCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant item READ itemValue WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QString accessToken MEMBER m_accessToken NOTIFY accessTokenChanged)
    Q_PROPERTY(
        CatalogController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool favorite READ favorite NOTIFY stateChanged)
    Q_PROPERTY(bool watched READ watched NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool live READ live NOTIFY itemChanged)
    Q_PROPERTY(bool series READ series NOTIFY itemChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY itemChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY itemChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY itemChanged)
    Q_PROPERTY(CatalogCardContinueActions* continueActions READ continueActions WRITE
                   setContinueActions NOTIFY continueActionsChanged)
    Q_PROPERTY(bool continueMode READ continueMode NOTIFY continueActionsChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool removing READ removing NOTIFY stateChanged)

public:
    explicit CatalogCardState(QObject* parent = nullptr);

    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    // The grid hands the card a new row: the flags follow only when the data changed.
    void setItem(const QVariant& item);
    const CatalogItemModel& item() const { return m_item; }
    CatalogController* controller() const { return m_controller; }
    void setController(CatalogController* controller);
    bool favorite() const { return m_favorite; }
    bool watched() const { return m_watched; }
    bool busy() const { return m_busy; }
    CatalogCardContinueActions* continueActions() const { return m_continueActions; }
    void setContinueActions(CatalogCardContinueActions* actions);
    bool continueMode() const { return !m_continueActions.isNull(); }
    bool playing() const { return m_playing; }
    bool removing() const { return m_removing; }
    bool live() const { return m_item.contentType == QLatin1String("live"); }
    bool series() const { return m_item.contentType == QLatin1String("series"); }
    QString ratingText() const { return ratingTextFor(m_item.tmdbRating); }
    qreal progress() const;
    QString subtitle() const;

    // "7.8": one decimal always; empty without a rating.
    static QString ratingTextFor(std::optional<double> rating);

    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void toggleWatched();
    // Continue mode only: one play and one removal at a time.
    Q_INVOKABLE void handlePlayTap();
    Q_INVOKABLE void handleRemoveFromContinue();

    // The same toggles as tasks, for tests; they rethrow the gateway's failure. Without a
    // controller they do nothing.
    QCoro::Task<void> runToggleFavorite();
    QCoro::Task<void> runToggleWatched();
    QCoro::Task<void> runPlay();
    QCoro::Task<void> runRemove();

Q_SIGNALS:
    void itemChanged();
    void accessTokenChanged();
    void controllerChanged();
    void continueActionsChanged();
    void stateChanged();
    // The gateway's new favourite state, after a toggle.
    void favoriteToggled(bool favorite);
    void watchedToggled(bool watched);

private:
    QCoro::Task<void> swallow(QCoro::Task<void> task);
    void setBusy(bool busy);

    CatalogItemModel m_item;
    bool m_hasItem = false;
    QString m_accessToken;
    bool m_favorite = false;
    bool m_watched = false;
    bool m_busy = false;
    bool m_playing = false;
    bool m_removing = false;
    QPointer<CatalogController> m_controller;
    QPointer<CatalogCardContinueActions> m_continueActions;
};

}  // namespace corvane
