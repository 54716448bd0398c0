// korvalen_bench: the real frame path (Scene::Render through the OpenGL
// device, the display built by CreateDisplay in window mode) against a
// raw-OpenGL baseline of the same picture, in one run, alternating in blocks.
// Prints frames per second, frame-time median and 99th percentile, heap
// allocations per frame in the steady state, and the ratio program/baseline.
//
//   korvalen_bench [--frames N] [--block N] [--data DIR]
//
// Runs on SDL's offscreen video driver unless SDL_VIDEODRIVER says otherwise.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/alloc_counter.h"
#include "bench/baseline.h"
#include "scene/scene.h"

#ifndef KORVALEN_SOURCE_DIR
#define KORVALEN_SOURCE_DIR "."
#endif

namespace {

struct Options {
    int frames = 600;  // measured frames per side and size
    int block = 50;    // frames per block before switching sides
    int warmup = 30;
    const char* data = KORVALEN_SOURCE_DIR;  // holds data/
};

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Side {
    const char* name;
    std::vector<double> times;  // ms per measured frame
    AllocCounts allocs{0, 0, 0};
    void Add(const AllocCounts& before, const AllocCounts& after) {
        allocs.heap += after.heap - before.heap;
        allocs.heapThread += after.heapThread - before.heapThread;
        allocs.cxxNew += after.cxxNew - before.cxxNew;
    }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

double Fps(const std::vector<double>& times) {
    double sum = 0;
    for (double t : times) sum += t;
    return sum > 0 ? 1000.0 * double(times.size()) / sum : 0;
}

// Who allocates: the callers of the heap functions recorded over a few frames,
// counted per frame by the library (or, in this executable, the function) they lie in.
std::map<std::string, double> AllocSites(void** callers, int n, int frames) {
    std::map<std::string, double> sites;
    for (int i = 0; i < n; ++i) {
        Dl_info info;
        std::string where = "?";
        if (dladdr(callers[i], &info) && info.dli_fname) {
            where = info.dli_fname;
            where = where.substr(where.rfind('/') + 1);
            if (where.find("korvalen_bench") != std::string::npos)
                where += std::string(" ") + (info.dli_sname ? info.dli_sname : "?");
        }
        sites[where] += 1.0 / frames;
    }
    return sites;
}

void PrintSites(const char* size, const char* side, const std::map<std::string, double>& sites) {
    std::printf("%-10s %-9s heap allocations per frame by caller:", size, side);
    if (sites.empty()) std::printf(" none");
    for (const auto& s : sites) std::printf(" %s %.2f;", s.first.c_str(), s.second);
    std::printf("\n");
}

void PrintSide(const char* size, const Side& s) {
    double n = double(s.times.size());
    std::printf("%-10s %-9s %7zu %9.1f %10.3f %8.3f %10.2f %12.2f %12.2f\n", size, s.name, s.times.size(), Fps(s.times),
                Percentile(s.times, 0.5), Percentile(s.times, 0.99), double(s.allocs.cxxNew) / n,
                double(s.allocs.heapThread) / n, double(s.allocs.heap) / n);
}

// One turn of the program's main loop with the queue emptied first, as WinMain
// runs it: messages, then Render. glFinish waits for the rasteriser, since the
// offscreen driver's swap does not.
void ProgramFrame() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    g_scene->Render();
    FinishGl();
}

void BaselineFrame(Baseline* b, float seconds) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    b->Frame(seconds);
    FinishGl();
}

