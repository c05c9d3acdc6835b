// Helpers of the metafile kernel's tests: an open toolkit with a window and a sheet, a scratch
// folder, and a small metafile builder over the CGM writer (both encodings) for fixtures.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"
#include "foundation/ERR_Error.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Kernel.h"

namespace zlk_test {

constexpr int B = CGM_ENCODING_BINARY;
constexpr int T = CGM_ENCODING_CLEAR_TEXT;

inline CgmVdcValue I(int32_t v)
{
    CgmVdcValue x{};
    x.integer = v;
    return x;
}

inline CgmVdcValue R(double v)
{
    CgmVdcValue x{};
    x.real = v;
    return x;
}

inline CgmPoint P(int32_t x, int32_t y) { return CgmPoint{I(x), I(y)}; }

inline CgmColour Index(int32_t i)
{
    CgmColour c{};
    c.direct = 0;
    c.index = i;
    return c;
}

inline CgmColour Rgb(int32_t r, int32_t g, int32_t b)
{
    CgmColour c{};
    c.direct = 1;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// Writer shorthands; each answers the writer's result.
inline int Line(std::vector<CgmPoint> points, int element = CGM_ELEM_LINE)
{
    const CgmPointList list{static_cast<int32_t>(points.size()), 0, points.data()};
    return CGMW_PointList(element, &list);
}

inline int Colour(int element, CgmColour c) { return CGMW_ColourElement(element, &c); }

inline int Width(int element, int mode, int isReal, CgmVdcValue v)
{
    const CgmWidthParams w{mode, isReal, v};
    return CGMW_WidthElement(element, &w);
}

inline int Aps(const char* identifier, const char* type)
{
    const CgmBegApsParams p{identifier, type, 0};
    return CGMW_BegAps(&p);
}

inline int AttrText(const char* name, const char* text)
{
    const char* values[1] = {text};
    CgmSdrNode node{14, 1, CGM_SDR_STRINGS, values};
    const CgmApsAttrParams a{name, &node};
    return CGMW_ApsAttr(&a);
}

inline int AttrInt(const char* name, int32_t v)
{
    int32_t values[1] = {v};
    CgmSdrNode node{6, 1, CGM_SDR_SIGNED, values};
    const CgmApsAttrParams a{name, &node};
    return CGMW_ApsAttr(&a);
}

inline int AttrReal(const char* name, double v)
{
    double values[1] = {v};
    CgmSdrNode node{12, 1, CGM_SDR_REALS, values};
    const CgmApsAttrParams a{name, &node};
    return CGMW_ApsAttr(&a);
}

inline int AttrVdc(const char* name, std::vector<int32_t> v)
{
    std::vector<CgmVdcValue> values;
    for (int32_t x : v) values.push_back(I(x));
    CgmSdrNode node{16, static_cast<int32_t>(values.size()), CGM_SDR_VDCS, values.data()};
    const CgmApsAttrParams a{name, &node};
    return CGMW_ApsAttr(&a);
}

inline int ApsBody() { return CGMW_NoParamElement(CGM_ELEM_BEGAPSBODY); }
inline int EndAps() { return CGMW_NoParamElement(CGM_ELEM_ENDAPS); }

inline int ApplData(int element, int32_t identifier, const char* text)
{
    const CgmApplDataParams p{identifier, text};
    return CGMW_ApplData(element, &p);
}

inline int RestrText(int32_t x, int32_t y, const char* text)
{
    const CgmRestrTextParams p{I(1000), I(100), P(x, y), 1, text};
    return CGMW_RestrText(&p);
}

// The metafile head: BEGMF, MFVERSION 4, MFELEMLIST-free descriptor.
inline int Begin(const char* name = "zlk")
{
    return CGMW_StringElement(CGM_ELEM_BEGMF, name) || CGMW_IntegerElement(CGM_ELEM_MFVERSION, 4);
}

inline int Picture(const char* name = "pic", std::function<int()> descriptor = nullptr)
{
    if (CGMW_StringElement(CGM_ELEM_BEGPIC, name)) return 1;
    if (descriptor && descriptor()) return 1;
    return CGMW_NoParamElement(CGM_ELEM_BEGPICBODY);
}

inline int EndPicture() { return CGMW_NoParamElement(CGM_ELEM_ENDPIC); }
inline int End() { return CGMW_NoParamElement(CGM_ELEM_ENDMF); }

// A fresh folder, an open toolkit, a window and a base sheet for every test.
class Kernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("zlk_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        // The process id keeps checkouts that run their suites at the same time apart.
        folder_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
        ASSERT_EQ(ZI_NewWindow(&window_), ZI_OK);
        sheet_ = NewSheet();
        ASSERT_NE(sheet_, nullptr);
    }
    void TearDown() override
    {
        ZLK_CloseComposite();
        ZI_ToolkitClose();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ZI_Sheet* NewSheet()
    {
        // Overlays: a window holds any number of them.
        ZI_SheetProperties p{};
        p.sheetType = ZI_SHEET_OVERLAY;
        p.scale = 1.0f;
        p.visible = 1;
        ZI_Sheet* s = nullptr;
        EXPECT_EQ(ZI_CreateSheet(window_, nullptr, &p, &s), ZI_OK);
        return s;
    }
    std::string File(const std::string& name) const { return (folder_ / name).string(); }

    // Writes a metafile through body; the path, or empty when the writer failed.
    std::string Write(const std::string& name, int encoding, const std::function<int()>& body)
    {
        const std::string path = File(name);
        CGMW_Init(nullptr, nullptr);
        const int slot = CGMW_Open(path.c_str(), encoding);
        EXPECT_GE(slot, 0);
        if (slot < 0) return "";
        CGMW_Select(slot);
        const int result = body();
        EXPECT_EQ(result, 0) << "writer error " << LastErrorCode;
        const int closed = CGMW_Close(slot);
        CGMW_CloseAll();
        return result == 0 && closed == 0 ? path : "";
    }
    // A one-picture metafile with the body's elements inside the picture body.
    std::string Drawing(const std::string& name, int encoding, const std::function<int()>& body,
                        std::function<int()> descriptor = nullptr)
    {
        return Write(name, encoding, [&] {
            return Begin() || Picture("pic", descriptor) || body() || EndPicture() || End();
        });
    }
    // Loads into the test's sheet; the kernel's answer.
    int Load(const std::string& path, ZI_Sheet* sheet = nullptr)
    {
        return ZLK_LoadFile(sheet ? sheet : sheet_, path.c_str(), nullptr, nullptr);
    }

    std::filesystem::path folder_;
    ZI_Window* window_ = nullptr;
    ZI_Sheet* sheet_ = nullptr;
};

// Objects of a type in a list.
inline int Count(const ZI_List<ZI_Object>& list, int32_t type)
{
    int n = 0;
    for (const ZI_Object* o = list.first; o; o = o->next)
        if (o->type == type) ++n;
    return n;
}

} // namespace zlk_test
