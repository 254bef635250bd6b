#pragma once
// The state of a shelf's daily refresh on the server. Nothing of it is shown: the reader
// only checks that the answer holds the expected types.

#include "utils/json_read.h"

namespace corvane {

class PopularRefreshModel {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static PopularRefreshModel fromJson(const Json& json);

    bool operator==(const PopularRefreshModel&) const = default;
};

}  // namespace corvane
