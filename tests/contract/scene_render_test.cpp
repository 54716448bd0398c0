// One frame of Render against the recording device: the order of its steps,
// the per-frame states the held keys choose, the 64 world matrices and 384
// draws, the spin, the screenshot while F12 is held, and the overlay pass.
#include <cmath>
#include <cstring>

#include "globals/globals.h"
#include "overlay/bitmap_font.h"
#include "platform/d3dx8.h"
#include "scene/matrix.h"
#include "tests/contract/scene_fixture.h"

namespace {

const int kKeyL = 0x4C, kKeyP = 0x50, kKeyT = 0x54, kKeyF = 0x46, kKeyH = 0x48;

class SceneRender : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        WriteDataFiles();
        BuildScene();
        ASSERT_EQ(0, g_sceneFailed);
        sceneTex = device->NameOf(scene->sceneTexture.texture);
        fontTex = device->NameOf(scene->font->fontTexture.texture);
        cubeVb = device->NameOf(scene->cubeBuffer);
    }

    // One frame with exactly these keys held.
    void Frame(std::initializer_list<int> keys) {
        std::memset(&g_keys, 0, sizeof g_keys);
        for (int key : keys) {
            g_keys.key[key] = 1;
        }
        ClearLogs();
        scene->Render();
    }

    // The calls between BeginScene and the stream source: the key-chosen states.
    std::vector<std::string> StateSection() const {
        std::vector<std::string> section;
        bool in = false;
        for (const std::string& line : device->log) {
            if (line == "BeginScene") {
                in = true;
            } else if (line.rfind("SetStreamSource", 0) == 0) {
                break;
            } else if (in) {
                section.push_back(line);
            }
        }
        return section;
    }

    // The calls after the cubes: from the fog-off state to the end of the frame.
    std::vector<std::string> AfterCubes() const {
        std::vector<std::string> rest;
        bool in = false;
        for (const std::string& line : device->log) {
            in = in || line == "SetRenderState FOGENABLE FALSE";
            if (in) {
                rest.push_back(line);
            }
        }
        return rest;
    }

    int OverlayDraws() const {
        int n = 0;
        for (const std::string& line : AfterCubes()) {
            n += line.rfind("DrawPrimitive", 0) == 0;
        }
        return n;
    }

    std::vector<std::string> Textured() const {
        return {"SetTextureStageState 0 COLOROP D3DTOP_MODULATE", "SetTextureStageState 0 COLORARG1 D3DTA_TEXTURE",
                "SetTextureStageState 0 COLORARG2 D3DTA_CURRENT", "SetTexture 0 " + sceneTex};
    }

    std::string sceneTex, fontTex, cubeVb;
};

TEST_F(SceneRender, StepsInOrder) {
    Frame({});
    const std::vector<std::string>& log = device->log;
    std::vector<std::string> expected = {"Clear 0 D3DCLEAR_TARGET|D3DCLEAR_ZBUFFER 0xFF808080 1 0", "BeginScene",
                                         "SetRenderState LIGHTING FALSE", "SetRenderState FILLMODE D3DFILL_SOLID"};
    for (const std::string& line : Textured()) {
        expected.push_back(line);
    }
    const std::vector<std::string> tail = {"SetRenderState FOGENABLE TRUE", "SetRenderState FOGTABLEMODE D3DFOG_EXP",
                                           "SetStreamSource 0 " + cubeVb + " 32",
                                           "SetVertexShader D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    for (int cube = 0; cube < 64; ++cube) {
        expected.push_back("SetTransform D3DTS_WORLD");
        for (int start = 0; start < 24; start += 4) {
            expected.push_back("DrawPrimitive D3DPT_TRIANGLESTRIP " + std::to_string(start) + " 2");
        }
    }
    expected.push_back("SetRenderState FOGENABLE FALSE");
    expected.push_back("SetRenderState LIGHTING FALSE");
    ASSERT_GT(log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(expected[i], log[i]) << "call " << i;
    }
    // Then the overlay pass: the font's Begin binds its atlas first, the rate text
    // ("0." before the meter has a rate) is drawn, and the frame ends.
    EXPECT_EQ("SetTexture 0 " + fontTex, log[expected.size()]) << "overlay pass should start with the font's Begin";
    EXPECT_STREQ("0.", scene->rateText);
    EXPECT_EQ(2, OverlayDraws());
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ("EndScene", log[log.size() - 2]);
    EXPECT_EQ("Present", log[log.size() - 1]);
    EXPECT_EQ(1u, device->Calls("BeginScene").size());
    EXPECT_TRUE(device->Calls("GetDisplayMode").empty()) << "no screenshot without F12";
    EXPECT_EQ(0u, device->renderState[D3DRS_FOGENABLE]);
    EXPECT_EQ(0u, device->renderState[D3DRS_LIGHTING]);
    // The camera reads and recentres the cursor once; the meter reads the clock twice.
    int cursorReads = 0, cursorSets = 0, clockReads = 0;
    for (const std::string& call : g_fake.calls) {
        cursorReads += call == "GetCursorPos";
        cursorSets += call == "SetCursorPos 400 300";
        clockReads += call == "QueryPerformanceCounter";
    }
    EXPECT_EQ(1, cursorReads);
    EXPECT_EQ(1, cursorSets);
    EXPECT_EQ(2, clockReads);
}

