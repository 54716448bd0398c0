// The Scene's construction and destruction against the recording device and
// the fake Win32: the fixed state table, the projection's source, the cube
// mesh, the failures that stop it, and the balanced release.
#include <cmath>
#include <cstring>

#include "globals/globals.h"
#include "overlay/bitmap_font.h"
#include "tests/contract/scene_fixture.h"

namespace {

// Construction runs against the recording device and the fake Win32, and the tests compare the
// call order, the stored states and the Scene's fields. The order is fixed: states, cube buffer,
// font, then cube texture; a failing step raises g_sceneFailed and the steps after it are skipped.
// DestroyScene has to release the device objects and balance the cursor count after a full or a
// stopped construction. Direct3D passes float render states as raw DWORD bits, and this helper
// copies those bits back into a float without a numeric conversion.
float BitsToFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Whole lines are compared, so a longer line that merely starts with the text is not counted.
int CountLines(const std::vector<std::string>& log, const std::string& line) {
    int n = 0;
    for (const std::string& l : log) {
        n += l == line;
    }
    return n;
}

// Returns the first match, or -1 when the line is absent. Callers must rule out -1 before
// comparing positions, because it would pass as earlier than any real call.
int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line) {
            return int(i);
        }
    }
    return -1;
}

using SceneConstruction = SceneTest;

TEST_F(SceneConstruction, FixedStatesInOrderThenTheCubeMesh) {
    WriteDataFiles();
    BuildScene();
    ASSERT_EQ(0, g_sceneFailed);

    // These are the first calls of the construction, in order; the font and texture calls that
    // follow are left out. The buffer size of 768 is 24 vertices of 32 bytes.
    const std::vector<std::string> expected = {
        "SetTransform D3DTS_PROJECTION",
        "SetRenderState CULLMODE D3DCULL_NONE",
        "SetRenderState ZENABLE D3DZB_TRUE",
        "SetRenderState ZFUNC D3DCMP_LESS",
        "SetTransform D3DTS_VIEW",
        "SetTransform D3DTS_WORLD",
        "SetMaterial",
        "SetLight 0",
        "LightEnable 0 TRUE",
        "SetRenderState AMBIENT 0x00202020",
        "SetRenderState FOGDENSITY 0.1",  // the float 0.1f exactly: the text reads back as its bits
        "SetRenderState FOGSTART 1",
        "SetRenderState FOGEND 30",
        "SetRenderState FOGCOLOR 0xFF808080",
        "SetRenderState FOGTABLEMODE D3DFOG_EXP",
        "CreateVertexBuffer 768 0 D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_TEX1 D3DPOOL_DEFAULT",
        "Lock vb1 0 768 0",
        "Unlock vb1",
    };
    // Fatal, because the loop reads the log by index and must not run past its end.
    ASSERT_GE(device->log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i], device->log[i]) << "call " << i;
    }

    // The comparison is by bytes, so even a negative zero would count as a difference.
    const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    EXPECT_EQ(0, std::memcmp(&identity, &device->view, sizeof identity)) << "view transform not the identity";
    const D3DMATERIAL8& m = device->material;
    // D3DMATERIAL8 is 17 floats: diffuse, ambient, specular and emissive with four each, then
    // power. The eight ones are diffuse and ambient.
    const float materialExpected[17] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(materialExpected, &m, sizeof materialExpected))
        << "material: expected diffuse and ambient white, the rest 0; got diffuse " << m.Diffuse.r << "," << m.Diffuse.g
        << "," << m.Diffuse.b << "," << m.Diffuse.a << " ambient " << m.Ambient.r << " power " << m.Power;
    const D3DLIGHT8& l = device->light0;
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, l.Type);
    EXPECT_TRUE(l.Diffuse.r == 1 && l.Diffuse.g == 1 && l.Diffuse.b == 1 && l.Diffuse.a == 1)
        << "light diffuse: expected white, got alpha " << l.Diffuse.a;
    EXPECT_TRUE(l.Specular.r == 0 && l.Specular.a == 0 && l.Ambient.r == 0 && l.Ambient.a == 0);
    EXPECT_TRUE(l.Position.x == 0 && l.Position.y == 0 && l.Position.z == 0);
    EXPECT_TRUE(l.Direction.x == 0 && l.Direction.y == 0 && l.Direction.z == 1)
        << "expected direction (0, 0, 1), got z " << l.Direction.z;
    EXPECT_EQ(1000.0f, l.Range);
    EXPECT_TRUE(l.Falloff == 0 && l.Attenuation0 == 0 && l.Attenuation1 == 0 && l.Attenuation2 == 0 && l.Theta == 0 &&
                l.Phi == 0);
    EXPECT_EQ(TRUE, device->light0Enabled);
    // Exact equality holds because the bits of 0.1f are stored unchanged.
    EXPECT_EQ(0.1f, BitsToFloat(device->renderState[D3DRS_FOGDENSITY]));
    EXPECT_EQ(0u, device->renderState[D3DRS_FOGENABLE]) << "fog enable is the frame's business";

    // Initial values of the fields.
    EXPECT_EQ(0.005f, scene->frameTime);
    EXPECT_EQ(0.0f, scene->displayRate);
    EXPECT_EQ(0.0f, scene->rateTime);
    EXPECT_EQ(0.0f, scene->rateFrames);
    EXPECT_EQ(0.0f, scene->pitch);
    EXPECT_EQ(0.0f, scene->yaw);
    EXPECT_TRUE(scene->position[0] == 0 && scene->position[1] == 0 && scene->position[2] == 7);
    EXPECT_NE(nullptr, scene->font);
    EXPECT_NE(nullptr, scene->sceneTexture.texture);
    // The cube's buffer is the first one created; the font's comes second.
    EXPECT_EQ(device->vertexBuffers[0], scene->cubeBuffer);
}

