// korvalen_bench: the program's frame path against a raw-OpenGL baseline of
// the same picture, as a user sees them: in a real X window and in full
// screen, at 800 x 600 and 1920 x 1080, at 16 and 32 bits, and on SDL's
// offscreen driver (800 x 600 only: its display is 1024 x 768) as a second
// table. Each case runs in processes of its own (a process's llvmpipe state is
// its own), several per case, and the table gives their medians and the spread.
//
//   korvalen_bench [--frames N] [--block N] [--runs N] [--data DIR] [--pipeline ffp|glsl|both]
//                  [--display :N | --xvfb-from N] [--only window|fullscreen|offscreen]
//   korvalen_bench --case window|fullscreen|offscreen WxH BITS [--side both|program|baseline]
//                  [--frames N] [--block N] [--data DIR] [--pipeline ffp|glsl]
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/bench_case.h"

#ifndef KORVALEN_SOURCE_DIR
#define KORVALEN_SOURCE_DIR "."
#endif

namespace {

struct Options {
    CaseOptions measure;
    int runs = 5;                            // processes per case
    const char* data = KORVALEN_SOURCE_DIR;  // holds data/
    const char* display = nullptr;           // an X display to use instead of our own Xvfb
    int xvfbFrom = -1;                       // first display number for our own Xvfb; -1: Xvfb picks
    const char* only = nullptr;
    const char* pipelines = "ffp";  // the program's pipelines to measure: ffp, glsl or both
};

void SleepMs(int ms) { usleep(useconds_t(ms) * 1000); }

// quiet: both output streams to /dev/null (the X server and the tools around it).
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd,
            bool quiet = false) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    if (stdoutFd >= 0) dup2(stdoutFd, 1);
    if (quiet) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        SleepMs(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Xvfb of one screen size with openbox, for the cases that need a real window.
struct XDisplay {
    pid_t xvfb = -1, wm = -1;
    std::string name;  // ":N"
    std::string describe;

    bool Start(int width, int height, int depth, int from, std::string* error) {
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
        if (from >= 0) {
            for (int n = from; n < from + 20 && xvfb < 0; ++n) {
                if (Exists("/tmp/.X" + std::to_string(n) + "-lock") || Exists("/tmp/.X11-unix/X" + std::to_string(n)))
                    continue;
                name = ":" + std::to_string(n);
                xvfb = Spawn({"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {}, -1, true);
                for (int i = 0; i < 250 && !Exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i) SleepMs(20);
                if (!Exists("/tmp/.X11-unix/X" + std::to_string(n))) {
                    Stop(xvfb);
                    xvfb = -1;
                }
            }
        } else {
            // Xvfb picks a free display and writes its number to the pipe.
            int fds[2];
            if (pipe(fds) != 0) return false;
            xvfb = Spawn(
                {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                {}, -1);
            close(fds[1]);
            char number[32] = {0};
            ssize_t got = read(fds[0], number, sizeof number - 1);
            close(fds[0]);
            if (got > 0)
                name = ":" + std::string(number, size_t(std::strcspn(number, "\n")));
            else {
                Stop(xvfb);
                xvfb = -1;
            }
        }
        if (xvfb < 0) {
            *error = "no Xvfb came up";
            return false;
        }
        wm = Spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + name}, -1, true);
        // Openbox has taken the screen once wmctrl -m answers.
        for (int i = 0; i < 100; ++i) {
            pid_t probe = Spawn({"wmctrl", "-m"}, {"DISPLAY=" + name}, -1, true);
            int status = 1;
            waitpid(probe, &status, 0);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
            SleepMs(50);
        }
        describe = name + " (Xvfb " + screen + ", openbox)";
        return true;
    }
    ~XDisplay() {
        Stop(wm);
        Stop(xvfb);
    }
};

struct SideResult {
    double fps = 0, median = 0, p99 = 0, cxxNew = 0, heapThread = 0, heap = 0;
};

struct RunResult {
    bool ok = false;
    SideResult program, baseline;
    std::string screen, programSites, baselineSites;
};

// Runs one case in a child process and reads its result lines into *result (the
// sides it ran).
bool RunChild(const Options& o, const char* mode, const char* side, int width, int height, int bits,
              const char* pipeline, const std::vector<std::string>& env, RunResult* result) {
    RunResult& r = *result;
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> argv = {"/proc/self/exe",
                                     "--case",
                                     mode,
                                     std::to_string(width) + "x" + std::to_string(height),
                                     std::to_string(bits),
                                     "--frames",
                                     std::to_string(o.measure.frames),
                                     "--block",
                                     std::to_string(o.measure.block),
                                     "--side",
                                     side,
                                     "--data",
                                     o.data,
                                     "--pipeline",
                                     pipeline};
    pid_t child = Spawn(argv, env, fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(got));
    close(fds[0]);
    int status = 1;
    waitpid(child, &status, 0);
    size_t at = 0;
    int sides = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        at = end + 1;
        char name[32];
        SideResult s;
        int frames = 0;
        if (std::sscanf(line.c_str(), "side %31s %d %lf %lf %lf %lf %lf %lf", name, &frames, &s.fps, &s.median, &s.p99,
                        &s.cxxNew, &s.heapThread, &s.heap) == 8) {
            (std::strcmp(name, "program") ? r.baseline : r.program) = s;
            ++sides;
        } else if (line.compare(0, 12, "info screen ") == 0) {
            r.screen = line.substr(12);
        } else if (line.compare(0, 14, "sites program ") == 0) {
            r.programSites = line.substr(14);
        } else if (line.compare(0, 15, "sites baseline ") == 0) {
            r.baselineSites = line.substr(15);
        }
    }
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && sides == (std::strcmp(side, "both") ? 1 : 2);
    if (!ok)
        std::fprintf(stderr, "korvalen_bench: %s %dx%d %d bits, %s pipeline: the case failed\n", mode, width, height,
                     bits, pipeline);
    return ok;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintHeader() {
    std::printf(
        "| size | bits | pipeline | program fps | baseline fps | program/baseline | range over runs | program p99 ms "
        "| baseline p99 ms | new/frame | heap/frame program | heap/frame baseline | runs |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
}

// One table row from the case's runs: medians, the ratio's range, and whether
// the baseline's processes agree (a process-wide stall shows as one slow run).
// Returns false when no run succeeded.
bool PrintCase(const std::vector<RunResult>& runs, int width, int height, int bits, const char* pipeline,
               std::string* notes) {
    std::vector<double> pf, bf, ratio, pp, bp, nw, ph, bh;
    for (const RunResult& r : runs) {
        if (!r.ok) continue;
        pf.push_back(r.program.fps);
        bf.push_back(r.baseline.fps);
        ratio.push_back(r.program.fps / r.baseline.fps);
        pp.push_back(r.program.p99);
        bp.push_back(r.baseline.p99);
        nw.push_back(r.program.cxxNew);
        ph.push_back(r.program.heap);
        bh.push_back(r.baseline.heap);
    }
    if (pf.empty()) return false;
    // The sides alternate inside each process, so a busy machine slows both;
    // a process whose ratio stands apart from the others' had a state of its
    // own (as the baseline's stall in the text pass with generated mipmaps).
    double spread = *std::max_element(ratio.begin(), ratio.end()) / *std::min_element(ratio.begin(), ratio.end()) - 1;
    char verdict[64];
    std::snprintf(verdict, sizeof verdict, "%s, %.0f %% apart", spread > 0.10 ? "DISAGREE" : "agree", spread * 100);
    std::printf("| %dx%d | %d | %s | %.1f | %.1f | %.3f | %.3f-%.3f | %.3f | %.3f | %.2f | %.1f | %.1f | %s |\n", width,
                height, bits, pipeline, Median(pf), Median(bf), Median(ratio),
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
                Median(pp), Median(bp), *std::max_element(nw.begin(), nw.end()), Median(ph), Median(bh), verdict);
    for (const RunResult& r : runs)
        if (r.ok && !r.screen.empty() && r.screen.find("scaled") != std::string::npos)
            *notes += "  " + std::to_string(width) + "x" + std::to_string(height) + ": screen " + r.screen + "\n";
    const RunResult& last = runs.back();
    if (last.ok)
        *notes += "  " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(bits) + " bits " +
                  pipeline + ", heap callers per frame: program " + last.programSites + " baseline " +
                  last.baselineSites + "\n";
    return true;
}

bool RunTable(const Options& o, const char* mode) {
    const int kSizes[2][2] = {{800, 600}, {1920, 1080}};
    const int kBits[2] = {16, 32};
    bool offscreen = !std::strcmp(mode, "offscreen");
    bool fullscreen = !std::strcmp(mode, "fullscreen");
    std::string notes;
    bool ok = true;
    std::unique_ptr<XDisplay> windowServer;
    for (const auto& size : kSizes) {
        // SDL's offscreen driver has one display of 1024 x 768, and a window
        // is held to its desktop: a larger row would not be the size asked.
        if (offscreen && size[0] > 1024) continue;
        for (int bits : kBits) {
            std::vector<std::string> env;
            std::unique_ptr<XDisplay> server;
            std::string where;
            if (offscreen) {
                env = {"SDL_VIDEODRIVER=offscreen"};
                where = "SDL offscreen driver";
            } else if (o.display) {
                env = {"SDL_VIDEODRIVER=x11", std::string("DISPLAY=") + o.display};
                where = o.display;
            } else {
                // Full screen in an exact mode: a screen of the back buffer's
                // size and colour depth (16 bits: a 5-6-5 mode, as Direct3D 8
                // switches to). A window: one 24-bit screen with room for both
                // windows side by side.
                std::unique_ptr<XDisplay>& owner = fullscreen ? server : windowServer;
                if (!owner) {
                    owner.reset(new XDisplay);
                    std::string error;
                    if (!(fullscreen ? owner->Start(size[0], size[1], bits == 16 ? 16 : 24, o.xvfbFrom, &error)
                                     : owner->Start(2 * 1920 + 160, 1200, 24, o.xvfbFrom, &error))) {
                        std::fprintf(stderr, "korvalen_bench: %s\n", error.c_str());
                        return false;
                    }
                }
                env = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + owner->name};
                where = owner->describe;
            }
            bool first = &size == &kSizes[0] && bits == kBits[0];
            if (first || (fullscreen && !o.display)) {
                std::printf("\n%s on %s, %d processes per row, %d frames per side each:\n\n", mode, where.c_str(),
                            o.runs, o.measure.frames);
                PrintHeader();
            }
            for (const char* pipeline : {"ffp", "glsl"}) {
                if (std::strcmp(o.pipelines, "both") != 0 && std::strcmp(o.pipelines, pipeline) != 0) continue;
                std::vector<RunResult> runs;
                for (int i = 0; i < o.runs; ++i) {
                    RunResult r;
                    r.ok = RunChild(o, mode, "both", size[0], size[1], bits, pipeline, env, &r);
                    runs.push_back(r);
                }
                ok = PrintCase(runs, size[0], size[1], bits, pipeline, &notes) && ok;
                std::fflush(stdout);
            }
        }
    }
    std::printf("\n%s", notes.c_str());
    return ok;
}

bool ParseSize(const char* text, int* width, int* height) {
    return std::sscanf(text, "%dx%d", width, height) == 2 && *width > 0 && *height > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool isCase = false;
    bool usage = false;
    for (int i = 1; i < argc && !usage; ++i) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--frames" && more) {
            o.measure.frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--block" && more) {
            o.measure.block = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--runs" && more) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--data" && more) {
            o.data = argv[++i];
        } else if (a == "--display" && more) {
            o.display = argv[++i];
        } else if (a == "--xvfb-from" && more) {
            o.xvfbFrom = std::atoi(argv[++i]);
        } else if (a == "--side" && more) {
            o.measure.side = argv[++i];
        } else if (a == "--only" && more) {
            o.only = argv[++i];
        } else if (a == "--pipeline" && more) {
            o.pipelines = argv[++i];
            usage =
                std::strcmp(o.pipelines, "ffp") && std::strcmp(o.pipelines, "glsl") && std::strcmp(o.pipelines, "both");
        } else if (a == "--case" && i + 3 < argc) {
            isCase = true;
            o.measure.mode = argv[++i];
            usage = !ParseSize(argv[++i], &o.measure.width, &o.measure.height);
            o.measure.bits = std::atoi(argv[++i]);
        } else {
            usage = true;
        }
    }
    if (isCase && !std::strcmp(o.pipelines, "both")) usage = true;  // a case runs one pipeline
    if (usage) {
        std::fprintf(stderr,
                     "usage: %s [--frames N] [--block N] [--runs N] [--data DIR-holding-data/]\n"
                     "          [--pipeline ffp|glsl|both] [--display :N | --xvfb-from N]\n"
                     "          [--only window|fullscreen|offscreen]\n"
                     "       %s --case window|fullscreen|offscreen WxH BITS [--side both|program|baseline]\n"
                     "          [--frames N] [--block N] [--data DIR] [--pipeline ffp|glsl]\n",
                     argv[0], argv[0]);
        return 2;
    }
    if (chdir(o.data) != 0) {
        std::fprintf(stderr, "korvalen_bench: cannot enter %s\n", o.data);
        return 1;
    }
    if (isCase) {
        o.measure.pipeline = o.pipelines;
        if (!std::strcmp(o.measure.mode, "offscreen")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        g_hinstance = GetModuleHandleA(nullptr);
        g_english = 1;
        return RunCase(o.measure);
    }

    std::printf("korvalen_bench: %d measured frames per side, blocks of %d, LP_NUM_THREADS=%s\n", o.measure.frames,
                o.measure.block, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(default)");
    std::printf(
        "fps: frames over the time from swap to swap; p99: 99th percentile of that time; new/frame: global\n"
        "operator new of the program side (most of its runs); heap/frame: the whole malloc family, all threads\n");
    bool ok = true;
    for (const char* mode : {"window", "fullscreen", "offscreen"})
        if (!o.only || !std::strcmp(o.only, mode)) ok = RunTable(o, mode) && ok;
    return ok ? 0 : 1;
}
