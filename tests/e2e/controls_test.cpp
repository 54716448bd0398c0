// The held keys, the fog equations, the help and the language, seen in the
// program's own screenshots of its 800 x 600 window. The cubes spin, so the
// checks compare measures over the whole scene rather than single pixels.
#include <gtest/gtest.h>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

// Fogged cubes stay below 180; the help's letters, screen-blended white, rise above 200.
bool IsWhite(const Rgb& p) { return p.r >= 200 && p.g >= 200 && p.b >= 200; }
bool IsColoured(const Rgb& p) { return Chroma(p) > 8; }
bool IsBelowFog(const Rgb& p) { return p.r < 110 && p.g < 110 && p.b < 110; }
bool IsDarkerThanFog(const Rgb& p) { return (p.r + p.g + p.b) < 3 * 125; }

const int kScenePixels = kSceneRegion.width * kSceneRegion.height;

// White pixels in one text row of the help (16 pixels high, row 0 at the top).
int WhiteInRow(const Image& shot, int row) { return CountIf(shot, {0, row * 16, kClientWidth, 16}, IsWhite); }

class ControlsTest : public KorvalenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(KorvalenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWindowed());
    }
    void ChooseFog(const std::string& key) {
        HoldFor({key}, 100);
        Settle();
    }
    // Ctrl+L with L released before the keyboard would repeat it.
    void SwitchLanguage() {
        HoldFor({"ctrl", "l"}, 100);
        Settle();
    }
};

TEST_F(ControlsTest, FogEquationsOrderTheHaze) {
    // 10 units back the faces lie 20 to 50 deep; at 20 the linear fog keeps
    // 0.34 of the colour, the exponential 0.14, the exponential squared 0.02.
    HoldFor({"Down"}, 400);
    Settle();
    Image exp = ClientShot();
    ChooseFog("2");
    Image exp2 = ClientShot();
    ChooseFog("3");
    Image linear = ClientShot();
    ChooseFog("1");
    Image expAgain = ClientShot();
    ASSERT_FALSE(exp.Empty() || exp2.Empty() || linear.Empty() || expAgain.Empty());
    double mExp = MeanGreyDistance(exp, kSceneRegion), mExp2 = MeanGreyDistance(exp2, kSceneRegion);
    double mLinear = MeanGreyDistance(linear, kSceneRegion), mExpAgain = MeanGreyDistance(expAgain, kSceneRegion);
    EXPECT_GT(mLinear, 1.5 * mExp) << "linear " << mLinear << " against exp " << mExp;
    EXPECT_GT(mExp, 2.0 * mExp2) << "exp " << mExp << " against exp2 " << mExp2;
    EXPECT_NEAR(mExpAgain, mExp, 0.2 * mExp) << "key 1 brings the exponential fog back";
}

TEST_F(ControlsTest, LinearFogHidesEverythingBeyondItsEndButFOffShowsIt) {
    ChooseFog("3");
    HoldFor({"Down"}, 1300);  // about 32 units back: the near face is 40 away
    Settle();
    Image fogged = ClientShot();
    Image clear = ShotHolding({"f"});
    ASSERT_FALSE(fogged.Empty() || clear.Empty());
    EXPECT_EQ(CountNotGrey(fogged, kSceneRegion, 2), 0) << "everything at depth 30 or more is fog grey";
    // Without fog the far block shows its marble colours.
    EXPECT_GT(CountIf(clear, kSceneRegion, IsColoured), kScenePixels / 50);
    EXPECT_GT(CountNotGrey(clear, kSceneRegion, 20), kScenePixels / 50);
}

TEST_F(ControlsTest, FTurnsTheFogOffWhileHeld) {
    Image fog = ClientShot();
    Image noFog = ShotHolding({"f"});
    Image fogAgain = ClientShot();
    ASSERT_FALSE(fog.Empty() || noFog.Empty() || fogAgain.Empty());
    double mFog = MeanGreyDistance(fog, kSceneRegion), mNoFog = MeanGreyDistance(noFog, kSceneRegion);
    EXPECT_GT(mNoFog, 1.6 * mFog) << "no fog " << mNoFog << " against fog " << mFog;
    EXPECT_NEAR(MeanGreyDistance(fogAgain, kSceneRegion), mFog, 0.2 * mFog);
}

