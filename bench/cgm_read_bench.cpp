// Reading speed of the CGM reader: a generated metafile of 100,000 elements (lines, polygons,
// texts, colours and widths) in each encoding, parsed with a callback on every element; and one
// binary line of a million points, which takes 123 partitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cgmrt/rti/RTI_Reader.h"
#include "foundation/ERR_Error.h"
#include "BENCH_TempFiles.h"

namespace {

// Builds whole metafiles in memory, writes each to a temporary file and times the reader opening
// and parsing it. The binary generators assemble headers, lengths and coordinates from 16-bit
// words, while the clear-text branch appends plain statements. Parse picks the generator,
// registers the counting callbacks and runs the timed loop. The callbacks share g_count, which
// each pass resets, so the reported element count is that of the last pass.
constexpr int kElements = 100000;

// Appends the low 16 bits of w, high byte first as the binary encoding requires.
void Word(std::string& out, uint32_t w)
{
    out.push_back(static_cast<char>(w >> 8));
    out.push_back(static_cast<char>(w));
}

// Appends one binary element whose header holds the class, a seven-bit id and a five-bit length.
// It writes a single partition, so params must stay below 32,768 bytes: the top bit of the long
// length word means continuation.
void Element(std::string& out, int cls, int id, const std::string& params)
{
    if (params.size() < 31) {
        Word(out, static_cast<uint32_t>((cls << 12) | (id << 5) | params.size()));
    } else {
        // The value 31 announces the real length in a second word. A line of 8 points has 32 bytes
        // and gives 0x403F, then 0x0020.
        Word(out, static_cast<uint32_t>((cls << 12) | (id << 5) | 31));
        Word(out, static_cast<uint32_t>(params.size()));
    }
    out += params;
    // Pads to an even offset; the length does not count this byte.
    if (params.size() & 1) out.push_back('\0');
}

std::string Points(int n, int seed)
{
    std::string p;
    for (int i = 0; i < n; ++i) {
        // The mask keeps coordinates in 0..32767, so they stay non-negative as signed 16-bit
        // values.
        Word(p, static_cast<uint32_t>((seed * 7 + i * 13) & 0x7FFF));
        Word(p, static_cast<uint32_t>((seed * 11 + i * 5) & 0x7FFF));
    }
    return p;
}

// The same drawing in both encodings; element i is a line, polygon, text, colour or width.
std::string Generate(bool binary)
{
    std::string out;
    if (binary) {
        // The length byte is a literal of its own, since the b and e of bench would otherwise
        // extend the hex escape.
        Element(out, 0, 1, std::string("\x05") + "bench");
        Element(out, 0, 3, std::string("\x01") + "p");
        Element(out, 0, 4, "");
    } else {
        out = "BEGMF 'bench';\nBEGPIC 'p';\nBEGPICBODY;\n";
    }
    // Three elements before the loop and two after it complete kElements.
    for (int i = 0; i < kElements - 5; ++i) {
        const int kind = i % 5;
        if (binary) {
            if (kind == 0) Element(out, 4, 1, Points(8, i));
            if (kind == 1) Element(out, 4, 7, Points(6, i));
            if (kind == 2) {
                std::string p = Points(1, i);
                Word(p, 1);
                p += std::string("\x0b") + "label text ";
                Element(out, 4, 4, p);
            }
            if (kind == 3) Element(out, 5, 4, std::string(1, static_cast<char>(i & 0xFF)));
            if (kind == 4) {
                std::string p;
                Word(p, 1);
                // Fixed point, whole part then 65536ths: 1 + 32768 / 65536 = 1.5, as in the clear
                // text.
                Word(p, 0x8000);
                Element(out, 5, 3, p);
            }
        } else {
            // Repeats the formula of Points with i as the seed; both must change together to keep
            // the drawings equal.
            const auto pts = [&](int n) {
                std::string s;
                for (int k = 0; k < n; ++k)
                    s += " " + std::to_string((i * 7 + k * 13) & 0x7FFF) + "," + std::to_string((i * 11 + k * 5) & 0x7FFF);
                return s;
            };
            if (kind == 0) out += "LINE" + pts(8) + ";\n";
            if (kind == 1) out += "POLYGON" + pts(6) + ";\n";
            if (kind == 2) out += "TEXT" + pts(1) + " final 'label text ';\n";
            if (kind == 3) out += "LINECOLR " + std::to_string(i & 0xFF) + ";\n";
            if (kind == 4) out += "LINEWIDTH 1.5;\n";
        }
    }
    if (binary) {
        Element(out, 0, 5, "");
        Element(out, 0, 2, "");
    } else {
        out += "ENDPIC;\nENDMF;\n";
    }
    return out;
}

constexpr int kLongLinePoints = 1000000;

// One line of kLongLinePoints points, cut into partitions of 8,191 points (32,764 bytes).
std::string GenerateLongLine()
{
    std::string out;
    Element(out, 0, 1, std::string("\x05") + "bench");
    Element(out, 0, 3, std::string("\x01") + "p");
    Element(out, 0, 4, "");
    constexpr int kPerPartition = 8191;
    for (int first = 0; first < kLongLinePoints; first += kPerPartition) {
        const int n = std::min(kPerPartition, kLongLinePoints - first);
        const bool last = first + n >= kLongLinePoints;
        if (first == 0) Word(out, (4u << 12) | (1u << 5) | 31u);
        // The element header comes once, then a length word per partition whose top bit says that
        // more follows. 8,192 points would need 32,768 bytes and spill into that bit. The last
        // partition holds 1,000,000 - 122 * 8,191 = 698 points, with the bit clear.
        Word(out, static_cast<uint32_t>(n * 4) | (last ? 0u : 0x8000u));
        out += Points(n, first);
    }
    Element(out, 0, 5, "");
    Element(out, 0, 2, "");
    return out;
}

int64_t g_count = 0;
int OnNone(const CgmCallbackHeader*) { ++g_count; return 1; }
int OnText(const CgmCallbackHeader*, const char*) { ++g_count; return 1; }
int OnData(const CgmCallbackHeader*, const void*) { ++g_count; return 1; }

void Parse(benchmark::State& state, bool binary, bool longLine = false)
{
    const std::string content = longLine ? GenerateLongLine() : Generate(binary);
    const std::string path =
        BENCH_TempPath(std::string("karvelin_cgm_read_bench_") + (longLine ? "l" : binary ? "b" : "t") + ".cgm").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reader opens it.
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    RTI_Initialize(nullptr, nullptr);
    for (auto _ : state) {
        int32_t encoding = 0, hasHeader = 0;
        const int32_t file = RTI_OpenCgmFile(path.c_str(), &encoding, &hasHeader);
        for (int32_t e : {CGM_ELEM_LINE, CGM_ELEM_POLYGON, CGM_ELEM_TEXT, CGM_ELEM_LINECOLR, CGM_ELEM_LINEWIDTH})
            RTI_SetElementCallback(file, e, OnData);
        for (int32_t e : {CGM_ELEM_BEGMF, CGM_ELEM_BEGPIC}) RTI_SetElementCallback(file, e, OnText);
        for (int32_t e : {CGM_ELEM_BEGPICBODY, CGM_ELEM_ENDPIC, CGM_ELEM_ENDMF}) RTI_SetElementCallback(file, e, OnNone);
        RTI_SetElementCallback(file, CGM_ELEM_LINECOLR, OnData);
        g_count = 0;
        if (RTI_ParseFile(file, 1, nullptr) != 0) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(g_count);
    }
    RTI_Terminate();
    ERR_Clear();
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(content.size()));
    state.counters["elements"] = static_cast<double>(g_count);
    state.counters["file_bytes"] = static_cast<double>(content.size());
}

void BM_ReadBinary(benchmark::State& state) { Parse(state, true); }
void BM_ReadClearText(benchmark::State& state) { Parse(state, false); }
void BM_ReadLongLine(benchmark::State& state) { Parse(state, true, true); }

}  // namespace

BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadClearText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLongLine)->Unit(benchmark::kMillisecond);
