/*
 * Holds the page's source list with the chosen label and movie source, and rewrites that list when
 * watched or progress state changes. bindDetail loads a detail and settles both choices. The state
 * changes each compute a whole new list and hand it to setSources, which stores it and emits
 * changed(). The picked flags tell a user's choice from a default, and bindDetail reads them to
 * decide what survives a refresh.
 */
#include "view/title_detail/catalog_detail_selection_controller.h"

#include "view/title_detail/catalog_detail_helpers.h"

namespace corvane {

using namespace title_detail;

CatalogDetailSelectionController::CatalogDetailSelectionController(QObject* parent)
    : QObject(parent) {}

void CatalogDetailSelectionController::bindDetail(const CatalogDetailModel& detail) {
    m_sources = detail.sources;
    // A default label is worked out afresh even when it still exists; only a picked one that the
    // new sources contain is kept. When a pick is gone its flag drops too, so the same label
    // coming back later does not revive it. The movie source below follows the same rule.
    if (!(m_labelPicked && m_selectedSourceLabel &&
          hasSourceLabel(m_sources, *m_selectedSourceLabel))) {
        m_labelPicked = false;
        m_selectedSourceLabel = initialSourceLabel(m_sources);
    }
    if (!(m_movieSourcePicked && m_selectedMovieSourceId &&
          hasSourceId(m_sources, *m_selectedMovieSourceId))) {
        m_movieSourcePicked = false;
        m_selectedMovieSourceId = initialMovieSourceId(detail.item.contentType, m_sources);
    }
}

void CatalogDetailSelectionController::selectSourceLabel(const QString& label) {
    m_selectedSourceLabel = label;
    m_labelPicked = true;
    Q_EMIT changed();
}

void CatalogDetailSelectionController::selectMovieSource(const CatalogSourceModel& source) {
    m_selectedMovieSourceId = source.id;
    m_movieSourcePicked = true;
    Q_EMIT changed();
}

void CatalogDetailSelectionController::replaceSource(const CatalogSourceModel& source) {
    // The qualified name is needed: inside this class a plain replaceSource would find the member
    // and hide the free function.
    setSources(title_detail::replaceSource(m_sources, source));
}

void CatalogDetailSelectionController::replaceSourcesWithIds(const CatalogSourceModel& state,
                                                             const QList<qint64>& ids) {
    QList<CatalogSourceModel> out;
    out.reserve(m_sources.size());
    for (const CatalogSourceModel& s : m_sources) {
        out.append(ids.contains(s.id) ? title_detail::copyWatchedState(s, state) : s);
    }
    setSources(std::move(out));
}

void CatalogDetailSelectionController::setAllSourcesWatched(bool watched) {
    setSources(withAllSourcesWatched(m_sources, watched));
}

void CatalogDetailSelectionController::setSeasonWatched(qint64 season, bool watched) {
    setSources(withSeasonWatched(m_sources, season, watched));
}

void CatalogDetailSelectionController::setSeriesWatched(bool watched) {
    setSources(withSeriesWatched(m_sources, watched));
}

void CatalogDetailSelectionController::setSources(QList<CatalogSourceModel> sources) {
    m_sources = std::move(sources);
    Q_EMIT changed();
}

QVariant CatalogDetailSelectionController::selectedSourceLabelValue() const {
    // A QVariant holding nullptr reaches QML as null, while an empty QVariant would arrive as
    // undefined.
    return m_selectedSourceLabel ? QVariant(*m_selectedSourceLabel) : QVariant::fromValue(nullptr);
}

QVariant CatalogDetailSelectionController::selectedMovieSourceIdValue() const {
    return m_selectedMovieSourceId ? QVariant::fromValue(*m_selectedMovieSourceId)
                                   : QVariant::fromValue(nullptr);
}

}  // namespace corvane
