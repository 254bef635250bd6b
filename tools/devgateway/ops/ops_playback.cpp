// Progress, watched state and the continue-watching row over the demo catalogue, per
// profile.

#include <algorithm>
#include <functional>

#include "ops/demo_catalog_request.h"
#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/demo_catalog.h"

namespace devgw {

namespace {

// Saves progress, changes watched state and decides what a profile should resume. The operations
// share a wrapper that authenticates and passes in DemoCatalog, whose profile state holds progress
// by source id and the titles hidden from the row. continueSource finds the resume point for both
// the row and the resolver; the resolver tries a source named by the client before it and the
// first active source after it.
const QString kPlayback = QStringLiteral("playback_service_v1");

// The source to resume for a title: the latest started one that is not finished; for a
// series whose latest episode is finished, the episode after it.
const DemoSource* continueSource(const DemoCatalog& catalog, const DemoItem& item,
                                 const DemoProfileState& state, const DemoProgress** latestOut) {
    const DemoProgress* latest = nullptr;
    // Keeps the started or finished record with the highest sequence: with sequences 4, 9 and 7
    // the second wins, whatever the order of the sources. The pointer reaches into state.progress,
    // so it holds only while that container stays unchanged.
    for (qint64 id : item.sourceIds) {
        const auto it = state.progress.constFind(id);
        if (it != state.progress.cend() && (it->position > 0 || it->completedAt) &&
            (!latest || it->sequence > latest->sequence)) {
            latest = &*it;
        }
    }
    // Set before the returns below, so the caller learns of the record even when no source comes
    // back. Null means nothing was started.
    if (latestOut) {
        *latestOut = latest;
    }
    if (!latest) {
        return nullptr;
    }
    const DemoSource* src = catalog.source(latest->sourceId);
    if (!latest->completedAt) {
        return src;
    }
    // A finished title that is not a series has nothing after it, and a series needs src to know
    // which episode to count from.
    if (item.type != QLatin1String("series") || !src) {
        return nullptr;
    }
    // The next episode, from the same list entry when it has one (a series may be listed
    // under several).
    const DemoSource* next = nullptr;
    // The first later episode met settles the season and number; after that only other listings of
    // that same episode are considered. The order given by episodesInOrder therefore decides which
    // episode is next, and next stays null after the last one.
    for (const DemoSource* episode : catalog.episodesInOrder(item)) {
        // Pairs compare the season first and then the episode, so after season 1 episode 8, season
        // 2 episode 1 is later: (2, 1) > (1, 8). A missing number counts as 0.
        const bool later = std::pair(episode->season.value_or(0), episode->episode.value_or(0)) >
                           std::pair(src->season.value_or(0), src->episode.value_or(0));
        if (!later ||
            (next && (next->season != episode->season || next->episode != episode->episode))) {
            continue;
        }
        // The first listing is kept unless another one shares the finished episode's category. If
        // the finished one was in A and the next is listed in B and then A, B is taken first and A
        // replaces it.
        if (!next || (episode->category == src->category && next->category != src->category)) {
            next = episode;
        }
    }
    return next;
}

}  // namespace

void installPlaybackModule(DevGateway& gateway) {
    DevGateway* gw = &gateway;
    auto op =
        [gw](
            const char* endpoint,
            std::function<HttpResponse(const OpRequest&, const Principal&, DemoCatalog&)> handler) {
            // The lambda owns copies of gw and handler, since op ends with the install function.
            // Handlers run only with a principal, so they need no check of their own.
            gw->addOperation(kPlayback, QString::fromLatin1(endpoint),
                             [gw, handler](const OpRequest& request) {
                                 const auto principal = gw->authenticate(request);
                                 if (!principal) {
                                     return unauthorized();
                                 }
                                 return handler(request, *principal, gw->state<DemoCatalog>());
                             });
        };

    op("player_playback_progress_salvar",
       [](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           const DemoSource* src = c.source(demo::requiredInt(r.body, "source_id"));
           if (!src) {
               return failure(QStringLiteral("Fonte nao encontrada."));
           }
           const qint64 position = demo::requiredInt(r.body, "position_seconds");
           const qint64 duration = demo::requiredInt(r.body, "duration_seconds");
           DemoProfileState& state = c.profile(p.accountId, p.profileId);
           // Comes after the source and both numbers are read, so an unknown source leaves no
           // progress behind.
           const DemoProgress& progress = c.saveProgress(state, *src, position, duration);
           Json dados = Json::object();
           dados["progress"] = c.progressJson(progress, p.accountId, p.profileId);
           return success(dados);
       });

    op("player_watched_state_alternar", [](const OpRequest& r, const Principal& p, DemoCatalog& c) {
        const DemoItem* item = c.item(demo::requiredInt(r.body, "item_id"));
        if (!item) {
            return failure(QStringLiteral("Titulo nao encontrado."));
        }
        const auto watchedIt = r.body.find("watched");
        // Only a JSON boolean passes; 1 or "true" is refused with 400 before get<bool> asks for
        // the value.
        if (watchedIt == r.body.end() || !watchedIt->is_boolean()) {
            return failure(QStringLiteral("watched deve ser booleano."), 400);
        }
        const bool watched = watchedIt->get<bool>();
        const auto sourceId = demo::optInt(r.body, "source_id");
        const auto season = demo::optInt(r.body, "season_number");
        DemoProfileState& state = c.profile(p.accountId, p.profileId);

        QList<const DemoSource*> targets;
        if (sourceId) {
            const DemoSource* src = c.source(*sourceId);
            // The source must belong to the named title, or a request for one title could mark a
            // source of another.
            if (!src || src->itemId != item->id) {
                return failure(QStringLiteral("Fonte nao encontrada."));
            }
            targets.append(src);
        } else {
            for (const DemoSource* src : c.episodesInOrder(*item)) {
                // Without source_id the targets are all the title's sources, or one season's. A
                // source with no season counts as -1, so it does not match season 0. When
                // source_id is given, season_number is not used.
                if (!season || src->season.value_or(-1) == *season) {
                    targets.append(src);
                }
            }
        }
        // Stays null when nothing matched, for example a season the title does not have; the
        // answer is then still a success, with null progress.
        const DemoProgress* last = nullptr;
        for (const DemoSource* src : targets) {
            last = &c.setSourceWatched(state, *src, watched);
        }
        Json dados = Json::object();
        dados["item_id"] = item->id;
        dados["watched"] = watched;
        // One record answers for a single source; a title or a season answers with none.
        const bool single =
            sourceId || (item->type == QLatin1String("movie") && targets.size() == 1);
        // A movie request without source_id still gets its record when the movie has one source;
        // with two sources it gets null.
        dados["progress"] =
            single && last ? c.progressJson(*last, p.accountId, p.profileId) : Json(nullptr);
        // Asked of the whole title after the writes, separately from the watched flag echoed
        // above.
        dados["is_watched"] = c.itemWatched(*item, state);
        return success(dados);
    });

    op("player_continuar_assistindo", [](const OpRequest& r, const Principal& p, DemoCatalog& c) {
        // A missing limit gives 20, 0 becomes 1 and 500 becomes 100.
        const qint64 limit = std::clamp<qint64>(demo::optInt(r.body, "limit").value_or(20), 1, 100);
        const DemoProfileState& state = c.profile(p.accountId, p.profileId);
        struct Row {
            const DemoItem* item;
            const DemoSource* source;
            qint64 sequence;
        };
        QList<Row> rows;
        for (const DemoItem& item : c.items()) {
            // Hiding affects only this row: the resolver does not look at hiddenFromContinue and
            // still answers for a hidden title.
            if (item.type == QLatin1String("live") || state.hiddenFromContinue.contains(item.id)) {
                continue;
            }
            const DemoProgress* latest = nullptr;
            if (const DemoSource* src = continueSource(c, item, state, &latest)) {
                // latest cannot be null here, because continueSource returns a source only after
                // finding a record. The row is placed by the sequence of that last played source,
                // even when src is the following episode and has no record yet.
                rows.append({&item, src, latest->sequence});
            }
        }
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return a.sequence > b.sequence; });
        Json items = Json::array();
        for (qsizetype i = 0; i < rows.size() && i < limit; ++i) {
            Json j = c.itemJson(*rows[i].item, state);
            // A next episode that was not started has no record, so it shows 0.0 and not the
            // percentage of the finished one.
            const auto it = state.progress.constFind(rows[i].source->id);
            j["progress_percent"] = it != state.progress.cend() ? Json(it->percent) : Json(0.0);
            j["continue_source_id"] = rows[i].source->id;
            items.push_back(j);
        }
        Json dados = Json::object();
        dados["items"] = std::move(items);
        return success(dados);
    });

    op("player_continuar_assistindo_resolver",
       [gw](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           const DemoItem* item = c.item(demo::requiredInt(r.body, "item_id"));
           if (!item || item->sourceIds.isEmpty()) {
               return failure(QStringLiteral("Titulo nao encontrado."));
           }
           const DemoProfileState& state = c.profile(p.accountId, p.profileId);
           const DemoSource* chosen = nullptr;
           QString strategy;
           if (const auto wanted = demo::optInt(r.body, "continue_source_id")) {
               const DemoSource* src = c.source(*wanted);
               // A source of another title or an inactive one is dropped without an error, and the
               // steps below choose instead.
               if (src && src->itemId == item->id && src->active) {
                   chosen = src;
                   strategy = QStringLiteral("continue_source");
               }
           }
           if (!chosen) {
               chosen = continueSource(c, *item, state, nullptr);
               strategy = QStringLiteral("last_played");
           }
           if (!chosen) {
               // Reached when nothing was started, and also by a finished movie or a series past
               // its last episode, which begin again at the first active source.
               for (const DemoSource* src : c.episodesInOrder(*item)) {
                   if (src->active) {
                       chosen = src;
                       break;
                   }
               }
               strategy = QStringLiteral("first_source");
           }
           if (!chosen) {
               return failure(QStringLiteral("Nenhuma fonte ativa para este titulo."));
           }
           Json dados = Json::object();
           dados["item"] = c.itemJson(*item, state);
           dados["source"] = c.sourceJson(*chosen, state, gw->publicOrigin());
           dados["strategy"] = strategy.toStdString();
           return success(dados);
       });

    op("player_continuar_assistindo_remover",
       [](const OpRequest& r, const Principal& p, DemoCatalog& c) {
           const qint64 itemId = demo::requiredInt(r.body, "item_id");
           if (!c.item(itemId)) {
               return failure(QStringLiteral("Titulo nao encontrado."));
           }
           // Only the row entry goes; the progress records stay. Removing the same title twice
           // gives the same answer, as the id is simply in the set already.
           c.profile(p.accountId, p.profileId).hiddenFromContinue.insert(itemId);
           Json dados = Json::object();
           dados["item_id"] = itemId;
           dados["removed"] = true;
           return success(dados);
       });
}

}  // namespace devgw