TEST_F(ControlsTest, TShowsWhiteCubesInFog) {
    Image textured = ClientShot();
    Image white = ShotHolding({"t"});
    ASSERT_FALSE(textured.Empty() || white.Empty());
    EXPECT_GT(CountIf(textured, kSceneRegion, IsColoured), kScenePixels / 20);
    // White cubes in grey fog: grey everywhere, never darker than the fog.
    EXPECT_EQ(CountIf(white, kSceneRegion, IsColoured), 0);
    EXPECT_EQ(CountIf(white, kSceneRegion, IsDarkerThanFog), 0);
    EXPECT_GT(CountNotGrey(white, kSceneRegion, 20), kScenePixels / 10) << "the white cubes stand out of the fog";
}

TEST_F(ControlsTest, LLightsTheCubesFromTheViewer) {
    // Untextured, unlit cubes are white; lit, the faces the light grazes (tops
    // and bottoms) keep only the ambient level and fall below the fog grey.
    Image white = ShotHolding({"t"});
    Image lit = ShotHolding({"t", "l"});
    ASSERT_FALSE(white.Empty() || lit.Empty());
    EXPECT_EQ(CountIf(white, kSceneRegion, IsBelowFog), 0);
    EXPECT_GT(CountIf(lit, kSceneRegion, IsBelowFog), kScenePixels / 100);
    EXPECT_EQ(CountIf(lit, kSceneRegion, IsColoured), 0) << "lighting is white: no colour without texture";
    // With the texture, lighting darkens the picture as a whole.
    Image plain = ClientShot();
    Image litTextured = ShotHolding({"l"});
    ASSERT_FALSE(plain.Empty() || litTextured.Empty());
    EXPECT_LT(MeanLuma(litTextured, kSceneRegion), MeanLuma(plain, kSceneRegion) - 2.0);
}

TEST_F(ControlsTest, PDrawsWireframe) {
    Image solid = ShotHolding({"t"});
    Image wire = ShotHolding({"t", "p"});
    ASSERT_FALSE(solid.Empty() || wire.Empty());
    int solidCount = CountNotGrey(solid, kSceneRegion, 8);
    int wireCount = CountNotGrey(wire, kSceneRegion, 8);
    EXPECT_GT(solidCount, kScenePixels / 5);
    EXPECT_LT(wireCount, solidCount / 3) << "outlines cover a small part of what faces cover";
    EXPECT_GT(wireCount, kScenePixels / 200) << "but the lines are there";
}

TEST_F(ControlsTest, HShowsTheHelpOnlyWhileHeld) {
    Image none = ClientShot();
    Image help = ShotHolding({"h"});
    Image after = ClientShot();
    ASSERT_FALSE(none.Empty() || help.Empty() || after.Empty());
    // Fogged cubes never reach white; the help's letters are white.
    EXPECT_EQ(CountIf(none, kHelpRegion, IsWhite), 0);
    EXPECT_GT(CountIf(help, kHelpRegion, IsWhite), 2000);
    EXPECT_EQ(CountIf(after, kHelpRegion, IsWhite), 0);
    // Lines of the English help: row 3 the title, rows 5-14 controls, 16-19 fog; row 15 empty.
    for (int row : {3, 4, 5, 6, 10, 14, 16, 17, 19}) EXPECT_GT(WhiteInRow(help, row), 20) << "text row " << row;
    EXPECT_EQ(WhiteInRow(help, 15), 0);
    EXPECT_EQ(WhiteInRow(help, 21), 0);
}

TEST_F(ControlsTest, CtrlLSwitchesTheHelpLanguage) {
    Image english = ShotHolding({"h"});
    SwitchLanguage();
    Image slovak = ShotHolding({"h"});
    SwitchLanguage();
    Image englishAgain = ShotHolding({"h"});
    ASSERT_FALSE(english.Empty() || slovak.Empty() || englishAgain.Empty());
    EXPECT_GT(CountDifferent(english, slovak, kHelpRegion, 100), 1000);
    // "Equation for fog:" has 17 characters, its Slovak line 49; "Controls:" 9 against 18.
    EXPECT_GT(WhiteInRow(slovak, 16), 2 * WhiteInRow(english, 16));
    EXPECT_GT(WhiteInRow(slovak, 5), WhiteInRow(english, 5) * 3 / 2);
    EXPECT_NEAR(WhiteInRow(englishAgain, 16), WhiteInRow(english, 16), WhiteInRow(english, 16) / 5 + 5);
}

}  // namespace
}  // namespace e2e
