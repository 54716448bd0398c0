// The program's display and Scene with time stopped, for comparing the Linux
// and the Windows build on the same frame: the settings from data/init.txt, a
// window titled "Korvalen", the spin at a fixed angle and no frame time, so
// every frame is the same picture until the window is closed.
#include "app/app.h"
#include "scene/scene.h"

namespace {

const float kProbeAngle = 33.0f;  // degrees: every cube face at a slant

}  // namespace

int main() {
    g_hinstance = GetModuleHandleA(nullptr);
    LoadConfig();
    g_config.fullscreen = false;
    if (!CreateDisplay("Korvalen", g_config.width, g_config.height, g_config.colorBits, false)) return 1;
    MSG msg = {};
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (g_scene) {
            g_scene->frameTime = 0.0f;
            g_spinAngle = kProbeAngle;
            g_scene->Render();
        }
    }
    delete g_scene;
    g_scene = nullptr;
    DestroyDisplay();
    return 0;
}
