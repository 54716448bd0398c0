// CreateDisplay and DestroyDisplay against the fake Win32, the recording
// Direct3D and the fake Scene: call order, window class, presentation
// parameters, the vertex-processing retry, and every failure message.
#include <cstring>
#include <new>

#include "tests/contract/app_fixture.h"

namespace {

// Makes the nothrow new that builds the Scene fail while set.
bool s_failNothrowNew = false;

}  // namespace

// Replaces the global nothrow form for the whole test program, which is why it stands outside the
// unnamed namespace: the language accepts a replacement only at global scope. While
// s_failNothrowNew is set it returns null at once. Plain new is not affected, so strings and
// vectors keep working during a simulated shortage.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (s_failNothrowNew) return nullptr;
    try {
        // Goes through the ordinary throwing form, so that the memory may later be freed by a
        // plain delete, as Teardown does with g_scene.
        return ::operator new(size);
    } catch (...) {
        // The function is noexcept, so an exception that got past this point would end the program
        // instead of reporting null.
        return nullptr;
    }
}

// The language calls this form when a constructor throws inside a nothrow new expression. It must
// free by the same route by which the replacement above allocates.
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace {

// Holds an extra reference on every Direct3D object handed out, so a test can
// read its log after the code under test has released it.
std::vector<RecordingDirect3D*> s_kept;
// The reference is taken before the pointer is stored, so each entry of s_kept owns one count,
// given back in DisplayTest::TearDown. Once the code under test has let go, refCount therefore
// reads 1, not 0.
void KeepDirect3D(RecordingDirect3D* d3d) {
    d3d->AddRef();
    s_kept.push_back(d3d);
}
// Optional set-up step for one test, run on the new object before CreateDisplay makes use of it.
// Null leaves the recording object with its defaults.
void (*s_configure)(RecordingDirect3D*) = nullptr;
void KeepAndConfigure(RecordingDirect3D* d3d) {
    KeepDirect3D(d3d);
    if (s_configure) s_configure(d3d);
}

// Adds to ShellTest the hook that keeps Direct3D objects readable after their release. A test sets
// its faults or s_configure first, calls Create, reads the logs through Kept, and ends a
// successful creation with Teardown.
class DisplayTest : public ShellTest {
protected:
    void SetUp() override {
        // The base must run first: ResetShellState assigns a fresh FakeDirect3DControl to
        // g_fakeD3d, which would wipe out the hook installed below.
        ShellTest::SetUp();
        s_kept.clear();
        s_configure = nullptr;
        g_fakeD3d.configureDirect3D = KeepAndConfigure;
    }
    void TearDown() override {
        // Cleared here as well as in the test body, since an assertion that leaves the test early
        // would otherwise let the next test inherit the failing allocator.
        s_failNothrowNew = false;
        ShellTest::TearDown();
        // The base class has by now released what the globals still held, so these are meant to be
        // the last references. The alive count below means something only after they are gone.
        for (RecordingDirect3D* d3d : s_kept) d3d->Release();
        s_kept.clear();
        EXPECT_EQ(g_fakeD3d.alive, 0) << "expected every Direct3D object freed";
    }
    // Null for an index past the end, so a test can assert on the result instead of reading
    // outside the vector when no Direct3D object was made.
    RecordingDirect3D* Kept(size_t i = 0) { return i < s_kept.size() ? s_kept[i] : nullptr; }

    // Returns CreateDisplay's own result, 1 or 0. Note the order: colorBits comes last here but
    // before fullscreen in CreateDisplay.
    int Create(bool fullscreen, int width = 800, int height = 600, int colorBits = 16) {
        return CreateDisplay("Korvalen", width, height, colorBits, fullscreen);
    }
    // The shell's own teardown order: the Scene first, then the display.
    void Teardown() {
        delete g_scene;
        // Must be emptied once the Scene is deleted, because ShellTest::TearDown deletes g_scene
        // again and relies on a null pointer making that harmless.
        g_scene = nullptr;
        DestroyDisplay();
    }
};

// Compares the complete call list, so an extra call fails the test just as a missing or misplaced
// one does.
TEST_F(DisplayTest, WindowedCreationInOrder) {
    // Starts from the opposite value, so that the 1 found in the Scene's snapshot can only have
    // been set during creation.
    g_appActive = 0;
    ASSERT_EQ(Create(false), 1);

    // Worked numbers for SetWindowPos: x = 20 - 8 = 12, y = 30 - 31 = -1, width = 808 + 8 = 816,
    // height = 608 + 31 = 639. The style 0xcf0000 is WS_OVERLAPPEDWINDOW, and ShowWindow 5 is
    // SW_SHOW.
    const std::vector<std::string> expected = {
        "LoadIconA module 32517", "LoadCursorA null 32512", "LoadIconA module 101", "RegisterClassExA DX",
        "SetRect 0 0 800 600", "AdjustWindowRect 0xcf0000 0", "CreateWindowExA DX Korvalen", "GetClientRect",
        // r = (-8, -31, 808, 608): the client's corner lands at (20, 30), the outer size is kept.
        "SetWindowPos 12 -1 816 639 0x40", "ShowWindow 5", "SetForegroundWindow", "SetFocus", "Scene"};
    // Messages sent while the window is made may reach DefWindowProcA; those entries are left out
    // so that the list holds the shell's own calls.
    EXPECT_EQ(CallsWithoutDefaults(), expected) << "got:\n" << Joined(CallsWithoutDefaults());

    ASSERT_NE(Kept(), nullptr);
    // A single entry also shows that Direct3D was created once.
    EXPECT_EQ(g_fakeD3d.sdkVersions, std::vector<UINT>{220});
    const std::vector<std::string> d3dCalls = {"GetAdapterDisplayMode 0",
                                               "CreateDevice 0 D3DDEVTYPE_HAL D3DCREATE_HARDWARE_VERTEXPROCESSING"};
    EXPECT_EQ(Kept()->log, d3dCalls);
    RecordingDevice* device = Kept()->lastDevice;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(static_cast<IDirect3DDevice8*>(device), g_device);
    EXPECT_EQ(device->log,
              (std::vector<std::string>{"SetRenderState CULLMODE D3DCULL_NONE", "SetRenderState LIGHTING FALSE"}))
        << "expected culling off and lighting off, nothing else, before the Scene";

    // The Scene was built last, on the finished display, with g_scene still empty.
    ASSERT_EQ(g_fakeScene.builds.size(), 1u);
    // The snapshot holds the globals as they stood while the Scene was being constructed. Its
    // scene member is null because g_scene is assigned after the constructor has returned.
    const FakeSceneSnapshot& build = g_fakeScene.builds[0];
    EXPECT_EQ(build.scene, nullptr);
    EXPECT_EQ(build.device, g_device);
    EXPECT_EQ(build.hwnd, g_hwnd);
    EXPECT_FALSE(build.fullscreen);
    EXPECT_EQ(build.appActive, 1) << "the activation sent on showing the window sets g_appActive";
    EXPECT_NE(g_scene, nullptr);
    EXPECT_TRUE(g_fakeScene.perspectives.empty())
        << "a WM_SIZE sent during creation must find g_scene empty; got " << g_fakeScene.perspectives.size();

    EXPECT_EQ(g_hwnd, g_fake.window);
    EXPECT_EQ(g_fake.style, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(g_fake.windowX, 12);
    EXPECT_EQ(g_fake.windowY, -1);
    EXPECT_FALSE(g_config.fullscreen);

    // From now on a size change reaches the Scene.
    SetWindowPos(g_hwnd, HWND_NOTOPMOST, 0, 0, 656, 519, SWP_NOMOVE);
    // The frame takes 816 - 800 = 16 pixels across and 639 - 600 = 39 down, so an outer size of
    // 656 x 519 leaves a client area of 640 x 480. SWP_NOMOVE makes the zero position count for
    // nothing.
    EXPECT_EQ(g_fakeScene.perspectives, (std::vector<std::pair<int, int>>{{640, 480}}));
    Teardown();
}

TEST_F(DisplayTest, WindowClassRecord) {
    ASSERT_EQ(Create(false), 1);
    const WNDCLASSEXA& wc = g_fake.registeredClass;
    EXPECT_EQ(wc.cbSize, sizeof(WNDCLASSEXA));
    // CS_VREDRAW (1), CS_HREDRAW (2) and CS_CLASSDC (0x40) together.
    EXPECT_EQ(wc.style, 0x43u);
    EXPECT_EQ(wc.lpfnWndProc, &WindowProc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_EQ(wc.hInstance, GetModuleHandleA(nullptr));
    EXPECT_EQ(wc.hIcon, nullptr) << "icon 32517 is looked up in the program's own resources and is not there";
    EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.lpszMenuName, nullptr);
    EXPECT_EQ(g_fake.registeredClassName, "DX");
    EXPECT_EQ(wc.hIconSm, g_fake.icon101);
    Teardown();
}

// Up to CreateWindowExA the steps match the windowed case. After that the style is replaced
// through index -16, GWL_STYLE, with WS_POPUP, WS_VISIBLE and WS_SYSMENU, and there is no
// GetClientRect or SetWindowPos.
TEST_F(DisplayTest, FullscreenCreationInOrder) {
    ASSERT_EQ(Create(true, 1024, 768, 32), 1);
    const std::vector<std::string> expected = {"LoadIconA module 32517",
                                               "LoadCursorA null 32512",
                                               "LoadIconA module 101",
                                               "RegisterClassExA DX",
                                               "SetRect 0 0 1024 768",
                                               "AdjustWindowRect 0xcf0000 0",
                                               "CreateWindowExA DX Korvalen",
                                               "SetWindowLongA -16 0x90080000",
                                               "ShowWindow 5",
                                               "SetForegroundWindow",
                                               "SetFocus",
                                               "Scene"};
    EXPECT_EQ(CallsWithoutDefaults(), expected) << "got:\n" << Joined(CallsWithoutDefaults());
    // The window keeps the position and outer size of its creation.
    EXPECT_EQ(g_fake.windowX, CW_USEDEFAULT);
    // The size still includes the frame worked out for the overlapped style: 1024 + 16 = 1040 and
    // 768 + 39 = 807.
    EXPECT_EQ(g_fake.windowWidth, 1040);
    EXPECT_EQ(g_fake.windowHeight, 807);
    EXPECT_TRUE(g_config.fullscreen);
    ASSERT_EQ(g_fakeScene.builds.size(), 1u);
    EXPECT_TRUE(g_fakeScene.builds[0].fullscreen) << "the Scene reads the mode stored before it is built";
    Teardown();
}

// One row of the presentation table: the first four members are the inputs, the rest what
// CreateDevice must receive for them.
struct ParamsCase {
    bool fullscreen;
    int colorBits;
    int vsync;
    // What the recording object reports as the desktop format. Rows pair it with a differing
    // colorBits, to show which of the two decides the back buffer.
    D3DFORMAT adapterFormat;
    UINT width, height;  // expected back-buffer size
    // In a window this follows adapterFormat whatever colorBits says. In fullscreen colorBits
    // decides: 16 gives R5G6B5, 24 gives R8G8B8, 32 gives X8R8G8B8, and 15 falls to R5G6B5.
    D3DFORMAT backBuffer;
    // Follows colorBits in both modes: 16 and 24 give D16, while 32 and also 15 give D24X8.
    D3DFORMAT depth;
    // 0 in a window, even with vsync on. In fullscreen it is 0x80000000,
    // D3DPRESENT_INTERVAL_IMMEDIATE, for vsync 0 and 1 for any other value, as the row with vsync
    // 7 shows.
    UINT interval;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParamsCase. Without it a failure would print the row as raw bytes.
void PrintTo(const ParamsCase& c, std::ostream* os) {
    *os << (c.fullscreen ? "fullscreen " : "window ") << c.colorBits << " bits, vsync " << c.vsync;
}

// Arguments 1024 x 768; the window's client area is 640 x 480.
const ParamsCase kParamsCases[] = {
    {false, 16, 0, D3DFMT_X8R8G8B8, 640, 480, D3DFMT_X8R8G8B8, D3DFMT_D16, 0},
    {false, 24, 0, D3DFMT_R5G6B5, 640, 480, D3DFMT_R5G6B5, D3DFMT_D16, 0},
    {false, 32, 0, D3DFMT_R5G6B5, 640, 480, D3DFMT_R5G6B5, D3DFMT_D24X8, 0},
    {false, 15, 0, D3DFMT_X8R8G8B8, 640, 480, D3DFMT_X8R8G8B8, D3DFMT_D24X8, 0},
    {false, 32, 1, D3DFMT_X8R8G8B8, 640, 480, D3DFMT_X8R8G8B8, D3DFMT_D24X8, 0},
    {true, 16, 0, D3DFMT_X8R8G8B8, 1024, 768, D3DFMT_R5G6B5, D3DFMT_D16, 0x80000000u},
    {true, 24, 0, D3DFMT_X8R8G8B8, 1024, 768, D3DFMT_R8G8B8, D3DFMT_D16, 0x80000000u},
    {true, 32, 0, D3DFMT_R5G6B5, 1024, 768, D3DFMT_X8R8G8B8, D3DFMT_D24X8, 0x80000000u},
    {true, 15, 0, D3DFMT_R5G6B5, 1024, 768, D3DFMT_R5G6B5, D3DFMT_D24X8, 0x80000000u},
    {true, 16, 1, D3DFMT_X8R8G8B8, 1024, 768, D3DFMT_R5G6B5, D3DFMT_D16, 1},
    {true, 32, 7, D3DFMT_X8R8G8B8, 1024, 768, D3DFMT_X8R8G8B8, D3DFMT_D24X8, 1},
};

class PresentationParams : public DisplayTest, public ::testing::WithParamInterface<ParamsCase> {};

// The configure hook is a plain function pointer and cannot capture, so the row's format travels
// through this variable.
D3DFORMAT s_adapterFormat;
void SetAdapterFormat(RecordingDirect3D* d3d) { d3d->adapterFormat = s_adapterFormat; }

TEST_P(PresentationParams, ByModeColorBitsAndVsync) {
    const ParamsCase& c = GetParam();
    // Both assignments must come before Create, since the hook runs inside CreateDisplay when the
    // Direct3D object appears.
    s_adapterFormat = c.adapterFormat;
    s_configure = SetAdapterFormat;
    // Deliberately unlike the 1024 x 768 passed to Create, so that the back-buffer size tells
    // which source was used: the client area in a window, the arguments in fullscreen.
    g_fake.clientWidth = 640;
    g_fake.clientHeight = 480;
    g_config.vsync = c.vsync;
    g_config.multisample = 4;
    ASSERT_EQ(Create(c.fullscreen, 1024, 768, c.colorBits), 1);
    ASSERT_NE(Kept(), nullptr);
    // One record is stored per CreateDevice call, so a single one means that the first attempt
    // succeeded and no retry took place.
    ASSERT_EQ(Kept()->createDeviceParams.size(), 1u);
    const D3DPRESENT_PARAMETERS& p = Kept()->createDeviceParams[0];
    EXPECT_EQ(p.BackBufferWidth, c.width);
    EXPECT_EQ(p.BackBufferHeight, c.height);
    EXPECT_EQ(p.BackBufferFormat, c.backBuffer);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, g_hwnd);
    EXPECT_EQ(p.Windowed, c.fullscreen ? FALSE : TRUE);
    EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(p.AutoDepthStencilFormat, c.depth);
    EXPECT_EQ(p.Flags, 0u);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.FullScreen_PresentationInterval, c.interval);
    Teardown();
}

INSTANTIATE_TEST_SUITE_P(Display, PresentationParams, ::testing::ValuesIn(kParamsCases),
                         [](const ::testing::TestParamInfo<ParamsCase>& info) {
                             const ParamsCase& c = info.param;
                             // Gives names such as Fullscreen32Vsync7. Names must be unique within
                             // the suite, so two rows that differ only in adapterFormat would
                             // clash.
                             return std::string(c.fullscreen ? "Fullscreen" : "Window") + std::to_string(c.colorBits) +
                                    "Vsync" + std::to_string(c.vsync);
                         });

// Results are used up in order, one per CreateDevice call. With one failure listed the second
// attempt succeeds; FailBoth lists two, so that the retry fails as well.
void FailHardware(RecordingDirect3D* d3d) { d3d->createDeviceResults = {D3DERR_NOTAVAILABLE}; }
void FailBoth(RecordingDirect3D* d3d) { d3d->createDeviceResults = {D3DERR_NOTAVAILABLE, D3DERR_INVALIDCALL}; }

TEST_F(DisplayTest, SoftwareVertexProcessingWhenHardwareFails) {
    s_configure = FailHardware;
    g_config.multisample = 2;
    ASSERT_EQ(Create(true, 1024, 768, 24), 1);
    EXPECT_TRUE(g_fake.boxes.empty());
    RecordingDirect3D* d3d = Kept();
    ASSERT_NE(d3d, nullptr);
    // 0x40 asks for hardware vertex processing and 0x20 for software, so the order of the two
    // values is the order of the attempts.
    EXPECT_EQ(d3d->createDeviceFlags, (std::vector<DWORD>{0x40, 0x20}));
    const std::vector<std::string> expected = {"GetAdapterDisplayMode 0",
                                               "CreateDevice 0 D3DDEVTYPE_HAL D3DCREATE_HARDWARE_VERTEXPROCESSING",
                                               "CreateDevice 0 D3DDEVTYPE_HAL D3DCREATE_SOFTWARE_VERTEXPROCESSING"};
    EXPECT_EQ(d3d->log, expected);
    ASSERT_EQ(d3d->createDeviceParams.size(), 2u);
    // Compares whole structures byte by byte, so a retry that altered even one field would be
    // noticed.
    EXPECT_EQ(std::memcmp(&d3d->createDeviceParams[0], &d3d->createDeviceParams[1], sizeof(D3DPRESENT_PARAMETERS)), 0)
        << "expected identical parameters for both attempts";
    EXPECT_EQ(d3d->devicesAlive, 1);
    EXPECT_EQ(static_cast<IDirect3DDevice8*>(d3d->lastDevice), g_device);
    Teardown();
    // Reading d3d after Teardown is possible because s_kept still owns a reference to it.
    EXPECT_EQ(d3d->devicesAlive, 0);
}

TEST_F(DisplayTest, BothVertexProcessingModesFailing) {
    s_configure = FailBoth;
    ASSERT_EQ(Create(false), 0);
    RecordingDirect3D* d3d = Kept();
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->createDeviceFlags, (std::vector<DWORD>{0x40, 0x20}));
    EXPECT_EQ(d3d->devicesAlive, 0);
    ASSERT_EQ(g_fake.boxes.size(), 1u);
    EXPECT_EQ(g_fake.boxes[0].text, "Couldn't create Direct3D device interface.");
}

