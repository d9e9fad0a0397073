// Runs each fuzz target over its seed corpus (fuzz/corpus/<target>/) and over the inputs that
// once crashed it (fuzz/regressions/<target>/). A target checks its own properties and aborts
// when one fails, so an input that breaks again ends this test, under the sanitizers as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int fuzz_media_open(const uint8_t* data, size_t size);
extern "C" int fuzz_picture(const uint8_t* data, size_t size);
extern "C" int fuzz_pendingfile(const uint8_t* data, size_t size);
extern "C" int fuzz_playerfile(const uint8_t* data, size_t size);
extern "C" int fuzz_quicktime_animation(const uint8_t* data, size_t size);
extern "C" int fuzz_settings(const uint8_t* data, size_t size);
extern "C" int fuzz_teacherlist(const uint8_t* data, size_t size);

namespace {

struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"media_open", fuzz_media_open},
    {"pendingfile", fuzz_pendingfile},
    {"picture", fuzz_picture},
    {"playerfile", fuzz_playerfile},
    {"quicktime_animation", fuzz_quicktime_animation},
    {"settings", fuzz_settings},
    {"teacherlist", fuzz_teacherlist},
};

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs every input of fuzz/<kind>/<target>/ through the target; answers how many ran.
size_t runAll(const char* kind, const Target& target) {
    size_t ran = 0;
    for (const auto& path : inputsIn(std::filesystem::path(VT_FUZZ_DIR) / kind / target.name)) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        // The library hands a target a valid pointer even for an empty input.
        const uint8_t none = 0;
        EXPECT_EQ(target.run(bytes.empty() ? &none : bytes.data(), bytes.size()), 0);
        ++ran;
    }
    return ran;
}

} // namespace

TEST(FuzzInputs, EveryTargetTakesItsSeedsAndTheInputsThatOnceCrashedIt) {
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        EXPECT_GT(runAll("corpus", target), 0u) << "no seeds for " << target.name;
        runAll("regressions", target);
    }
}
