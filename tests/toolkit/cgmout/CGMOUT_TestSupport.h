// Helpers of the sheet writer tests: an open toolkit with a window, and a recorder that reads a
// written metafile back through the CGM reader and keeps every element in file order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "cgmrt/CGMW_Writer.h"
#include "cgmrt/rti/RTI_Reader.h"
#include "did/draw/FNT_Font.h"
#include "toolkit/cgmout/CGMOUT_Writer.h"
#include "toolkit/ZI_Toolkit.h"

namespace cgmouttest {

// One element as the reader delivered it: numbers (integers, reals, coordinates in order),
// one main text and further strings.
struct Element {
    int element = -1;
    std::string text;
    std::vector<double> numbers;
    std::vector<std::string> strings;
};

// Every element of a file, in order.
struct Recording {
    bool ok = false;
    int vdcType = 0;
    std::vector<Element> elements;
    // The elements of one number.
    std::vector<Element> Of(int element) const
    {
        std::vector<Element> out;
        for (const Element& e : elements)
            if (e.element == element) out.push_back(e);
        return out;
    }
    // Index of the first element of that number from start, or -1.
    int Find(int element, size_t start = 0) const
    {
        for (size_t i = start; i < elements.size(); ++i)
            if (elements[i].element == element) return static_cast<int>(i);
        return -1;
    }
    // Index of the APSATTR of that name after position start, or -1.
    int FindAttr(const std::string& name, size_t start = 0) const
    {
        for (size_t i = start; i < elements.size(); ++i)
            if (elements[i].element == CGM_ELEM_APSATTR && elements[i].text == name) return static_cast<int>(i);
        return -1;
    }
};

Recording Read(const std::string& path);

// A folder of its own for the files of one test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("karvelin_zsw_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An open toolkit with one window.
class WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
        ASSERT_EQ(ZI_NewWindow(&window), ZI_OK);
    }
    void TearDown() override { ZI_ToolkitClose(); }

    ZI_Sheet* NewSheet(int32_t type, const char* name = nullptr);
    ZI_Object* AddLine(void* container, const std::vector<DidPoint>& points, int kind = 0, int interior = 5);
    ZI_Object* AddText(void* container, const char* text, float x, float y);
    ZI_Object* AddHotspot(ZI_Sheet* sheet, const char* name);
    ColorEntry* Colour(ZI_Sheet* sheet, const char* name);
    // Saves the sheet (all objects) and reads the file back.
    Recording Save(ZI_Sheet* sheet, int version, int binary, int composite = 0);

    ZI_Window* window = nullptr;
    TempFolder folder;
};

}  // namespace cgmouttest