// A spy on the window procedure: what had been released when the window was destroyed.
bool s_destroySeen = false;
bool s_releasedAtDestroy = false;
// Takes the place of WindowProc to record the state at the moment of WM_DESTROY, then forwards
// every message, so the window behaves as before.
LRESULT CALLBACK SpyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        s_destroySeen = true;
        // refCount 1 is the fixture's own reference, meaning the shell has dropped its one. The
        // class must still be registered, since it can be unregistered only after its window is
        // gone.
        s_releasedAtDestroy = !g_device && !g_d3d && s_kept.size() == 1 && s_kept[0]->refCount == 1 &&
                              s_kept[0]->devicesAlive == 0 && g_fake.classRegistered;
    }
    return WindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DisplayTest, TeardownReleasesDeviceThenDirect3DThenWindowThenClass) {
    ASSERT_EQ(Create(false), 1);
    delete g_scene;
    g_scene = nullptr;
    // Swapped in after creation, so that the window was made with the real procedure. The test
    // depends on the fake delivering messages through this record, which s_destroySeen confirms.
    g_fake.registeredClass.lpfnWndProc = SpyProc;
    s_destroySeen = false;
    // Marks the end of the log so far; the searches below start here and ignore the calls made
    // during creation.
    size_t before = g_fake.calls.size();
    DestroyDisplay();
    EXPECT_TRUE(s_destroySeen);
    EXPECT_TRUE(s_releasedAtDestroy) << "expected device and Direct3D object released, class still registered, "
                                        "when the window is destroyed";
    std::vector<std::string> tail(g_fake.calls.begin() + before, g_fake.calls.end());
    EXPECT_EQ(FindCall("DestroyWindow", before) < FindCall("UnregisterClassA DX", before), true) << "got:\n"
                                                                                                 << Joined(tail);
    EXPECT_FALSE(g_fake.classRegistered);
    EXPECT_EQ(g_fake.window, nullptr);
    EXPECT_TRUE(g_fake.boxes.empty());
    EXPECT_EQ(g_hwnd, nullptr);
    EXPECT_EQ(g_hinstance, GetModuleHandleA(nullptr)) << "a successful teardown keeps the instance";
}

