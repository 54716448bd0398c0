// One measured case of the benchmark, run in a process of its own: the
// program's frame path and the raw-OpenGL baseline, alternating in blocks, in
// a window or full screen, at one size and colour depth.
#pragma once

struct CaseOptions {
    const char* mode = "window";  // window, fullscreen, or offscreen (SDL's offscreen driver)
    int width = 800, height = 600;
    int bits = 16;      // the program's colorbit setting: 16 gives a 16-bit depth buffer, 32 a 24-bit one
    int frames = 1000;  // measured frames per side
    int block = 50;     // frames per block before switching sides
    int warmup = 30;
    // both: the two sides alternate in this process; program or baseline: this
    // process runs that side alone (full screen, where two windows would cover
    // each other, alternates processes instead).
    const char* side = "both";
    // The program's Direct3D 8 pipeline (KORVALEN_PIPELINE): ffp or glsl.
    const char* pipeline = "ffp";
};

// Runs the case and prints its result lines on stdout:
//   info <key> <value>   (info pipeline <name>: the pipeline the program's device runs)
//   side <name> <frames> <fps> <median ms> <p99 ms> <new/frame> <heap/frame thread> <heap/frame all>
//   sites <name> <library count; ...>
// Returns the process's exit code.
int RunCase(const CaseOptions& options);
