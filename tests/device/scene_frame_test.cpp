// Whole frames on the real Direct3D 8 device (SDL's offscreen driver), on each
// pipeline: the display built by CreateDisplay in a window, frames drawn by
// the Scene at its start pose and read back from the front-buffer copy, then
// checked against a ray cast of the cube block: grey where no cube is, every
// cube pixel fogged by its depth, the texture on the faces, the frame rate
// and the help where their text cells lie. The shader pipeline's frames are
// the fixed function's.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "scene/scene.h"
#include "tests/device/pipeline_cases.h"
#include "tests/support/files.h"
#include "tests/support/pinned_libraries.h"
#include "tests/support/reference_images.h"

namespace {

const int kWidth = 800, kHeight = 600;
// CreateDisplay puts a window's client area at this screen point.
const int kClientX = 20, kClientY = 30;
const int kGrey = 128;  // clear and fog colour

int GreyDistance(Rgb c) { return std::abs(c.r - kGrey) + std::abs(c.g - kGrey) + std::abs(c.b - kGrey); }

bool Brighter(Rgb c, int by) { return c.r >= kGrey + by && c.g >= kGrey + by && c.b >= kGrey + by; }

// ---------------------------------------------------------------------------
// The scene at the start pose, traced through the pixel centres Direct3D uses:
// camera at (0, 0, 7) looking down -z, 45-degree vertical field of view, the
// 4 x 2 x 8 block of cubes of edge 2, unturned (spin angle 0).

struct Hit {
    int cube = -1;       // 0..63, -1 for the background
    int axis = -1;       // the face's axis: 0 x, 1 y, 2 z (the faces toward the camera)
    float depth = 0;     // view-space z, what table fog uses
    float u = 0, v = 0;  // on a z face: the point in the face, -1..1 across and up
};

struct Cell {
    float x, y, z;
};

std::vector<Cell> BlockCells() {
    std::vector<Cell> cells;
    for (float x : {-6.0f, -2.0f, 2.0f, 6.0f})
        for (float y : {-2.0f, 2.0f})
            for (float z = -4.0f; z > -32.1f; z -= 4.0f) cells.push_back({x, y, z});
    return cells;
}

class RayCast {
public:
    RayCast() : cells_(BlockCells()), hits_(size_t(kWidth) * kHeight) {
        const float yScale = 1.0f / std::tan(0.7853982f / 2);
        const float xScale = yScale / (float(kWidth) / kHeight);
        for (int j = 0; j < kHeight; ++j)
            for (int i = 0; i < kWidth; ++i) {
                // Direct3D samples pixel (i, j) at screen point (i, j).
                const float vx = (2.0f * i / kWidth - 1) / xScale, vy = (1 - 2.0f * j / kHeight) / yScale;
                hits_[size_t(j) * kWidth + i] = Trace(vx, vy);
            }
    }
    const Hit& At(int i, int j) const { return hits_[size_t(j) * kWidth + i]; }
    const Cell& CellOf(const Hit& hit) const { return cells_[size_t(hit.cube)]; }

    // (i, j) and every pixel within two of it show the same cube face: no edge nearby.
    bool Interior(int i, int j) const {
        return At(i, j).cube >= 0 && Uniform(i, j, false, [&](const Hit& h) { return SameFace(h, At(i, j)); });
    }
    // No cube within two pixels of (i, j); the frame's own edges included.
    bool ClearBackground(int i, int j) const {
        return Uniform(i, j, true, [](const Hit& h) { return h.cube < 0; });
    }

private:
    static bool SameFace(const Hit& a, const Hit& b) { return a.cube == b.cube && a.axis == b.axis; }

    bool Uniform(int i, int j, bool outside, const std::function<bool(const Hit&)>& same) const {
        for (int dj = -2; dj <= 2; ++dj)
            for (int di = -2; di <= 2; ++di) {
                const int x = i + di, y = j + dj;
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight ? !outside : !same(At(x, y))) return false;
            }
        return true;
    }

