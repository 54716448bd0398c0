// Shared set-up of the shell's contract tests: the fakes and the program's
// globals back in their start-up state before each test, and small helpers
// to read the fake Win32's call log.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "scene/scene.h"
#include "tests/fakes/fake_scene.h"
#include "tests/fakes/fake_win32.h"
#include "tests/fakes/recording_device.h"

inline void ResetShellState() {
    ResetFakeWin32();
    g_fakeD3d = FakeDirect3DControl();
    ResetFakeScene();
    g_keys = KeyState{};
    g_config = AppConfig{800, 600, 16, true, 0, 0};
    g_english = 1;
    g_appActive = 1;
    g_d3d = nullptr;
    g_device = nullptr;
    g_hwnd = nullptr;
    g_hinstance = nullptr;
    g_scene = nullptr;
    g_sceneFailed = 0;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        g_hinstance = GetModuleHandleA(nullptr);
        g_fake.calls.clear();
    }
    void TearDown() override {
        // Whatever a failed expectation left behind is released here, not leaked.
        delete g_scene;
        g_scene = nullptr;
        if (g_device) g_device->Release();
        if (g_d3d) g_d3d->Release();
        g_device = nullptr;
        g_d3d = nullptr;
    }
};

// The call log without the default processing of messages.
inline std::vector<std::string> CallsWithoutDefaults() {
    std::vector<std::string> out;
    for (const std::string& call : g_fake.calls)
        if (call.rfind("DefWindowProcA", 0) != 0) out.push_back(call);
    return out;
}

// Index of the first call at or after from that starts with prefix; -1 if none.
inline int FindCall(const std::string& prefix, int from = 0) {
    for (int i = from; i < static_cast<int>(g_fake.calls.size()); i++)
        if (g_fake.calls[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

inline int CountCalls(const std::string& prefix) {
    return static_cast<int>(std::count_if(g_fake.calls.begin(), g_fake.calls.end(),
                                          [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "  " + line + "\n";
    return out;
}
