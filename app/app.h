// The application shell's operations: settings, window and device lifecycle,
// and the window procedure. Included only by app/ and its tests.
#pragma once

#include <cstdio>

#include "globals/globals.h"

// Settings (config.cpp)
int LoadConfig();
int ReadConfigLine(char* line, FILE* file, char* key, char* value, int limit);

// Window and device lifecycle (display.cpp)
int CreateDisplay(const char* title, int width, int height, int colorBits, bool fullscreen);
void DestroyDisplay();

// Window procedure of class "DX" (winmain.cpp)
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
