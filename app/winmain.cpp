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

void SetKey(WPARAM code, BYTE state) {
    if (code < sizeof g_keys.key) g_keys.key[code] = state;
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
        if (g_keys.key[VK_F4]) {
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
        SetKey(wParam, 1);
        return 0;
    case WM_KEYUP:
        SetKey(wParam, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The whole wParam is compared: a command with low bits set passes on.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
        break;
    case WM_LBUTTONDOWN:
        SetKey(VK_LBUTTON, 1);
        return 0;
    case WM_LBUTTONUP:
        SetKey(VK_LBUTTON, 0);
        return 0;
    case WM_RBUTTONDOWN:
        SetKey(VK_RBUTTON, 1);
        return 0;
    case WM_RBUTTONUP:
        SetKey(VK_RBUTTON, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
