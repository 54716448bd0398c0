// platform/files.h on POSIX: what opens for reading and what counts as taken,
// shown on each kind of directory entry a hostile or clumsy user may leave,
// the write-beside-then-rename that never follows a link, the claim of a free
// name that never replaces a taken one, and where a data/ name missing from
// the working directory is looked for instead.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/files.h"

namespace {

// Puts one kind of directory entry after another into a scratch directory and checks how the file
// functions treat it. Most tests walk a table that pairs a kind of entry, or a setting of the
// environment, with the expected outcome: Make leaves the entry, the call under test runs, and
// what can be read afterwards is compared. The text in each file tells where it came from, such as
// "bytes" from Make, "new" from a temporary file or "installed" from the data beside the
// executable. The lookup tests also change the environment and the installed directory, and
// ScopedEnvironment and InstalledData undo that when they go out of scope.
enum Entry { kNothing, kRegular, kUnreadable, kDirectory, kFifo, kLinkToRegular, kLinkToDevice, kDanglingLink };

// Names are relative to the working directory, so the caller needs a scratch directory in place
// first. A failed ASSERT in here ends only this function, not the test that called it.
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
        // The permissions go last because the file has to be opened and filled first.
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
        // The link leads to a character device that never runs out of bytes, so a reader has to
        // judge what the link points to and not merely that it resolves.
        ASSERT_EQ(0, symlink("/dev/zero", name));
        break;
    case kDanglingLink:
        ASSERT_EQ(0, symlink("nowhere/at/all", name));
        break;
    }
}

// The whole contents of a file opened for reading, closed again; "(none)" for null.
std::string Contents(FILE* file) {
    // Null gets a text of its own, so a file that did not open is told apart from an empty one,
    // which yields "".
    if (!file) return "(none)";
    std::string text;
    char block[64];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    std::fclose(file);
    return text;
}

