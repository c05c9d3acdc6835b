// Real drawings through the sheet writer and back: every sample metafile (the fixtures, and the
// corpus when it is there) is loaded into a viewer window, drawn, saved as a version 4 file (with
// the toolkit's application structures) and as a plain version 1 file, each in the binary and in
// the clear-text encoding, loaded into a fresh window of the same size under the very view the
// first window was fitted to, and drawn again. The object counts per type must match, the extent
// stay put within the VDC rounding, and the two PNG pictures differ only in a small share of
// pixels. The same view (not a new fit on the reloaded extent) makes every difference the
// writer's or the reader's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "VIEW_Viewer.h"
#include "platform/user/USR_User.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"

namespace {

namespace fs = std::filesystem;

// The picture size the writer's author measured at; wider than the viewer's square default, so
// that a horizontal shift shows as much as a vertical one on the corpus's landscape sheets.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Share of pixels that may differ between the render before and after the round trip. The
// writer keeps coordinates in 16-bit VDC scaled from the sheet's extent, so a reloaded point can
// move by a fraction of a pixel and a line or a text edge then lands one pixel over along part of
// its length. Measured on the samples at this size: at most 0.14 % (the test-suite file; the
// technical drawing 0.11 %, the plots 0.06 % and less). Moving the reloaded view by one pixel
// changes 1.3 % to 5.6 % of the picture, so 1 % keeps the rounding in and a shift out.
constexpr double kMaxDifferingShare = 0.01;
// Sparse line art inks little more than 1 % of the picture (the plotutils line plot: 1.3 %), so
// against the whole picture even a lost half of it would pass. The differing pixels are held
// against the drawing's own ink too: measured at most 2.3 % of it; a one-pixel shift of the line
// drawings changes about 20 % to 175 % of their ink.
constexpr double kMaxDifferingShareOfInk = 0.10;
// The window's extent may move by the VDC rounding: measured at most 3e-5 of the drawing's size.
constexpr double kExtentTolerance = 1e-3;

struct RoundTripCase {
    std::string path;  // the sample metafile; empty: the corpus is absent
    int32_t version;   // 4 with the toolkit's application structures, 1 a plain metafile
    int32_t encoding;  // non-zero binary, 0 clear text
};

std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info)
{
    std::string name = info.param.path.empty() ? "NoCorpus" : fs::path(info.param.path).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_V" + std::to_string(info.param.version) + (info.param.encoding ? "_Binary" : "_ClearText");
}

std::vector<RoundTripCase> CasesIn(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code ignored;
    if (fs::is_directory(folder, ignored))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".cgm") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    // One case that skips stands for a folder that is absent (the corpus outside a full checkout).
    if (files.empty()) files.push_back("");
    std::vector<RoundTripCase> cases;
    for (const std::string& file : files)
        for (int32_t version : {4, 1})
            for (int32_t encoding : {1, 0}) cases.push_back({file, version, encoding});
    return cases;
}

// Objects of a window per record type (polylines per kind: open, disjoint, polygon, polygon set),
// hotspot members included, with the hotspot list, group and sheet counts under their own keys.
// The points of the line and marker records and the characters of the texts are summed too, so a
// polygon that came back open or a text that lost its string is seen even where the drawing
// hides it.
using Counts = std::map<std::string, int>;

const char* TypeName(int32_t type)
{
    switch (type) {
    case ZI_TYPE_HOTSPOT: return "hotspot";
    case ZI_TYPE_CALLOUT: return "callout";
    case ZI_TYPE_CELL_ARRAY: return "cell array";
    case ZI_TYPE_ARC: return "arc";
    case ZI_TYPE_POLYLINE: return "polyline";
    case ZI_TYPE_POLYMARKER: return "polymarker";
    case ZI_TYPE_TEXT: return "text";
    case ZI_TYPE_TILE_ARRAY: return "tile array";
    case ZI_TYPE_POLYGON: return "regular polygon";
    case ZI_TYPE_SYMBOL_INSTANCE: return "symbol";
    default: return "other";
    }
}

