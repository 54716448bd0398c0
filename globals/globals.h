// The program's shared data: the key table, the settings, the language flag,
// the display objects and the scene's carried-over state. Data only: the
// operations live with their owners (app/app.h, scene/, overlay/).
#pragma once

#include "platform/d3d8.h"
#include "platform/win32.h"

class Scene;

// key: 256 entries by virtual-key code, 1 while held; 1 and 2 are the mouse
// buttons. Frames read only key. down and kept are the window procedure's and
// the main loop's: a key pressed since the last turn of the loop, and every
// key held at that press (Ctrl for Ctrl+L), stay in key through that turn's
// frame, even when their releases came in the same turn.
struct KeyState {
    BYTE key[256];
    BYTE down[256];  // the last message for the key was a press
    BYTE kept[256];  // down at a fresh press since the last turn ended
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