TEST(Files, OnlyRegularFilesOpenForReadingAndNothingBlocks) {
    // A dangling link can't be opened yet counts as existing, so existence is judged on the entry
    // itself and not on what it leads to. The unreadable file opens only for root, whom permission
    // bits do not stop.
    const struct {
        Entry entry;
        bool opens;
        bool exists;
    } cases[] = {
        {kNothing, false, false},     {kRegular, true, true},
        {kDirectory, false, true},    {kFifo, false, true},
        {kLinkToRegular, true, true}, {kLinkToDevice, false, true},
        {kDanglingLink, false, true}, {kUnreadable, getuid() == 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry kind " << c.entry);
        // A new directory for each case keeps the entries of one case out of the next, since all
        // of them use the same name.
        TempWorkDir dir("korvalen-files");
        Make(c.entry, "name");
        // A FIFO without a writer would block a plain open for good.
        FILE* file = OpenReadFile("name");
        EXPECT_EQ(c.opens, file != nullptr);
        if (file) {
            // Asking for 8 bytes and getting 5 shows that the file ends there, and the zeroed
            // remainder terminates the string for the comparison.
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
        // The order matters: the temporary file is created and its name returned in temp, then it
        // is written and closed, and only then renamed, so the final name never shows a
        // half-written file.
        FILE* file = CreateTempFileBeside("out/picture.bmp", temp, sizeof temp);
        ASSERT_NE(nullptr, file);
        // Being in the same directory keeps both names on one file system, which rename needs.
        EXPECT_EQ(0, std::strncmp(temp, "out/", 4)) << "beside its name, in the same directory: " << temp;
        std::fputs("new", file);
        std::fclose(file);
        ASSERT_EQ(1, RenameOver(temp, "out/picture.bmp"));

        struct stat st;
        // lstat looks at the entry itself. stat would follow a surviving link and could report a
        // regular file where the link still stands.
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

// The screenshot writer looks for a free name, writes, then claims the name:
// whatever another program put there after the look is never replaced.
TEST(Files, AFreeNameIsClaimedInOneStepAndATakenOneLeftAsItIs) {
    // Every kind of entry counts as taken, even a dangling link, which a check that follows links
    // would report as free.
    const struct {
        Entry entry;
        NameClaim claim;
    } cases[] = {
        {kNothing, kNameClaimed}, {kRegular, kNameTaken},       {kDirectory, kNameTaken},
        {kFifo, kNameTaken},      {kLinkToRegular, kNameTaken}, {kDanglingLink, kNameTaken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry kind " << c.entry);
        TempWorkDir dir("korvalen-files");
        char temp[256];
        FILE* file = CreateTempFileBeside("screen000.bmp", temp, sizeof temp);
        ASSERT_NE(nullptr, file);
        std::fputs("new", file);
        std::fclose(file);
        EXPECT_EQ(0, PathExists("screen000.bmp")) << "free when looked at";
        // The free check above has already passed at this point, so only the claim itself can
        // notice the new entry.
        Make(c.entry, "screen000.bmp");  // the other program, between the look and the claim

        EXPECT_EQ(c.claim, ClaimFreeName(temp, "screen000.bmp"));
        struct stat st;
        if (c.claim == kNameClaimed) {
            EXPECT_EQ("new", Contents(OpenReadFile("screen000.bmp")));
            EXPECT_EQ(-1, lstat(temp, &st)) << "the new file moved, nothing left beside";
        } else {
            EXPECT_EQ("new", Contents(OpenReadFile(temp))) << "the new file stays for the next name";
            ASSERT_EQ(0, lstat("screen000.bmp", &st));
            const bool link = c.entry == kLinkToRegular || c.entry == kDanglingLink;
            EXPECT_EQ(link, S_ISLNK(st.st_mode)) << "a link stays a link";
            if (c.entry == kRegular || c.entry == kLinkToRegular) {
                EXPECT_EQ("bytes", Contents(OpenReadFile("screen000.bmp"))) << "the other file is untouched";
            }
            EXPECT_EQ(0, PathExists("nowhere")) << "nothing is written through a dangling link";
        }
    }
    TempWorkDir dir("korvalen-files");
    // A missing or null temporary file is a failure and not a taken name, so a caller can tell a
    // hopeless claim from one worth retrying under another name. The target must not appear either
    // way.
    EXPECT_EQ(kNameClaimFailed, ClaimFreeName("no-such-temp", "screen000.bmp"));
    EXPECT_EQ(kNameClaimFailed, ClaimFreeName(nullptr, "screen000.bmp"));
    EXPECT_EQ(0, PathExists("screen000.bmp"));
}

TEST(Files, TempNamesAreFreshAndRefuseWhatTheyCannotHold) {
    TempWorkDir dir("korvalen-files");
    // Both files exist at the same time for the same final name, so the second call has to find a
    // name other than the first.
    char first[64], second[64];
    FILE* a = CreateTempFileBeside("screen000.bmp", first, sizeof first);
    FILE* b = CreateTempFileBeside("screen000.bmp", second, sizeof second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_STRNE(first, second);
    std::fclose(a);
    std::fclose(b);
    char tiny[4];
    // Four bytes can't hold the name with its terminator, so the call has to return null rather
    // than a file whose name was cut short.
    EXPECT_EQ(nullptr, CreateTempFileBeside("screen000.bmp", tiny, sizeof tiny));
    EXPECT_EQ(nullptr, CreateTempFileBeside("missing-directory/screen000.bmp", first, sizeof first));
    EXPECT_EQ(0, RenameOver("no-such-temp", "screen000.bmp"));
}

void WriteFile(const std::string& path, const std::string& text) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "plain" has an empty parent path, for which there is no directory to
    // create.
    if (!parent.empty()) std::filesystem::create_directories(parent);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    // Records the present values only; changing them is left to Set. A variable that isn't named
    // here is not put back afterwards.
    ScopedEnvironment(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            // The presence flag is kept apart because an unset variable and an empty one are
            // different states, and both must be restored as they were. The value is copied since
            // the pointer from getenv may not survive a later setenv.
            saved_.push_back({name, value ? value : "", value != nullptr});
        }
    }
    ~ScopedEnvironment() {
        for (const Saved& s : saved_) Set(s.name.c_str(), s.present ? s.value.c_str() : nullptr);
    }
    // Null removes the variable, while an empty string leaves it set but empty. The lookup table
    // below uses both.
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    struct Saved {
        std::string name, value;
        bool present;
    };
    std::vector<Saved> saved_;
};

TEST(FilesLookup, SettingsMissingHereComeFromTheConfigurationHomeNamedByAnAbsoluteExistingDirectory) {
    // Values of the variables: nullptr unsets; "@x" is the absolute path of x in the test directory.
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"@xdg", "@home", "xdg"},
        {nullptr, "@home", "home"},
        {"", "@home", "home"},
        {"xdg", "@home", "home"},           // relative, although it names a directory here
        {"@nowhere", "@home", "home"},      // points nowhere
        {"@plain", "@home", "home"},        // a file, not a directory
        {"@xdg-empty", "@home", "(none)"},  // the configuration home, holding no settings
        {nullptr, nullptr, "(none)"},
        {nullptr, "", "(none)"},
        {nullptr, "home", "(none)"},
        {nullptr, "@nowhere", "(none)"},
        {"@nowhere", "@nowhere", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "XDG_CONFIG_HOME " << (c.xdg ? c.xdg : "unset") << ", HOME "
                                        << (c.home ? c.home : "unset"));
        TempWorkDir dir;
        // Declared after the scratch directory, so the old values are back before that directory
        // is cleaned up.
        ScopedEnvironment environment({"XDG_CONFIG_HOME", "HOME"});
        // Read only once the scratch directory is the working directory, because the "@" values in
        // the table are built on this path.
        const std::string here = std::filesystem::current_path().string();
        // The two files hold different words so that the result shows which one was chosen. The
        // value of HOME is extended by .config, that of XDG_CONFIG_HOME is not.
        WriteFile("xdg/korvalen/init.txt", "xdg");
        WriteFile("home/.config/korvalen/init.txt", "home");
        WriteFile("plain", "plain");
        ASSERT_EQ(0, mkdir("xdg-empty", 0755));
        // Turns "@xdg" into the absolute path of xdg in the scratch directory and leaves other
        // texts alone. Null would become "", so the calls below test for it first and pass null on
        // to unset the variable.
        auto value = [&](const char* v) { return v && v[0] == '@' ? here + "/" + (v + 1) : std::string(v ? v : ""); };
        ScopedEnvironment::Set("XDG_CONFIG_HOME", c.xdg ? value(c.xdg).c_str() : nullptr);
        ScopedEnvironment::Set("HOME", c.home ? value(c.home).c_str() : nullptr);
        // No data directory exists in the scratch directory, so each case has to go on to the
        // configuration home.
        EXPECT_EQ(c.expected, Contents(OpenReadFile("data/init.txt")));
    }
}

TEST(FilesLookup, AnythingUnderTheSettingsNameInTheWorkingDirectoryWinsEvenWhenItCannotBeRead) {
    // Only the first row falls back to the configuration home. A directory, a FIFO or a dangling
    // link under the name gives "(none)" and not "xdg", so the fallback depends on the name being
    // absent and not on the open failing.
    const struct {
        Entry entry;
        const char* expected;
    } cases[] = {
        {kNothing, "xdg"}, {kRegular, "bytes"}, {kDirectory, "(none)"}, {kFifo, "(none)"}, {kDanglingLink, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry kind " << c.entry);
        TempWorkDir dir;
        ScopedEnvironment environment({"XDG_CONFIG_HOME"});
        WriteFile("xdg/korvalen/init.txt", "xdg");
        ScopedEnvironment::Set("XDG_CONFIG_HOME", (std::filesystem::current_path() / "xdg").c_str());
        ASSERT_EQ(0, mkdir("data", 0755));
        Make(c.entry, "data/init.txt");
        EXPECT_EQ(c.expected, Contents(OpenReadFile("data/init.txt")));
    }
}

// The installed data directory of this test program: <prefix>/share/korvalen/data for the
// executable <prefix>/<dir>/name. Files put there are removed again, with the directories made.
class InstalledData {
public:
    InstalledData() {
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
        // Taking the parent twice drops the file name and its directory: /build/tests/name leads
        // to /build/share/korvalen.
        root_ = exe.parent_path().parent_path() / "share" / "korvalen";
        // Must run before the directories are created, since it notes those still missing. If
        // share is absent the list is data, korvalen, share; the walk ends at the first ancestor
        // that exists.
        for (std::filesystem::path p = root_ / "data"; !std::filesystem::exists(p); p = p.parent_path())
            made_.push_back(p);
        std::filesystem::create_directories(root_ / "data");
    }
    ~InstalledData() {
        std::error_code error;
        // Files go first because remove deletes a directory only when it is empty. Going from the
        // deepest directory upwards empties each parent in turn, and one that meanwhile holds
        // something else stays. Errors are collected, not thrown.
        for (const std::string& f : files_) std::filesystem::remove(f, error);
        for (const std::filesystem::path& d : made_) std::filesystem::remove(d, error);
    }
    // Puts a file at share/korvalen/relative and returns false if one was there already.
    bool Put(const std::string& relative, const std::string& text) {
        const std::string path = (root_ / relative).string();
        // A file that was already there is neither overwritten nor entered in files_, so the
        // destructor can't delete it.
        if (std::filesystem::exists(path)) return false;
        WriteFile(path, text);
        files_.push_back(path);
        return true;
    }

private:
    std::filesystem::path root_;
    std::vector<std::filesystem::path> made_;  // deepest first
    std::vector<std::string> files_;
};

TEST(FilesLookup, DataMissingHereComesFromTheInstalledCopyBesideTheExecutable) {
    // The process id keeps test runs going on at the same time from using the same file in the
    // shared installed directory.
    const std::string name = "files-test-" + std::to_string(getpid()) + ".bin";
    InstalledData installed;
    ASSERT_TRUE(installed.Put("data/" + name, "installed"));
    // This file lies one level above data, where "data/../" plus the name would lead. Its own text
    // would show up if the lookup climbed out.
    ASSERT_TRUE(installed.Put(name, "outside data"));
    // As with the settings, the installed copy is used only when nothing stands under the name in
    // the working directory.
    const struct {
        Entry entry;
        const char* expected;
    } cases[] = {
        {kNothing, "installed"}, {kRegular, "bytes"},       {kDirectory, "(none)"},
        {kFifo, "(none)"},       {kDanglingLink, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry kind " << c.entry);
        TempWorkDir dir;
        ASSERT_EQ(0, mkdir("data", 0755));
        Make(c.entry, ("data/" + name).c_str());
        EXPECT_EQ(c.expected, Contents(OpenReadFile(("data/" + name).c_str())));
    }
    TempWorkDir dir;
    // Only names under data/, and none that climbs out of it.
    EXPECT_EQ("(none)", Contents(OpenReadFile(name.c_str())));
    // The match is on the text of the name: a leading "./" rules out the installed copy even
    // though the path means the same.
    EXPECT_EQ("(none)", Contents(OpenReadFile(("./data/" + name).c_str())));
    EXPECT_EQ("(none)", Contents(OpenReadFile(("data/../" + name).c_str())));
    // Any ".." is enough to refuse the name here, although this path ends up inside data again. A
    // doubled slash, tried next, is still accepted.
    EXPECT_EQ("(none)", Contents(OpenReadFile(("data/../data/" + name).c_str())));
    EXPECT_EQ("installed", Contents(OpenReadFile(("data//" + name).c_str())));
}

// A plain file named data (left by some other program) leaves nothing under
// data/init.txt or data/textura.JPG: both are looked for further, as when data is absent.
TEST(FilesLookup, APlainFileNamedDataHidesNothingBelowIt) {
    const std::string name = "files-test-" + std::to_string(getpid()) + ".bin";
    InstalledData installed;
    ASSERT_TRUE(installed.Put("data/" + name, "installed"));
    TempWorkDir dir;
    ScopedEnvironment environment({"XDG_CONFIG_HOME"});
    WriteFile("xdg/korvalen/init.txt", "xdg");
    ScopedEnvironment::Set("XDG_CONFIG_HOME", (std::filesystem::current_path() / "xdg").c_str());
    // With a regular file as the parent the system reports ENOTDIR instead of ENOENT, and both
    // have to count as nothing being there.
    Make(kRegular, "data");
    EXPECT_EQ(0, PathExists("data/init.txt"));
    EXPECT_EQ("xdg", Contents(OpenReadFile("data/init.txt")));
    EXPECT_EQ("installed", Contents(OpenReadFile(("data/" + name).c_str())));
}

TEST(FilesLookup, SettingsNeverComeFromTheInstalledData) {
    InstalledData installed;
    // Put returns false if the file was already there. The test is skipped then, since it can
    // neither replace that file nor know its text.
    if (!installed.Put("data/init.txt", "installed")) GTEST_SKIP() << "an installed data/init.txt is already there";
    TempWorkDir dir;
    ScopedEnvironment environment({"HOME"});
    // Without HOME there is no .config directory to fall back to, and the scoped object above
    // restores the variable at the end.
    unsetenv("HOME");
    EXPECT_EQ("(none)", Contents(OpenReadFile("data/init.txt")));
}

}  // namespace
