// platform/files.h on Windows: only files on disk open for reading (no
// directory, no device), data/ names missing from the working directory found
// beside the program and the settings in %APPDATA%, the existence probe, and
// the temporary file beside a name moved over what stands there or only to a
// free name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

// Checks the file functions against real files in a scratch directory that each test gets empty
// and that is deleted afterwards. Path, Write and Read work inside that directory through the
// standard library, so results are not judged by the functions under test. WindowsDataLookup
// builds on this fixture and also changes the working directory, APPDATA and the program's own
// data folder. Those belong to the whole process or outlive it, so it records what it found and
// puts it back.
class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Leftovers under the
        // same name are cleared first, and since create_directories returns false for a directory
        // that already exists, the assertion also proves a fresh start.
        dir = fs::temp_directory_path() / ("korvalen-files-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir);
        ASSERT_TRUE(fs::create_directories(dir));
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        // Binary mode writes "\r\n" as given. The temporary stream closes at the end of the
        // statement, so the text is in the file before the next call looks at it.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        // A missing file reads as an empty string here, so a test that cares about the difference
        // must check existence separately.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path dir;
};

TEST_F(WindowsFiles, OnlyFilesOnDiskOpenForReading) {
    Write("settings.txt", "width = 640\r\n");
    FILE* file = OpenReadFile(Path("settings.txt").c_str());
    ASSERT_NE(nullptr, file);
    char text[32] = {};
    // "width = 640" is 11 characters, and CR and LF make 13; text mode would fold the pair into
    // one and return 12.
    EXPECT_EQ(13u, std::fread(text, 1, sizeof text, file)) << "binary mode keeps the CR";
    std::fclose(file);
    struct Case {
        const char* what;
        std::string path;
    };
    // The last two are bare device names, which Windows resolves without any such file in a
    // directory; a plain fopen of NUL would succeed.
    const Case refused[] = {{"missing file", Path("absent.txt")},
                            {"a directory", dir.string()},
                            {"the NUL device", "NUL"},
                            {"the console", "CONIN$"}};
    for (const Case& c : refused) EXPECT_EQ(nullptr, OpenReadFile(c.path.c_str())) << c.what;
    EXPECT_EQ(nullptr, OpenReadFile(nullptr));
}

// The working directory is dir, APPDATA names dir\appdata, and the test
// program's own folder has data\ with a file of this test in it; all undone after.
class WindowsDataLookup : public WindowsFiles {
protected:
    void SetUp() override {
        // The base comes first because everything below needs dir to exist.
        WindowsFiles::SetUp();
        char buffer[MAX_PATH];
        ASSERT_NE(0u, GetCurrentDirectoryA(sizeof buffer, buffer));
        oldDirectory = buffer;
        const DWORD n = GetEnvironmentVariableA("APPDATA", buffer, sizeof buffer);
        // The call returns 0 when there is no value and the size needed when the buffer is too
        // small, so only a length inside the buffer means that the value was copied.
        hadAppData = n > 0 && n < sizeof buffer;
        if (hadAppData) oldAppData = buffer;
        ASSERT_TRUE(SetCurrentDirectoryA(dir.string().c_str()));
        // The settings folder is made but left without init.txt, so each test starts with no
        // settings in APPDATA.
        ASSERT_TRUE(fs::create_directories(dir / "appdata" / "Korvalen"));
        ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", Path("appdata").c_str()));
        const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
        // A length equal to the buffer size means the path was cut off, and its parent could be
        // the wrong folder.
        ASSERT_TRUE(length > 0 && length < sizeof buffer);
        programData = fs::path(buffer).parent_path() / "data";
        // Remembered so that TearDown removes the data folder only if this fixture made it.
        madeProgramData = !fs::exists(programData);
        if (madeProgramData) {
            ASSERT_TRUE(fs::create_directory(programData));
        }
        name = "korvalen-lookup-" + std::to_string(GetCurrentProcessId()) + ".txt";
        std::ofstream(programData / name, std::ios::binary) << "beside the program";
        ASSERT_FALSE(fs::exists(programData / "init.txt")) << "the program's folder must not hold settings here";
        // Set only after the check that no init.txt was there. If that check fails, the flag stays
        // false and TearDown leaves the existing file alone.
        madeSettings = true;
        std::ofstream(programData / "init.txt", std::ios::binary) << "settings beside the program";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code forms do not throw, so a failed removal cannot stop the restoring below.
        // Files go before the folder because fs::remove deletes a directory only when it is empty.
        fs::remove(programData / name, ec);
        if (madeSettings) fs::remove(programData / "init.txt", ec);
        if (madeProgramData) fs::remove(programData, ec);
        // Windows does not delete a directory that is a process's working directory, so this must
        // come before the base class removes dir.
        SetCurrentDirectoryA(oldDirectory.c_str());
        // A null value deletes the variable, which brings back the state of having had none.
        SetEnvironmentVariableA("APPDATA", hadAppData ? oldAppData.c_str() : nullptr);
        WindowsFiles::TearDown();
    }
    // The whole file OpenReadFile opens for name, or "(none)".
    static std::string Opened(const std::string& name) {
        FILE* file = OpenReadFile(name.c_str());
        if (!file) return "(none)";
        std::string text;
        char block[256];
        // Appends just the bytes each read delivered, as the last block is usually short: 300
        // bytes arrive as 256 and then 44, and the following read of 0 ends the loop.
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
        std::fclose(file);
        return text;
    }
    std::string oldDirectory, oldAppData, name;
    bool hadAppData = false, madeProgramData = false, madeSettings = false;
    fs::path programData;
};

