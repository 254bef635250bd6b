#pragma once
// The title page's current sources and choices: which group (label) a series shows, which
// source a movie or channel plays, and the sources with the watched and progress state the
// page knows. Changes through the operations below only, each building a new list; every
// one but bindDetail notifies once with changed().

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include <QtQml/qqmlregistration.h>

#include "model/catalog_detail_model.h"
#include "model/catalog_source_model.h"

namespace corvane {

class CatalogDetailSelectionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<corvane::CatalogSourceModel> sources READ sources NOTIFY changed)
    Q_PROPERTY(QVariant selectedSourceLabel READ selectedSourceLabelValue NOTIFY changed)
    Q_PROPERTY(QVariant selectedMovieSourceId READ selectedMovieSourceIdValue NOTIFY changed)

public:
    explicit CatalogDetailSelectionController(QObject* parent = nullptr);

    // Takes the detail's sources and sets the initial choices; a label or movie source the
    // user picked is kept while the new detail still has it (an on-demand refresh must not
    // change what "play" plays). No notification: the page binds while it builds.
    Q_INVOKABLE void bindDetail(const corvane::CatalogDetailModel& detail);
    // The user's picks: the series' group, the movie's or channel's source.
    Q_INVOKABLE void selectSourceLabel(const QString& label);
    Q_INVOKABLE void selectMovieSource(const corvane::CatalogSourceModel& source);
    // A played source's state goes to every source of the same id and, when it has both
    // numbers, of the same episode in every group.
    Q_INVOKABLE void replaceSource(const corvane::CatalogSourceModel& source);
    // The played state given to the sources with these ids only (no episode matching):
    // what the gateway accepted when only some of an episode's copies were changed.
    void replaceSourcesWithIds(const corvane::CatalogSourceModel& state, const QList<qint64>& ids);
    // Local watched changes, made only after the gateway accepted them.
    Q_INVOKABLE void setAllSourcesWatched(bool watched);
    Q_INVOKABLE void setSeasonWatched(qint64 season, bool watched);
    Q_INVOKABLE void setSeriesWatched(bool watched);

    const QList<CatalogSourceModel>& sources() const { return m_sources; }
    const std::optional<QString>& selectedSourceLabel() const { return m_selectedSourceLabel; }
    const std::optional<qint64>& selectedMovieSourceId() const { return m_selectedMovieSourceId; }
    // Whether the current label / movie source is the user's pick rather than the start.
    bool labelPicked() const { return m_labelPicked; }
    bool movieSourcePicked() const { return m_movieSourcePicked; }

Q_SIGNALS:
    void changed();

private:
    QVariant selectedSourceLabelValue() const;
    QVariant selectedMovieSourceIdValue() const;
    void setSources(QList<CatalogSourceModel> sources);

    QList<CatalogSourceModel> m_sources;
    std::optional<QString> m_selectedSourceLabel;
    std::optional<qint64> m_selectedMovieSourceId;
    bool m_labelPicked = false;
    bool m_movieSourcePicked = false;
};

}  // namespace corvane
