// Every fuzz harness over its seed folder, once, as a test: the seeds are the files the suite
// writes (fuzz_make_seeds), and the test pass under AddressSanitizer and UndefinedBehaviorSanitizer
// runs them, so that a harness or a reader it drives cannot break unseen between fuzzing runs.
#include "tess_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

#define TESS_HARNESS(name)                                                                                                \
    extern "C" int TessReplayInit_##name(int*, char***);                                                                \
    extern "C" int TessReplay_##name(const uint8_t*, size_t);
TESS_HARNESS(fuzz_media_files)
TESS_HARNESS(fuzz_media_editor)
TESS_HARNESS(fuzz_page_style)
TESS_HARNESS(fuzz_transcript_file)

namespace
{

// The seed folder of one harness, written by the seed program into a fresh folder.
std::vector<std::vector<uint8_t>> Seeds(const std::string& harness)
{
    const std::string root = tesstest::NewDir("fuzz-seeds");
    std::ostringstream line;
    line << "'" << TESS_FUZZ_MAKE_SEEDS << "' '" << root << "' >/dev/null";
    const std::string command = line.str();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::vector<uint8_t>> out;
    const fs::path folder = fs::path(root) / harness;
    if (!fs::is_directory(folder))
        return out;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

void Replay(const std::string& harness, int (*init)(int*, char***), int (*one)(const uint8_t*, size_t))
{
    const auto seeds = Seeds(harness);
    ASSERT_FALSE(seeds.empty()) << harness;
    init(nullptr, nullptr);
    for (const auto& seed : seeds)
        EXPECT_EQ(one(seed.data(), seed.size()), 0) << harness;
    // And the empty input, which every harness must take.
    EXPECT_EQ(one(nullptr, 0), 0) << harness;
}

#define TESS_REPLAY_TEST(name)                                                                                           \
    TEST(HostileFuzzSeeds, name) { Replay(#name, &TessReplayInit_##name, &TessReplay_##name); }
TESS_REPLAY_TEST(fuzz_media_files)
TESS_REPLAY_TEST(fuzz_media_editor)
TESS_REPLAY_TEST(fuzz_page_style)
TESS_REPLAY_TEST(fuzz_transcript_file)

}  // namespace