// The failure messages as the user sees them: [number - 1][english ? 0 : 1].
struct ShownBox {
    const char* caption;
    const char* text;
    UINT type;
};
// Caption and type are stored per language because they can differ too: message 5 has "Error" and
// 0x10 in English but "ERROR" and 0x30 in Slovak. Message 4 is the same English text in both. The
// types are MB_OK with the error (0x10), warning (0x30) or information (0x40) icon.
const ShownBox kMessages[8][2] = {
    {{"Error", "Couldn't initialize Direct3D\nMake sure you have DirectX 8.1 or later installed.", 0x10},
     {"Error", "Nemozem inicializovat DX8.1\nPravdepodobne DX8.1 nie je spravne nainstalovany", 0x10}},
    {{"ERROR", "Failed To Register The Window Class.", 0x10}, {"ERROR", "Chyba pri registracii triedy okna.", 0x10}},
    {{"ERROR", "Window Creation Error.", 0x30}, {"ERROR", "Chyba pri tvorbe okna.", 0x30}},
    {{"ERROR", "Error in GetAdapterDisplayMode.", 0x30}, {"ERROR", "Error in GetAdapterDisplayMode.", 0x30}},
    {{"Error", "Couldn't create Direct3D device interface.", 0x10},
     {"ERROR",
      "Nemozem vytvorit rozhranie pre kreslenie.\r\nPravdepodobne zariadenie nepodporuje pozadovane rozlisenie a "
      "rezim.\r\nCreat IDirect3DDevice8 fail.",
      0x30}},
    {{"ERROR", "Couldn't initialize scene.", 0x30}, {"ERROR", "Chyba pri vytvarani sceny.", 0x30}},
    {{"ERROR", "Error: hWnd.", 0x40}, {"ERROR", "Chyba: hWnd.", 0x40}},
    {{"ERROR", "Couldn't unregister window class", 0x40}, {"ERROR", "Nejde odregistrovat okno.", 0x40}},
};

