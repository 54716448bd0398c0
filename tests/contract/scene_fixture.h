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
#include "tests/support/files.h"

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

    TempWorkDir workDir{"korvalen-scene"};
    RecordingDevice* device = nullptr;
    Scene* scene = nullptr;
};
