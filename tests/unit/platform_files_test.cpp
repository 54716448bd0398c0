// platform/files.h on POSIX: what opens for reading and what counts as taken,
// shown on each kind of directory entry a hostile or clumsy user may leave,
// and the write-beside-then-rename that never follows a link.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/files.h"

namespace {

enum Entry { kNothing, kRegular, kUnreadable, kDirectory, kFifo, kLinkToRegular, kLinkToDevice, kDanglingLink };

void Make(Entry entry, const char* name) {
    switch (entry) {
    case kNothing:
        break;
    case kRegular:
    case kUnreadable: {
        FILE* f = std::fopen(name, "wb");
        ASSERT_NE(nullptr, f);
        std::fputs("bytes", f);
        std::fclose(f);
        if (entry == kUnreadable) {
            ASSERT_EQ(0, chmod(name, 0));
        }
        break;
    }
    case kDirectory:
        ASSERT_EQ(0, mkdir(name, 0755));
        break;
    case kFifo:
        ASSERT_EQ(0, mkfifo(name, 0644));
        break;
    case kLinkToRegular:
        Make(kRegular, "target");
        ASSERT_EQ(0, symlink("target", name));
        break;
    case kLinkToDevice:
        ASSERT_EQ(0, symlink("/dev/zero", name));
        break;
    case kDanglingLink:
        ASSERT_EQ(0, symlink("nowhere/at/all", name));
        break;
    }
}

TEST(Files, OnlyRegularFilesOpenForReadingAndNothingBlocks) {
    const struct {
        Entry entry;
        bool opens;
        bool exists;
    } cases[] = {
        {kNothing, false, false},     {kRegular, true, true},       {kDirectory, false, true},
        {kFifo, false, true},         {kLinkToRegular, true, true}, {kLinkToDevice, false, true},
        {kDanglingLink, false, true}, {kUnreadable, getuid() == 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry kind " << c.entry);
        TempWorkDir dir("korvalen-files");
        Make(c.entry, "name");
        // A FIFO without a writer would block a plain open for good.
        FILE* file = OpenReadFile("name");
        EXPECT_EQ(c.opens, file != nullptr);
        if (file) {
            char text[8] = {};
            EXPECT_EQ(5u, std::fread(text, 1, sizeof text, file));
            EXPECT_STREQ("bytes", text);
            std::fclose(file);
        }
        EXPECT_EQ(c.exists ? 1 : 0, PathExists("name"));
    }
    EXPECT_EQ(nullptr, OpenReadFile(nullptr));
    EXPECT_EQ(0, PathExists(nullptr));
}

TEST(Files, NewFileBesideItsNameReplacesWhatStandsThereWithoutFollowingLinks) {
    const Entry kinds[] = {kNothing, kRegular, kDanglingLink, kLinkToRegular};
    for (Entry kind : kinds) {
        SCOPED_TRACE(testing::Message() << "entry kind " << kind);
        TempWorkDir dir("korvalen-files");
        ASSERT_EQ(0, mkdir("out", 0755));
        Make(kind, "out/picture.bmp");
        char temp[256];
        FILE* file = CreateTempFileBeside("out/picture.bmp", temp, sizeof temp);
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(0, std::strncmp(temp, "out/", 4)) << "beside its name, in the same directory: " << temp;
        std::fputs("new", file);
        std::fclose(file);
        ASSERT_EQ(1, RenameOver(temp, "out/picture.bmp"));

        struct stat st;
        ASSERT_EQ(0, lstat("out/picture.bmp", &st));
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself is replaced";
        EXPECT_EQ(3, st.st_size);
        EXPECT_EQ(-1, lstat(temp, &st)) << "the new file moved, nothing left beside";
        if (kind == kLinkToRegular) {
            FILE* target = std::fopen("target", "rb");
            ASSERT_NE(nullptr, target);
            char text[8] = {};
            EXPECT_EQ(5u, std::fread(text, 1, sizeof text, target)) << "the link's target is untouched";
            std::fclose(target);
        }
        EXPECT_EQ(0, PathExists("out/nowhere")) << "a dangling link's target is never created";
    }
}

TEST(Files, TempNamesAreFreshAndRefuseWhatTheyCannotHold) {
    TempWorkDir dir("korvalen-files");
    char first[64], second[64];
    FILE* a = CreateTempFileBeside("screen000.bmp", first, sizeof first);
    FILE* b = CreateTempFileBeside("screen000.bmp", second, sizeof second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_STRNE(first, second);
    std::fclose(a);
    std::fclose(b);
    char tiny[4];
    EXPECT_EQ(nullptr, CreateTempFileBeside("screen000.bmp", tiny, sizeof tiny));
    EXPECT_EQ(nullptr, CreateTempFileBeside("missing-directory/screen000.bmp", first, sizeof first));
    EXPECT_EQ(0, RenameOver("no-such-temp", "screen000.bmp"));
}

}  // namespace
