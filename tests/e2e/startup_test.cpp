// Start-up: the settings file, the full-screen question and the first window.
#include <gtest/gtest.h>

#include "tests/e2e/korvalen_fixture.h"

namespace e2e {
namespace {

const char kEnglishQuestion[] = "Start FullScreen?";
const char kSlovakQuestion[] = "Nastavenie obrazovky (pocas behu pomocou F4)";

class StartupTest : public KorvalenTest {
protected:
    // Waits for the question box of that caption and answers it with a key.
    void Answer(const std::string& caption, const std::string& key) {
        unsigned long box = x_.WaitWindow(caption, 10000);
        ASSERT_NE(box, 0u) << "no question box \"" << caption << "\" appeared";
        x_.KeyToActive(box, key);
        ASSERT_TRUE(x_.WaitNoWindow(caption, 5000)) << "the question box stayed open after " << key;
    }

    // Waits for the main window and for its geometry to settle at the expected one.
    void ExpectWindowAt(int x, int y, int width, int height) {
        window_ = WaitMainWindow();
        ASSERT_NE(window_, 0u) << "no window \"Korvalen\" appeared";
        WindowGeometry g;
        long long deadline = NowMs() + 5000;
        do {
            g = x_.Geometry(window_);
            if (g.viewable && g.x == x && g.y == y && g.width == width && g.height == height) break;
            SleepMs(25);
        } while (NowMs() < deadline);
        EXPECT_TRUE(g.viewable);
        EXPECT_EQ(g.x, x);
        EXPECT_EQ(g.y, y);
        EXPECT_EQ(g.width, width);
        EXPECT_EQ(g.height, height);
    }
};

// Answers to the question: Return takes the default button, Yes; Escape takes No.
// A Windows message box without a Cancel button takes N for No instead.
const char kYes[] = "Return";
#ifdef KORVALEN_WINE
const char kNo[] = "n";
#else
const char kNo[] = "Escape";
#endif

TEST_F(StartupTest, WithoutSettingsAsksInEnglishAndNoGivesTheWindow) {
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(Answer(kEnglishQuestion, kNo));
    EXPECT_TRUE(x_.FindWindows(kSlovakQuestion).empty());
    ExpectWindowAt(kClientX, kClientY, kClientWidth, kClientHeight);
    EXPECT_TRUE(Running());
}

TEST_F(StartupTest, WithoutSettingsYesGivesFullScreen) {
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(Answer(kEnglishQuestion, kYes));
    ExpectWindowAt(0, 0, XServer::kScreenWidth, XServer::kScreenHeight);
    EXPECT_TRUE(Running());
}

// The settings' default: a file without a fullscreen line starts full screen
// and asks nothing (README, Settings).
TEST_F(StartupTest, SettingsWithoutAFullscreenLineStartFullScreenWithoutAsking) {
    WriteSettings("width = 800\nheight = 600\n");
    StartProgram();
    ExpectWindowAt(0, 0, XServer::kScreenWidth, XServer::kScreenHeight);
    EXPECT_TRUE(x_.FindWindows(kEnglishQuestion).empty()) << "a question was asked";
    EXPECT_TRUE(Running());
}

TEST_F(StartupTest, SlovakSettingsAskInSlovak) {
    WriteSettings("language = 1\nfullscreen = m\n");
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(Answer(kSlovakQuestion, kNo));
    EXPECT_TRUE(x_.FindWindows(kEnglishQuestion).empty());
    ExpectWindowAt(kClientX, kClientY, kClientWidth, kClientHeight);
}

TEST_F(StartupTest, AskFlagStaysSetAndYesWins) {
    // "n" chooses a window, the later "m" asks; the answer alone decides.
    WriteSettings("fullscreen=n\nfullscreen=m\nfullscreen=n\n");
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(Answer(kEnglishQuestion, kYes));
    ExpectWindowAt(0, 0, XServer::kScreenWidth, XServer::kScreenHeight);
}

struct SettingsCase {
    const char* name;
    const char* text;
    int width, height;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class SettingsTest : public StartupTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsTest, GiveTheConfiguredWindowWithoutAQuestion) {
    const SettingsCase& c = GetParam();
    WriteSettings(c.text);
    StartProgram();
    // The question is modal and comes before the window: a window means no question.
    ExpectWindowAt(kClientX, kClientY, c.width, c.height);
    EXPECT_TRUE(x_.FindWindows(kEnglishQuestion).empty());
    EXPECT_TRUE(Running());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsTest,
    ::testing::Values(
        SettingsCase{"CrLfSpacesCaseAndComments", "Width = 640\r\nHEIGHT=480 // small\r\nfullscreen=n\r\n", 640, 480},
        SettingsCase{"ByteOrderMarkAndOldMacLineEnds",
                     "\xEF\xBB\xBF"
                     "fullscreen = N\rwidth = 576\rheight = 432\r",
                     576, 432},
        SettingsCase{"BlanksInsideValuesAndRepeatedEquals",
                     "// width=1024\nwidth = 7 20\nheight==5=40\n# x=1\nFullScreen = No\n", 720, 540},
        SettingsCase{"ZeroAndGarbageMeanDefaults", "fullscreen=N\nwidth=0\nheight=abc\ncolorbit=0\n", 800, 600},
        SettingsCase{"LaterLinesOverride", "width=300\nfullscreen=y\nwidth=512\nheight=384\nfullscreen=n\n", 512, 384}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
