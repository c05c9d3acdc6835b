// Real metafiles from gnuplot and GNU plotutils: each parses to its end, and the callbacks per
// element kind match what an independent count of the file found.
#include <cstdlib>
#include <map>

#include "RTI_TestSupport.h"

using namespace rtitest;

namespace {

const char* const kFixtures[] = {
    "pu_lines_binary.cgm", "pu_lines_clear_text.cgm", "pu_fill_binary.cgm", "pu_fill_clear_text.cgm",
    "pu_long_clear_text.cgm", "gp_plot_binary.cgm",
};

std::string DataPath(const std::string& name)
{
    return std::string(KARVELIN_TEST_DATA) + "/cgm/" + name;
}

// The counts file holds whitespace-separated pairs of keyword and number. Reading stops at the
// first pair that does not fit, and a missing file gives an empty map, which the test refuses
// before it compares anything. A keyword listed twice keeps its last count.
std::map<std::string, int> ReadCounts(const std::string& path)
{
    std::map<std::string, int> counts;
    std::ifstream in(path);
    std::string keyword;
    int count = 0;
    while (in >> keyword >> count) counts[keyword] = count;
    return counts;
}

}  // namespace

class FixtureTest : public ReaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FixtureTest, ParsesToItsEndWithTheCountedElements)
{
    const std::string path = DataPath(GetParam());
    const std::map<std::string, int> expected = ReadCounts(path + ".counts");
    ASSERT_FALSE(expected.empty());
    // The counts must be the same for both values of the parse option, so it may not change which
    // registered callbacks run.
    for (const int32_t skip : {1, 0}) {
        ASSERT_EQ(ParseAll(path.c_str(), skip), 0) << RTI_GetError();
        EXPECT_EQ(RTI_GetError(), -1);
        int total = 0;
        for (const auto& [keyword, count] : expected) {
            const int32_t element = CGM_LookupKeyword(keyword.c_str(), static_cast<int32_t>(keyword.size()));
            ASSERT_GE(element, 0) << keyword;
            // Elements the reader has no decoder for are stepped over without a callback.
            const int want = RTIP_GetDecoders()[element] ? count : 0;
            EXPECT_EQ(g_seen.count[element], want) << keyword;
            total += want;
        }
        // The loop looks only at keywords in the counts file. Comparing the total as well catches
        // callbacks for kinds of element that the file does not list.
        EXPECT_EQ(static_cast<int>(g_seen.order.size()), total);
    }
}

INSTANTIATE_TEST_SUITE_P(Cgm, FixtureTest, ::testing::ValuesIn(kFixtures));

TEST_F(ReaderTest, ClearTextTwinsDeliverTheSameDrawing)
{
    for (const char* name : {"pu_lines", "pu_fill"}) {
        ASSERT_EQ(ParseAll(DataPath(std::string(name) + "_binary.cgm").c_str()), 0);
        // A copy is needed because the next parse records into the same global.
        const Seen binary = g_seen;
        ASSERT_EQ(ParseAll(DataPath(std::string(name) + "_clear_text.cgm").c_str()), 0);
        EXPECT_EQ(binary.order, g_seen.order) << name;
        EXPECT_EQ(binary.points, g_seen.points) << name;
        // Two parses that both delivered no points would compare equal, so the drawing must also
        // hold some.
        EXPECT_GT(binary.points, 0) << name;
    }
}

// Real samples of the shared corpus, when it is there: every metafile parses to its end.
TEST_F(ReaderTest, CorpusSamples)
{
    const char* env = std::getenv("KARVELIN_CORPUS");
    // The environment variable, when set, wins over the path compiled in.
    const std::filesystem::path root = std::filesystem::path(env ? env : KARVELIN_CORPUS) / "cgm";
    if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
    int parsed = 0;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string ext = entry.path().extension().string();
        // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative
        // values, for which its behaviour is undefined.
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!entry.is_regular_file() || ext != ".cgm") continue;
        ++files;
        const int result = ParseAll(entry.path().c_str(), 0);
        EXPECT_EQ(result, 0) << entry.path() << " " << RTI_GetError();
        if (result == 0) ++parsed;
        // Restarting the reader and clearing the error after each sample keeps the outcome of one
        // file from depending on those before it.
        RTI_Terminate();
        ASSERT_EQ(RTI_Initialize(nullptr, nullptr), 0);
        ERR_Clear();
    }
    RecordProperty("corpus_files", files);
    RecordProperty("corpus_parsed", parsed);
}
