#pragma once
// The favourites page's logic: the profile's favourites in three rows (movies, series,
// channels), loaded when the page opens and again on "Atualizar", on the retry and after
// a removal. Only the newest load's answer shows. FavoritesView.qml lays out and binds.

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "model/auth_session_model.h"
#include "model/catalog_favorite_groups_model.h"
#include "service/gateway/favorite_service.h"

namespace corvane {

class FavoritesViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    // "loading", "error", "empty" (no favourite at all) or "loaded"
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // One card map per title (listCardFields, plus watchedBadge), in the gateway's order.
    Q_PROPERTY(QVariantList movies READ movies NOTIFY changed)
    Q_PROPERTY(QVariantList series READ series NOTIFY changed)
    Q_PROPERTY(QVariantList tv READ tv NOTIFY changed)
    // Loads started since the state was made; the body is rebuilt for each.
    Q_PROPERTY(int loadCount READ loadCount NOTIFY changed)

public:
    explicit FavoritesViewState(QObject* parent = nullptr);
    ~FavoritesViewState() override;

    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    const AuthSessionModel& session() const { return m_session; }

    QString phase() const;
    QString errorText() const { return m_error.value_or(QString()); }
    QVariantList movies() const;
    QVariantList series() const;
    QVariantList tv() const;
    const std::optional<FavoriteGroupsModel>& groups() const { return m_groups; }
    int loadCount() const { return m_loadCount; }
    bool disposed() const { return m_disposed; }

    // The first load, once.
    Q_INVOKABLE void start();
    // A new load replaces whatever was shown or pending.
    Q_INVOKABLE void reload();
    // The page has closed: nothing that finishes later changes anything.
    Q_INVOKABLE void dispose();

    // A card's watched badge: only on a watched title that is not a channel.
    static bool showsWatchedBadge(const CatalogItemModel& item);

Q_SIGNALS:
    void sessionChanged();
    void changed();

private:
    QCoro::Task<void> load();
    static QVariantList cards(const QList<CatalogItemModel>& items);

    FavoriteService m_service;
    AuthSessionModel m_session;
    std::optional<FavoriteGroupsModel> m_groups;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
    int m_loadCount = 0;
    bool m_started = false;
    bool m_disposed = false;
};

}  // namespace corvane
