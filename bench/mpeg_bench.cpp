// Speed of the video player: frames per second decoding to planes (no display), beside ffmpeg's
// single-thread decoding of the same stream when ffmpeg is installed (it is only an oracle, run
// as a program), and with the ordered dither (type 9) shown on a memory device.
//
// The streams: the CIF IPBB fixture, and with ffmpeg a CIF (352 x 288, 600 pictures) and a D1
// (720 x 576, 200 pictures) IPBB stream that ffmpeg encodes at the start of the run into the
// run's own folder. Each stream is decoded by both decoders as the same number of pictures, the
// stream played several times in a row (loop flag; ffmpeg's -stream_loop): 930, 3,000 and 1,000
// pictures. ffmpeg's start-up is measured too (a run that decodes one picture), and the ratio is
// given with and without it. The ratio compares processor time (ffmpeg's own user and system time against
// this thread's), which a loaded machine disturbs far less than the wall clock; the paired
// benchmark runs the two alternately and gives the median of the rounds' ratios. Last, the
// decoding program's peak memory on the CIF stream.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "BENCH_TempFiles.h"
#include "did/draw/DID_Device.h"
#include "image/CMAP_ColorMap.h"
#include "mpeg/MPEG_Player.h"

namespace {

struct BenchStream {
    const char* name;
    int plays;            // plays in a row (loop flag)
    int framesPerPlay;
    std::string path;     // empty when it could not be made
};

bool _HaveFfmpeg()
{
    static const bool have = std::system("ffmpeg -version > /dev/null 2>&1") == 0;
    return have;
}

// Encodes a test pattern of the size into the run's folder with ffmpeg; the path, or empty.
std::string _MakeStream(const char* name, const char* size, int frames, const char* bitRate)
{
    if (!_HaveFfmpeg()) return "";
    const std::string path = BENCH_TempPath(std::string(name) + ".m1v").string();
    const std::string command = std::string("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=") +
                                size + ":rate=25 -frames:v " + std::to_string(frames) +
                                " -c:v mpeg1video -g 12 -bf 2 -b:v " + bitRate + " '" + path + "'";
    return std::system(command.c_str()) == 0 ? path : "";
}

BenchStream& _Stream(int which)
{
    static BenchStream streams[] = {
        {"cif_ipbb fixture", 31, 30, std::string(KARVELIN_TEST_DATA) + "/mpeg/cif_ipbb.m1v"},
        {"CIF 600 pictures x 5", 5, 600, _MakeStream("cif600", "352x288", 600, "1500k")},
        {"D1 200 pictures x 5", 5, 200, _MakeStream("d1_200", "720x576", 200, "5000k")},
    };
    return streams[which];
}

// Processor seconds of our planes decoding per stream, for the ratio the ffmpeg benchmark reports.
std::map<int, double> gPlanesSecondsPerFrame;

struct Counter {
    int frames = 0;
    int limit = 0;
};

bool _Count(void* context, const MpegStream*, const MpegFrame*)
{
    auto* counter = static_cast<Counter*>(context);
    return ++counter->frames < counter->limit;
}

// Plays the stream its number of times; false when it could not be played.
bool _PlayAll(const BenchStream& bs, DidDevice* device)
{
    MpegStream* stream = nullptr;
    if (MPEG_Open(bs.path.c_str(), &stream) != 0) return false;
    if (bs.plays > 1) MPEG_SetFlags(stream, MPEG_FLAG_LOOP);
    if (device && MPEG_SetDisplay(stream, device, 0, 0, 352, 288, 9) != 0) {
        MPEG_Close(stream);
        return false;
    }
    Counter counter{0, bs.plays * bs.framesPerPlay};
    MPEG_SetFrameSink(stream, _Count, &counter);
    const int32_t rc = MPEG_Play(stream, 0);
    MPEG_Close(stream);
    return rc == 0 && counter.frames == counter.limit;
}

double _ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_MpegDecodeToPlanes(benchmark::State& state)
{
    const int which = int(state.range(0));
    const BenchStream& bs = _Stream(which);
    state.SetLabel(bs.name);
    if (bs.path.empty()) {
        state.SkipWithError("the stream needs ffmpeg to be made");
        return;
    }
    const double start = _ThreadSeconds();
    for (auto _ : state)
        if (!_PlayAll(bs, nullptr)) {
            state.SkipWithError("the stream does not play");
            return;
        }
    const double frames = double(state.iterations()) * bs.plays * bs.framesPerPlay;
    const double seconds = _ThreadSeconds() - start;
    if (seconds > 0) gPlanesSecondsPerFrame[which] = seconds / frames;
    state.SetItemsProcessed(int64_t(frames));
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["cpu_fps"] = frames / seconds;
}
BENCHMARK(BM_MpegDecodeToPlanes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    const BenchStream& bs = _Stream(0);
    for (auto _ : state)
        if (!_PlayAll(bs, device)) {
            state.SkipWithError("cif_ipbb.m1v does not play");
            break;
        }
    const double frames = double(state.iterations()) * bs.plays * bs.framesPerPlay;
    state.SetItemsProcessed(int64_t(frames));
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    device->deviceColorMap = nullptr;
    CMAP_Destroy(map);
    DID_DestroyDevice(device);
}
BENCHMARK(BM_MpegDecodeCifOrderedDither)->Unit(benchmark::kMillisecond)->UseRealTime();

// ffmpeg's processor time for the same pictures (or for its first picture only), from its own
// -benchmark report (utime + stime).
double _FfmpegSeconds(const BenchStream& bs, bool firstPictureOnly = false)
{
    const std::string command = "ffmpeg -hide_banner -nostdin -benchmark -threads 1 -stream_loop " +
                                std::to_string(bs.plays - 1) + " -i '" + bs.path + "'" +
                                (firstPictureOnly ? " -frames:v 1" : "") + " -f null - 2>&1";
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
    const int which = int(state.range(0));
    const BenchStream& bs = _Stream(which);
    state.SetLabel(bs.name);
    if (!_HaveFfmpeg() || bs.path.empty()) {
        state.SkipWithError("ffmpeg not installed");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double seconds = _FfmpegSeconds(bs);
        if (seconds <= 0) {
            state.SkipWithError("ffmpeg gave no timing");
            return;
        }
        total += seconds;
        state.SetIterationTime(seconds);
    }
    const double frames = double(state.iterations()) * bs.plays * bs.framesPerPlay;
    state.counters["cpu_fps"] = frames / total;
    // ffmpeg's start-up (loading, probing, its first picture), best of three, to tell its decoding
    // time apart from its whole run.
    double startup = 1e9;
    for (int i = 0; i < 3; ++i) startup = std::min(startup, _FfmpegSeconds(bs, true));
    state.counters["ffmpeg_startup_ms"] = startup * 1e3;
    // Our processor time per picture over ffmpeg's, whole runs and without its start-up: at most 1
    // is as fast as ffmpeg.
    const auto ours = gPlanesSecondsPerFrame.find(which);
    if (ours == gPlanesSecondsPerFrame.end()) return;
    state.counters["cpu_time_vs_ffmpeg"] = ours->second / (total / frames);
    const double decoding = total / double(state.iterations()) - startup;
    if (decoding > 0)
        state.counters["cpu_time_vs_ffmpeg_decoding"] = ours->second / (decoding / (bs.plays * bs.framesPerPlay - 1));
}
BENCHMARK(BM_FfmpegSingleThreadDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Our decoding and ffmpeg's whole run on the same stream, one after the other, round after
// round: each round's ratio of processor times is taken while the machine's load is about the
// same for both, and the median of the rounds is what a shared machine disturbs least.
void BM_MpegPairedWithFfmpeg(benchmark::State& state)
{
    const int which = int(state.range(0));
    const BenchStream& bs = _Stream(which);
    state.SetLabel(bs.name);
    if (!_HaveFfmpeg() || bs.path.empty()) {
        state.SkipWithError("ffmpeg not installed");
        return;
    }
    std::vector<double> ratios;
    for (auto _ : state) {
        const double ffmpeg = _FfmpegSeconds(bs);
        const double start = _ThreadSeconds();
        if (!_PlayAll(bs, nullptr)) {
            state.SkipWithError("the stream does not play");
            return;
        }
        const double ours = _ThreadSeconds() - start;
        if (ffmpeg <= 0) {
            state.SkipWithError("ffmpeg gave no timing");
            return;
        }
        ratios.push_back(ours / ffmpeg);
        state.SetIterationTime(ours);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["cpu_time_vs_ffmpeg_median"] = ratios[ratios.size() / 2];
    state.counters["cpu_time_vs_ffmpeg_lowest"] = ratios.front();
    state.counters["cpu_time_vs_ffmpeg_highest"] = ratios.back();
}
BENCHMARK(BM_MpegPairedWithFfmpeg)->DenseRange(1, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// The decoding program on the longest stream, its pictures written to /dev/null: its peak
// resident memory (a few pictures and the program itself, whatever the stream's length) and its
// processor time per picture.
void BM_MpegYuvProgram(benchmark::State& state)
{
    const BenchStream& bs = _Stream(1);
    state.SetLabel(bs.name);
    if (bs.path.empty()) {
        state.SkipWithError("the stream needs ffmpeg to be made");
        return;
    }
    long peakKb = 0;
    double seconds = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            execl(KARVELIN_MPEG_YUV, KARVELIN_MPEG_YUV, bs.path.c_str(), "/dev/null", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("karvelin-mpeg-yuv failed");
            return;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
        const double used = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        seconds += used;
        state.SetIterationTime(used);
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
    state.counters["cpu_ms_per_picture"] = 1e3 * seconds / (double(state.iterations()) * bs.framesPerPlay);
}
BENCHMARK(BM_MpegYuvProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
