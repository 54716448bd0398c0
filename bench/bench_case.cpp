// One case of korvalen_bench: the real frame path (CreateDisplay, then turns
// of the main loop with Scene::Render) beside the raw-OpenGL baseline, frames
// timed at the return of the buffer swap, in alternating blocks.
#include "bench/bench_case.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/alloc_counter.h"
#include "bench/baseline.h"
#include "platform/d3d8/d3d8_private.h"
#include "scene/scene.h"

#ifdef KORVALEN_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace {

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The swap, seen from both sides: SDL_GL_SwapWindow below stands in front of
// SDL's and stamps the time it returns. The offscreen driver's swap does not
// wait for the rasteriser, so there the stamp comes after glFinish.
bool g_finishAtSwap = false;
double g_lastSwapMs = 0;
uint64_t g_swaps = 0;

}  // namespace

extern "C" DECLSPEC void SDLCALL SDL_GL_SwapWindow(SDL_Window* window) {
    typedef void(SDLCALL * SwapFunction)(SDL_Window*);
    static SwapFunction real = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    real(window);
    if (g_finishAtSwap) FinishGl();
    g_lastSwapMs = NowMs();
    ++g_swaps;
}

namespace {

struct Side {
    const char* name;
    std::vector<double> times;  // ms from one swap to the next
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
                where += std::string(":") + (info.dli_sname ? info.dli_sname : "?");
        }
        sites[where] += 1.0 / frames;
    }
    return sites;
}

void PrintSites(const char* side, const std::map<std::string, double>& sites) {
    std::printf("sites %s", side);
    if (sites.empty()) std::printf(" none");
    for (const auto& s : sites) std::printf(" %s %.2f;", s.first.c_str(), s.second);
    std::printf("\n");
}

void PrintSide(const Side& s) {
    double n = double(s.times.size());
    std::printf("side %s %zu %.1f %.3f %.3f %.2f %.2f %.2f\n", s.name, s.times.size(), Fps(s.times),
                Percentile(s.times, 0.5), Percentile(s.times, 0.99), double(s.allocs.cxxNew) / n,
                double(s.allocs.heapThread) / n, double(s.allocs.heap) / n);
}

// One turn of the program's main loop with the queue emptied first, as WinMain
// runs it: messages, then Render, which presents.
void ProgramFrame() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    g_scene->Render();
}

// Brings a window to the top as a pager asks the window manager to (an
// application's own request to be raised may be refused as focus stealing)
// and waits up to a second for the manager to say it is the active one.
bool BringToTop(SDL_Window* window) {
#ifdef KORVALEN_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    Window root = DefaultRootWindow(display);
    Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = active;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // source: a pager
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    for (double until = NowMs() + 1000; NowMs() < until; SDL_Delay(1)) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool on = XGetWindowProperty(display, root, active, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                     &after, &data) == Success &&
                  data && count == 1 && format == 32 && *reinterpret_cast<Window*>(data) == info.info.x11.window;
        if (data) XFree(data);
        if (on) return true;
    }
    return false;
#else
    SDL_RaiseWindow(window);
    return true;
#endif
}

void BaselineFrame(Baseline* b, float seconds) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    b->Frame(seconds);
}

}  // namespace

