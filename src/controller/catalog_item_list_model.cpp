/*
 * Holds a flat list of catalogue items for Qt views and answers them role by role. Each change to
 * the rows is bracketed by the matching begin/end call, so attached views follow along without a
 * full rebuild, except on reset. Alongside the rows runs a tally of those without a poster,
 * adjusted inside every change so that reading it needs no scan. countChanged follows once the
 * model is consistent again, and replacing a row does not raise it.
 */
#include "controller/catalog_item_list_model.h"

#include <algorithm>

namespace corvane {

CatalogItemListModel::CatalogItemListModel(QObject* parent) : QAbstractListModel(parent) {}

// A valid parent means a view is asking for a row's children; answering 0 keeps the list flat.
int CatalogItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CatalogItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) {
        return {};
    }
    const CatalogItemModel& item = m_items.at(index.row());
    switch (role) {
        case ItemRole:
            return QVariant::fromValue(item);
        case IdRole:
            return item.id;
        case Qt::DisplayRole:
        case TitleRole:
            return item.title;
        case ContentTypeRole:
            return item.contentType;
        case PosterUrlRole:
            return optionalToVariant(item.posterUrl);
        case BackdropUrlRole:
            return optionalToVariant(item.backdropUrl);
        case CategoryNameRole:
            return optionalToVariant(item.categoryName);
        case ReleaseYearRole:
            return optionalToVariant(item.releaseYear);
        case TmdbRatingRole:
            return optionalToVariant(item.tmdbRating);
        case ProgressPercentRole:
            return optionalToVariant(item.progressPercent);
        case IsWatchedRole:
            return item.isWatched;
        case IsFavoriteRole:
            return item.isFavorite;
        default:
            return {};
    }
}

// Replaces Qt's default names, so delegates reach the title as "title", not "display". The id goes
// out as itemId because id is reserved in QML.
QHash<int, QByteArray> CatalogItemListModel::roleNames() const {
    return {
        {ItemRole, "item"},
        {IdRole, "itemId"},
        {TitleRole, "title"},
        {ContentTypeRole, "contentType"},
        {PosterUrlRole, "posterUrl"},
        {BackdropUrlRole, "backdropUrl"},
        {CategoryNameRole, "categoryName"},
        {ReleaseYearRole, "releaseYear"},
        {TmdbRatingRole, "tmdbRating"},
        {ProgressPercentRole, "progressPercent"},
        {IsWatchedRole, "isWatched"},
        {IsFavoriteRole, "isFavorite"},
    };
}

QVariant CatalogItemListModel::itemAt(int row) const {
    if (row < 0 || row >= count()) {
        return {};
    }
    return QVariant::fromValue(m_items.at(row));
}

// An absent URL and an empty one both count as lacking.
bool CatalogItemListModel::lacksPoster(const CatalogItemModel& item) {
    return !item.posterUrl || item.posterUrl->isEmpty();
}

void CatalogItemListModel::reset(const QList<CatalogItemModel>& items) {
    const int before = count();
    beginResetModel();
    m_items = items;
    // Recounted from zero, as no old row survives.
    m_missingPosters = 0;
    for (const auto& item : m_items) {
        m_missingPosters += lacksPoster(item) ? 1 : 0;
    }
    endResetModel();
    // Swapping 40 rows for 40 others resets the model but leaves the count property quiet.
    if (before != count()) {
        Q_EMIT countChanged();
    }
}

void CatalogItemListModel::append(const QList<CatalogItemModel>& page) {
    // An empty page would give an insert range that ends before it starts.
    if (page.isEmpty()) {
        return;
    }
    // The last row is inclusive: 40 rows plus a page of 20 announces 40 to 59.
    beginInsertRows(QModelIndex(), count(), count() + static_cast<int>(page.size()) - 1);
    m_items.append(page);
    for (const auto& item : page) {
        m_missingPosters += lacksPoster(item) ? 1 : 0;
    }
    endInsertRows();
    Q_EMIT countChanged();
}

void CatalogItemListModel::prepend(const CatalogItemModel& item) {
    beginInsertRows(QModelIndex(), 0, 0);
    m_items.prepend(item);
    m_missingPosters += lacksPoster(item) ? 1 : 0;
    endInsertRows();
    Q_EMIT countChanged();
}

void CatalogItemListModel::insertAt(int row, const CatalogItemModel& item) {
    // Out-of-range rows are pulled to the nearest end: -1 inserts first, a row past count()
    // appends.
    row = std::clamp(row, 0, count());
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(row, item);
    m_missingPosters += lacksPoster(item) ? 1 : 0;
    endInsertRows();
    Q_EMIT countChanged();
}

void CatalogItemListModel::replaceAt(int row, const CatalogItemModel& item) {
    if (row < 0 || row >= count()) {
        return;
    }
    // Must run before the overwrite, while the old row can still be read. A posterless row gaining
    // a poster gives 0 - 1 = -1.
    m_missingPosters += (lacksPoster(item) ? 1 : 0) - (lacksPoster(m_items.at(row)) ? 1 : 0);
    m_items[row] = item;
    const QModelIndex at = index(row);
    // No role list is given, so views treat every role of the row as changed.
    Q_EMIT dataChanged(at, at);
}

void CatalogItemListModel::removeAt(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    // Read before removal, since afterwards this index holds another row or none.
    m_missingPosters -= lacksPoster(m_items.at(row)) ? 1 : 0;
    m_items.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

}  // namespace corvane