void FailDisplayMode(RecordingDirect3D* d3d) { d3d->failGetAdapterDisplayMode = true; }

// Selects the fault to arrange in FailureMessages. All but the last two make CreateDisplay return
// 0; kWindowStays and kDestroyTwice need a successful creation and go wrong in the teardown.
enum Cause {
    kNoDirect3D,
    kNoClass,
    kNoWindow,
    kNoDisplayMode,
    kNoDevice,
    kSceneFlag,
    kSceneAllocation,
    kWindowStays,
    kDestroyTwice
};

struct FailureCase {
    const char* name;
    Cause cause;
    std::vector<int> messages;  // numbers in the order shown
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// A failed creation is torn down before its own message is shown. With ClassNotRegistered that
// teardown tries to unregister a class that was never registered, so message 8 appears before
// message 2.
const FailureCase kFailureCases[] = {
    {"Direct3DMissing", kNoDirect3D, {1}},
    {"ClassNotRegistered", kNoClass, {8, 2}},
    {"WindowNotCreated", kNoWindow, {3}},
    {"NoDisplayMode", kNoDisplayMode, {4}},
    {"NoDevice", kNoDevice, {5}},
    {"SceneRaisedFlag", kSceneFlag, {6}},
    {"SceneNotAllocated", kSceneAllocation, {6}},
    // The window stays, so its class cannot be unregistered either.
    {"WindowNotDestroyed", kWindowStays, {7, 8}},
    {"DestroyTwice", kDestroyTwice, {8}},
};

// The parameter pairs a case with a language flag: 9 cases in 2 languages make 18 tests.
class FailureMessages : public DisplayTest, public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

TEST_P(FailureMessages, RaisedByTheirCauseInOrder) {
    const FailureCase& c = std::get<0>(GetParam());
    const bool english = std::get<1>(GetParam());
    g_english = english ? 1 : 0;
    int created = -1;
    switch (c.cause) {
    case kNoDirect3D:
        g_fakeD3d.failCreate = true;
        break;
    case kNoClass:
        g_fake.failRegisterClass = true;
        break;
    case kNoWindow:
        g_fake.failCreateWindow = true;
        break;
    case kNoDisplayMode:
        s_configure = FailDisplayMode;
        break;
    case kNoDevice:
        s_configure = FailBoth;
        break;
    case kSceneFlag:
        // Here a Scene is built and must be deleted again, whereas kSceneAllocation never gets as
        // far as a constructor. Both end in message 6.
        g_fakeScene.failConstructionAt = 1;
        break;
    case kSceneAllocation:
        s_failNothrowNew = true;
        break;
    case kWindowStays:
    case kDestroyTwice:
        break;
    }
    created = Create(false);
    // Switched off as soon as creation returns, so the checks that follow run with a working
    // allocator.
    s_failNothrowNew = false;
    if (c.cause == kWindowStays) {
        ASSERT_EQ(created, 1);
        // Set after creation, so that the window exists and the fault strikes in DestroyDisplay.
        g_fake.failDestroyWindow = true;
        Teardown();
    } else if (c.cause == kDestroyTwice) {
        ASSERT_EQ(created, 1);
        Teardown();
        size_t before = g_fake.calls.size();
        // The first teardown must have been silent; otherwise the count of boxes at the end could
        // not be put down to the second one.
        ASSERT_TRUE(g_fake.boxes.empty());
        DestroyDisplay();
        std::vector<std::string> second(g_fake.calls.begin() + before, g_fake.calls.end());
        EXPECT_EQ(second, (std::vector<std::string>{"UnregisterClassA DX", "MessageBoxA ERROR"}))
            << "expected nothing released and no DestroyWindow the second time";
    } else {
        EXPECT_EQ(created, 0);
        // Torn down before the message: nothing left but the message itself.
        EXPECT_EQ(g_scene, nullptr);
        EXPECT_EQ(g_device, nullptr);
        EXPECT_EQ(g_d3d, nullptr);
        EXPECT_EQ(g_hwnd, nullptr);
        EXPECT_EQ(g_fake.window, nullptr);
        EXPECT_FALSE(g_fake.classRegistered);
        // Holds for both Scene failures: 1 and 1 when the constructor raised the flag, 0 and 0
        // when nothing was allocated.
        EXPECT_EQ(g_fakeScene.constructed, g_fakeScene.destroyed);
        for (RecordingDirect3D* d3d : s_kept) EXPECT_EQ(d3d->refCount, 1u) << "expected the Direct3D object released";
        // FindCall returns the first match, so with two boxes this is the earlier one. For
        // ClassNotRegistered it is message 8, which itself follows the attempt to unregister.
        int lastBox = FindCall("MessageBoxA");
        int lastTeardown = -1;
        // Takes the largest index among the first occurrences of the three steps. A step that did
        // not occur gives -1 and changes nothing.
        for (const char* step : {"UnregisterClassA", "DestroyWindow", "~Scene"}) {
            int at = FindCall(step);
            if (at > lastTeardown) lastTeardown = at;
        }
        if (c.cause == kNoDirect3D) {
            // Direct3D is created before the window class, so at this point there is nothing yet
            // to undo.
            EXPECT_EQ(lastTeardown, -1) << "expected no teardown before message 1";
            EXPECT_EQ(FindCall("RegisterClassExA"), -1);
        } else {
            EXPECT_LT(lastTeardown, lastBox) << "expected the teardown before the message";
        }
    }

    // Asserted, not merely expected, because the loop below indexes the boxes by the length of the
    // expected list.
    ASSERT_EQ(g_fake.boxes.size(), c.messages.size()) << "messages shown: " << g_fake.boxes.size();
    for (size_t i = 0; i < c.messages.size(); i++) {
        // Message numbers start at 1 and the table at 0: message 5 in Slovak is kMessages[4][1].
        const ShownBox& want = kMessages[c.messages[i] - 1][english ? 0 : 1];
        const FakeMessageBox& got = g_fake.boxes[i];
        EXPECT_EQ(got.owner, nullptr) << "message " << c.messages[i];
        EXPECT_EQ(got.caption, want.caption) << "message " << c.messages[i];
        EXPECT_EQ(got.text, want.text) << "message " << c.messages[i];
        EXPECT_EQ(got.type, want.type) << "message " << c.messages[i] << ": expected MB_OK with icon 0x" << std::hex
                                       << want.type << ", got 0x" << got.type;
    }
}

INSTANTIATE_TEST_SUITE_P(Display, FailureMessages,
                         ::testing::Combine(::testing::ValuesIn(kFailureCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<FailureCase, bool>>& info) {
                             // Joins case and language into names such as NoDeviceSlovak.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "English" : "Slovak");
                         });

TEST_F(DisplayTest, SceneFailureShowsWindowThenRemovesItBeforeMessage) {
    g_fakeScene.failConstructionAt = 1;
    ASSERT_EQ(Create(false), 0);
    std::vector<std::string> calls = CallsWithoutDefaults();
    // Without this guard, stepping back seven entries from the end of a shorter log would leave
    // the vector.
    ASSERT_GE(calls.size(), 7u);
    std::vector<std::string> tail(calls.end() - 7, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"SetForegroundWindow", "SetFocus", "Scene", "~Scene", "DestroyWindow",
                                              "UnregisterClassA DX", "MessageBoxA ERROR"}))
        << "got:\n"
        << Joined(calls);
    ASSERT_EQ(g_fakeScene.deletions.size(), 1u);
    // The snapshot taken on deletion still shows a device, so a Scene can release its resources
    // while the device that made them exists.
    EXPECT_NE(g_fakeScene.deletions[0].device, nullptr) << "expected the Scene deleted before its device";
}

// With nothing created, the class cannot be unregistered: DestroyDisplay shows message 8 and
// empties g_hinstance. This is the opposite of a successful teardown, which keeps it.
TEST_F(DisplayTest, UnregisterFailureEmptiesInstance) {
    // A later CreateDisplay then registers with the emptied instance.
    DestroyDisplay();
    EXPECT_EQ(g_hinstance, nullptr);
    // Drops the message from that first call, so the check at the end covers the later creation
    // and teardown alone.
    g_fake.boxes.clear();
    ASSERT_EQ(Create(false), 1);
    EXPECT_EQ(g_fake.registeredClass.hInstance, nullptr);
    Teardown();
    EXPECT_TRUE(g_fake.boxes.empty()) << "expected the class unregistered with the same empty instance";
}

}  // namespace
