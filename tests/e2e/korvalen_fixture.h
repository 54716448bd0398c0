// The fixture of the end-to-end tests: its own X display, a fresh working
// directory with a copy of data/, the real korvalen binary started there, and
// the means to drive it (keys, mouse) and to look at it from outside (windows,
// geometry, exit code, its own F12 screenshots).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/bmp_image.h"
#include "tests/e2e/x_server.h"
#include "tests/support/files.h"

namespace e2e {

// Where a window's client area lands and how big it is when the settings ask
// for the default 800 x 600 window.
const int kClientX = 20;
const int kClientY = 30;
const int kClientWidth = 800;
const int kClientHeight = 600;

// Regions of an 800 x 600 client picture: the scene below the frame-rate line,
// and the rows of the help screen (text rows 3 to 19, 16 pixels each).
const Rect kSceneRegion{0, 20, kClientWidth, kClientHeight - 20};
const Rect kHelpRegion{0, 3 * 16, kClientWidth, 17 * 16};

class KorvalenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The working directory, before the start.
    void WriteSettings(const std::string& text);  // data/init.txt
    void RemoveDataFile(const std::string& name);
    void WriteDataFile(const std::string& name, const std::string& bytes);
    std::string Path(const std::string& name) const { return dir_.Path(name); }

    // Starts the program; it runs until it ends or the fixture stops it.
    void StartProgram();
    // Starts a copy in the working directory on display, its output in logName
    // there; its process id (-1 if fork failed). StartProgram's runs on x_.
    pid_t SpawnProgram(const XServer& display, const std::string& logName);
    // Writes settings for an 800 x 600 window, starts the program and waits
    // until its window is shown at its place with frames being drawn.
    void StartWindowed(const std::string& settings = "fullscreen=n\n");
    // Polls for the main window "Korvalen"; 0 on timeout.
    unsigned long WaitMainWindow(int timeoutMs = 10000);
    // True with *code set when the program ended within the time.
    bool WaitExit(int timeoutMs, int* code);
    bool Running();
    std::string Log() const;

    // Input to the main window (window_), by X keysym names. A press is held
    // for a few frames, as a hand does; Tap presses and releases at once.
    void Press(const std::string& keys) { HoldFor({keys}, 120); }
    void Tap(const std::string& keys) { x_.Tap(window_, keys); }
    void Hold(const std::string& keys) { x_.KeyDown(window_, keys); }
    // Releases to the main window as it is now: F4 may have replaced the one
    // the key went down in, and the release must reach the keyboard all the same.
    void Release(const std::string& keys);
    // Holds keys for about ms milliseconds, then releases them in reverse order.
    void HoldFor(const std::vector<std::string>& keys, int ms);
    // Lets the program draw a few frames with the input given so far.
    static void Settle() { SleepMs(150); }

    // Polls the "Korvalen" windows until one has the geometry; it becomes window_.
    // *last is the geometry seen last.
    bool WaitGeometry(int x, int y, int width, int height, int timeoutMs, WindowGeometry* last);
    bool WaitFullScreen(WindowGeometry* g) {
        return WaitGeometry(0, 0, XServer::kScreenWidth, XServer::kScreenHeight, 5000, g);
    }
    bool WaitWindowed(WindowGeometry* g) {
        return WaitGeometry(kClientX, kClientY, kClientWidth, kClientHeight, 5000, g);
    }

    // Holds F12 until the program has written at least one new screenshot,
    // waits until it writes no more, and returns the last one written as a
    // whole-display picture; all new files are deleted again. Fails the test
    // (fatally) when no valid file appears.
    Image Screenshot();
    // The client area of the main window cut out of a screenshot.
    Image ClientShot();
    // The same, taken while keys are held down.
    Image ShotHolding(const std::vector<std::string>& keys);

    std::vector<std::string> ScreenshotFiles() const;  // screenNNN.bmp present, sorted

    XServer x_;
    XServerOptions xOptions_;       // the display SetUp starts; set before it runs
    TempDir dir_{"korvalen-e2e"};   // the program's working directory
    std::string binary_;            // what StartProgram starts: KORVALEN_BINARY unless a test says otherwise
    std::vector<std::string> env_;  // "NAME=value" that StartProgram adds to the program's environment
    pid_t pid_ = -1;
    unsigned long window_ = 0;
};

}  // namespace e2e
