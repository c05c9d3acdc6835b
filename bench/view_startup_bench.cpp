// A small drawing's whole run through karvelin-view, the container that loads the module, beside
// the direct viewing path in this process, and the whole run on a 10 MB line-heavy drawing. KARVELIN_BASELINE_VIEW names another build's program
// (an older one, say) to run on the same drawing in the same run, so that the ratio is printed
// side by side on the same machine load.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BENCH_Drawings.h"
#include "BENCH_TempFiles.h"
#include "VIEW_Viewer.h"
#include "foundation/ERR_Error.h"

extern char** environ;

#ifndef KARVELIN_VIEW
#define KARVELIN_VIEW "karvelin-view"
#define KARVELIN_SOURCE "."
#endif

namespace {

const std::string kDrawing = std::string(KARVELIN_SOURCE) + "/examples/bracket.cgm";

// Runs the program on the drawing, writing its picture; its exit code (-1 when it did not run)
// and, when asked, its peak resident memory in bytes and its processor time in seconds.
int RunView(const std::string& program, const std::string& drawing, long* peakBytes = nullptr,
            const char* size = nullptr, double* processorSeconds = nullptr)
{
    const std::string png = BENCH_TempPath("startup.png").string();
    std::vector<std::string> words = {program, drawing, "-o", png};
    if (size) words.insert(words.end(), {"--size", size});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (peakBytes) *peakBytes = usage.ru_maxrss * 1024L;
    if (processorSeconds)
        *processorSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ViewProgram(benchmark::State& state, const char* program)
{
    for (auto _ : state)
        if (RunView(program, kDrawing) != 0) {
            state.SkipWithError("the program failed");
            return;
        }
}

void BM_ViewProgramBaseline(benchmark::State& state)
{
    const char* baseline = std::getenv("KARVELIN_BASELINE_VIEW");
    if (!baseline || !*baseline) {
        state.SkipWithError("KARVELIN_BASELINE_VIEW names no program to compare with");
        return;
    }
    BM_ViewProgram(state, baseline);
}

// The whole program on a 10 MB line-heavy drawing in a 600 x 600 window (reading, the one render
// and the picture written); with KARVELIN_BASELINE_VIEW set, that program too, in the same run.
// The program's own processor time is counted (the benchmark's CPU column is this process's).
void BM_ViewLargeDrawing(benchmark::State& state, bool baseline)
{
    static const std::string drawing =
        BENCH_WriteLineHeavy(BENCH_TempPath("karvelin_view_startup_lines_10mb.cgm").string(), 140000);
    const char* program = baseline ? std::getenv("KARVELIN_BASELINE_VIEW") : KARVELIN_VIEW;
    if (!program || !*program) {
        state.SkipWithError("KARVELIN_BASELINE_VIEW names no program to compare with");
        return;
    }
    if (drawing.empty()) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    double processor = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (RunView(program, drawing, nullptr, "600x600", &seconds) != 0) {
            state.SkipWithError("the program failed");
            return;
        }
        processor += seconds;
    }
    state.counters["program_cpu_s"] = benchmark::Counter(processor, benchmark::Counter::kAvgIterations);
}

void BM_DirectPath(benchmark::State& state)
{
    ViewOptions options;
    options.file = kDrawing;
    options.output = BENCH_TempPath("direct.png").string();
    for (auto _ : state) {
        if (VIEW_Run(options) != 0) {
            state.SkipWithError("the direct path failed");
            return;
        }
        ERR_Clear();
    }
}

// A download larger than the 256 MB limit, from a loopback server that makes its body as it sends
// it: the peak memory of the program that refuses it, which keeps nothing of what it wrote to
// its temporary file.
void BM_RefusedLargeDownloadPeakMemory(benchmark::State& state)
{
    constexpr long long kBody = 300ll << 20;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 4);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/large.cgm";
    long peak = 0;
    for (auto _ : state) {
        std::thread server([&] {
            const int peer = accept(listener, nullptr, nullptr);
            if (peer < 0) return;
            char request[4096];
            recv(peer, request, sizeof request, 0);
            const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kBody) + "\r\n\r\n";
            send(peer, head.data(), head.size(), MSG_NOSIGNAL);
            const std::string block(1 << 16, 'x');
            for (long long sent = 0; sent < kBody; sent += static_cast<long long>(block.size()))
                if (send(peer, block.data(), block.size(), MSG_NOSIGNAL) <= 0) break;
            close(peer);
        });
        if (RunView(KARVELIN_VIEW, url, &peak) != 1) state.SkipWithError("the download was not refused");
        server.join();
    }
    close(listener);
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["body_MB"] = double(kBody) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_RefusedLargeDownloadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ViewProgram, karvelin_view, KARVELIN_VIEW)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ViewProgramBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ViewLargeDrawing, karvelin_view, false)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_ViewLargeDrawing, baseline, true)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DirectPath)->Unit(benchmark::kMillisecond)->MinTime(1.0);
