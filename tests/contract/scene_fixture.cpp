// The scene contract tests' set-up: recording device, fake Win32, globals and
// a temporary working directory with data files written by the tests.
#include "tests/contract/scene_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "globals/globals.h"
#include "screenshot/screenshot.h"

TempWorkDir::TempWorkDir()
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
        previous = cwd;
    }
    char pattern[] = "/tmp/korvalen-scene-XXXXXX";
    if (mkdtemp(pattern)) {
        path = pattern;
        if (chdir(path.c_str()) != 0) {
            path.clear();
        }
    }
}

TempWorkDir::~TempWorkDir()
{
    if (!previous.empty() && chdir(previous.c_str()) != 0) {
        std::perror("chdir back");
    }
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

int WriteSolidBmp(const char* path, int width, int height, uint32_t rgb)
{
    std::vector<uint8_t> pixels(size_t(4) * width * height);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(rgb);
        pixels[i + 1] = uint8_t(rgb >> 8);
        pixels[i + 2] = uint8_t(rgb >> 16);
        pixels[i + 3] = 0xFF;
    }
    std::vector<uint8_t> image(BmpRowStride(width) * height);
    ConvertRowsToBmp(pixels.data(), width, height, 4 * width, image.data());
    uint8_t headers[54];
    EncodeBmpHeaders(width, height, headers);
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        return 0;
    }
    bool ok = std::fwrite(headers, 1, 54, file) == 54 &&
              std::fwrite(image.data(), 1, image.size(), file) == image.size();
    return (std::fclose(file) == 0 && ok) ? 1 : 0;
}

std::vector<uint8_t> ReadFileBytes(const char* path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        return bytes;
    }
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return bytes;
}

bool FileExists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

void SceneTest::SetUp()
{
    ASSERT_FALSE(workDir.Path().empty()) << "expected a temporary working directory";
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

void SceneTest::ResetWin32()
{
    ResetFakeWin32();
    // A window of 800 x 600 client pixels; the clocks stand still until a test moves them.
    g_fake.window = reinterpret_cast<HWND>(0x10010);
    g_fake.clientWidth = 800;
    g_fake.clientHeight = 600;
    g_fake.counterStep = 0;
    g_fake.millisStep = 0;
    g_hwnd = g_fake.window;
}

void SceneTest::TearDown()
{
    DestroyScene();
    g_device = nullptr;
    if (device) {
        device->Release();
        device = nullptr;
    }
}

void SceneTest::WriteDataFiles(bool font, bool texture)
{
    ASSERT_EQ(0, mkdir("data", 0755)) << "expected to create data/ in " << workDir.Path();
    if (font) {
        ASSERT_EQ(1, WriteSolidBmp("data/font.bmp", 32, 32, 0xFFFFFF));
    }
    if (texture) {
        ASSERT_EQ(1, WriteSolidBmp("data/textura.JPG", 8, 8, 0x996633));
    }
}

Scene* SceneTest::BuildScene()
{
    scene = new Scene();
    return scene;
}

void SceneTest::DestroyScene()
{
    delete scene;
    scene = nullptr;
}

void SceneTest::ClearLogs()
{
    device->log.clear();
    device->worldHistory.clear();
    device->drawCount = 0;
    g_fake.calls.clear();
}

std::vector<std::string> SceneTest::LogFrom(const std::string& first) const
{
    for (size_t i = 0; i < device->log.size(); ++i) {
        if (device->log[i] == first) {
            return std::vector<std::string>(device->log.begin() + long(i), device->log.end());
        }
    }
    return {};
}