bool RunSize(const Options& o, int width, int height) {
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", width, height);

    g_config.width = width;
    g_config.height = height;
    g_config.colorBits = 16;
    g_config.fullscreen = false;
    g_config.vsync = 0;
    g_config.multisample = 0;
    g_sceneFailed = 0;
    if (!CreateDisplay("Korvalen", width, height, g_config.colorBits, false)) {
        std::fprintf(stderr, "korvalen_bench: CreateDisplay failed at %s\n", size);
        return false;
    }
    SDL_Window* programWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext programContext = SDL_GL_GetCurrentContext();

    std::unique_ptr<Baseline> owner(new Baseline);
    Baseline& baseline = *owner;
    const char* error = "";
    if (!baseline.Create(width, height, &error)) {
        std::fprintf(stderr, "korvalen_bench: baseline: %s\n", error);
        return false;
    }
    static bool toldRenderer = false;
    if (!toldRenderer) {
        const char* driver = SDL_GetCurrentVideoDriver();
        std::printf("SDL video driver: %s\n", driver ? driver : "none");
        std::printf("GL renderer: %s; LP_NUM_THREADS=%s\n", baseline.Renderer(),
                    std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(default)");
        std::printf("%-10s %-9s %7s %9s %10s %8s %10s %12s %12s\n", "size", "side", "frames", "fps", "median ms",
                    "p99 ms", "new/frame", "heap/frame", "heap/frame");
        std::printf("%-10s %-9s %7s %9s %10s %8s %10s %12s %12s\n", "", "", "", "", "", "", "", "frame thread",
                    "all threads");
        toldRenderer = true;
    }

    Side program{"program", {}, {0, 0, 0}}, base{"baseline", {}, {0, 0, 0}};
    float baselineSeconds = 0.005f;
    auto programBlock = [&](int frames, bool measure) {
        SDL_GL_MakeCurrent(programWindow, programContext);
        AllocCounts before = ReadAllocCounts();
        for (int i = 0; i < frames; ++i) {
            double t0 = NowMs();
            ProgramFrame();
            if (measure) program.times.push_back(NowMs() - t0);
        }
        if (measure) program.Add(before, ReadAllocCounts());
    };
    auto baselineBlock = [&](int frames, bool measure) {
        baseline.MakeCurrent();
        AllocCounts before = ReadAllocCounts();
        for (int i = 0; i < frames; ++i) {
            double t0 = NowMs();
            BaselineFrame(&baseline, baselineSeconds);
            double t = NowMs() - t0;
            baselineSeconds = float(t / 1000.0);
            if (measure) base.times.push_back(t);
        }
        if (measure) base.Add(before, ReadAllocCounts());
    };
    // Room for the measured times first, so that recording them allocates nothing.
    program.times.reserve(size_t(o.frames));
    base.times.reserve(size_t(o.frames));
    programBlock(o.warmup, false);
    baselineBlock(o.warmup, false);
    for (int done = 0; done < o.frames; done += o.block) {
        int n = std::min(o.block, o.frames - done);
        programBlock(n, true);
        baselineBlock(n, true);
    }

    // A few more frames of each side with the callers of the heap recorded.
    const int kTraceFrames = 20;
    static void* callers[1 << 16];
    SDL_GL_MakeCurrent(programWindow, programContext);
    StartAllocRecording(callers, 1 << 16);
    for (int i = 0; i < kTraceFrames; ++i) ProgramFrame();
    std::map<std::string, double> programSites = AllocSites(callers, StopAllocRecording(), kTraceFrames);
    baseline.MakeCurrent();
    StartAllocRecording(callers, 1 << 16);
    for (int i = 0; i < kTraceFrames; ++i) BaselineFrame(&baseline, baselineSeconds);
    std::map<std::string, double> baselineSites = AllocSites(callers, StopAllocRecording(), kTraceFrames);

    PrintSide(size, program);
    PrintSide(size, base);
    std::printf("%-10s ratio program/baseline: fps %.3f\n", size, Fps(program.times) / Fps(base.times));
    PrintSites(size, "program", programSites);
    PrintSites(size, "baseline", baselineSites);

    owner.reset();
    SDL_GL_MakeCurrent(programWindow, programContext);
    delete g_scene;
    g_scene = nullptr;
    DestroyDisplay();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            o.frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--block") && i + 1 < argc) {
            o.block = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
            o.data = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--block N] [--data DIR-holding-data/]\n", argv[0]);
            return 2;
        }
    }
    if (chdir(o.data) != 0) {
        std::fprintf(stderr, "korvalen_bench: cannot enter %s\n", o.data);
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_hinstance = GetModuleHandleA(nullptr);
    g_english = 1;

    std::printf("korvalen_bench: %d measured frames per side and size, blocks of %d, %d warm-up frames\n", o.frames,
                o.block, o.warmup);
    bool ok = RunSize(o, 800, 600) && RunSize(o, 1920, 1080);
    std::printf("new/frame: global operator new; heap/frame: malloc family (ours, SDL, Mesa, C++ runtime)\n");
    return ok ? 0 : 1;
}
