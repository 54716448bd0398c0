// A fake Win32 for contract tests: records calls, fails any of them on
// request, answers message boxes from a script, and models the cursor,
// the message queue and the clocks. Linked in place of platform/sdl.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/win32.h"

struct FakeMessageBox {
    HWND owner;
    std::string caption;
    std::string text;
    UINT type;
};

struct FakeWin32 {
    // Every call in order, by name and its telling arguments, e.g.
    // "RegisterClassExA DX", "CreateWindowExA DX Korvalen", "SetWindowLongA -16 0x90080000",
    // "SetWindowPos 12 6 816 638 0x40", "ShowWindow 5", "DestroyWindow", "UnregisterClassA DX",
    // "MessageBoxA ERROR", "ShowCursor 0", "SetCursorPos 400 300", "GetCursorPos", "PostQuitMessage 0".
    std::vector<std::string> calls;

    // Failure switches: the call fails as Windows would (0 / null).
    bool failRegisterClass = false;
    bool failCreateWindow = false;
    bool failDestroyWindow = false;
    bool failUnregisterClass = false;

    // Message boxes shown, and the answers to give in order (IDOK when empty).
    std::vector<FakeMessageBox> boxes;
    std::deque<int> boxAnswers;

    // The class registry: name and procedure of the one registered class.
    bool classRegistered = false;
    WNDCLASSEXA registeredClass = {};
    std::string registeredClassName;

    // The one window: handle, style, outer position and size, client size.
    HWND window = nullptr;
    LONG style = 0;
    int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    int clientWidth = 0, clientHeight = 0;  // 0: derived from the window size

    // Frame metrics of AdjustWindowRect for WS_OVERLAPPEDWINDOW.
    int frameLeft = 8, frameTop = 31, frameRight = 8, frameBottom = 8;

    // Message queue read by PeekMessageA; PostQuitMessage appends WM_QUIT.
    std::deque<MSG> queue;
    // Called by PeekMessageA each time the queue is found empty (a test's hook
    // to script input between frames); may push messages or set keys.
    void (*onQueueEmpty)() = nullptr;

    // Cursor: position in screen coordinates, pending motion added on the next
    // GetCursorPos, and the display count of ShowCursor (0 at start: shown).
    POINT cursor = {0, 0};
    int motionX = 0, motionY = 0;
    int cursorCount = 0;

    // Clocks. hasCounter false makes QueryPerformanceFrequency return 0.
    bool hasCounter = true;
    int64_t frequency = 1000000;
    int64_t counter = 0;
    uint32_t millis = 0;
    // Added to counter / millis after each reading, to model time passing.
    int64_t counterStep = 0;
    uint32_t millisStep = 0;

    // The icon handle LoadIconA returns for resource 101 (null for others).
    HICON icon101 = reinterpret_cast<HICON>(0x101);
};

extern FakeWin32 g_fake;

// Resets g_fake to the initial state above.
void ResetFakeWin32();
// Appends one message to the queue.
void PushMessage(UINT message, WPARAM wParam, LPARAM lParam);
