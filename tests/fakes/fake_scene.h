// A fake Scene for the application's contract tests, linked in place of
// scene/ and overlay/: counts what the shell does with it, logs its life into
// the fake Win32's call list and can fail its construction.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "globals/globals.h"

// The globals as a Scene's construction or destruction found them.
struct FakeSceneSnapshot {
    Scene* scene;
    IDirect3D8* d3d;
    IDirect3DDevice8* device;
    HWND hwnd;
    bool fullscreen;
    BYTE appActive;
    size_t callsSoFar;  // entries of g_fake.calls before this event
};

struct FakeSceneControl {
    int constructed = 0;
    int destroyed = 0;
    int renders = 0;
    std::vector<std::pair<int, int>> perspectives;  // every SetPerspective(width, height)
    // Raise g_sceneFailed in the nth construction (1-based); 0 never.
    int failConstructionAt = 0;
    std::vector<FakeSceneSnapshot> builds;
    std::vector<FakeSceneSnapshot> deletions;
    // Hooks: called at the end of each construction and each Render.
    void (*onConstruct)(Scene*) = nullptr;
    void (*onRender)() = nullptr;
};

extern FakeSceneControl g_fakeScene;

void ResetFakeScene();