struct StateCase {
    const char* name;
    std::vector<int> keys;
    int fogModeBefore;
    std::vector<std::string> lighting, fill;  // the first lines of the section
    bool textured;
    std::vector<std::string> fog;
    int fogModeAfter;
};

TEST_F(SceneRender, HeldKeysChooseTheFrameStates) {
    const std::vector<std::string> lit = {"SetRenderState LIGHTING TRUE"}, unlit = {"SetRenderState LIGHTING FALSE"};
    const std::vector<std::string> solid = {"SetRenderState FILLMODE D3DFILL_SOLID"},
                                   wire = {"SetRenderState FILLMODE D3DFILL_WIREFRAME"};
    auto fogOn = [](const std::string& mode) {
        return std::vector<std::string>{"SetRenderState FOGENABLE TRUE", "SetRenderState FOGTABLEMODE " + mode};
    };
    const std::vector<std::string> fogExp = fogOn("D3DFOG_EXP"), fogExp2 = fogOn("D3DFOG_EXP2"),
                                   fogLinear = fogOn("D3DFOG_LINEAR");
    const std::vector<std::string> fogOff = {"SetRenderState FOGTABLEMODE D3DFOG_NONE"};
    const StateCase cases[] = {
        {"nothing held", {}, 1, unlit, solid, true, fogExp, 1},
        {"L lights", {kKeyL}, 1, lit, solid, true, fogExp, 1},
        {"P wireframe", {kKeyP}, 1, unlit, wire, true, fogExp, 1},
        {"T untextured", {kKeyT}, 1, unlit, solid, false, fogExp, 1},
        {"F no fog", {kKeyF}, 1, unlit, solid, true, fogOff, 1},
        {"2 exponential squared", {'2'}, 1, unlit, solid, true, fogExp2, 2},
        {"3 linear", {'3'}, 1, unlit, solid, true, fogLinear, 3},
        {"1 exponential", {'1'}, 3, unlit, solid, true, fogExp, 1},
        {"1 beats 3", {'1', '3'}, 2, unlit, solid, true, fogExp, 1},
        {"2 beats 3", {'2', '3'}, 1, unlit, solid, true, fogExp2, 2},
        {"the equation stays after release", {}, 2, unlit, solid, true, fogExp2, 2},
        {"F with 2: no fog, equation chosen", {kKeyF, '2'}, 1, unlit, solid, true, fogOff, 2},
        {"any other equation value is linear", {}, 7, unlit, solid, true, fogLinear, 7},
        {"all toggles", {kKeyL, kKeyP, kKeyT, kKeyF}, 1, lit, wire, false, fogOff, 1},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_fogMode = c.fogModeBefore;
        std::memset(&g_keys, 0, sizeof g_keys);
        for (int key : c.keys) {
            g_keys.key[key] = 1;
        }
        ClearLogs();
        scene->Render();
        std::vector<std::string> expected = c.lighting;
        expected.insert(expected.end(), c.fill.begin(), c.fill.end());
        const std::vector<std::string> texturing =
            c.textured ? Textured() : std::vector<std::string>{"SetTextureStageState 0 COLOROP D3DTOP_DISABLE"};
        expected.insert(expected.end(), texturing.begin(), texturing.end());
        expected.insert(expected.end(), c.fog.begin(), c.fog.end());
        EXPECT_EQ(expected, StateSection());
        EXPECT_EQ(c.fogModeAfter, g_fogMode);
        EXPECT_EQ(1, g_english);
        for (int key : c.keys) {
            EXPECT_EQ(1, g_keys.key[key]) << "entry " << key << " should stay set";
        }
        // Fog and lighting are off after the cubes, whatever the keys.
        const std::vector<std::string> after = AfterCubes();
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ("SetRenderState LIGHTING FALSE", after[1]);
    }
}

