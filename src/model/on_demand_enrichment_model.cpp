/*
 * Reads whether a title's metadata is still being completed and the delay before asking again.
 */
#include "model/on_demand_enrichment_model.h"

namespace corvane {

OnDemandEnrichmentModel OnDemandEnrichmentModel::fromJson(const Json& json) {
    json::expectObject(json, "on_demand");
    OnDemandEnrichmentModel m;
    if (const Json* queued = json::optObject(json, "queued")) {
        // The key names are not fixed, so each value is checked under whatever key it has; one bad
        // value fails the read.
        for (auto it = queued->begin(); it != queued->end(); ++it) {
            json::optReal(*queued, it.key());
        }
    }
    m.needed = json::flag(json, "needed");
    (void)json::member(json, "started");  // any value; only compared with true
    m.retrySeconds = json::integer(json, "retry_seconds", 8);
    return m;
}

}  // namespace corvane
