// Replays every fuzz target's seed answers through its entry, without the fuzzer: a
// reader that crashes, trips a sanitizer or breaks one of its checks fails the suite.
//   fuzz_tst_corpus_replay CORPUS_DIR   (one folder per target, named after it)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// fuzz_targets.inc is written by CMake: one CORVANE_FUZZ_TARGET(name) per fuzz_<name>.cpp,
// whose entry is compiled under the name fuzz_<name>_one_input.
#define CORVANE_FUZZ_TARGET(name) \
    extern "C" int fuzz_##name##_one_input(const uint8_t* data, size_t size);
#include "fuzz_targets.inc"
#undef CORVANE_FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*entry)(const uint8_t*, size_t);
};

const Target kTargets[] = {
#define CORVANE_FUZZ_TARGET(name) {#name, fuzz_##name##_one_input},
#include "fuzz_targets.inc"
#undef CORVANE_FUZZ_TARGET
};

// libFuzzer's entries answer 0, or -1 for an input not to keep.
bool feed(const Target& target, const std::vector<uint8_t>& bytes, const std::string& what) {
    std::fprintf(stderr, "%s: %s (%zu bytes)\n", target.name, what.c_str(), bytes.size());
    const int answer = target.entry(bytes.data(), bytes.size());
    if (answer != 0 && answer != -1) {
        std::fprintf(stderr, "%s: %s answered %d\n", target.name, what.c_str(), answer);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const fs::path root(argv[1]);
    int failures = 0;
    for (const Target& target : kTargets) {
        const fs::path dir = root / target.name;
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        // Every target has seeds: one without any would replay nothing and pass.
        if (files.empty()) {
            std::fprintf(stderr, "%s: no seed in %s\n", target.name, dir.c_str());
            ++failures;
            continue;
        }
        std::sort(files.begin(), files.end());
        if (!feed(target, {}, "the empty input")) {
            ++failures;
        }
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "%s: %s not readable\n", target.name, file.c_str());
                ++failures;
                continue;
            }
            if (!feed(target, bytes, file.filename().string())) {
                ++failures;
            }
        }
        std::printf("%s: %zu seeds replayed\n", target.name, files.size());
    }
    return failures == 0 ? 0 : 1;
}