    // The ray (t vx, t vy, 7 - t), t being the view depth, against each box.
    Hit Trace(float vx, float vy) const {
        Hit best;
        for (size_t c = 0; c < cells_.size(); ++c) {
            const Cell& cell = cells_[c];
            float entry[3], exit[3];
            Slab(cell.x - 1, cell.x + 1, vx, &entry[0], &exit[0]);
            Slab(cell.y - 1, cell.y + 1, vy, &entry[1], &exit[1]);
            entry[2] = 6 - cell.z;
            exit[2] = 8 - cell.z;
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (entry[a] > entry[axis]) axis = a;
            const float near = entry[axis], far = std::min(exit[0], std::min(exit[1], exit[2]));
            if (near > far || (best.cube >= 0 && near >= best.depth)) continue;
            best.cube = int(c);
            best.axis = axis;
            best.depth = near;
            best.u = near * vx - cell.x;
            best.v = near * vy - cell.y;
        }
        return best;
    }
    static void Slab(float low, float high, float direction, float* entry, float* exit) {
        if (direction == 0) {
            const bool inside = low <= 0 && 0 <= high;
            *entry = inside ? -INFINITY : INFINITY;
            *exit = inside ? INFINITY : -INFINITY;
            return;
        }
        const float a = low / direction, b = high / direction;
        *entry = std::min(a, b);
        *exit = std::max(a, b);
    }

    std::vector<Cell> cells_;
    std::vector<Hit> hits_;
};

const RayCast& Scene3d() {
    static const RayCast cast;
    return cast;
}

// ---------------------------------------------------------------------------

// A frame as the display showed it: the client area cut from the front-buffer copy.
struct Frame {
    std::vector<Rgb> pixels;
    Rgb desktopLeft{}, desktopAbove{};  // just outside the client area
    Rgb At(int i, int j) const { return pixels[size_t(j) * kWidth + i]; }
};

class SceneFrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_glCheck = true;
        errorsBefore = GlErrorCount();
        std::filesystem::copy(KORVALEN_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    }

    void TearDown() override {
        if (g_scene || g_device) CloseDisplay();
        EXPECT_EQ(errorsBefore, GlErrorCount()) << "OpenGL reported errors on the frame path";
    }

    // The display as WinMain builds it, on that pipeline, and three frames drawn.
    void OpenDisplay(const gltest::PipelineCase& pipeline) {
        gltest::UsePipeline(pipeline);
        g_hinstance = GetModuleHandleA(nullptr);
        g_config = AppConfig{kWidth, kHeight, 32, false, 0, 0};
        g_keys = KeyState{};
        g_english = 1;
        g_fogMode = 1;
        g_spinAngle = 0;
        g_sceneFailed = 0;
        ASSERT_EQ(1, CreateDisplay("Korvalen", kWidth, kHeight, 32, false));
        ASSERT_NE(nullptr, g_scene);
        EXPECT_STREQ(pipeline.expected, gltest::PipelineOf(g_device));
        PinLoadedLibraries();
        // The offscreen driver has no pointer to warp: the window layer holds a
        // virtual one where the Scene centred it, so the mouse turns nothing.
        POINT cursor = {};
        ASSERT_TRUE(GetCursorPos(&cursor));
        ASSERT_EQ(kWidth / 2, cursor.x) << "the pointer is not on the centre point";
        ASSERT_EQ(kHeight / 2, cursor.y);
        for (int i = 0; i < 3; ++i) Draw();
    }

    // As WinMain ends.
    void CloseDisplay() {
        delete g_scene;
        g_scene = nullptr;
        DestroyDisplay();
        EXPECT_EQ(nullptr, g_device);
        EXPECT_EQ(nullptr, g_d3d);
        EXPECT_EQ(nullptr, g_hwnd);
    }

    // One frame at the start pose: spin angle 0, and a frame time of 0 so that
    // neither the spin nor a held key moves anything during it.
    void Draw() {
        g_spinAngle = 0;
        g_scene->frameTime = 0;
        g_scene->Render();
        ASSERT_EQ(0.0f, g_scene->yaw) << "the camera turned";
        ASSERT_EQ(0.0f, g_scene->pitch);
        ASSERT_EQ(7.0f, g_scene->position[2]) << "the camera moved";
    }

    Frame DrawAndCapture() {
        Draw();
        Frame frame;
        D3DDISPLAYMODE mode = {};
        EXPECT_EQ(D3D_OK, g_device->GetDisplayMode(&mode));
        IDirect3DSurface8* surface = nullptr;
        EXPECT_EQ(D3D_OK, g_device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface));
        if (!surface) return frame;
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(D3D_OK, g_device->GetFrontBuffer(surface));
        EXPECT_EQ(D3D_OK, surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        EXPECT_GE(int(mode.Width), kClientX + kWidth);
        EXPECT_GE(int(mode.Height), kClientY + kHeight);
        if (locked.pBits && int(mode.Width) >= kClientX + kWidth && int(mode.Height) >= kClientY + kHeight) {
            auto at = [&](int x, int y) {
                const BYTE* p = static_cast<const BYTE*>(locked.pBits) + size_t(y) * locked.Pitch + size_t(x) * 4;
                return Rgb{p[2], p[1], p[0]};
            };
            for (int j = 0; j < kHeight; ++j)
                for (int i = 0; i < kWidth; ++i) frame.pixels.push_back(at(kClientX + i, kClientY + j));
            frame.desktopLeft = at(kClientX - 1, kClientY + kHeight / 2);
            frame.desktopAbove = at(kClientX + kWidth / 2, kClientY - 1);
        }
        surface->UnlockRect();
        surface->Release();
        return frame;
    }

    Frame DrawHolding(const std::vector<int>& keys) {
        for (int key : keys) g_keys.key[key] = 1;
        Frame frame = DrawAndCapture();
        for (int key : keys) g_keys.key[key] = 0;
        return frame;
    }

    TempWorkDir workDir{"korvalen-scene"};  // the working directory, with a copy of data/
    unsigned errorsBefore = 0;
};

