// Window and device lifecycle: CreateDisplay builds the Direct3D object, the
// window class "DX", the main window, the device and the Scene; DestroyDisplay
// takes all but the Scene down again. Failures are told in a message box.
#include <cstring>
#include <new>

#include "app/app.h"
#include "scene/scene.h"

namespace {

const char kClassName[] = "DX";
// IDI_WINLOGO's number (32517), looked up in our own module rather than the system's: yields no icon.
const int kLargeIconResource = 32517;
const int kSmallIconResource = 101;
const int kClientLeft = 20;  // screen point of the client area's top-left corner in a window
const int kClientTop = 30;

// The failures the user is told of, numbered 1 to 8 as kFailureMessages lists them.
enum Failure {
    kNoDirect3D = 1,
    kNoWindowClass,
    kNoWindow,
    kNoDisplayMode,
    kNoDevice,
    kNoScene,
    kWindowNotDestroyed,
    kClassNotUnregistered
};

struct FailureMessage {
    const char* englishCaption;
    const char* englishText;
    UINT englishIcon;
    const char* slovakCaption;
    const char* slovakText;
    UINT slovakIcon;
};

const FailureMessage kFailureMessages[] = {
    {"Error", "Couldn't initialize Direct3D\nMake sure you have DirectX 8.1 or later installed.", MB_ICONERROR, "Error",
     "Nemozem inicializovat DX8.1\nPravdepodobne DX8.1 nie je spravne nainstalovany", MB_ICONERROR},
    {"ERROR", "Failed To Register The Window Class.", MB_ICONERROR, "ERROR", "Chyba pri registracii triedy okna.",
     MB_ICONERROR},
    {"ERROR", "Window Creation Error.", MB_ICONEXCLAMATION, "ERROR", "Chyba pri tvorbe okna.", MB_ICONEXCLAMATION},
    {"ERROR", "Error in GetAdapterDisplayMode.", MB_ICONEXCLAMATION, "ERROR", "Error in GetAdapterDisplayMode.",
     MB_ICONEXCLAMATION},
    {"Error", "Couldn't create Direct3D device interface.", MB_ICONERROR, "ERROR",
     "Nemozem vytvorit rozhranie pre kreslenie.\r\n"
     "Pravdepodobne zariadenie nepodporuje pozadovane rozlisenie a rezim.\r\n"
     "Creat IDirect3DDevice8 fail.",
     MB_ICONEXCLAMATION},
    {"ERROR", "Couldn't initialize scene.", MB_ICONEXCLAMATION, "ERROR", "Chyba pri vytvarani sceny.",
     MB_ICONEXCLAMATION},
    {"ERROR", "Error: hWnd.", MB_ICONINFORMATION, "ERROR", "Chyba: hWnd.", MB_ICONINFORMATION},
    {"ERROR", "Couldn't unregister window class", MB_ICONINFORMATION, "ERROR", "Nejde odregistrovat okno.",
     MB_ICONINFORMATION},
};
static_assert(sizeof kFailureMessages / sizeof kFailureMessages[0] == kClassNotUnregistered,
              "one message per failure, in the enum's order");

void ShowFailure(Failure failure) {
    const FailureMessage& m = kFailureMessages[failure - kNoDirect3D];
    if (g_english)
        MessageBoxA(nullptr, m.englishText, m.englishCaption, MB_OK | m.englishIcon);
    else
        MessageBoxA(nullptr, m.slovakText, m.slovakCaption, MB_OK | m.slovakIcon);
}

// Tear down what exists, then tell the user: a message of the teardown comes first.
int Fail(Failure failure) {
    DestroyDisplay();
    ShowFailure(failure);
    return 0;
}

D3DFORMAT FullscreenFormat(int colorBits, D3DFORMAT displayFormat) {
    switch (colorBits) {
    case 16:
        return D3DFMT_R5G6B5;
    case 24:
        return D3DFMT_R8G8B8;
    case 32:
        return D3DFMT_X8R8G8B8;
    default:
        return displayFormat;
    }
}

}  // namespace

