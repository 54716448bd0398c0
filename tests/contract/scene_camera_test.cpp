// The camera against the fake Win32: held keys, mouse motion and frame time
// in, the new pose and the recentred cursor out; the view matrix against its
// written-out form and against the direction the camera moves.
#include <cmath>
#include <cstring>

#include "globals/globals.h"
#include "scene/matrix.h"
#include "tests/contract/scene_fixture.h"

namespace {

// The tests build a Scene, force a pose on it, feed it held keys, cursor motion and a frame time,
// and compare what UpdateCamera and BuildViewMatrix make of them. Pose holds angles in degrees and
// a position in world units; pitch grows downwards and yaw to the right. UpdateCamera changes the
// Scene's pose in place and puts the cursor back at the centre, so inputs have to be set again
// before a further independent call. BuildViewMatrix is checked against a second formula and
// against the movement, which ties the two methods to the same axes.
struct Pose {
    float pitch, yaw, x, y, z;
};

// Only the pose is replaced; frame time, keys and cursor keep their values, so callers set those
// themselves.
void Place(Scene* scene, const Pose& p) {
    scene->pitch = p.pitch;
    scene->yaw = p.yaw;
    scene->position[0] = p.x;
    scene->position[1] = p.y;
    scene->position[2] = p.z;
}

// The expected value is a whole pose, so a case also fails when an axis it does not mention has
// moved.
struct CameraCase {
    const char* name;
    std::vector<int> keys;
    int mouseX, mouseY;  // motion since the cursor was centred
    float frameTime;
    Pose start, expected;
};

const int kUp = VK_UP, kDown = VK_DOWN, kLeft = VK_LEFT, kRight = VK_RIGHT;
// Letter keys use their uppercase character code as virtual key code, hence 0x52 for R.
const int kPgUp = VK_PRIOR, kPgDn = VK_NEXT, kShift = VK_SHIFT, kR = 0x52;
const int kLButton = VK_LBUTTON, kRButton = VK_RBUTTON;
// This is also the pose that R restores, 7 units along +z with the view towards -z.
const Pose kStart = {0, 0, 0, 0, 7};

using SceneCamera = SceneTest;

// Moving uses the yaw from before the frame's turn: the R case ends at yaw 7.5 but with x still 0
// and z at 7 - 2.5 = 4.5, while turning first would have given x about 0.33. Pitch is clamped
// after the input is added, as with -80 - 30 = -110, which becomes -90.
TEST_F(SceneCamera, KeysMouseAndFrameTimeMoveAndTurn) {
    // frameTime 0.1: step 2.5 units (0.5 with Shift), key turning 7.5 degrees (1.5).
    const CameraCase cases[] = {
        {"nothing held", {}, 0, 0, 0.1f, kStart, kStart},
        {"up moves forward 25 units/s", {kUp}, 0, 0, 0.1f, kStart, {0, 0, 0, 0, 4.5f}},
        {"left button moves forward", {kLButton}, 0, 0, 0.1f, kStart, {0, 0, 0, 0, 4.5f}},
        {"up and left button move once", {kUp, kLButton}, 0, 0, 0.1f, kStart, {0, 0, 0, 0, 4.5f}},
        {"down and right button move back once", {kDown, kRButton}, 0, 0, 0.1f, kStart, {0, 0, 0, 0, 9.5f}},
        {"up and down cancel", {kUp, kDown}, 0, 0, 0.1f, {20, 30, 1, 2, 3}, {20, 30, 1, 2, 3}},
        {"shift slows moving to 5 units/s", {kUp, kShift}, 0, 0, 0.1f, kStart, {0, 0, 0, 0, 6.5f}},
        {"forward at yaw 90 goes along +x", {kUp}, 0, 0, 0.1f, {0, 90, 0, 0, 7}, {0, 90, 2.5f, 0, 7}},
        {"right turns 75 deg/s", {kRight}, 0, 0, 0.1f, kStart, {0, 7.5f, 0, 0, 7}},
        {"shift turns 15 deg/s", {kRight, kShift}, 0, 0, 0.1f, kStart, {0, 1.5f, 0, 0, 7}},
        {"left turns left", {kLeft}, 0, 0, 0.1f, kStart, {0, -7.5f, 0, 0, 7}},
        {"right beats left", {kRight, kLeft}, 0, 0, 0.1f, kStart, {0, 7.5f, 0, 0, 7}},
        {"page down looks down", {kPgDn}, 0, 0, 0.1f, kStart, {7.5f, 0, 0, 0, 7}},
        {"page up looks up", {kPgUp}, 0, 0, 0.1f, kStart, {-7.5f, 0, 0, 0, 7}},
        {"page down beats page up", {kPgDn, kPgUp}, 0, 0, 0.1f, kStart, {7.5f, 0, 0, 0, 7}},
        {"mouse 0.1 deg per pixel", {}, 50, -20, 0.1f, kStart, {-2, 5, 0, 0, 7}},
        {"mouse ignores frame time and shift", {kShift}, 50, 20, 2.0f, kStart, {2, 5, 0, 0, 7}},
        {"arrow beats the mouse on yaw only", {kRight}, 50, 20, 0.1f, kStart, {2, 7.5f, 0, 0, 7}},
        {"page key beats the mouse on pitch only", {kPgUp}, 50, 20, 0.1f, kStart, {-7.5f, 5, 0, 0, 7}},
        {"pitch 90 stays", {}, 0, 0, 0.1f, {90, 0, 0, 0, 7}, {90, 0, 0, 0, 7}},
        {"pitch -90 stays", {}, 0, 0, 0.1f, {-90, 0, 0, 0, 7}, {-90, 0, 0, 0, 7}},
        {"pitch 90.5 clamps to 90", {}, 0, 0, 0.1f, {90.5f, 0, 0, 0, 7}, {90, 0, 0, 0, 7}},
        {"pitch -90.5 clamps to -90", {}, 0, 0, 0.1f, {-90.5f, 0, 0, 0, 7}, {-90, 0, 0, 0, 7}},
        {"turning past 90 clamps", {kPgDn}, 0, 0, 0.1f, {85, 0, 0, 0, 7}, {90, 0, 0, 0, 7}},
        {"turning past -90 clamps", {}, 0, -300, 0.1f, {-80, 0, 0, 0, 7}, {-90, 0, 0, 0, 7}},
        {"yaw 720 stays", {}, 0, 0, 0.1f, {0, 720, 0, 0, 7}, {0, 720, 0, 0, 7}},
        {"yaw is not wrapped", {kRight}, 0, 0, 0.1f, {0, 715, 0, 0, 7}, {0, 722.5f, 0, 0, 7}},
        {"at pitch 90 forward goes straight down", {kUp}, 0, 0, 0.1f, {90, 30, 1, 2, 3}, {90, 30, 1, -0.5f, 3}},
        {"R resets, then the frame moves on", {kR, kUp, kRight}, 0, 0, 0.1f, {30, 40, 5, 5, 5}, {0, 7.5f, 0, 0, 4.5f}},
        {"pause: one frame of 2 s moves 50 units", {kDown}, 0, 0, 2.0f, kStart, {0, 0, 0, 0, 57}},
    };
    WriteDataFiles();
    BuildScene();
    ASSERT_EQ(0, g_sceneFailed);
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys left down by the case before would otherwise act in this one.
        std::memset(&g_keys, 0, sizeof g_keys);
        for (int key : c.keys) {
            g_keys.key[key] = 1;
        }
        Place(scene, c.start);
        scene->frameTime = c.frameTime;
        // The centre of the screen; the fake adds the motion when the cursor is read, so a motion
        // of 50 is seen as x 450 and turns by 5 degrees.
        g_fake.cursor = {400, 300};
        g_fake.motionX = c.mouseX;
        g_fake.motionY = c.mouseY;
        // Construction moves and hides the cursor too, and those calls must not appear in the
        // exact list compared below.
        g_fake.calls.clear();

        scene->UpdateCamera();

        const float tol = 2e-5f;
        EXPECT_NEAR(c.expected.pitch, scene->pitch, tol) << "pitch";
        EXPECT_NEAR(c.expected.yaw, scene->yaw, tol) << "yaw";
        EXPECT_NEAR(c.expected.x, scene->position[0], tol) << "x";
        EXPECT_NEAR(c.expected.y, scene->position[1], tol) << "y";
        EXPECT_NEAR(c.expected.z, scene->position[2], tol) << "z";
        // UpdateCamera clears the R entry itself, so one key press gives one reset and does not
        // pin the pose frame after frame.
        EXPECT_EQ(0, g_keys.key[kR]) << "R entry left set";
        EXPECT_EQ(400 + c.mouseX, scene->cursor.x);
        EXPECT_EQ(300 + c.mouseY, scene->cursor.y);
        // One read followed by one recentring: in the opposite order the motion would be lost
        // before it was measured.
        const std::vector<std::string> expectedCalls = {"GetCursorPos", "SetCursorPos 400 300"};
        EXPECT_EQ(expectedCalls, g_fake.calls);
    }
}

