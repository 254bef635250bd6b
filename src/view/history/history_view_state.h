#pragma once
// The history page's logic: the profile's watch history with a text search. Typing only
// changes the search text; Enter, "Atualizar", the retry and the clear button load with
// the current text. Only the newest load's answer shows. HistoryView.qml lays out and
// binds.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "model/auth_session_model.h"
#include "model/history_entry_model.h"
#include "service/gateway/history_service.h"

namespace corvane {

class HistoryViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // While the field holds anything, blanks included.
    Q_PROPERTY(bool clearVisible READ clearVisible NOTIFY searchTextChanged)
    // "loading", "error", "empty" or "loaded"
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // One map per entry in the order received: listCardFields of the item with the
    // tile's subtitle, hasDate and dateLabel.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(int loadCount READ loadCount NOTIFY changed)

public:
    explicit HistoryViewState(QObject* parent = nullptr);
    ~HistoryViewState() override;

    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool clearVisible() const { return !m_searchText.isEmpty(); }

    QString phase() const;
    QString errorText() const { return m_error.value_or(QString()); }
    QVariantList entries() const;
    const std::optional<QList<HistoryEntryModel>>& loaded() const { return m_entries; }
    int loadCount() const { return m_loadCount; }

    // The first load (no search), once.
    Q_INVOKABLE void start();
    // Loads with the current search text.
    Q_INVOKABLE void reload();
    // Empties the search text, then loads.
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void dispose();

    // A completion time as the local calendar day, dd/MM/yyyy: a time with "Z" or an
    // offset is turned into local time, one without a zone is read as written; a text
    // that is no date comes back unchanged.
    static QString dateLabel(const QString& completedAt);
    // A series shows its episode label, every other title its category or type label.
    static QString subtitle(const HistoryEntryModel& entry);

Q_SIGNALS:
    void sessionChanged();
    void searchTextChanged();
    void changed();

private:
    QCoro::Task<void> load();

    HistoryService m_service;
    AuthSessionModel m_session;
    QString m_searchText;
    std::optional<QList<HistoryEntryModel>> m_entries;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
    int m_loadCount = 0;
    bool m_started = false;
    bool m_disposed = false;
};

}  // namespace corvane