TEST_F(SceneConstruction, CursorCentredBeforeItIsHidden) {
    WriteDataFiles();
    // Odd sizes show the rounding: 1025 / 2 is 512 and 769 / 2 is 384.
    g_config.width = 1025;  // integer halves
    g_config.height = 769;
    BuildScene();
    EXPECT_EQ(512, scene->cursor.x);
    EXPECT_EQ(384, scene->cursor.y);
    const int set = IndexOf(g_fake.calls, "SetCursorPos 512 384");
    const int hide = IndexOf(g_fake.calls, "ShowCursor 0");
    ASSERT_GE(set, 0) << "expected SetCursorPos 512 384";
    ASSERT_GE(hide, 0) << "expected ShowCursor 0";
    EXPECT_LT(set, hide) << "cursor moved after it was hidden";
    EXPECT_EQ(1, CountLines(g_fake.calls, "ShowCursor 0"));
    // ShowCursor works on a counter, and the cursor is hidden while it is below 0. One hide takes
    // it from 0 to -1, and a second would need two calls to undo.
    EXPECT_EQ(-1, g_fake.cursorCount) << "expected the cursor hidden once";
}

// The cube mesh: 24 vertices, six faces of four, each on its face plane with
// the outward normal, wound counter-clockwise from outside, the whole texture
// once and unmirrored seen from outside.
TEST_F(SceneConstruction, CubeMeshFacesAreConsistent) {
    WriteDataFiles();
    BuildScene();
    ASSERT_FALSE(device->vertexBuffers.empty());
    const std::vector<uint8_t>& data = device->vertexBuffers[0]->data;
    // The size must be right before the memcpy below, which reads the whole vertex array from this
    // data.
    ASSERT_EQ(768u, data.size());
    CubeVertex v[24];
    std::memcpy(v, data.data(), sizeof v);

    // Face order is part of what is checked: face f uses vertices 4f to 4f + 3 and the normal in
    // row f.
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(testing::Message() << "face " << f);
        const CubeVertex* q = v + 4 * f;
        const float* n = normals[f];
        int uvSeen = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(q[i].nx == n[0] && q[i].ny == n[1] && q[i].nz == n[2]) << "normal of vertex " << i;
            // The dot product with the normal is the distance from the centre along it, so 1 puts
            // the vertex on its face plane. The next check makes it a corner, with each coordinate
            // 1 or -1.
            EXPECT_EQ(1.0f, q[i].x * n[0] + q[i].y * n[1] + q[i].z * n[2]) << "vertex " << i << " off its face";
            EXPECT_TRUE(std::fabs(q[i].x) == 1 && std::fabs(q[i].y) == 1 && std::fabs(q[i].z) == 1);
            EXPECT_TRUE((q[i].tu == 0 || q[i].tu == 1) && (q[i].tv == 0 || q[i].tv == 1));
            // Each texture corner sets its own bit, 2 * tu + tv: (0, 0) sets bit 0 and (1, 1) bit
            // 3. All four give 1 + 2 + 4 + 8 = 15, and a repeated corner leaves a bit missing.
            uvSeen |= 1 << int(q[i].tu * 2 + q[i].tv);
        }
        EXPECT_EQ(15, uvSeen) << "expected the four texture corners once each";
        // The strip covers the square: vertex 3 is opposite vertex 0.
        EXPECT_TRUE(q[3].x == q[1].x + q[2].x - q[0].x && q[3].y == q[1].y + q[2].y - q[0].y &&
                    q[3].z == q[1].z + q[2].z - q[0].z);
        const float e1[3] = {q[1].x - q[0].x, q[1].y - q[0].y, q[1].z - q[0].z};
        const float e2[3] = {q[2].x - q[0].x, q[2].y - q[0].y, q[2].z - q[0].z};
        // Cross product of the first triangle's edges. Edges (2, 0, 0) and (0, 2, 0) give (0, 0,
        // 4), which points along +z, so seen from that side the triangle runs counter-clockwise.
        const float c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        EXPECT_GT(c[0] * n[0] + c[1] * n[1] + c[2] * n[2], 0) << "first triangle not counter-clockwise outside";
        // Directions of growing tu (right on the image) and tv (down): right x down
        // points into the cube when the picture is seen unmirrored from outside.
        const float du1 = q[1].tu - q[0].tu, dv1 = q[1].tv - q[0].tv;
        const float du2 = q[2].tu - q[0].tu, dv2 = q[2].tv - q[0].tv;
        // The edges are combinations of the tu and tv directions, and this is the determinant of
        // that 2 x 2 system. It is 0 when the three texture points lie on a line, and then there
        // is nothing to solve.
        const float det = du1 * dv2 - du2 * dv1;
        ASSERT_NE(0, det);
        float t[3], b[3];
        for (int k = 0; k < 3; ++k) {
            // Solves for the directions in space along which tu and tv grow. With texture steps
            // (1, 0) and (0, 1) the determinant is 1 and the results are simply the two edges.
            t[k] = (e1[k] * dv2 - e2[k] * dv1) / det;
            b[k] = (e2[k] * du1 - e1[k] * du2) / det;
        }
        const float tb[3] = {t[1] * b[2] - t[2] * b[1], t[2] * b[0] - t[0] * b[2], t[0] * b[1] - t[1] * b[0]};
        EXPECT_LT(tb[0] * n[0] + tb[1] * n[1] + tb[2] * n[2], 0) << "texture mirrored on this face";
    }
}

