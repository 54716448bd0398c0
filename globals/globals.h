// The program's shared data: the key table, the settings, the language flag,
// the display objects and the scene's carried-over state. Data only: the
// operations live with their owners (app/app.h, scene/, overlay/).
#pragma once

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

// The fog equations g_fogMode chooses between (keys 1, 2 and 3).
const int kFogModeExp = 1;
const int kFogModeExp2 = 2;
const int kFogModeLinear = 3;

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
// Globals rather than Scene fields, so they survive the F4 rebuild.
extern float g_spinAngle;  // degrees, kept within 0..360
extern int g_fogMode;      // kFogModeExp, kFogModeExp2 or kFogModeLinear