TEST_F(SceneCamera, CursorPinnedToTheScreenCentreOfTheSettings) {
    WriteDataFiles();
    // The settings must be in place before BuildScene, because construction already centres the
    // cursor: 1366 / 2 = 683 and 768 / 2 = 384.
    g_config.width = 1366;
    g_config.height = 768;
    g_fake.clientWidth = 300;  // the window's own size plays no part
    g_fake.clientHeight = 200;
    BuildScene();
    EXPECT_EQ(683, g_fake.cursor.x);
    EXPECT_EQ(384, g_fake.cursor.y);
    // The first frame counts only the motion since the construction centred the cursor.
    g_fake.motionX = 10;
    scene->UpdateCamera();
    EXPECT_NEAR(1.0f, scene->yaw, 1e-6);
    EXPECT_EQ(683, g_fake.cursor.x);
    EXPECT_EQ(384, g_fake.cursor.y);
    // Motion is relative to the centre point, wherever the cursor was read.
    g_fake.cursor = {700, 380};
    scene->UpdateCamera();
    // The cursor is 17 pixels right of 683 and 4 above 384, so yaw grows from 1.0 by 1.7 and pitch
    // falls by 0.4. The earlier motion of 10 is used up and not counted again.
    EXPECT_NEAR(2.7f, scene->yaw, 1e-5);
    EXPECT_NEAR(-0.4f, scene->pitch, 1e-5);
}

