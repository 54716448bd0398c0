// What the window-layer tests share: a window procedure like the program's
// that logs every message, a class and a window made as the program makes
// them, and the queue drained and named.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message the logging procedure was given, in order.
extern std::vector<Logged> g_log;

extern const char* const kTestClass;

// Handles what the program's window procedure handles and leaves the rest,
// WM_SYSKEYDOWN and WM_SYSCOMMAND among them, to DefWindowProcA.
LRESULT CALLBACK ProgramLikeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
ATOM RegisterTestClass(const char* name = kTestClass);
// A window made as the program makes its own: outer size from AdjustWindowRect.
HWND CreateLikeProgram(int width, int height, DWORD style = WS_OVERLAPPEDWINDOW);

// Takes every waiting message and dispatches it; returns those taken.
// (Without TranslateMessage, whose WM_CHAR messages are tested on their own.)
std::vector<Logged> Drain();
std::vector<Logged> Only(const std::vector<Logged>& log, UINT message);
std::string Name(UINT message);
std::string Names(const std::vector<Logged>& log);
