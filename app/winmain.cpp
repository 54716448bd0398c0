// The program's entry point and main loop, and the window procedure that turns
// window messages into the key table, the activity flag, a new projection and
// the quit request. The loop never waits: it draws whenever the queue is empty.
#include "app/app.h"
#include "scene/scene.h"

namespace {

const char kTitle[] = "Korvalen";

// The start-up question, by language.
const char kQuestionCaptionEnglish[] = "Start FullScreen?";
const char kQuestionTextEnglish[] = "Would You Like To Run In Fullscreen Mode?";
const char kQuestionCaptionSlovak[] = "Nastavenie obrazovky (pocas behu pomocou F4)";
const char kQuestionTextSlovak[] = "Cela obrazovka?";

void AskFullscreen() {
    int answer = g_english
                     ? MessageBoxA(nullptr, kQuestionTextEnglish, kQuestionCaptionEnglish, MB_YESNO | MB_ICONQUESTION)
                     : MessageBoxA(nullptr, kQuestionTextSlovak, kQuestionCaptionSlovak, MB_YESNO | MB_ICONQUESTION);
    g_config.fullscreen = answer != IDNO;
}

void DeleteScene() {
    delete g_scene;
    g_scene = nullptr;
}

int OpenDisplay() {
    return CreateDisplay(kTitle, g_config.width, g_config.height, g_config.colorBits, g_config.fullscreen);
}

void PressKey(WPARAM code) {
    if (code >= sizeof g_keys.key) return;
    // A fresh press, not an auto-repeat of a held key: it and every key held
    // with it stay set through this turn's frame, whenever they are released.
    if (!g_keys.down[code]) {
        g_keys.down[code] = 1;
        for (size_t held = 0; held < sizeof g_keys.key; ++held) {
            if (g_keys.down[held]) g_keys.kept[held] = 1;
        }
    }
    g_keys.key[code] = 1;
}

void ReleaseKey(WPARAM code) {
    if (code >= sizeof g_keys.key) return;
    g_keys.down[code] = 0;
    if (!g_keys.kept[code]) g_keys.key[code] = 0;
}

// After a turn's frame and its look at Escape and F4: the releases held back
// for it take effect.
void EndKeyTurn() {
    for (size_t code = 0; code < sizeof g_keys.key; ++code) {
        if (g_keys.kept[code] && !g_keys.down[code]) g_keys.key[code] = 0;
        g_keys.kept[code] = 0;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    g_hinstance = instance;
    if (LoadConfig()) AskFullscreen();
    if (!OpenDisplay()) return 0;

    // Holds the last message taken; its wParam becomes the exit code.
    MSG msg = {};
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (g_appActive && g_scene) g_scene->Render();

        bool escape = g_keys.key[VK_ESCAPE] != 0;
        bool switchMode = g_keys.key[VK_F4] != 0;
        EndKeyTurn();
        if (switchMode) {
            g_keys.key[VK_F4] = 0;
            DeleteScene();
            DestroyDisplay();
            g_config.fullscreen = !g_config.fullscreen;
            if (!OpenDisplay()) return 0;
        }
        if (escape) break;
    }

    DeleteScene();
    DestroyDisplay();
    return static_cast<int>(msg.wParam);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (g_scene) g_scene->SetPerspective(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ACTIVATE:
        g_appActive = HIWORD(wParam) == 0 ? 1 : 0;
        return 0;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        PressKey(wParam);
        return 0;
    case WM_KEYUP:
        ReleaseKey(wParam);
        return 0;
    case WM_SYSCOMMAND:
        // The whole wParam is compared: a command with low bits set passes on.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
        break;
    case WM_LBUTTONDOWN:
        PressKey(VK_LBUTTON);
        return 0;
    case WM_LBUTTONUP:
        ReleaseKey(VK_LBUTTON);
        return 0;
    case WM_RBUTTONDOWN:
        PressKey(VK_RBUTTON);
        return 0;
    case WM_RBUTTONUP:
        ReleaseKey(VK_RBUTTON);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