int CreateDisplay(const char* title, int width, int height, int colorBits, bool fullscreen) {
    g_config.fullscreen = fullscreen;

    g_d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!g_d3d) {
        ShowFailure(kNoDirect3D);
        return 0;
    }

    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(WNDCLASSEXA);
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_CLASSDC;
    wc.lpfnWndProc = WindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = g_hinstance;
    wc.hIcon = LoadIconA(g_hinstance, MAKEINTRESOURCEA(kLargeIconResource));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    wc.hIconSm = LoadIconA(g_hinstance, MAKEINTRESOURCEA(kSmallIconResource));
    if (!RegisterClassExA(&wc)) return Fail(kNoWindowClass);

    // Outer rectangle for the wanted client size; left and top become negative.
    RECT r;
    SetRect(&r, 0, 0, width, height);
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);

    g_hwnd = CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, g_hinstance, nullptr);
    if (!g_hwnd) return Fail(kNoWindow);

    if (fullscreen) SetWindowLongA(g_hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU));

    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferCount = 1;
    // The settings' value goes to the device unchanged, even one that names no
    // multisample type (the device refuses it); copied bytewise because
    // converting an out-of-range int to the enum would be undefined.
    static_assert(sizeof params.MultiSampleType == sizeof g_config.multisample, "enum is 32-bit");
    std::memcpy(&params.MultiSampleType, &g_config.multisample, sizeof params.MultiSampleType);
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = g_hwnd;
    params.Windowed = fullscreen ? FALSE : TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = colorBits == 16 || colorBits == 24 ? D3DFMT_D16 : D3DFMT_D24X8;
    params.Flags = 0;
    params.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    if (fullscreen)
        params.FullScreen_PresentationInterval =
            g_config.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    else
        params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    D3DDISPLAYMODE mode = {};
    if (FAILED(g_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return Fail(kNoDisplayMode);

    if (fullscreen) {
        params.BackBufferWidth = static_cast<UINT>(width);
        params.BackBufferHeight = static_cast<UINT>(height);
        params.BackBufferFormat = FullscreenFormat(colorBits, mode.Format);
    } else {
        RECT client = {};
        GetClientRect(g_hwnd, &client);
        params.BackBufferWidth = static_cast<UINT>(client.right - client.left);
        params.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
        params.BackBufferFormat = mode.Format;
    }

    HRESULT result = g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hwnd,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &g_device);
    if (FAILED(result)) {
        if (g_device) {
            g_device->Release();
            g_device = nullptr;
        }
        result = g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &params, &g_device);
        if (FAILED(result)) return Fail(kNoDevice);
    }

    if (!fullscreen) {
        SetWindowPos(g_hwnd, HWND_NOTOPMOST, r.left + kClientLeft, r.top + kClientTop, r.right - r.left,
                     r.bottom - r.top, SWP_SHOWWINDOW);
    }

    g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_device->SetRenderState(D3DRS_LIGHTING, FALSE);

    ShowWindow(g_hwnd, SW_SHOW);
    SetForegroundWindow(g_hwnd);
    SetFocus(g_hwnd);

    // g_scene stays empty while the Scene is built, so the messages sent meanwhile change nothing.
    Scene* scene = new (std::nothrow) Scene();
    if (!scene || g_sceneFailed) {
        delete scene;
        g_scene = nullptr;
        return Fail(kNoScene);
    }
    g_scene = scene;
    return 1;
}

void DestroyDisplay() {
    if (g_device) {
        g_device->Release();
        g_device = nullptr;
    }
    if (g_d3d) {
        g_d3d->Release();
        g_d3d = nullptr;
    }
    if (g_hwnd) {
        if (!DestroyWindow(g_hwnd)) ShowFailure(kWindowNotDestroyed);
        g_hwnd = nullptr;
    }
    if (!UnregisterClassA(kClassName, g_hinstance)) {
        ShowFailure(kClassNotUnregistered);
        g_hinstance = nullptr;
    }
}
