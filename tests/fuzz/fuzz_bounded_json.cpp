// parseBounded over any bytes: it parses or refuses, never crashes, and never hands back
// a value deeper or larger than its caller allowed; capText never keeps more than asked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "utils/bounded_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::json;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const BoundedParse full = parseBounded(text, size);
    FUZZ_CHECK(full.value.has_value() == (full.failure == ParseFailure::None));
    if (full.value) {
        FUZZ_CHECK(nestingDepth(text) <= kMaxDepth);
    }

    // A cap below the size always refuses; a shallow limit refuses what nests deeper.
    if (size > 0) {
        FUZZ_CHECK(parseBounded(text, size - 1).failure == ParseFailure::TooLarge);
    }
    const BoundedParse shallow = parseBounded(text, size, 3);
    if (shallow.value) {
        FUZZ_CHECK(nestingDepth(text, 3) <= 3);
    }

    FUZZ_CHECK(capText(text, 16).size() <= 16);
    return 0;
}