// The writer files a polyline record by what it draws: an empty interior (style 5) with a visible
// edge is a line (LINE for the open, closed and polygon-set kinds, DISJTLINE for the disjoint
// kind), anything else an area (POLYGON, or POLYGONSET for a polygon set). The reader makes the
// record back from that element, so a hollow rectangle comes back as an open line through its five
// corners: the same picture. The counts are kept under those names so that this rule is no
// difference and a record that changes between line and area is one.
std::string PolylineKey(const PolylineData& p)
{
    if (p.fill.interiorStyle == 5 && p.fill.edgeVisible == 1) return p.kind == 1 ? "disjoint line" : "line";
    return p.kind == 3 ? "polygon set" : "polygon";
}

void CountObjects(const ZI_List<ZI_Object>& list, Counts& counts)
{
    for (const ZI_Object* object = list.first; object; object = object->next) {
        std::string key = TypeName(object->type);
        if (object->type == ZI_TYPE_POLYLINE) {
            key = PolylineKey(object->data.polyline);
            counts[key + " points"] += object->data.polyline.count;
        } else if (object->type == ZI_TYPE_POLYMARKER && object->data.polymarker) {
            counts[key + " points"] += object->data.polymarker->count;
        } else if (object->type == ZI_TYPE_TEXT && object->data.text.string) {
            counts[key + " characters"] += static_cast<int>(std::strlen(object->data.text.string));
        }
        ++counts[key];
        if (object->type == ZI_TYPE_HOTSPOT) {
            const ZI_List<ZI_Object>* members = ZI_GetObjectList(const_cast<ZI_Object*>(object));
            if (members) CountObjects(*members, counts);
        }
    }
}

Counts CountWindow(ZI_Window* window)
{
    Counts counts;
    for (const ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next) {
        ++counts["sheets"];
        counts["hotspots"] += sheet->hotspots.count;
        counts["groups"] += sheet->groups.count;
        CountObjects(sheet->objects, counts);
    }
    return counts;
}

std::string Describe(const Counts& counts)
{
    std::string text;
    for (const auto& [key, n] : counts) text += key + ": " + std::to_string(n) + "; ";
    return text;
}

// What one drawing looked like in its window.
struct Render {
    Counts counts;
    std::vector<uint32_t> pixels;
    DidPair minimum{}, maximum{};  // the window's extent
};

class SaveRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    void SetUp() override
    {
        USR_ResetForTests();
        // A folder of its own per run: the plain and the sanitizer build may run this at once.
        folder_ = fs::temp_directory_path() /
                  ("view_roundtrip_" + CaseName({GetParam(), 0}) + "_" + std::to_string(std::random_device{}()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        VIEW_Close(&session_);
        USR_ResetForTests();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Opens a window, loads the file and, with view null, fits the view to the drawing; else
    // takes the given view over.
    void Load(const std::string& path, const ZI_WindowProperties* view)
    {
        ASSERT_EQ(VIEW_Open(&session_, kWidth, kHeight), 0);
        ASSERT_EQ(VIEW_LoadFile(&session_, path.c_str()), 0) << path;
        if (view)
            ASSERT_EQ(ZI_PutWindowProperties(session_.window, view, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE),
                      ZI_OK);
        else
            ASSERT_EQ(VIEW_FitToDrawing(&session_), 0);
        ASSERT_EQ(VIEW_Draw(&session_), 0);
    }
    // The window's counts, extent and picture, the latter as the viewer writes it: a PNG file.
    Render Capture(const char* pngName)
    {
        Render r;
        r.counts = CountWindow(session_.window);
        EXPECT_EQ(ZI_GetWindowExtent(session_.window, &r.minimum, &r.maximum), ZI_OK);
        const std::string png = (folder_ / pngName).string();
        GDI_Surface picture;
        EXPECT_EQ(VIEW_WritePng(&session_, png.c_str()), 0);
        EXPECT_EQ(GDI_ReadPng(png.c_str(), picture), 0);
        EXPECT_EQ(picture.width, kWidth);
        EXPECT_EQ(picture.height, kHeight);
        r.pixels = std::move(picture.pixels);
        return r;
    }
    // The window's view width and centre.
    ZI_WindowProperties View()
    {
        ZI_WindowProperties* p = nullptr;
        const uint32_t mask = ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE;
        EXPECT_EQ(ZI_GetWindowProperties(session_.window, &p, mask), ZI_OK);
        ZI_WindowProperties view{};
        if (!p) return view;
        view.viewWidth = p->viewWidth;
        view.viewCentreX = p->viewCentreX;
        view.viewCentreY = p->viewCentreY;
        ZI_FreeWindowProperties(p, mask);
        return view;
    }
    // Saves the window's drawing: its one sheet, or every sheet as one composite file.
    int Save(const std::string& path, int32_t version, int32_t encoding)
    {
        const CgmSaveOptions options{0, version, encoding};
        if (session_.window->sheets.count == 1) return ZI_SaveSheet(session_.window->sheets.first, path.c_str(), &options);
        return ZI_SaveWindowAsCgm(ZI_GetState(), session_.window, path.c_str(), &options);
    }
    void Close()
    {
        VIEW_Close(&session_);
        USR_ResetForTests();
    }

    fs::path folder_;
    ViewSession session_;
};

double DifferingShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size() || a.empty()) return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return double(differing) / double(a.size());
}