TEST_F(SceneRender, CtrlLSwitchesTheLanguageOnceAndDrawsUnlit) {
    Frame({VK_CONTROL, kKeyL});
    EXPECT_EQ(0, g_english);
    EXPECT_EQ(0, g_keys.key[kKeyL]) << "the L entry is cleared when used";
    ASSERT_FALSE(StateSection().empty());
    EXPECT_EQ("SetRenderState LIGHTING FALSE", StateSection()[0]) << "unlit although L is down";

    // L still physically down, no new key-down: nothing flips, still unlit.
    ClearLogs();
    scene->Render();
    EXPECT_EQ(0, g_english);
    EXPECT_EQ("SetRenderState LIGHTING FALSE", StateSection()[0]);

    // A key repeat with Ctrl held flips again; with Ctrl released, L lights.
    Frame({VK_CONTROL, kKeyL});
    EXPECT_EQ(1, g_english);
    Frame({kKeyL});
    EXPECT_EQ(1, g_english);
    EXPECT_EQ("SetRenderState LIGHTING TRUE", StateSection()[0]);
}

TEST_F(SceneRender, HelpWhileHHeldInTheFramesLanguage) {
    Frame({});
    const int rateOnly = OverlayDraws();
    Frame({kKeyH});
    const int english = OverlayDraws();
    g_english = 0;
    Frame({kKeyH});
    const int slovak = OverlayDraws();
    EXPECT_GT(english, rateOnly + 200) << "the help is a few hundred characters";
    EXPECT_NE(english, slovak) << "expected the two languages' help to differ";
    // Ctrl+L flips the language before the help is drawn, in the same frame.
    g_english = 1;
    Frame({kKeyH, VK_CONTROL, kKeyL});
    EXPECT_EQ(0, g_english);
    EXPECT_EQ(slovak, OverlayDraws());
    Frame({});
    EXPECT_EQ(rateOnly, OverlayDraws()) << "help gone once H is released";
}

// World = Ry(a) . T(x, y, z) . View for each cell, in loop order: x outermost
// from -6, then y from -2, z innermost from -4 toward -32.
void CellOf(int index, float* x, float* y, float* z) {
    *x = -6.0f + 4.0f * float(index / 16);
    *y = -2.0f + 4.0f * float(index / 8 % 2);
    *z = -4.0f - 4.0f * float(index % 8);
}

TEST_F(SceneRender, WorldMatricesFromTheStartPoseInLoopOrder) {
    g_spinAngle = 29.55f;  // becomes 30 with the first frame's 0.005 s
    Frame({});
    ASSERT_GE(device->worldHistory.size(), 64u);
    const float a = g_spinAngle * kDegToRad;
    EXPECT_NEAR(30.0f, g_spinAngle, 1e-5);
    const float c = std::cos(a), s = std::sin(a);
    // The start view is T(0, 0, -7) . S, so World's rows come out as below.
    for (int i = 0; i < 64; ++i) {
        float x, y, z;
        CellOf(i, &x, &y, &z);
        SCOPED_TRACE(testing::Message() << "cube " << i << " at (" << x << ", " << y << ", " << z << ")");
        const float want[4][4] = {{c, 0, s, 0}, {0, 1, 0, 0}, {s, 0, -c, 0}, {x, y, 7 - z, 1}};
        const D3DMATRIX& got = device->worldHistory[i];
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(want[r][k], got.m[r][k], 1e-5) << "row " << r + 1 << " column " << k + 1;
            }
        }
    }
    EXPECT_EQ(384, device->drawCount - OverlayDraws());
}

TEST_F(SceneRender, WorldMatricesFoldInTheCameraAndTheSpin) {
    scene->pitch = 20;
    scene->yaw = 30;
    scene->position[0] = 1;
    scene->position[1] = 2;
    scene->position[2] = 3;
    g_spinAngle = 1000.0f;
    Frame({});
    ASSERT_GE(device->worldHistory.size(), 64u);
    const D3DMATRIX view = scene->BuildViewMatrix();
    const float a = g_spinAngle * kDegToRad;
    for (int i = 0; i < 64; ++i) {
        float x, y, z;
        CellOf(i, &x, &y, &z);
        const D3DMATRIX want = MatrixMultiply(MatrixMultiply(MatrixRotationY(a), MatrixTranslation(x, y, z)), view);
        const D3DMATRIX& got = device->worldHistory[i];
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(want.m[r][k], got.m[r][k], 2e-5) << "cube " << i << " row " << r + 1 << " column " << k + 1;
            }
        }
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(0, std::memcmp(&identity, &device->view, sizeof identity)) << "the device's view stays the identity";
}