TEST_F(SceneConstruction, ProjectionFromClientRectInWindowFromSettingsInFullScreen) {
    // The cotangent of half the 45-degree vertical field of view, 1 / tan(22.5 degrees).
    const float s = 2.4142136f;
    // In every row the size that must be ignored has another aspect than the expected one, so
    // reading the wrong source fails: the first row expects 1000 / 500 = 2, not 800 / 600.
    const struct {
        const char* name;
        bool fullscreen;
        int clientW, clientH, configW, configH;
        float aspect;
    } cases[] = {
        {"window", false, 1000, 500, 800, 600, 2.0f},
        {"window 800 x 600", false, 800, 600, 1280, 1024, 800.0f / 600.0f},
        {"full screen", true, 1000, 500, 1280, 1024, 1.25f},
    };
    WriteDataFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and client size are assigned before BuildScene, since construction computes the
        // projection from them.
        g_config.fullscreen = c.fullscreen;
        g_config.width = c.configW;
        g_config.height = c.configH;
        g_fake.clientWidth = c.clientW;
        g_fake.clientHeight = c.clientH;
        BuildScene();
        const D3DMATRIX& p = device->projection;
        EXPECT_NEAR(s / c.aspect, p._11, 2e-6);
        EXPECT_NEAR(s, p._22, 2e-6) << "vertical field of view must stay 45 degrees";
        // Together with _43 this fits a near plane at 0.1 and a far plane at 100: 100 / 99.9 =
        // 1.001001, and times -0.1 that is -0.1001001.
        EXPECT_NEAR(1.001001f, p._33, 2e-6);
        // A 1 here with a 0 in _44 makes w equal to the view depth, as a left-handed perspective
        // needs.
        EXPECT_EQ(1.0f, p._34);
        EXPECT_NEAR(-0.1001001f, p._43, 2e-7);
        EXPECT_EQ(0.0f, p._44);
        DestroyScene();
    }
}

TEST_F(SceneConstruction, ResizeChangesTheAspectOnlyAndHeightZeroDoesNotTrap) {
    WriteDataFiles();
    BuildScene();
    scene->SetPerspective(800, 0);  // minimised: infinite aspect, replaced on restore
    scene->SetPerspective(0, 0);
    // The result depends on this call alone: 2.4142136 / (800 / 600) = 1.8106601, with no trace of
    // the infinite or undefined aspect set before.
    scene->SetPerspective(800, 600);
    EXPECT_NEAR(1.8106601f, device->projection._11, 2e-6);
    EXPECT_NEAR(2.4142136f, device->projection._22, 2e-6);
    // Doubling the width halves _11 and leaves _22 alone.
    scene->SetPerspective(1600, 600);
    EXPECT_NEAR(0.9053301f, device->projection._11, 2e-6);
    EXPECT_NEAR(2.4142136f, device->projection._22, 2e-6);
}

// One row of the failure table. The three switch fields count calls from one, and 0 means that the
// device refuses nothing.
struct FailureCase {
    const char* name;
    bool fontFile, textureFile;
    int failCreateVertexBufferAt, failVertexBufferLockAt, failCreateTextureAt;
    bool cubeBufferKept;  // cubeBuffer non-null after construction
    int loads;            // texture loads tried: 0 none, 1 the font's, 2 font and cube texture
    bool fontMade;
};