TEST_F(WindowsDataLookup, DataFromTheWorkingDirectoryElseBesideTheProgram) {
    EXPECT_EQ("beside the program", Opened("data/" + name)) << "no data\\ in the working directory";
    // The path leads back to the same data/ name that was found one line above, so the refusal
    // comes from its spelling and not from a missing file.
    EXPECT_EQ("(none)", Opened("data/../data/" + name)) << "a name that climbs out of data/ is never looked up";
    EXPECT_EQ("(none)", Opened(name)) << "only names under data/ are looked up";
    ASSERT_TRUE(fs::create_directory(dir / "data"));
    EXPECT_EQ("beside the program", Opened("data/" + name)) << "data\\ without the file";
    Write("data/" + name, "here");
    // Both copies exist now, and their different texts tell which one was opened.
    EXPECT_EQ("here", Opened("data/" + name));
    // The file has to go before a directory can take its name. The copy beside the program is
    // still there, so "(none)" shows that the search does not move on to it.
    fs::remove(dir / "data" / name);
    ASSERT_TRUE(fs::create_directory(dir / "data" / name));
    EXPECT_EQ("(none)", Opened("data/" + name)) << "a directory under the name wins, and cannot be opened";
}

TEST_F(WindowsDataLookup, SettingsFromTheWorkingDirectoryElseFromAppData) {
    // SetUp put an init.txt beside the program, so "(none)" means that it was passed over, not
    // that it was absent.
    EXPECT_EQ("(none)", Opened("data/init.txt")) << "never the settings beside the program";
    Write("appdata/Korvalen/init.txt", "fullscreen=n\r\n");
    EXPECT_EQ("fullscreen=n\r\n", Opened("data/init.txt"));
    struct Case {
        const char* what;
        // The relative value would lead from the working directory to the very file just written,
        // so it must be refused for being relative.
        std::string appData;
    } ignored[] = {{"a relative APPDATA", "appdata"},
                   {"APPDATA naming a file", Path("appdata/Korvalen/init.txt")},
                   {"APPDATA naming nothing", Path("absent")}};
    for (const Case& c : ignored) {
        ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", c.appData.c_str()));
        EXPECT_EQ("(none)", Opened("data/init.txt")) << c.what;
    }
    ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", nullptr));
    EXPECT_EQ("(none)", Opened("data/init.txt")) << "no APPDATA";
    // APPDATA is made valid again so that both settings files can be found, and the last check
    // really decides between them.
    ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", Path("appdata").c_str()));
    ASSERT_TRUE(fs::create_directory(dir / "data"));
    Write("data/init.txt", "width=640\r\n");
    EXPECT_EQ("width=640\r\n", Opened("data/init.txt")) << "the working directory's settings win";
}