class SceneFrame : public SceneFrameFixture, public ::testing::WithParamInterface<gltest::PipelineCase> {
protected:
    void SetUp() override {
        SceneFrameFixture::SetUp();
        OpenDisplay(GetParam());
    }
};

// Text cells of the 800 x 600 text screen, one unit a pixel here: row r spans
// screen rows 16r..16r+16 from the top, column c starts at x 11c.
struct CellArea {
    int left, top, right, bottom;
};
CellArea Cells(int column, int row, int columns) {
    return {11 * column, 16 * row, 11 * (column + columns) + 5, 16 * row + 16};
}
bool Inside(const CellArea& a, int i, int j) { return i >= a.left && i < a.right && j >= a.top && j < a.bottom; }

const CellArea kRateArea = Cells(0, 0, 10);  // the longest rate text has 10 characters

int CountBright(const Frame& frame, const CellArea& area, int by) {
    int count = 0;
    for (int j = area.top; j < area.bottom; ++j)
        for (int i = area.left; i < area.right; ++i) count += Brighter(frame.At(i, j), by);
    return count;
}

TEST_P(SceneFrame, BackgroundIsTheClearGreyWhereverNoCubeIs) {
    const Frame frame = DrawAndCapture();
    ASSERT_EQ(size_t(kWidth) * kHeight, frame.pixels.size());
    // Around the client area the offscreen desktop is black.
    EXPECT_EQ(Describe({0, 0, 0}), Describe(frame.desktopLeft)) << "left of the client area";
    EXPECT_EQ(Describe({0, 0, 0}), Describe(frame.desktopAbove)) << "above the client area";
    const RayCast& cast = Scene3d();
    int checked = 0, wrong = 0, middleBand = 0;
    for (int j = 0; j < kHeight; ++j)
        for (int i = 0; i < kWidth; ++i) {
            if (!cast.ClearBackground(i, j) || Inside(kRateArea, i, j)) continue;
            ++checked;
            middleBand += j > 290 && j < 310;
            const Rgb got = frame.At(i, j);
            if (GreyDistance(got) > 3 && wrong++ < 5)
                ADD_FAILURE() << "background pixel (" << i << ", " << j << "): expected grey, got " << Describe(got);
        }
    EXPECT_EQ(0, wrong) << "background pixels off grey";
    // The cast leaves plenty of background, the band between the rows included.
    EXPECT_GT(checked, 100000);
    EXPECT_GT(middleBand, 10000);
}