// The first n bytes of a file.
std::string Head(const std::string& path, size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

size_t Ink(const std::vector<uint32_t>& pixels)
{
    size_t n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

TEST_P(SaveRoundTrip, KeepsObjectCountsAndPicture)
{
    const RoundTripCase& c = GetParam();
    if (c.path.empty()) GTEST_SKIP() << "no sample files";
    Load(c.path, nullptr);
    const Render before = Capture("before.png");
    const ZI_WindowProperties view = View();
    const std::string saved = (folder_ / (c.encoding ? "saved_binary.cgm" : "saved_clear_text.cgm")).string();
    ASSERT_EQ(Save(saved, c.version, c.encoding), 0) << "toolkit error " << ZI_GetError();
    // The file is in the encoding asked for: a binary BEGMF header word, or the keyword.
    const std::string head = Head(saved, 5);
    ASSERT_EQ(head.size(), 5u);
    if (c.encoding)
        EXPECT_TRUE(head[0] == 0 && (head[1] & 0xE0) == 0x20) << "not a binary metafile";
    else
        EXPECT_EQ(head, "BEGMF");
    Close();

    Load(saved, &view);
    const Render after = Capture("after.png");
    EXPECT_EQ(after.counts, before.counts) << "before: " << Describe(before.counts)
                                           << "\nafter:  " << Describe(after.counts);
    const double share = DifferingShare(before.pixels, after.pixels);
    const size_t inkBefore = Ink(before.pixels), inkAfter = Ink(after.pixels);
    const double ofInk = inkBefore ? share * double(before.pixels.size()) / double(inkBefore) : 1.0;
    RecordProperty("differing_share", std::to_string(share));
    RecordProperty("differing_share_of_ink", std::to_string(ofInk));
    RecordProperty("ink_before_after", std::to_string(inkBefore) + " " + std::to_string(inkAfter));
    EXPECT_LE(share, kMaxDifferingShare);
    EXPECT_LE(ofInk, kMaxDifferingShareOfInk);
    EXPECT_GT(inkAfter, 0u);
    const double size = std::fmax(before.maximum.x - before.minimum.x, before.maximum.y - before.minimum.y);
    EXPECT_NEAR(after.minimum.x, before.minimum.x, kExtentTolerance * size);
    EXPECT_NEAR(after.minimum.y, before.minimum.y, kExtentTolerance * size);
    EXPECT_NEAR(after.maximum.x, before.maximum.x, kExtentTolerance * size);
    EXPECT_NEAR(after.maximum.y, before.maximum.y, kExtentTolerance * size);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SaveRoundTrip, ::testing::ValuesIn(CasesIn(fs::path(KARVELIN_TEST_DATA) / "cgm")),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Corpus, SaveRoundTrip, ::testing::ValuesIn(CasesIn(fs::path(KARVELIN_CORPUS) / "cgm")),
                         CaseName);

}  // namespace