TEST_F(WindowsFiles, PathExistsForFilesAndDirectoriesOnly) {
    Write("screen000.bmp", "x");
    EXPECT_EQ(1, PathExists(Path("screen000.bmp").c_str()));
    EXPECT_EQ(1, PathExists(dir.string().c_str()));
    EXPECT_EQ(0, PathExists(Path("screen001.bmp").c_str()));
    EXPECT_EQ(0, PathExists(Path("no-such-dir/screen000.bmp").c_str()));
    EXPECT_EQ(0, PathExists(nullptr));
}

TEST_F(WindowsFiles, TempFileBesideIsMovedOverTheName) {
    Write("screen000.bmp", "old contents");
    char temp[MAX_PATH];
    FILE* file = CreateTempFileBeside(Path("screen000.bmp").c_str(), temp, sizeof temp);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(dir.string(), fs::path(temp).parent_path().string()) << "made beside the name: " << temp;
    EXPECT_EQ(3u, std::fwrite("new", 1, 3, file));
    // The file is closed before the move because Windows normally refuses to rename a file that is
    // still open.
    EXPECT_EQ(0, std::fclose(file));
    EXPECT_EQ("old contents", Read("screen000.bmp")) << "untouched until the move";
    ASSERT_EQ(1, RenameOver(temp, Path("screen000.bmp").c_str()));
    EXPECT_EQ("new", Read("screen000.bmp"));
    EXPECT_FALSE(fs::exists(temp));
    // Two at once get different names; a buffer too small or a missing directory gives none.
    char a[MAX_PATH], b[MAX_PATH], tiny[8];
    // Both files stay open together under the same target name, so the second call has to choose
    // around the first one's file.
    FILE* first = CreateTempFileBeside(Path("x.bmp").c_str(), a, sizeof a);
    FILE* second = CreateTempFileBeside(Path("x.bmp").c_str(), b, sizeof b);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_STRNE(a, b);
    std::fclose(first);
    std::fclose(second);
    EXPECT_EQ(nullptr, CreateTempFileBeside(Path("x.bmp").c_str(), tiny, sizeof tiny));
    // On failure the buffer holds an empty string, so a caller is not left with part of a name.
    EXPECT_STREQ("", tiny);
    EXPECT_EQ(nullptr, CreateTempFileBeside(Path("absent/x.bmp").c_str(), a, sizeof a));
    EXPECT_EQ(0, RenameOver(Path("absent.tmp").c_str(), Path("x.bmp").c_str()));
}

// A name another program took after the look is passed over, never replaced.
TEST_F(WindowsFiles, AFreeNameIsClaimedAndATakenOneLeftAsItIs) {
    Write("screen000.bmp", "the other program's");
    ASSERT_TRUE(fs::create_directory(dir / "screen001.bmp"));
    char temp[MAX_PATH];
    FILE* file = CreateTempFileBeside(Path("screen000.bmp").c_str(), temp, sizeof temp);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(3u, std::fwrite("new", 1, 3, file));
    EXPECT_EQ(0, std::fclose(file));
    // kNameTaken tells the caller to try another name with the same temporary file, while
    // kNameClaimFailed below reports that the move itself could not be done.
    EXPECT_EQ(kNameTaken, ClaimFreeName(temp, Path("screen000.bmp").c_str()));
    EXPECT_EQ("the other program's", Read("screen000.bmp"));
    // A directory occupies a name just as a file does.
    EXPECT_EQ(kNameTaken, ClaimFreeName(temp, Path("screen001.bmp").c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "screen001.bmp"));
    EXPECT_TRUE(fs::exists(temp)) << "the new file stays for the next name";
    EXPECT_EQ(kNameClaimed, ClaimFreeName(temp, Path("screen002.bmp").c_str()));
    EXPECT_EQ("new", Read("screen002.bmp"));
    EXPECT_FALSE(fs::exists(temp));
    // Nothing stands under screen003.bmp, so the failure can only come from the source, first
    // missing and then null.
    EXPECT_EQ(kNameClaimFailed, ClaimFreeName(Path("absent.tmp").c_str(), Path("screen003.bmp").c_str()));
    EXPECT_EQ(kNameClaimFailed, ClaimFreeName(nullptr, Path("screen003.bmp").c_str()));
}

}  // namespace
