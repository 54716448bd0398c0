// korvalen.exe as Windows users get it, under Wine: Direct3D 8 missing in each
// way a system can lack it ends in message 1 and exit code 0, data missing from
// both the working directory and the program's folder in message 6, the 64-bit
// build starts and ends as the 32-bit one does, and F12 in a working directory
// that takes no files writes nothing and goes on drawing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/windows/wine_e2e.h"
#include "tests/windows/wine_prefix.h"

#ifndef KORVALEN_BINARY64
#error "KORVALEN_BINARY64 must name the 64-bit program"
#endif
#ifndef KORVALEN_STAND_INS
#error "KORVALEN_STAND_INS must name the folder of the stand-in d3d8.dll builds"
#endif

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kLoadedMarker[] = "d3d8-loaded.txt";  // left by a stand-in d3d8.dll that was loaded

class WineProgramTest : public WineTest {
protected:
    // The program started from a folder of the test's own, with what else the test puts there.
    void UseProgramFolder() {
        fs::copy_file(KORVALEN_BINARY, program_.Path("korvalen.exe"));
        binary_ = program_.Path("korvalen.exe");
    }
    // A stand-in d3d8.dll ("entry" or "no_entry") copied into folder.
    static void PutStandIn(const std::string& variant, const std::string& folder) {
        fs::copy_file(std::string(KORVALEN_STAND_INS) + "/" + variant + "/d3d8.dll", folder + "/d3d8.dll");
    }
    TempDir program_{"korvalen-program"};
};

// Wine's own d3d8.dll for 32-bit programs taken away for the scope (when asked),
// so that a native-only load finds none in the system folder and would go on searching.
class WithoutSystemDirect3D8 {
public:
    explicit WithoutSystemDirect3D8(bool away)
        : path_(WinePrefix() + "/drive_c/windows/syswow64/d3d8.dll"), away_(path_ + ".away") {
        moved_ = away && std::rename(path_.c_str(), away_.c_str()) == 0;
    }
    ~WithoutSystemDirect3D8() {
        if (moved_) std::rename(away_.c_str(), path_.c_str());
    }
    bool Moved() const { return moved_; }

private:
    std::string path_, away_;
    bool moved_ = false;
};

TEST_F(WineProgramTest, WithoutDirect3D8EndsInMessageOne) {
    ASSERT_NO_FATAL_FAILURE(UseProgramFolder());
    ASSERT_NO_FATAL_FAILURE(WriteSettings("fullscreen=n\n"));
    const struct Case {
        const char* what;
        const char* overrides;  // WINEDLLOVERRIDES: "d3d8=" none at all, "d3d8=n" no built-in one
        const char* standIn;    // a stand-in d3d8.dll, or none
        bool inProgramFolder;   // beside the program, else in the working directory
        bool loaded;            // whether the stand-in is to be loaded
    } cases[] = {
        {"no d3d8.dll", "d3d8=", nullptr, true, false},
        {"a d3d8.dll without Direct3DCreate8 beside the program", "d3d8=n", "no_entry", true, true},
        {"a wrapper beside the program that makes no object", "d3d8=n", "entry", true, true},
        {"a d3d8.dll in the working directory only, none in the system", "d3d8=n", "entry", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = c.inProgramFolder ? program_.Path() : dir_.Path();
        for (const std::string& place : {program_.Path(), dir_.Path()}) {
            std::error_code ec;
            fs::remove(place + "/d3d8.dll", ec);
            fs::remove(place + "/" + kLoadedMarker, ec);
        }
        if (c.standIn) {
            ASSERT_NO_FATAL_FAILURE(PutStandIn(c.standIn, folder));
        }
        // Only a search that went past the system's folder could reach the working directory.
        WithoutSystemDirect3D8 without(c.standIn && !c.inProgramFolder);
        ASSERT_EQ(c.standIn && !c.inProgramFolder, without.Moved()) << "Wine's syswow64\\d3d8.dll";
        env_ = {TracedMessages(), DllOverrides(c.overrides)};
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(ExpectMessageThenExitZero("Error", "Couldn't initialize Direct3D"));
        EXPECT_TRUE(x_.FindWindows("Korvalen").empty()) << "a window before the message";
        EXPECT_EQ(c.loaded, fs::exists(folder + "/" + kLoadedMarker)) << "the stand-in in " << folder;
    }
}

TEST_F(WineProgramTest, DataMissingBesideTheProgramAndHereEndsInMessageSix) {
    ASSERT_NO_FATAL_FAILURE(UseProgramFolder());
    fs::remove_all(Path("data"));
    env_ = {TracedMessages()};
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // No settings anywhere: the question comes first.
    const unsigned long question = x_.WaitWindow("Start FullScreen?", 20000);
    ASSERT_NE(0u, question) << "no question";
    x_.KeyToActive(question, "n");
    ASSERT_NO_FATAL_FAILURE(ExpectMessageThenExitZero("ERROR", "Couldn't initialize scene."));
}

TEST_F(WineProgramTest, SixtyFourBitProgramAsksOpensItsWindowAndEndsOnEscape) {
    binary_ = KORVALEN_BINARY64;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const unsigned long question = x_.WaitWindow("Start FullScreen?", 20000);
    ASSERT_NE(0u, question) << "no question";
    x_.KeyToActive(question, "n");
    window_ = x_.WaitWindow("Korvalen", 20000);
    ASSERT_NE(0u, window_) << "no window";
    ASSERT_NO_FATAL_FAILURE(ExpectScenePicture());
    PressFocused("Escape");
    int code = -1;
    ASSERT_TRUE(WaitExit(10000, &code)) << "still running after Escape";
    EXPECT_EQ(27, code);
}

// The working directory is made to take no new file, even from root (an
// immutable directory), as Program Files is for a user.
class UnwritableDirectory {
public:
    explicit UnwritableDirectory(const std::string& path) : path_(path) {
        chmod(path_.c_str(), 0555);
        if (geteuid() == 0) Run({"chattr", "+i", path_}, {}, 5000);
    }
    ~UnwritableDirectory() {
        if (geteuid() == 0) Run({"chattr", "-i", path_}, {}, 5000);
        chmod(path_.c_str(), 0755);
    }

private:
    std::string path_;
};

TEST_F(WineProgramTest, F12InAWorkingDirectoryThatTakesNoFilesWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWindowed());
    const auto before = FileNames(dir_.Path());
    UnwritableDirectory closed(dir_.Path());
    ASSERT_FALSE(WriteWholeFile(Path("probe.txt"), {'x'})) << dir_.Path() << " still takes files";
    PressFocused("F12", 1500);
    Settle();
    EXPECT_EQ(before, FileNames(dir_.Path())) << "F12 left a file";
    EXPECT_TRUE(Running()) << "F12 ended the program";
    ASSERT_NO_FATAL_FAILURE(ExpectScenePicture());
    PressFocused("Escape");
    int code = -1;
    ASSERT_TRUE(WaitExit(10000, &code)) << "still running after Escape";
    EXPECT_EQ(27, code);
}

}  // namespace
}  // namespace e2e