// The view matrix written out from the pose.
D3DMATRIX WrittenOutView(const Pose& p) {
    const float yaw = p.yaw * kDegToRad, pitch = p.pitch * kDegToRad;
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    D3DMATRIX v = {};
    // Rows are the world axes in view space, and columns are the camera's right, up and forward
    // directions in the world. At yaw and pitch 0 forward is (0, 0, -1), so the matrix turns a
    // right-handed world into the left-handed view that looks along +z.
    const float rows[3][3] = {{cy, sy * sp, sy * cp}, {0, cp, -sp}, {sy, -cy * sp, -cy * cp}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            v.m[i][j] = rows[i][j];
        }
    }
    for (int j = 0; j < 3; ++j) {
        // Row vectors are used, so the translation sits in the fourth row: minus the position
        // projected on each camera axis. For position (0, 0, 7) and no turning the last entry is
        // -(7 * -1) = 7.
        v.m[3][j] = -(p.x * rows[0][j] + p.y * rows[1][j] + p.z * rows[2][j]);
    }
    v._44 = 1;
    return v;
}

// The list includes the pitch limit of 90 and yaws of 720 and 1000, since yaw is never wrapped.
const Pose kViewPoses[] = {
    {0, 0, 0, 0, 7}, {45, 30, 1, 2, 3}, {-80, -120, -4, 0.5f, 10}, {90, 720, 0, -3, -20}, {12.5f, 1000, 6, 6, 6},
};

TEST_F(SceneCamera, ViewMatrixMatchesItsWrittenOutForm) {
    WriteDataFiles();
    BuildScene();
    for (const Pose& p : kViewPoses) {
        SCOPED_TRACE(testing::Message() << "pitch " << p.pitch << " yaw " << p.yaw);
        Place(scene, p);
        const D3DMATRIX got = scene->BuildViewMatrix();
        const D3DMATRIX want = WrittenOutView(p);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                EXPECT_NEAR(want.m[i][j], got.m[i][j], 1e-5) << "row " << i + 1 << " column " << j + 1;
            }
        }
    }
    // The start pose sees the world origin 7 units straight ahead.
    Place(scene, kStart);
    const D3DMATRIX v = scene->BuildViewMatrix();
    // Exact comparison works here because sine and cosine of 0 are exact.
    EXPECT_TRUE(v._41 == 0 && v._42 == 0 && v._43 == 7)
        << "expected (0, 0, 7), got (" << v._41 << ", " << v._42 << ", " << v._43 << ")";
}

TEST_F(SceneCamera, ForwardIsTheViewDirection) {
    WriteDataFiles();
    BuildScene();
    g_keys.key[VK_UP] = 1;
    for (const Pose& p : kViewPoses) {
        SCOPED_TRACE(testing::Message() << "pitch " << p.pitch << " yaw " << p.yaw);
        Place(scene, p);
        // 0.2 seconds at 25 units per second.
        scene->frameTime = 0.2f;  // step 5
        g_fake.cursor = {400, 300};
        // The matrix has to be taken before UpdateCamera changes the pose, so that it describes
        // the view the step starts from.
        const D3DMATRIX v = scene->BuildViewMatrix();
        scene->UpdateCamera();
        const float d[3] = {scene->position[0] - p.x, scene->position[1] - p.y, scene->position[2] - p.z};
        // The displacement as a direction in view space (rotation part only).
        float out[3];
        for (int j = 0; j < 3; ++j) {
            // Row 4 is left out because a direction must not be translated. A pure forward step of
            // 5 comes out as (0, 0, 5) in view space.
            out[j] = d[0] * v.m[0][j] + d[1] * v.m[1][j] + d[2] * v.m[2][j];
        }
        EXPECT_NEAR(0, out[0], 2e-5);
        EXPECT_NEAR(0, out[1], 2e-5);
        EXPECT_NEAR(5, out[2], 2e-5);
    }
}

}  // namespace
