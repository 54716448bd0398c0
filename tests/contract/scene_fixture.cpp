// The scene contract tests' set-up: recording device, fake Win32, globals and
// a temporary working directory with data files written by the tests.
#include "tests/contract/scene_fixture.h"

#include <sys/stat.h>

#include <cstring>

#include "globals/globals.h"
#include "tests/support/image_fixtures.h"

void SceneTest::SetUp() {
    ResetWin32();
    std::memset(&g_keys, 0, sizeof g_keys);
    g_config = AppConfig{800, 600, 32, false, 0, 0};
    g_english = 1;
    g_sceneFailed = 0;
    g_spinAngle = 0.0f;
    g_fogMode = 1;
    device = new RecordingDevice();
    g_device = device;
}

void SceneTest::ResetWin32() {
    ResetFakeWin32();
    // A window of 800 x 600 client pixels; the clocks stand still until a test moves them.
    g_fake.window = reinterpret_cast<HWND>(0x10010);
    g_fake.clientWidth = 800;
    g_fake.clientHeight = 600;
    g_fake.counterStep = 0;
    g_fake.millisStep = 0;
    g_hwnd = g_fake.window;
}

void SceneTest::TearDown() {
    DestroyScene();
    g_device = nullptr;
    if (device) {
        device->Release();
        device = nullptr;
    }
}

void SceneTest::WriteDataFiles(bool font, bool texture) {
    ASSERT_EQ(0, mkdir("data", 0755)) << "expected to create data/ in " << workDir.Path();
    if (font) {
        ASSERT_TRUE(WriteWholeFile("data/font.bmp", SolidBmp(32, 32, 0xFFFFFF)));
    }
    if (texture) {
        ASSERT_TRUE(WriteWholeFile("data/textura.JPG", SolidBmp(8, 8, 0x996633)));
    }
}

Scene* SceneTest::BuildScene() {
    scene = new Scene();
    return scene;
}

void SceneTest::DestroyScene() {
    delete scene;
    scene = nullptr;
}

void SceneTest::ClearLogs() {
    device->log.clear();
    device->worldHistory.clear();
    device->drawCount = 0;
    g_fake.calls.clear();
}
