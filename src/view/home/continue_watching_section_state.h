#pragma once
// The "Continuar assistindo" row: which titles it shows (the home controller's load, with
// favourite overrides, without the titles the user removed), and its card actions: open the
// title page, play straight away (the gateway's choice, else the detail and the row's own
// choice) and remove a title, put back when the gateway refuses.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/catalog_item_list_model.h"
#include "controller/continue_watching_choice.h"
#include "controller/home_controller.h"
#include "model/auth_session_model.h"
#include "service/gateway/catalog_service.h"
#include "service/gateway/playback_service.h"
#include "view/catalog/catalog_card_continue_actions.h"
#include "view/shell/navigator.h"

namespace corvane {

class ContinueWatchingSectionState : public CatalogCardContinueActions {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeController* home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(CatalogItemListModel* items READ items CONSTANT)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    static inline const char* kRemoveFailedMessage = "Nao foi possivel remover agora.";

    explicit ContinueWatchingSectionState(QObject* parent = nullptr);

    HomeController* home() const { return m_home; }
    void setHome(HomeController* home);
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    CatalogItemListModel* items() { return &m_items; }
    // The load has completed and some title is left to show.
    bool shown() const { return m_shown; }
    const QSet<qint64>& hiddenIds() const { return m_hidden; }
    // For tests: the clock of the choice rules.
    void setClock(ContinueClock clock) { m_clock = std::move(clock); }

    // Card actions.
    Q_INVOKABLE void open(const QVariant& item);
    Q_INVOKABLE void favoriteChanged(const QVariant& item, bool favorite);
    Q_INVOKABLE void watchedChanged();

    QCoro::Task<void> playFromCard(CatalogItemModel item) override { return playDirect(item); }
    QCoro::Task<void> removeFromCard(CatalogItemModel item) override {
        return removeFromContinue(item);
    }
    // Fails only when neither the gateway's choice nor the detail could be read.
    QCoro::Task<void> playDirect(CatalogItemModel item);
    QCoro::Task<void> removeFromContinue(CatalogItemModel item);
    QCoro::Task<void> openRoute(CatalogItemModel item);

Q_SIGNALS:
    void homeChanged();
    void navigatorChanged();
    void sessionChanged();
    void shownChanged();
    // The home screen's refresh: a new continue-watching load and the listing again.
    void refreshRequested();
    // The row's snack bar.
    void removeFailed(const QString& message);

private:
    // Changes reach the list on the next turn of the event loop: a card that starts an
    // action which removes it is let go after its handler has returned, never inside it.
    void scheduleSync();
    void sync();
    void apply(const QList<CatalogItemModel>& wanted);

    QPointer<HomeController> m_home;
    QPointer<Navigator> m_navigator;
    AuthSessionModel m_session;
    CatalogService m_catalog;
    PlaybackService m_playback;
    CatalogItemListModel m_items;
    QSet<qint64> m_hidden;
    int m_revision = -1;
    bool m_shown = false;
    bool m_syncQueued = false;
    ContinueClock m_clock;
};

}  // namespace corvane
