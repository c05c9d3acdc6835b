// libFuzzer target over the stroke-font loader: every input is written as a ".pdt" file and
// loaded with messages on (run with -close_fd_mask=2 to keep them off the screen). A load that
// succeeds must give cells whose point counts match their polylines, none of them empty, and
// every point is read; a load that fails must leave no glyph behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "did/draw/FNT_Font.h"

namespace {

volatile float g_sink;

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/karvelin_fnt_fuzz_" + std::to_string(getpid()) + ".pdt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    static std::unique_ptr<FontRecord> record(new FontRecord{});
    const int result = FNT_Load(path.c_str(), "fuzz", record.get(), 1);
    Check(result == FNT_OK || result == FNT_FAILED);
    for (const FontCell& cell : record->cells) {
        if (result != FNT_OK) {
            Check(cell.polylines.empty() && cell.pointCounts.empty());
            continue;
        }
        Check(cell.polylines.size() == cell.pointCounts.size());
        for (size_t i = 0; i < cell.polylines.size(); ++i) {
            Check(!cell.polylines[i].empty());
            Check(cell.pointCounts[i] == static_cast<int>(cell.polylines[i].size()));
            float sum = 0;
            for (const FontPoint& p : cell.polylines[i]) sum += p.x + p.y;
            g_sink = sum;
        }
    }
    // The name fields are strings within their 32 bytes.
    for (const char* name : {record->pod, record->pfont, record->sfont}) {
        bool ended = false;
        for (int i = 0; i < FNT_NAME_SIZE && !ended; ++i) ended = name[i] == '\0';
        Check(ended);
    }
    FNT_FreeFont(record.get(), 0);
    return 0;
}
