/*
 * Limits the cost of outside JSON both when reading and when writing it. On the way in,
 * parseBounded() runs the cheapest check first, size and then depth, and calls the parser only
 * when both pass; parseBoundedOrThrow() turns a failure into an exception. On the way out,
 * writeCompact() builds UTF-8 up to a byte budget and capText() makes the exact cut. The functions
 * share no mutable state.
 */
#include "bounded_json.h"

#include <algorithm>

namespace corvane::json {

// Works in one loop without recursion, so hostile depth costs no stack. Both bracket kinds share
// one counter, since matching them is left to the parser: [{"a":"]"}] gives 2, the bracket in the
// string being skipped.
int nestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The byte after a backslash is skipped whatever it is: an escaped quote does not end
            // the string, and the second of two backslashes does not escape the quote after it.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    // With a limit of 64, the 65th open bracket returns 65 at once and the rest is
                    // not scanned.
                    if (deepest > limit) {
                        return limit + 1;
                    }
                }
                break;
            case ']':
            case '}':
                // An unbalanced close is the parser's to refuse; the count never goes below 0.
                if (depth > 0) {
                    --depth;
                }
                break;
            default:
                break;
        }
    }
    return deepest;
}

BoundedParse parseBounded(std::string_view text, std::size_t maxBytes, int maxDepth) {
    BoundedParse result;
    if (text.size() > maxBytes) {
        result.failure = ParseFailure::TooLarge;
        return result;
    }
    if (nestingDepth(text, maxDepth) > maxDepth) {
        result.failure = ParseFailure::TooDeep;
        return result;
    }
    try {
        // The text "null" fills the optional with a JSON null, so success is judged by the
        // optional, not by what it holds.
        result.value = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::ordered_json::parse_error& e) {
        result.failure = ParseFailure::Malformed;
        result.failedAtByte = e.byte;
    } catch (const nlohmann::ordered_json::exception&) {
        // A number past a double's range ("1e400") is refused as out_of_range, not as a
        // parse_error.
        result.failure = ParseFailure::Malformed;
    }
    return result;
}

nlohmann::ordered_json parseBoundedOrThrow(std::string_view text, std::size_t maxBytes,
                                           int maxDepth) {
    BoundedParse parsed = parseBounded(text, maxBytes, maxDepth);
    if (parsed.value) {
        // Moved rather than copied, as a copy would walk the whole tree again.
        return std::move(*parsed.value);
    }
    const char* why = parsed.failure == ParseFailure::TooLarge  ? "text over the size limit"
                      : parsed.failure == ParseFailure::TooDeep ? "text nested too deep"
                                                                : "malformed text";
    throw nlohmann::ordered_json::parse_error::create(101, parsed.failedAtByte, why, nullptr);
}

namespace {

// Invalid UTF-8 is written as a replacement character; by default dump() would throw on it.
constexpr auto kReplace = nlohmann::ordered_json::error_handler_t::replace;

// Appends value's compact text to out until out holds more than budget bytes; false once
// the budget is spent.
bool writeCompact(const nlohmann::ordered_json& value, std::string& out, std::size_t budget,
                  int depth) {
    if (out.size() > budget) {
        return false;
    }
    if (!value.is_structured()) {
        out += value.dump(-1, ' ', false, kReplace);  // a scalar: no recursion
        return out.size() <= budget;
    }
    // The outermost value has depth 0, so 64 nested levels are written and the 65th stops the
    // output. A false return also skips the closing brackets, so cut text is for reading, not for
    // parsing again.
    if (depth >= kMaxDepth) {
        return false;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) {
            out += ',';
        }
        first = false;
        if (object) {
            // Wrapping the key in a JSON value lets dump() add the quotes and escapes. key() is
            // valid for objects only, hence the test.
            out += nlohmann::ordered_json(it.key()).dump(-1, ' ', false, kReplace);
            out += ':';
        }
        if (!writeCompact(it.value(), out, budget, depth + 1)) {
            return false;
        }
    }
    out += object ? '}' : ']';
    return out.size() <= budget;
}

}  // namespace

QString compactText(const nlohmann::ordered_json& value, qsizetype maxChars) {
    std::string out;
    // A character is at most 4 bytes of UTF-8: past that many bytes the cap is reached.
    const std::size_t budget = static_cast<std::size_t>(std::max<qsizetype>(maxChars, 0)) * 4 + 4;
    // The result can be ignored: out holds a usable prefix either way. For maxChars 10 the budget
    // is 44 bytes, and a last scalar that runs past it is trimmed by capText().
    writeCompact(value, out, budget, 0);
    return capText(std::string_view(out), maxChars);
}

// A negative maxChars means no cap. Length is in UTF-16 units: "ab" plus an emoji has 4, and a cap
// of 3 would split the pair, so the cut moves back and leaves "ab".
QString capText(const QString& text, qsizetype maxChars) {
    if (maxChars < 0 || text.size() <= maxChars) {
        return text;
    }
    qsizetype cut = maxChars;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut);
}

QString capText(std::string_view utf8, qsizetype maxChars) {
    // A UTF-8 character is at most 4 bytes: never decode more than the cap can keep.
    const std::size_t keep =
        maxChars < 0 ? utf8.size()
                     : std::min(utf8.size(), static_cast<std::size_t>(maxChars) * 4 + 4);
    // The byte cut may split a character, but the damage lies beyond the cap: for maxChars 10, 44
    // bytes of 3-byte characters hold 14 whole ones before the broken tail.
    return capText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(keep)), maxChars);
}

}  // namespace corvane::json
