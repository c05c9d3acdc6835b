// Truncated and bit-flipped copies of the committed metafiles: each one either parses to its end
// or ends with one of the reader's error codes; the sanitizer build checks that nothing is read
// outside its buffers on the way.
#include <random>

#include "RTI_TestSupport.h"

using namespace rtitest;

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(KARVELIN_TEST_DATA) + "/cgm/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Hand-made metafiles for the elements the external fixtures do not carry.
std::vector<std::vector<uint8_t>> HandMade()
{
    std::vector<std::vector<uint8_t>> files;
    Binary b;
    Bytes cells;
    cells.u16(0).u16(0).u16(4).u16(4).u16(4).u16(0).u16(2).u16(2).u16(8).u16(1).u8(1).u8(2).u8(3).u8(4);
    Bytes defaults;
    defaults.u16((5 << 12) | (3 << 5) | 4).u16(2).u16(0);
    b.begin("hand").el(1, 12, defaults).el(1, 11, Bytes().u16(1).u16(0xFFFF).u16(1)).el(4, 9, cells)
        .el(4, 29, Bytes().u16(2).u16(0).u16(8).u16(14).u16(2).str("ab").str("cd").u8(0xAB).u8(0xCD))
        .el(9, 1, Bytes().str("attr").u16(1).u16(2).u16(10).u16(1).u16(2).u16(3).u16(4).u16(1).u16(5))
        .el(4, 8, Bytes().u16(0).u16(0).u16(1).u16(5).u16(0).u16(3).u16(5).u16(0).u16(3))
        .el(5, 34, Bytes().u8(0).u8(1).u8(2).u8(3))
        .el(4, 10, Bytes().u16(1).u16(2).u16(1).u16(2).u16(3).u16(4).str("gdp"))
        .end();
    files.push_back(b.b);
    const std::string text =
        "BEGMF 'hand'; MFELEMLIST 'DRAWINGPLUS'; BEGMFDEFAULTS; LINEWIDTH 2.0; ENDMFDEFAULTS; "
        "COLRTABLE 0 1 2 3 4 5 6; CELLARRAY 0 0 4 4 4 0 2 2 255 1 2 3 4; TILE 2 0 0 14 2 'ab' 'cd' abcd; "
        "BITONALTILE 2 0 1 2 9 1 7 ff00; APSATTR 'a' 1 2 10 1 5 14 1 'x'; POLYGONSET 0 0 VIS 1 1 CLOSEVIS; "
        "ASF ALL INDIV; FONTLIST 'a' 'b'; CHARSETLIST STD94 'B'; BEGTILEARRAY 0 0 0 90 1 1 2 2 1.0 1.0 0 0 2 2; "
        "ENDTILEARRAY; TEXTALIGN CTR HALF 0.5 0.5; ENDMF;";
    files.push_back(std::vector<uint8_t>(text.begin(), text.end()));
    // A streamed binary metafile: lines, then cell data over several partitions that cross the
    // input buffer's refills, then a text.
    Binary big;
    big.begin("big");
    for (int i = 0; i < 300; ++i) {
        Bytes points;
        for (int k = 0; k < 60; ++k) points.u16(static_cast<uint32_t>(i + k)).u16(static_cast<uint32_t>(k));
        big.el(4, 1, points);
    }
    Bytes p;
    p.u16(0).u16(0).u16(100).u16(100).u16(100).u16(0).u16(250).u16(200).u16(8).u16(1);
    for (int i = 0; i < 50000; ++i) p.u8(static_cast<uint32_t>(i));
    big.el(4, 9, p).el(4, 4, Bytes().u16(1).u16(2).u16(1).str("after the cells")).end();
    files.push_back(big.b);
    return files;
}

// Parses one mutated file; it must parse or fail with a reader code.
void Check(const std::vector<uint8_t>& bytes, const std::string& what)
{
    TempFile f(bytes);
    const int result = ParseAll(f.path(), 0);
    const int32_t code = RTI_GetError();
    if (result != 0) {
        ASSERT_TRUE(code >= 2000 && code <= 2026) << what << " answered " << result << " with " << code;
    }
    ASSERT_EQ(RTIP_State.openCount, 0) << what;
    ERR_Clear();
}

}  // namespace

TEST_F(ReaderTest, MutatedFixturesFailCleanly)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> sources;
    for (const char* name : {"pu_lines_binary.cgm", "pu_lines_clear_text.cgm", "pu_fill_binary.cgm",
                             "pu_fill_clear_text.cgm", "gp_plot_binary.cgm", "pu_long_clear_text.cgm"})
        sources.emplace_back(name, ReadFixture(name));
    int hand = 0;
    for (auto& bytes : HandMade()) sources.emplace_back("hand-made " + std::to_string(hand++), bytes);

    std::mt19937 random(8632);
    for (const auto& [name, original] : sources) {
        ASSERT_FALSE(original.empty()) << name;
        {
            TempFile f(original);
            ASSERT_EQ(ParseAll(f.path(), 0), 0) << name << " " << RTI_GetError();
        }
        // Truncations: every length near the start, then evenly spread ones.
        const size_t n = original.size();
        for (size_t cut = 0; cut < n; cut += (cut < 64 ? 1 : std::max<size_t>(1, n / 150))) {
            Check(std::vector<uint8_t>(original.begin(), original.begin() + static_cast<long>(cut)),
                  name + " cut at " + std::to_string(cut));
        }
        // Single bit flips and random bytes at random places.
        for (int i = 0; i < 300; ++i) {
            std::vector<uint8_t> mutated = original;
            const size_t at = random() % n;
            if (i % 3 == 2)
                mutated[at] = static_cast<uint8_t>(random());
            else
                mutated[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            Check(mutated, name + " mutated at " + std::to_string(at));
        }
    }
}
