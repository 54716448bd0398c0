// platform/files.h on Windows: only files on disk open for reading (no
// directory, no device), the existence probe, and the temporary file beside a
// name moved over what stands there or only to a free name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvalen-files-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir);
        ASSERT_TRUE(fs::create_directories(dir));
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path dir;
};

TEST_F(WindowsFiles, OnlyFilesOnDiskOpenForReading) {
    Write("settings.txt", "width = 640\r\n");
    FILE* file = OpenReadFile(Path("settings.txt").c_str());
    ASSERT_NE(nullptr, file);
    char text[32] = {};
    EXPECT_EQ(13u, std::fread(text, 1, sizeof text, file)) << "binary mode keeps the CR";
    std::fclose(file);
    struct Case {
        const char* what;
        std::string path;
    };
    const Case refused[] = {{"missing file", Path("absent.txt")},
                            {"a directory", dir.string()},
                            {"the NUL device", "NUL"},
                            {"the console", "CONIN$"}};
    for (const Case& c : refused) EXPECT_EQ(nullptr, OpenReadFile(c.path.c_str())) << c.what;
    EXPECT_EQ(nullptr, OpenReadFile(nullptr));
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
    EXPECT_EQ(0, std::fclose(file));
    EXPECT_EQ("old contents", Read("screen000.bmp")) << "untouched until the move";
    ASSERT_EQ(1, RenameOver(temp, Path("screen000.bmp").c_str()));
    EXPECT_EQ("new", Read("screen000.bmp"));
    EXPECT_FALSE(fs::exists(temp));
    // Two at once get different names; a buffer too small or a missing directory gives none.
    char a[MAX_PATH], b[MAX_PATH], tiny[8];
    FILE* first = CreateTempFileBeside(Path("x.bmp").c_str(), a, sizeof a);
    FILE* second = CreateTempFileBeside(Path("x.bmp").c_str(), b, sizeof b);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_STRNE(a, b);
    std::fclose(first);
    std::fclose(second);
    EXPECT_EQ(nullptr, CreateTempFileBeside(Path("x.bmp").c_str(), tiny, sizeof tiny));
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
    EXPECT_EQ(kNameTaken, ClaimFreeName(temp, Path("screen000.bmp").c_str()));
    EXPECT_EQ("the other program's", Read("screen000.bmp"));
    EXPECT_EQ(kNameTaken, ClaimFreeName(temp, Path("screen001.bmp").c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "screen001.bmp"));
    EXPECT_TRUE(fs::exists(temp)) << "the new file stays for the next name";
    EXPECT_EQ(kNameClaimed, ClaimFreeName(temp, Path("screen002.bmp").c_str()));
    EXPECT_EQ("new", Read("screen002.bmp"));
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(kNameClaimFailed, ClaimFreeName(Path("absent.tmp").c_str(), Path("screen003.bmp").c_str()));
    EXPECT_EQ(kNameClaimFailed, ClaimFreeName(nullptr, Path("screen003.bmp").c_str()));
}

}  // namespace
