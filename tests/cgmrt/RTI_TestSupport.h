// Helpers of the reader tests: metafiles written to temporary files, a builder of binary
// elements, and callbacks that count what the reader delivers per element number.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>
#include <unistd.h>

#include "cgmrt/rti/RTIP_Reader.h"
#include "cgmrt/rti/RTI_Reader.h"
#include "foundation/ERR_Error.h"

namespace rtitest {

// A file in a per-process temporary folder, removed by the destructor.
class TempFile {
public:
    explicit TempFile(const std::string& content, const std::string& name = "m.cgm")
    {
        static int counter = 0;
        const auto dir = std::filesystem::temp_directory_path() / ("karvelin_rti_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path_ = (dir / (std::to_string(counter++) + "_" + name)).string();
        std::ofstream(path_, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    explicit TempFile(const std::vector<uint8_t>& bytes, const std::string& name = "m.cgm")
        : TempFile(std::string(bytes.begin(), bytes.end()), name)
    {
    }
    ~TempFile() { std::filesystem::remove(path_); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

// Big-endian parameter bytes and binary elements.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
    Bytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    Bytes& raw(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
    Bytes& str(const std::string& s)
    {
        if (s.size() < 255) u8(static_cast<uint32_t>(s.size()));
        else u8(255).u16(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// A binary metafile under construction.
struct Binary {
    std::vector<uint8_t> b;
    // An element in one partition (short form below 31 bytes, else long form).
    Binary& el(int cls, int id, const Bytes& params = {})
    {
        const size_t n = params.b.size();
        if (n < 31) {
            word(static_cast<uint32_t>((cls << 12) | (id << 5) | n));
            put(params.b, 0, n);
            return *this;
        }
        word(static_cast<uint32_t>((cls << 12) | (id << 5) | 31));
        size_t at = 0;
        do {
            // Partitions of a multiple of 4 bytes, as writers cut them, so that no value spans two.
            const size_t part = std::min<size_t>(n - at, 32764);
            const bool more = at + part < n;
            word(static_cast<uint32_t>((more ? 0x8000 : 0) | part));
            put(params.b, at, part);
            at += part;
        } while (at < n);
        return *this;
    }
    // An element in the given partition sizes.
    Binary& parts(int cls, int id, const Bytes& params, const std::vector<size_t>& sizes)
    {
        word(static_cast<uint32_t>((cls << 12) | (id << 5) | 31));
        size_t at = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            word(static_cast<uint32_t>((i + 1 < sizes.size() ? 0x8000 : 0) | sizes[i]));
            put(params.b, at, sizes[i]);
            at += sizes[i];
        }
        return *this;
    }
    Binary& begin(const std::string& name = "t") { return el(0, 1, Bytes().str(name)); }
    Binary& end() { return el(0, 2); }
    void word(uint32_t w) { b.push_back(static_cast<uint8_t>(w >> 8)); b.push_back(static_cast<uint8_t>(w)); }
    void put(const std::vector<uint8_t>& v, size_t at, size_t n)
    {
        b.insert(b.end(), v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
        if (n & 1) b.push_back(0);
    }
};

// What the counting callbacks saw.
struct Seen {
    int count[CGM_ELEMENT_COUNT] = {};  // callbacks per element number
    long points = 0;                     // points of point lists and vertices of polygon sets
    std::vector<int32_t> order;          // element numbers in callback order
    std::vector<std::string> texts;      // texts of TEXT, BEGMF, BEGPIC, MFDESC
    int answer = 1;                      // what every callback answers
    int32_t answerElement = -1;          // element that answers `answer` (-1: all)
};
inline Seen g_seen;

inline int _Answer(const CgmCallbackHeader* h)
{
    g_seen.count[h->element]++;
    g_seen.order.push_back(h->element);
    return (g_seen.answerElement < 0 || g_seen.answerElement == h->element) ? g_seen.answer : 1;
}
inline int cbNone(const CgmCallbackHeader* h) { return _Answer(h); }
inline int cbInt(const CgmCallbackHeader* h, int32_t) { return _Answer(h); }
inline int cbIntInt(const CgmCallbackHeader* h, int32_t, int32_t) { return _Answer(h); }
inline int cbReal(const CgmCallbackHeader* h, double) { return _Answer(h); }
inline int cbIntReal(const CgmCallbackHeader* h, int32_t, double) { return _Answer(h); }
inline int cbRealRealInt(const CgmCallbackHeader* h, double, double, int32_t) { return _Answer(h); }
inline int cbText(const CgmCallbackHeader* h, const char* s)
{
    g_seen.texts.push_back(s);
    return _Answer(h);
}
inline int cbData(const CgmCallbackHeader* h, const void* d)
{
    switch (h->element) {
    case CGM_ELEM_LINE: case CGM_ELEM_POLYGON: case CGM_ELEM_DISJTLINE: case CGM_ELEM_MARKER:
    case CGM_ELEM_INCRLINE: case CGM_ELEM_INCRDISJTLINE: case CGM_ELEM_INCRMARKER: case CGM_ELEM_INCRPOLYGON:
        g_seen.points += static_cast<const CgmPointList*>(d)->count;
        break;
    case CGM_ELEM_POLYGONSET: case CGM_ELEM_INCRPOLYGONSET:
        g_seen.points += static_cast<const CgmPolygonSetList*>(d)->count;
        break;
    case CGM_ELEM_TEXT:
        g_seen.texts.push_back(static_cast<const CgmTextParams*>(d)->text);
        break;
    default:
        break;
    }
    return _Answer(h);
}
inline int cbDataData(const CgmCallbackHeader* h, const void*, const void*) { return _Answer(h); }
inline int cbCells(const CgmCallbackHeader* h, const void*, int32_t*) { return _Answer(h); }

// Registers the counting callback of the right family for one element.
inline int RegisterCounting(int32_t file, int32_t element)
{
    switch (RTI_CallbackKind(element)) {
    case CGM_CB_INT: return RTI_SetElementCallback(file, element, cbInt);
    case CGM_CB_INT_INT: return RTI_SetElementCallback(file, element, cbIntInt);
    case CGM_CB_REAL: return RTI_SetElementCallback(file, element, cbReal);
    case CGM_CB_INT_REAL: return RTI_SetElementCallback(file, element, cbIntReal);
    case CGM_CB_REAL_REAL_INT: return RTI_SetElementCallback(file, element, cbRealRealInt);
    case CGM_CB_TEXT: return RTI_SetElementCallback(file, element, cbText);
    case CGM_CB_DATA: return RTI_SetElementCallback(file, element, cbData);
    case CGM_CB_DATA_DATA: return RTI_SetElementCallback(file, element, cbDataData);
    case CGM_CB_CELLS: return RTI_SetElementCallback(file, element, cbCells);
    default: return RTI_SetElementCallback(file, element, cbNone);
    }
}

// Registers counting callbacks for every element number.
inline void RegisterAll(int32_t file)
{
    for (int32_t e = 0; e < CGM_ELEMENT_COUNT; ++e) RegisterCounting(file, e);
}

// Opens a file, registers counting callbacks for all elements and parses it; the parse result.
inline int ParseAll(const char* path, int32_t skipUnregistered = 1)
{
    g_seen = Seen{};
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(path, &encoding, &hasHeader);
    if (file < 0) return -1;
    RegisterAll(file);
    return RTI_ParseFile(file, skipUnregistered, nullptr);
}

// Every test starts with an initialised reader and an empty error stack.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ERR_Clear();
        ASSERT_EQ(RTI_Initialize(nullptr, nullptr), 0);
        g_seen = Seen{};
    }
    void TearDown() override
    {
        RTI_Terminate();
        ERR_Clear();
    }
    // The newest message on the error stack.
    static std::string LastMessage()
    {
        ErrorEntry* entries = nullptr;
        int count = 0;
        ERR_GetAll(&entries, &count);
        return count ? entries[count - 1].message : "";
    }
};

}  // namespace rtitest