int RunCase(const CaseOptions& o) {
    bool fullscreen = !std::strcmp(o.mode, "fullscreen");
    bool runProgram = std::strcmp(o.side, "baseline") != 0, runBaseline = std::strcmp(o.side, "program") != 0;
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    g_finishAtSwap = driver && !std::strcmp(driver, "offscreen");
    SDL_Window* programWindow = nullptr;
    SDL_GLContext programContext = nullptr;
    int px = 0, py = 0;
    if (runProgram) {
        g_config.width = o.width;
        g_config.height = o.height;
        g_config.colorBits = o.bits;
        g_config.fullscreen = fullscreen;
        g_config.vsync = 0;
        g_config.multisample = 0;
        g_sceneFailed = 0;
        setenv("KORVALEN_PIPELINE", o.pipeline, 1);
        if (!CreateDisplay("Korvalen", o.width, o.height, o.bits, fullscreen)) {
            std::fprintf(stderr, "korvalen_bench: CreateDisplay failed\n");
            return 1;
        }
        // The row says which pipeline it measured: the device's own, as asked.
        const char* pipeline = static_cast<D3d8Device*>(g_device)->Pipeline()->name;
        std::printf("info pipeline %s\n", pipeline);
        if (std::strcmp(pipeline, o.pipeline) != 0) {
            std::fprintf(stderr, "korvalen_bench: the device runs the %s pipeline, not %s\n", pipeline, o.pipeline);
            return 1;
        }
        programWindow = SDL_GL_GetCurrentWindow();
        programContext = SDL_GL_GetCurrentContext();
        SDL_GetWindowPosition(programWindow, &px, &py);
        // A window is held to its desktop: one smaller than asked would draw
        // less than the baseline's, and the row would compare unequal work.
        int shownWidth = 0, shownHeight = 0;
        SDL_GetWindowSize(programWindow, &shownWidth, &shownHeight);
        if (shownWidth != o.width || shownHeight != o.height) {
            std::fprintf(stderr, "korvalen_bench: the program's window is %dx%d, held to the desktop, not %dx%d\n",
                         shownWidth, shownHeight, o.width, o.height);
            return 1;
        }
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "korvalen_bench: %s\n", SDL_GetError());
        return 1;
    }

    // The baseline's window: of the same kind, beside the program's where the
    // screen has room, so neither covers the other.
    std::unique_ptr<Baseline> baseline;
    if (runBaseline) {
        BaselineWindow kind;
        kind.width = o.width;
        kind.height = o.height;
        kind.fullscreen = fullscreen;
        kind.depthBits = o.bits == 16 || o.bits == 24 ? 16 : 24;
        kind.colorBits = o.bits;
        kind.x = fullscreen ? 0 : px + o.width + 40;
        kind.y = py;
        baseline.reset(new Baseline);
        const char* error = "";
        if (!baseline->Create(kind, &error)) {
            std::fprintf(stderr, "korvalen_bench: baseline: %s\n", error);
            return 1;
        }
        std::printf("info renderer %s\n", baseline->Renderer());
        std::printf("info baseline-depth-bits %d\n", baseline->DepthBits());
    }
    SDL_Window* anyWindow = runProgram ? programWindow : baseline->Window();
    SDL_DisplayMode current;
    int display = std::max(SDL_GetWindowDisplayIndex(anyWindow), 0);
    if (SDL_GetCurrentDisplayMode(display, &current) == 0)
        std::printf("info screen %dx%d%s\n", current.w, current.h,
                    fullscreen ? (current.w == o.width && current.h == o.height ? " exact" : " scaled") : "");
    std::printf("info driver %s\n", SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none");

    Side program{"program", {}, {0, 0, 0}}, base{"baseline", {}, {0, 0, 0}};
    float baselineSeconds = 0.005f;
    // Frames of one side: each one timed from the previous swap's return to
    // its own; the block's first from the moment the side takes over.
    // In full screen both windows cover the screen: the side whose block it
    // is comes to the top first (a covered window costs the X server nothing
    // to present into) and draws a few frames unmeasured while it settles.
    bool raise = fullscreen && runProgram && runBaseline;
    const int kSettleFrames = 10;
    auto frameOf = [&](bool isProgram) {
        if (isProgram)
            ProgramFrame();
        else
            BaselineFrame(baseline.get(), baselineSeconds);
    };
    auto block = [&](Side* side, int frames, bool measure) {
        bool isProgram = side == &program;
        if (isProgram)
            SDL_GL_MakeCurrent(programWindow, programContext);
        else
            baseline->MakeCurrent();
        if (raise) {
            if (!BringToTop(isProgram ? programWindow : baseline->Window())) {
                std::fprintf(stderr, "korvalen_bench: the %s window did not come to the top\n", side->name);
                return false;
            }
            for (int i = 0; i < kSettleFrames; ++i) frameOf(isProgram);
        }
        AllocCounts before = ReadAllocCounts();
        double previous = NowMs();
        for (int i = 0; i < frames; ++i) {
            uint64_t swaps = g_swaps;
            frameOf(isProgram);
            if (g_swaps != swaps + 1) {
                std::fprintf(stderr, "korvalen_bench: %s frame made %llu swaps\n", side->name,
                             (unsigned long long)(g_swaps - swaps));
                return false;
            }
            double t = g_lastSwapMs - previous;
            previous = g_lastSwapMs;
            if (!isProgram) baselineSeconds = float(t / 1000.0);
            if (measure) side->times.push_back(t);
        }
        if (measure) side->Add(before, ReadAllocCounts());
        return true;
    };
    // Room for the measured times first, so that recording them allocates nothing.
    program.times.reserve(size_t(o.frames));
    base.times.reserve(size_t(o.frames));
    bool ok = (!runProgram || block(&program, o.warmup, false)) && (!runBaseline || block(&base, o.warmup, false));
    for (int done = 0; ok && done < o.frames; done += o.block) {
        int n = std::min(o.block, o.frames - done);
        ok = (!runProgram || block(&program, n, true)) && (!runBaseline || block(&base, n, true));
    }

    if (ok) {
        // A few more frames of each side with the callers of the heap recorded.
        const int kTraceFrames = 20;
        static void* callers[1 << 16];
        if (runProgram) {
            SDL_GL_MakeCurrent(programWindow, programContext);
            StartAllocRecording(callers, 1 << 16);
            for (int i = 0; i < kTraceFrames; ++i) ProgramFrame();
            std::map<std::string, double> sites = AllocSites(callers, StopAllocRecording(), kTraceFrames);
            PrintSide(program);
            PrintSites("program", sites);
        }
        if (runBaseline) {
            baseline->MakeCurrent();
            StartAllocRecording(callers, 1 << 16);
            for (int i = 0; i < kTraceFrames; ++i) BaselineFrame(baseline.get(), baselineSeconds);
            std::map<std::string, double> sites = AllocSites(callers, StopAllocRecording(), kTraceFrames);
            PrintSide(base);
            PrintSites("baseline", sites);
        }
    }
    std::fflush(stdout);

    baseline.reset();
    if (runProgram) {
        SDL_GL_MakeCurrent(programWindow, programContext);
        delete g_scene;
        g_scene = nullptr;
        DestroyDisplay();
    }
    return ok ? 0 : 1;
}
