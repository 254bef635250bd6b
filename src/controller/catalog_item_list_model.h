#pragma once
// The catalogue grid's rows. Pages are appended as new rows and patches change single rows,
// so a long listing never makes the view rebuild every delegate.

#include <QAbstractListModel>
#include <QList>

#include <QtQml/qqmlregistration.h>

#include "model/catalog_item_model.h"

namespace corvane {

class CatalogItemListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by CatalogController")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ItemRole = Qt::UserRole + 1,
        IdRole,
        TitleRole,
        ContentTypeRole,
        PosterUrlRole,
        BackdropUrlRole,
        CategoryNameRole,
        ReleaseYearRole,
        TmdbRatingRole,
        ProgressPercentRole,
        IsWatchedRole,
        IsFavoriteRole,
    };
    Q_ENUM(Role)

    explicit CatalogItemListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_items.size()); }
    const QList<CatalogItemModel>& items() const { return m_items; }
    Q_INVOKABLE QVariant itemAt(int row) const;
    // Rows whose poster is still unknown, kept up to date by every change below.
    int missingPosterCount() const { return m_missingPosters; }

    // Room for n rows, so later pages append without moving the rows already loaded.
    void reserve(qsizetype n) { m_items.reserve(n); }
    qsizetype capacity() const { return m_items.capacity(); }

    void reset(const QList<CatalogItemModel>& items);
    void append(const QList<CatalogItemModel>& page);
    void prepend(const CatalogItemModel& item);
    void insertAt(int row, const CatalogItemModel& item);
    void replaceAt(int row, const CatalogItemModel& item);
    void removeAt(int row);

    static bool lacksPoster(const CatalogItemModel& item);

Q_SIGNALS:
    void countChanged();

private:
    QList<CatalogItemModel> m_items;
    int m_missingPosters = 0;
};

}  // namespace corvane
