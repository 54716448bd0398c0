// The program's globals (declared in globals/globals.h), with their start values.
#include "globals/globals.h"

KeyState g_keys = {};
AppConfig g_config = {800, 600, 16, true, 0, 0};
int g_english = 1;
BYTE g_appActive = 1;
IDirect3D8* g_d3d = nullptr;
IDirect3DDevice8* g_device = nullptr;
HWND g_hwnd = nullptr;
HINSTANCE g_hinstance = nullptr;
Scene* g_scene = nullptr;
int g_sceneFailed = 0;
float g_spinAngle = 0.0f;
int g_fogMode = kFogModeExp;