TEST_F(SceneRender, SpinAdvancesByThePreviousFramesTime) {
    g_fake.counter += 100000;  // this frame lasts 0.1 s
    Frame({});
    EXPECT_NEAR(0.45f, g_spinAngle, 1e-6) << "the first frame turns by 0.005 s x 90";
    EXPECT_NEAR(0.1f, scene->frameTime, 1e-6);
    Frame({});
    EXPECT_NEAR(9.45f, g_spinAngle, 1e-5) << "the second frame turns by the first one's 0.1 s";
    // The cubes of that frame were drawn with the advanced angle.
    EXPECT_NEAR(std::sin(9.45f * kDegToRad), device->worldHistory[0]._13, 1e-6);
}

// The angle stays within one turn, so that the step of a frame is never lost
// in the float's rounding: at 3e7 degrees (nine days of spinning) a float
// moves in steps of 2 degrees and an unwrapped angle stood still.
TEST_F(SceneRender, SpinStaysWithinOneTurnAndAHugeAngleStillAdvances) {
    g_spinAngle = 359.8f;
    Frame({});
    EXPECT_NEAR(0.25f, g_spinAngle, 1e-4) << "359.8 + 0.45 wraps to 0.25";

    g_spinAngle = 3.0e7f;
    g_fake.counter += 100000;  // this frame lasts 0.1 s: the next one turns by 9 degrees
    Frame({});
    const float first = g_spinAngle;
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 360.0f);
    for (int frame = 0; frame < 3; ++frame) {
        const float before = g_spinAngle;
        const float step = scene->frameTime * 90.0f;
        ASSERT_GT(step, 0.0f);
        g_fake.counter += 100000;
        Frame({});
        EXPECT_NEAR(std::fmod(before + step, 360.0f), g_spinAngle, 1e-4) << "frame " << frame;
        EXPECT_NEAR(std::sin(g_spinAngle * kDegToRad), device->worldHistory[0]._13, 1e-5) << "drawn at the new angle";
    }
    EXPECT_NE(first, g_spinAngle);
}

TEST_F(SceneRender, ScreenshotEveryFrameWhileF12IsHeld) {
    for (int i = 0; i < 3; ++i) {
        Frame({VK_F12});
        EXPECT_EQ(1, g_keys.key[VK_F12]) << "the F12 entry stays set";
        // After the cubes and the fog and lighting switch, before the overlay.
        const std::vector<std::string> after = AfterCubes();
        ASSERT_GE(after.size(), 3u);
        EXPECT_EQ("GetDisplayMode", after[2]);
        EXPECT_EQ(1u, device->Calls("CreateImageSurface").size());
    }
    EXPECT_TRUE(FileExists("screen000.bmp"));
    EXPECT_TRUE(FileExists("screen001.bmp"));
    EXPECT_TRUE(FileExists("screen002.bmp"));
    EXPECT_FALSE(FileExists("screen003.bmp"));
    Frame({});
    EXPECT_TRUE(device->Calls("GetDisplayMode").empty());
    EXPECT_FALSE(FileExists("screen003.bmp"));
}

TEST_F(SceneRender, NoDeviceNoFrame) {
    const float spin = g_spinAngle;
    g_device = nullptr;
    std::memset(&g_keys, 0, sizeof g_keys);
    g_keys.key[VK_CONTROL] = 1;
    g_keys.key[kKeyL] = 1;
    g_keys.key[0x52] = 1;
    ClearLogs();
    scene->Render();
    g_device = device;
    EXPECT_TRUE(device->log.empty()) << "got " << device->log.size() << " device calls";
    EXPECT_TRUE(g_fake.calls.empty()) << "got " << g_fake.calls.size() << " Win32 calls";
    EXPECT_EQ(1, g_english);
    EXPECT_EQ(1, g_keys.key[kKeyL]);
    EXPECT_EQ(1, g_keys.key[0x52]);
    EXPECT_EQ(spin, g_spinAngle);
}

}  // namespace