// D3DFOG_EXP, EXP2 and LINEAR with density 0.1, start 1, end 30.
struct FogCase {
    const char* name;
    int key;
    double (*factor)(double depth);
};
const FogCase kFogCases[] = {
    {"exponential", '1', [](double d) { return std::exp(-0.1 * d); }},
    {"exponential squared", '2', [](double d) { return std::exp(-(0.1 * d) * (0.1 * d)); }},
    {"linear", '3', [](double d) { return std::min(1.0, std::max(0.0, (30 - d) / (30 - 1))); }},
};

TEST_P(SceneFrame, FogFadesEveryCubePixelTowardGreyByItsDepth) {
    // F held: the same frame unfogged, the reference for each pixel.
    const Frame clear = DrawHolding({'F'});
    ASSERT_EQ(size_t(kWidth) * kHeight, clear.pixels.size());
    const RayCast& cast = Scene3d();
    for (const FogCase& fog : kFogCases) {
        SCOPED_TRACE(fog.name);
        g_keys.key[fog.key] = 1;
        Draw();  // the key chooses the equation; it stays after release
        g_keys.key[fog.key] = 0;
        EXPECT_EQ(fog.key - '0', g_fogMode);
        const Frame fogged = DrawAndCapture();
        ASSERT_EQ(clear.pixels.size(), fogged.pixels.size());
        int checked = 0, wrong = 0;
        for (int j = 0; j < kHeight; ++j)
            for (int i = 0; i < kWidth; ++i) {
                if (!cast.Interior(i, j) || Inside(kRateArea, i, j)) continue;
                ++checked;
                const double f = fog.factor(cast.At(i, j).depth);
                const Rgb c = clear.At(i, j), got = fogged.At(i, j);
                const Rgb expected = {int(std::lround(f * c.r + (1 - f) * kGrey)),
                                      int(std::lround(f * c.g + (1 - f) * kGrey)),
                                      int(std::lround(f * c.b + (1 - f) * kGrey))};
                if ((std::abs(got.r - expected.r) > 3 || std::abs(got.g - expected.g) > 3 ||
                     std::abs(got.b - expected.b) > 3) &&
                    wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << i << ", " << j << ") at depth " << cast.At(i, j).depth
                                  << ", unfogged " << Describe(c) << ": expected " << Describe(expected) << ", got "
                                  << Describe(got);
            }
        EXPECT_EQ(0, wrong) << "cube pixels off their fogged colour";
        EXPECT_GT(checked, 20000);
    }
}

TEST_P(SceneFrame, NearFacesShowTheTextureAndFarOnesFadeIntoTheFog) {
    // The cube texture, decoded with libjpeg independently of the loader.
    RgbImage texture;
    ASSERT_TRUE(DecodeJpegFile("data/textura.JPG", &texture)) << "cannot decode data/textura.JPG";
    const Frame fogged = DrawAndCapture();  // the first equation, exponential
    const Frame clear = DrawHolding({'F'});
    ASSERT_EQ(size_t(kWidth) * kHeight, fogged.pixels.size());
    ASSERT_EQ(size_t(kWidth) * kHeight, clear.pixels.size());
    const RayCast& cast = Scene3d();

    // The middle of the front face of the near cube up and right, (2, 2, -4):
    // u and v within half the face, which shows the middle of the texture.
    long sum[3] = {}, nearDistance = 0, nearCount = 0;
    long farClear = 0, farFogged = 0, farCount = 0;
    for (int j = 0; j < kHeight; ++j)
        for (int i = 0; i < kWidth; ++i) {
            const Hit& hit = cast.At(i, j);
            if (hit.cube < 0) continue;
            const Cell& cell = cast.CellOf(hit);
            if (hit.axis == 2 && cell.x == 2 && cell.y == 2 && cell.z == -4 && std::abs(hit.u) < 0.5f &&
                std::abs(hit.v) < 0.5f) {
                const Rgb c = clear.At(i, j);
                sum[0] += c.r;
                sum[1] += c.g;
                sum[2] += c.b;
                nearDistance += GreyDistance(fogged.At(i, j));
                ++nearCount;
            }
            if (hit.depth >= 30 && cast.Interior(i, j)) {
                farClear += GreyDistance(clear.At(i, j));
                farFogged += GreyDistance(fogged.At(i, j));
                ++farCount;
            }
        }
    ASSERT_GT(nearCount, 3000) << "the near face is smaller than projected";
    ASSERT_GT(farCount, 300) << "too little of the far cubes is visible";
    const Rgb shown = {int(sum[0] / nearCount), int(sum[1] / nearCount), int(sum[2] / nearCount)};
    const Rgb expected = texture.Mean(0.25f, 0.75f, 0.25f, 0.75f);
    EXPECT_NEAR(expected.r, shown.r, 6) << "unfogged near face " << Describe(shown) << ", texture "
                                        << Describe(expected);
    EXPECT_NEAR(expected.g, shown.g, 6) << "unfogged near face " << Describe(shown) << ", texture "
                                        << Describe(expected);
    EXPECT_NEAR(expected.b, shown.b, 6) << "unfogged near face " << Describe(shown) << ", texture "
                                        << Describe(expected);

    // Mean distance from grey (sum over the channels): the texture shows on the
    // near face through e^-1 of fog, while the cubes 30 and more deep are nearly
    // grey; without fog those far faces stand out again.
    const double nearMean = double(nearDistance) / nearCount;
    const double farMean = double(farFogged) / farCount, farClearMean = double(farClear) / farCount;
    EXPECT_GT(nearMean, 0.3 * GreyDistance(expected)) << "near face in the fog";
    EXPECT_LT(farMean, 0.05 * farClearMean + 2) << "far faces in the fog";
    EXPECT_GT(nearMean, 4 * farMean);
    EXPECT_GT(farClearMean, 0.6 * GreyDistance(expected)) << "far faces without fog";
}

TEST_P(SceneFrame, FrameRateSitsTopLeftAndTheHelpShowsWhileHIsHeld) {
    // Row 3 from column 21: "Program: Korvalen", white; row 4 from column 8: the
    // credit line in light blue. Both lie over the background.
    const CellArea title = Cells(21, 3, 17), credit = Cells(8, 4, 30);
    const RayCast& cast = Scene3d();
    for (const CellArea& area : {kRateArea, title, credit})
        for (int j = area.top; j < area.bottom; ++j)
            for (int i = area.left; i < area.right; ++i) ASSERT_LT(cast.At(i, j).cube, 0) << "a cube behind the text";

    const Frame plain = DrawAndCapture();
    ASSERT_EQ(size_t(kWidth) * kHeight, plain.pixels.size());
    EXPECT_GT(CountBright(plain, Cells(0, 0, 4), 60), 20) << "no frame-rate text in row 0, columns 0 to 3";
    EXPECT_EQ(0, CountBright(plain, Cells(12, 0, 30), 20)) << "text in row 0 past the frame rate";
    EXPECT_EQ(0, CountBright(plain, title, 20)) << "help shown without H";

    const Frame help = DrawHolding({'H'});
    ASSERT_EQ(size_t(kWidth) * kHeight, help.pixels.size());
    EXPECT_GT(CountBright(help, Cells(0, 0, 4), 60), 20) << "the frame rate stays with the help";
    EXPECT_GT(CountBright(help, title, 60), 200) << "no title in row 3 from column 21";
    EXPECT_EQ(0, CountBright(help, Cells(0, 3, 19), 20)) << "text in row 3 left of column 21";
    // Fully lit glyph pixels: white screen-blends to white, 0xE5 red over grey to 0xF2.
    int whiteTitle = 0, blueCredit = 0;
    for (int j = title.top; j < title.bottom; ++j)
        for (int i = title.left; i < title.right; ++i) {
            const Rgb c = help.At(i, j);
            whiteTitle += c.r >= 250 && c.g >= 250 && c.b >= 250;
        }
    for (int j = credit.top; j < credit.bottom; ++j)
        for (int i = credit.left; i < credit.right; ++i) {
            const Rgb c = help.At(i, j);
            blueCredit += c.b >= 250 && c.r >= 236 && c.r <= 246 && c.g >= 236 && c.g <= 246;
        }
    EXPECT_GT(whiteTitle, 20) << "the title is white";
    EXPECT_GT(blueCredit, 20) << "the credit line is light blue";
}

INSTANTIATE_TEST_SUITE_P(Pipelines, SceneFrame, ::testing::ValuesIn(gltest::kPipelineCases), gltest::PipelineCaseName);

// The shader pipeline draws the fixed function's frames: the start pose in
// each state the keys give (fog equations, fog off, texturing off, lighting,
// wireframe, the help), at least 99.9 % of the pixels within 3 levels of the
// fixed function's. The frame-rate text shows a measured time, so its cells
// are left out.
TEST_F(SceneFrameFixture, TheShaderPipelineDrawsTheFixedFunctionsFrames) {
    struct State {
        const char* what;
        std::vector<int> held;
        int fogKey;  // pressed for a frame before, 0 for none
    } states[] = {
        {"exponential fog", {}, 0},  {"exponential squared fog", {}, '2'},
        {"linear fog", {}, '3'},     {"fog off", {'F'}, '1'},
        {"texturing off", {'T'}, 0}, {"lighting", {'L'}, 0},
        {"wireframe", {'P'}, 0},     {"lit wireframe without texture", {'L', 'P', 'T'}, 0},
        {"help", {'H'}, 0},
    };
    std::vector<std::vector<Frame>> sides;
    for (const gltest::PipelineCase& pipeline : gltest::kPipelineCases) {
        OpenDisplay(pipeline);
        std::vector<Frame> frames;
        for (const State& state : states) {
            if (state.fogKey) {
                g_keys.key[state.fogKey] = 1;
                Draw();  // the key chooses the equation; it stays after release
                g_keys.key[state.fogKey] = 0;
            }
            frames.push_back(DrawHolding(state.held));
        }
        CloseDisplay();
        sides.push_back(frames);
    }
    for (size_t side = 1; side < sides.size(); ++side) {
        for (size_t s = 0; s < sizeof states / sizeof states[0]; ++s) {
            SCOPED_TRACE(::testing::Message() << gltest::kPipelineCases[side].name << ", " << states[s].what);
            const Frame &ffp = sides[0][s], &shader = sides[side][s];
            ASSERT_EQ(size_t(kWidth) * kHeight, ffp.pixels.size());
            ASSERT_EQ(ffp.pixels.size(), shader.pixels.size());
            int compared = 0, off = 0;
            std::string first;  // the first pixels apart, for the message
            for (int j = 0; j < kHeight; ++j)
                for (int i = 0; i < kWidth; ++i) {
                    if (Inside(kRateArea, i, j)) continue;
                    ++compared;
                    const Rgb a = ffp.At(i, j), b = shader.At(i, j);
                    if (std::abs(a.r - b.r) > 3 || std::abs(a.g - b.g) > 3 || std::abs(a.b - b.b) > 3) {
                        if (off++ < 5)
                            first += " (" + std::to_string(i) + ", " + std::to_string(j) + "): " + Describe(a) +
                                     " against " + Describe(b) + ";";
                    }
                }
            EXPECT_LE(off, compared / 1000)
                << off << " of " << compared << " pixels more than 3 levels apart:" << first;
        }
    }
}

}  // namespace
