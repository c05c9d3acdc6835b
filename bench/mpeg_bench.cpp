// Speed of the video player: frames per second decoding the CIF IPBB fixture to planes (no
// display) and with the ordered dither (type 9) shown on a memory device, beside ffmpeg's
// single-thread decoding of the same stream when ffmpeg is installed (it is only an oracle,
// run as a program). The stream is played 31 times in a row (loop flag) by both decoders, so that
// the start-up of the ffmpeg process hardly counts. The ratio compares processor time (ffmpeg's
// own user and system time against this process's), which a loaded machine disturbs far less
// than the wall clock.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "did/draw/DID_Device.h"
#include "image/CMAP_ColorMap.h"
#include "mpeg/MPEG_Player.h"

namespace {

const std::string kStream = std::string(KARVELIN_TEST_DATA) + "/mpeg/cif_ipbb.m1v";
constexpr int kPlays = 31;
constexpr int kFramesPerPlay = 30;
constexpr int kFrames = kPlays * kFramesPerPlay;

double gPlanesFps = 0;

struct Counter {
    int frames = 0;
};

bool _Count(void* context, const MpegStream*, const MpegFrame*)
{
    return ++static_cast<Counter*>(context)->frames < kFrames;
}

// Plays the stream kPlays times; false when it could not be played.
bool _PlayAll(DidDevice* device)
{
    MpegStream* stream = nullptr;
    if (MPEG_Open(kStream.c_str(), &stream) != 0) return false;
    MPEG_SetFlags(stream, MPEG_FLAG_LOOP);
    if (device && MPEG_SetDisplay(stream, device, 0, 0, 352, 288, 9) != 0) {
        MPEG_Close(stream);
        return false;
    }
    Counter counter;
    MPEG_SetFrameSink(stream, _Count, &counter);
    const int32_t rc = MPEG_Play(stream, 0);
    MPEG_Close(stream);
    return rc == 0 && counter.frames == kFrames;
}

void BM_MpegDecodeCifToPlanes(benchmark::State& state)
{
    const std::clock_t start = std::clock();
    for (auto _ : state)
        if (!_PlayAll(nullptr)) {
            state.SkipWithError("cif_ipbb.m1v does not play");
            return;
        }
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    // Kept for the ratio that the ffmpeg benchmark reports.
    if (seconds > 0) gPlanesFps = double(state.iterations()) * kFrames / seconds;
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MpegDecodeCifToPlanes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MpegDecodeCifOrderedDither(benchmark::State& state)
{
    // A device whose colour map is the 6 x 6 x 6 cube and 30 greys and whose driver draws nothing.
    DidDevice* device = nullptr;
    DID_CreateDevice(&device);
    ColorMap* map = nullptr;
    const uint32_t levels[4] = {6, 6, 6, 30};
    const AttrPair pairs[] = {{CMAP_ATTR_MODEL, CMAP_MODEL_RGB}, {CMAP_ATTR_CHANNELS, 3},
                              {CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
    CMAP_Create(&map, pairs, 3);
    device->deviceColorMap = map;
    device->depth = 8;
    for (auto _ : state)
        if (!_PlayAll(device)) {
            state.SkipWithError("cif_ipbb.m1v does not play");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
    device->deviceColorMap = nullptr;
    CMAP_Destroy(map);
    DID_DestroyDevice(device);
}
BENCHMARK(BM_MpegDecodeCifOrderedDither)->Unit(benchmark::kMillisecond)->UseRealTime();

// ffmpeg's processor time for the same frames, from its own -benchmark report (utime + stime).
double _FfmpegSeconds()
{
    const std::string command = "ffmpeg -hide_banner -nostdin -benchmark -threads 1 -stream_loop " +
                                std::to_string(kPlays - 1) + " -i " + kStream + " -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    double seconds = -1;
    while (std::fgets(line, sizeof line, pipe)) {
        const char* user = std::strstr(line, "utime=");
        const char* system = std::strstr(line, "stime=");
        if (user && system) seconds = std::atof(user + 6) + std::atof(system + 6);
    }
    pclose(pipe);
    return seconds;
}

void BM_FfmpegSingleThreadDecode(benchmark::State& state)
{
    if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) {
        state.SkipWithError("ffmpeg not installed");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double seconds = _FfmpegSeconds();
        if (seconds <= 0) {
            state.SkipWithError("ffmpeg gave no timing");
            return;
        }
        total += seconds;
        state.SetIterationTime(seconds);
    }
    const double fps = double(state.iterations()) * kFrames / total;
    state.counters["fps"] = fps;
    if (gPlanesFps > 0) state.counters["planes_to_ffmpeg"] = gPlanesFps / fps;
}
BENCHMARK(BM_FfmpegSingleThreadDecode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
