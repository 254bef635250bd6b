#pragma once
// The person page's logic: its controller and the view the load calls for (loading,
// failed, content), what the content shows, the credits' title pages and the ways out.
// PersonDetailView.qml lays out and forwards input here.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>

#include "controller/person_detail_controller.h"
#include "model/auth_session_model.h"
#include "model/catalog_item_model.h"
#include "model/person_detail_model.h"
#include "view/shell/navigator.h"

namespace corvane {

class PersonDetailViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(qint64 tmdbPersonId READ tmdbPersonId WRITE setTmdbPersonId NOTIFY inputsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY inputsChanged)
    Q_PROPERTY(QString profileUrl READ profileUrl WRITE setProfileUrl NOTIFY inputsChanged)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY inputsChanged)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY inputsChanged)

    // "loading", "failed" (the load failed: its message), "error" (nothing to show and no
    // failure) or "content"
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString pictureUrl READ pictureUrl NOTIFY changed)
    Q_PROPERTY(QString departmentLabel READ departmentLabel NOTIFY changed)
    Q_PROPERTY(QString alternativeNames READ alternativeNames NOTIFY changed)
    Q_PROPERTY(QVariantList pills READ pills NOTIFY changed)
    Q_PROPERTY(QString biography READ biography NOTIFY changed)
    Q_PROPERTY(bool queued READ queued NOTIFY changed)
    Q_PROPERTY(QVariantList localCredits READ localCredits NOTIFY changed)
    Q_PROPERTY(QVariantList tmdbCredits READ tmdbCredits NOTIFY changed)
    Q_PROPERTY(QString tmdbEmptyText READ tmdbEmptyText NOTIFY changed)

public:
    // Opens a catalogue credit's title; by default its title page, above this page.
    using ItemOpener =
        std::function<void(Navigator&, const AuthSessionModel&, const CatalogItemModel&)>;

    explicit PersonDetailViewState(QObject* parent = nullptr);
    ~PersonDetailViewState() override;

    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    qint64 tmdbPersonId() const { return m_tmdbPersonId; }
    void setTmdbPersonId(qint64 id);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString profileUrl() const { return m_profileUrl; }
    void setProfileUrl(const QString& url);
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);

    QString phase() const { return m_phase; }
    QString errorMessage() const { return m_errorMessage; }
    QString displayName() const { return m_displayName; }
    QString pictureUrl() const { return m_pictureUrl; }
    QString departmentLabel() const { return m_departmentLabel; }
    QString alternativeNames() const { return m_alternativeNames; }
    const QVariantList& pills() const { return m_pills; }
    QString biography() const { return m_biography; }
    bool queued() const { return m_queued; }
    const QVariantList& localCredits() const { return m_localCredits; }
    const QVariantList& tmdbCredits() const { return m_tmdbCredits; }
    QString tmdbEmptyText() const { return m_tmdbEmptyText; }

    PersonDetailController* controller() const { return m_controller; }
    // The record the content shows; none outside the content view.
    const std::optional<PersonDetailModel>& record() const { return m_record; }
    void setItemOpener(ItemOpener opener) { m_itemOpener = std::move(opener); }

    // Starts the load (once).
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    // "Voltar" and Escape: pops the page when it is the top route.
    Q_INVOKABLE void back();
    // "Início": every route above the first one goes, in one step.
    Q_INVOKABLE void goHome();
    // A catalogue credit's card.
    Q_INVOKABLE void openCredit(int index);

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    void rebuild();
    bool inStack() const;

    AuthSessionModel m_session;
    qint64 m_tmdbPersonId = 0;
    QString m_name;
    QString m_profileUrl;
    QPointer<Navigator> m_navigator;
    QPointer<QQuickItem> m_view;
    PersonDetailController* m_controller;
    ItemOpener m_itemOpener;
    bool m_started = false;

    QString m_phase = QStringLiteral("loading");
    QString m_errorMessage;
    std::optional<PersonDetailModel> m_record;
    QString m_displayName;
    QString m_pictureUrl;
    QString m_departmentLabel;
    QString m_alternativeNames;
    QVariantList m_pills;
    QString m_biography;
    bool m_queued = false;
    QVariantList m_localCredits;
    QVariantList m_tmdbCredits;
    QString m_tmdbEmptyText;
};

}  // namespace corvane
