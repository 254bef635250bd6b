#pragma once
// Parsing JSON that comes from outside (the gateway, a list server, a receiver, an update
// server) with bounds on what it may cost.
//
// nlohmann-json parses any depth, and copies, dumps and comparisons of a value recurse
// once per level: a few tens of KB of "[[[[" overflow a small stack. Every reader of
// outside JSON parses through here, which refuses a body nested deeper than a small limit
// (the depth is counted over the bytes before anything is built) or larger than its cap,
// and then reads only the members it needs. Needs QtCore and nlohmann-json only.

#include <QString>
#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvane::json {

// No answer of any peer nests deeper than a dozen levels.
inline constexpr int kMaxDepth = 64;

enum class ParseFailure {
    None,
    TooLarge,   // more bytes than the caller's cap
    TooDeep,    // nested deeper than the limit
    Malformed,  // not JSON (or not UTF-8 where the parser checks it)
};

struct BoundedParse {
    std::optional<nlohmann::ordered_json> value;
    ParseFailure failure = ParseFailure::None;
    // Where the parser stopped, for a Malformed body (never the bytes themselves).
    std::size_t failedAtByte = 0;
};

// The deepest nesting of arrays and objects in text, counted over its bytes (brackets
// inside strings do not count); stops counting once it passes limit and returns limit + 1.
int nestingDepth(std::string_view text, int limit = kMaxDepth);

// Parses text when it is at most maxBytes long and nests at most maxDepth levels.
BoundedParse parseBounded(std::string_view text, std::size_t maxBytes, int maxDepth = kMaxDepth);

// parseBounded for readers whose callers expect nlohmann's own failure: a body over the
// caps throws an ordered_json::parse_error like a malformed one.
nlohmann::ordered_json parseBoundedOrThrow(std::string_view text, std::size_t maxBytes,
                                           int maxDepth = kMaxDepth);

// The compact JSON text of value (as dump() writes it) cut to at most maxChars
// characters: written member by member until the cap is reached, so a large received
// value is never serialised whole. Nesting past kMaxDepth is not written.
QString compactText(const nlohmann::ordered_json& value, qsizetype maxChars);

// Text received from outside, cut to at most maxChars characters (never inside a
// surrogate pair) so that a screen or a log line never lays out a peer's megabytes.
QString capText(const QString& text, qsizetype maxChars);
QString capText(std::string_view utf8, qsizetype maxChars);

}  // namespace corvane::json
