// Types and globals shared by the whole program: the key table, the settings,
// the language flag and the display objects, and the shell's operations.
#pragma once

#include <cstdio>

#include "platform/d3d8.h"
#include "platform/win32.h"

class Scene;

// 256 entries by virtual-key code, 1 while held; 1 and 2 are the mouse buttons.
struct KeyState {
    BYTE key[256];
};

struct AppConfig {
    int width;
    int height;
    int colorBits;
    bool fullscreen;
    int vsync;
    int multisample;
};

extern KeyState g_keys;
extern AppConfig g_config;
extern int g_english;
extern BYTE g_appActive;
extern IDirect3D8* g_d3d;
extern IDirect3DDevice8* g_device;
extern HWND g_hwnd;
extern HINSTANCE g_hinstance;
extern Scene* g_scene;
extern int g_sceneFailed;

// Settings (config.cpp)
int LoadConfig();
int ReadConfigLine(char* line, FILE* file, char* key, char* value, int limit);

// Window and device lifecycle (display.cpp)
int CreateDisplay(const char* title, int width, int height, int colorBits, bool fullscreen);
void DestroyDisplay();

// Window procedure of class "DX" (winmain.cpp)
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
