// The watch history of the calling profile: every source it has started or marked
// watched, newest play first, narrowed by a search on the title.

#include <QDateTime>
#include <algorithm>

#include "ops/demo_catalog_request.h"
#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/demo_catalog.h"

namespace devgw {

namespace {

// Answers with the calling profile's plays as one operation. Progress records are filtered, joined
// to their item and source from DemoCatalog, dated through moment and sorted; only then is the
// list cut to the limit and turned into JSON. The rows hold pointers into the catalogue and the
// profile's progress, so neither may change between collecting and serialising.
const QString kPlayback = QStringLiteral("playback_service_v1");
constexpr qint64 kDefaultLimit = 120;
constexpr qint64 kMaxLimit = 500;

// The store writes its own times with their offset; a time without one is taken as UTC.
QDateTime moment(const QString& text) {
    QString normalised = text.trimmed();
    // Brings "2026-12-01 06:00:00" to the ISO form "2026-12-01T06:00:00".
    normalised.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime at = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    if (at.isValid() && at.timeSpec() == Qt::LocalTime) {
        // setTimeSpec keeps the clock reading and changes only its zone: 06:00 without an offset
        // becomes 06:00 UTC, whatever zone the machine runs in.
        at.setTimeSpec(Qt::UTC);
    }
    return at;
}

}  // namespace

void installHistoryModule(DevGateway& gateway) {
    DevGateway* gw = &gateway;
    gateway.addOperation(
        kPlayback, QStringLiteral("player_historico_assistidos"), [gw](const OpRequest& r) {
            const auto principal = gw->authenticate(r);
            if (!principal) {
                return unauthorized();
            }
            DemoCatalog& c = gw->state<DemoCatalog>();
            // A missing limit gives 120, 0 gives 1 and 9000 gives 500.
            const qint64 limit = std::clamp<qint64>(
                demo::optInt(r.body, "limit").value_or(kDefaultLimit), 1, kMaxLimit);
            const QString q = demo::text(r.body, "q").trimmed();
            const DemoProfileState& state = c.profile(principal->accountId, principal->profileId);

            struct Row {
                const DemoProgress* progress;
                const DemoItem* item;
                const DemoSource* source;
                QDateTime playedAt;
            };
            QList<Row> rows;
            for (const DemoProgress& p : state.progress) {
                // A record at position 0 stays in only if it has completedAt.
                if (p.position <= 0 && !p.completedAt) {
                    continue;
                }
                const DemoItem* item = c.item(p.itemId);
                const DemoSource* src = c.source(p.sourceId);
                if (!item || !src) {
                    continue;
                }
                if (!q.isEmpty() && !item->title.contains(q, Qt::CaseInsensitive)) {
                    continue;
                }
                // completedAt stands in as the play time when lastPlayedAt is empty.
                const QString played =
                    p.lastPlayedAt.isEmpty() ? p.completedAt.value_or(QString()) : p.lastPlayedAt;
                rows.append({&p, item, src, moment(played)});
            }
            std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                // Records with the same time are ordered by sequence, higher first, because
                // std::sort promises no order among equals.
                if (a.playedAt != b.playedAt) {
                    return a.playedAt > b.playedAt;
                }
                return a.progress->sequence > b.progress->sequence;
            });

            Json entries = Json::array();
            // The limit comes after the sort, so it keeps the newest rows and only those are
            // serialised.
            for (qsizetype i = 0; i < rows.size() && i < limit; ++i) {
                Json entry = Json::object();
                entry["progress"] =
                    c.progressJson(*rows[i].progress, principal->accountId, principal->profileId);
                entry["item"] = c.itemJson(*rows[i].item, state);
                entry["source"] = c.sourceJson(*rows[i].source, state, gw->publicOrigin());
                entries.push_back(std::move(entry));
            }
            Json dados = Json::object();
            dados["entries"] = std::move(entries);
            return success(dados);
        });
}

}  // namespace devgw