TEST_F(SceneConstruction, FailuresRaiseTheFlagSkipTheRestAndReleaseEverything) {
    // A cube buffer failure stops everything after it, so no load is tried and no font exists. A
    // font failure still leaves a font object behind but skips the cube texture. Creation 3 is the
    // cube texture, because the font's load uses numbers 1 and 2.
    const FailureCase cases[] = {
        {"all present", true, true, 0, 0, 0, true, 2, true},
        {"cube buffer not created", true, true, 1, 0, 0, false, 0, false},
        {"cube buffer not locked", true, true, 0, 1, 0, true, 0, false},
        {"font.bmp missing", false, true, 0, 0, 0, true, 1, true},
        {"font buffer not created", true, true, 2, 0, 0, true, 1, true},
        {"font texture not created", true, true, 0, 0, 1, true, 1, true},
        {"textura.JPG missing", true, false, 0, 0, 0, true, 2, true},
        {"cube texture not created", true, true, 0, 0, 3, true, 2, true},  // the font's load made two
    };
    // The global pointer is cleared before the release, so it never points at a freed device.
    g_device = nullptr;
    device->Release();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The directory belongs to one pass of the loop, so a case with a missing file cannot find
        // the one written for an earlier case.
        TempWorkDir dir;  // a data/ of its own for each case
        WriteDataFiles(c.fontFile, c.textureFile);
        // A new device starts its call counters again, which keeps the failure numbers in the
        // table valid for every case.
        g_device = device = new RecordingDevice();
        device->failCreateVertexBufferAt = c.failCreateVertexBufferAt;
        device->failVertexBufferLockAt = c.failVertexBufferLockAt;
        device->failCreateTextureAt = c.failCreateTextureAt;
        // Construction raises this flag but does not clear it, so the previous case's failure
        // would carry over.
        g_sceneFailed = 0;
        ResetWin32();

        BuildScene();
        // The successful row is recognised by its name, so renaming it here or in the table
        // changes what is expected.
        const bool shouldFail = std::strcmp(c.name, "all present") != 0;
        EXPECT_EQ(shouldFail ? 1 : 0, g_sceneFailed);
        EXPECT_EQ(c.cubeBufferKept, scene->cubeBuffer != nullptr);
        // Every texture load sets the stage-0 mip filter first, even when it then fails.
        EXPECT_EQ(c.loads, CountLines(device->log, "SetTextureStageState 0 MIPFILTER D3DTEXF_LINEAR"))
            << "texture loads tried";
        EXPECT_EQ(c.fontMade, scene->font != nullptr);
        // The cube texture is the last step, so it exists exactly when nothing has failed.
        EXPECT_EQ(!shouldFail, scene->sceneTexture.texture != nullptr);
        // The cursor is hidden even when construction fails, so the destructor must show it again
        // in those cases too.
        EXPECT_EQ(-1, g_fake.cursorCount);

        DestroyScene();
        EXPECT_EQ(0, device->liveObjects) << "device objects left after the Scene was deleted";
        EXPECT_EQ(0, g_fake.cursorCount) << "ShowCursor not balanced";
        g_device = nullptr;
        device->Release();
        // The test has released this device itself, so the fixture's pointer must not keep its
        // address.
        device = nullptr;
    }
}

TEST_F(SceneConstruction, FlagStaysRaisedAndRebuildsHideTheCursorOnce) {
    WriteDataFiles();
    // All three rounds use the same device and cursor counter, so a leaked object or an unbalanced
    // hide would show up in the later rounds.
    for (int i = 0; i < 3; ++i) {
        BuildScene();
        EXPECT_EQ(0, g_sceneFailed);
        EXPECT_EQ(-1, g_fake.cursorCount) << "rebuild " << i;
        DestroyScene();
        EXPECT_EQ(0, g_fake.cursorCount) << "rebuild " << i;
        EXPECT_EQ(0, device->liveObjects) << "rebuild " << i;
    }
    // A flag raised before is never cleared: the texture is not even tried.
    g_sceneFailed = 1;
    // The three builds above logged mip filter lines of their own, which would spoil the count of
    // one below.
    device->log.clear();
    // The flag raised beforehand does not hold back the cube buffer or the font; it is checked
    // before the cube texture, so one load is logged and not two.
    BuildScene();
    EXPECT_EQ(1, g_sceneFailed);
    EXPECT_EQ(nullptr, scene->sceneTexture.texture);
    EXPECT_EQ(1, CountLines(device->log, "SetTextureStageState 0 MIPFILTER D3DTEXF_LINEAR"))
        << "only the font's load expected";
}

}  // namespace
