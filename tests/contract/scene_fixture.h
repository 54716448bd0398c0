// Shared set-up of the scene contract tests: a recording device as g_device,
// the fake Win32 reset, the globals at their start values, and a temporary
// working directory holding small data files (or not, as a test asks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/scene.h"
#include "tests/fakes/fake_win32.h"
#include "tests/fakes/recording_device.h"

// A fresh directory under /tmp made the working directory; removed afterwards.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    const std::string& Path() const { return path; }

private:
    std::string path;
    std::string previous;
};

// Writes a 24-bit BMP of one colour (0xRRGGBB) to path; 1 on success.
int WriteSolidBmp(const char* path, int width, int height, uint32_t rgb);
// The whole content of a file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const char* path);
bool FileExists(const char* path);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The fake Win32 reset, with a window of 800 x 600 client pixels as g_hwnd.
    void ResetWin32();
    // Puts data/font.bmp and data/textura.JPG (a BMP by content) in the working directory.
    void WriteDataFiles(bool font = true, bool texture = true);
    // Builds the Scene as CreateDisplay does; the device log and the fake's calls
    // made by the construction stay in place.
    Scene* BuildScene();
    // Deletes the Scene if there is one.
    void DestroyScene();
    // Clears the device log and the fake's call list.
    void ClearLogs();
    // The log lines from the first one equal to `first` up to the end.
    std::vector<std::string> LogFrom(const std::string& first) const;

    TempWorkDir workDir;
    RecordingDevice* device = nullptr;
    Scene* scene = nullptr;
};
