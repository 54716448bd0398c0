// The installer under Wine, run silently (/S) as a deployment tool would: the
// files in Program Files (x86)\Korvalen, the Start-menu entry with its working
// directory, the uninstall entry's values; the installed program started from
// the entry draws and saves F12's picture in the user's Pictures folder; run
// again or over an older version it leaves one installation; the uninstaller
// takes away what the installer made, also after the user deleted some of it,
// and nothing the user made.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/windows/shell_link.h"
#include "tests/windows/wine_e2e.h"
#include "tests/windows/wine_prefix.h"

#ifndef KORVALEN_INSTALLER
#error "KORVALEN_INSTALLER must name the installer under test"
#endif
#ifndef KORVALEN_OLDER_INSTALLER
#error "KORVALEN_OLDER_INSTALLER must name an installer of an older version"
#endif
#ifndef KORVALEN_VERSION
#error "KORVALEN_VERSION must be the project's version"
#endif

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kInstallDir[] = "C:\\Program Files (x86)\\Korvalen";
const char kProgram[] = "C:\\Program Files (x86)\\Korvalen\\korvalen.exe";
const char kUninstaller[] = "C:\\Program Files (x86)\\Korvalen\\uninstall.exe";
const char kLink[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Korvalen.lnk";
const char kUninstallKeys[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kUninstallKey[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvalen";
const int kInstallTimeoutMs = 120000;

// What the installer puts in its folder.
const std::set<std::string> kInstalledFiles = {"korvalen.exe",     "uninstall.exe", "data",
                                               "data/textura.JPG", "data/font.bmp", "data/FONT-LICENSE"};

class WineInstallTest : public WineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WineTest::SetUp());
        installDir_ = UnixPath(kInstallDir);
        link_ = UnixPath(kLink);
        pictures_ = UnixPath(ExpandWindowsText("%USERPROFILE%\\Pictures"));
        settingsDir_ = UnixPath(ExpandWindowsText("%APPDATA%\\Korvalen"));
        ASSERT_FALSE(installDir_.empty() || link_.empty() || pictures_.empty() || settingsDir_.empty());
        ASSERT_FALSE(fs::exists(installDir_)) << "installed before the test: " << installDir_;
        picturesBefore_ = FileNames(pictures_);
    }
    void TearDown() override {
        // Whatever a failed test left: a program still running, the installation, the settings, new pictures.
        e2e::Run({"wineserver", "-k"}, {}, 10000);
        if (fs::exists(installDir_ + "/uninstall.exe")) RunWindowsProgram({kUninstaller, "/S"}, {}, kInstallTimeoutMs);
        std::error_code ec;
        fs::remove_all(installDir_, ec);
        fs::remove(link_, ec);
        e2e::Run({"wine", "reg", "delete", kUninstallKey, "/f", "/reg:32"}, {}, 30000);
        fs::remove_all(settingsDir_, ec);
        for (const std::string& name : NewPictures()) fs::remove(pictures_ + "/" + name, ec);
        WineTest::TearDown();
    }

    void Install(const std::string& installer) {
        ASSERT_EQ(0, RunWindowsProgram({installer, "/S"}, {}, kInstallTimeoutMs)) << installer;
    }
    void Uninstall() { ASSERT_EQ(0, RunWindowsProgram({kUninstaller, "/S"}, {}, kInstallTimeoutMs)); }

    // The installation as the current installer makes it: its files, the entry and the key.
    void ExpectInstalled() {
        EXPECT_EQ(kInstalledFiles, FileNames(installDir_));
        EXPECT_EQ(ReadWholeFile(KORVALEN_BINARY), ReadWholeFile(installDir_ + "/korvalen.exe"));
        for (const char* name : {"textura.JPG", "font.bmp", "FONT-LICENSE"})
            EXPECT_EQ(ReadWholeFile(std::string(KORVALEN_DATA_DIR) + "/" + name),
                      ReadWholeFile(installDir_ + "/data/" + name))
                << name;

        ShellLink link;
        std::string error;
        ASSERT_TRUE(ReadShellLink(link_, &link, &error)) << error;
        EXPECT_EQ(kProgram, link.target);
        EXPECT_EQ("%USERPROFILE%\\Pictures", link.workingDirectory) << "each user's own Pictures folder";
        EXPECT_EQ("", link.arguments);
        EXPECT_EQ(kProgram, link.iconLocation);
        EXPECT_EQ(0, link.iconIndex);

        const std::map<std::string, std::string> values = RegistryValues(kUninstallKey);
        const std::map<std::string, std::string> expected = {
            {"DisplayName", "Korvalen"},
            {"DisplayVersion", KORVALEN_VERSION},
            {"Publisher", "Korvalen developers"},
            {"DisplayIcon", std::string(kProgram) + ",0"},
            {"InstallLocation", kInstallDir},
            {"UninstallString", std::string("\"") + kUninstaller + "\""},
            {"QuietUninstallString", std::string("\"") + kUninstaller + "\" /S"},
            {"NoModify", "0x1"},
            {"NoRepair", "0x1"},
        };
        for (const auto& value : expected) {
            auto found = values.find(value.first);
            ASSERT_NE(values.end(), found) << value.first << " missing from " << kUninstallKey;
            EXPECT_EQ(value.second, found->second) << value.first;
        }
        // EstimatedSize in KiB: what the files take, rounded up per file.
        uintmax_t kib = 0;
        for (const std::string& name : kInstalledFiles)
            if (fs::is_regular_file(installDir_ + "/" + name))
                kib += (fs::file_size(installDir_ + "/" + name) + 1023) / 1024;
        ASSERT_TRUE(values.count("EstimatedSize"));
        const unsigned long estimated = std::stoul(values.at("EstimatedSize"), nullptr, 16);
        EXPECT_LE(estimated, kib);
        EXPECT_GE(estimated + kInstalledFiles.size(), kib) << "EstimatedSize " << estimated << " KiB";
        EXPECT_EQ(1, CountRegistryValues(kUninstallKeys, "DisplayName", "Korvalen")) << "uninstall entries";
    }
    // Nothing of the installation left: folder, entry, key.
    void ExpectUninstalled() {
        EXPECT_FALSE(fs::exists(installDir_)) << installDir_;
        EXPECT_FALSE(fs::exists(link_)) << link_;
        EXPECT_TRUE(RegistryValues(kUninstallKey).empty()) << kUninstallKey;
        EXPECT_EQ(0, CountRegistryValues(kUninstallKeys, "DisplayName", "Korvalen"));
    }

    // The screenshots in Pictures that were not there when the test began.
    std::set<std::string> NewPictures() const {
        std::set<std::string> added;
        for (const std::string& name : FileNames(pictures_))
            if (!picturesBefore_.count(name) && name.compare(0, 6, "screen") == 0) added.insert(name);
        return added;
    }

    std::string installDir_, link_, pictures_, settingsDir_;
    std::set<std::string> picturesBefore_;
};

TEST_F(WineInstallTest, SilentInstallAndUninstall) {
    ASSERT_NO_FATAL_FAILURE(Install(KORVALEN_INSTALLER));
    ASSERT_NO_FATAL_FAILURE(ExpectInstalled());
    ASSERT_NO_FATAL_FAILURE(Uninstall());
    ExpectUninstalled();
}

// Started as the Start menu starts it: in the user's Pictures folder, the data
// from the program's folder, the settings from %APPDATA%\Korvalen.
TEST_F(WineInstallTest, TheStartMenuEntryStartsTheProgramInPicturesWhereF12SavesItsPicture) {
    ASSERT_NO_FATAL_FAILURE(Install(KORVALEN_INSTALLER));
    fs::create_directories(settingsDir_);
    const std::string settings = "fullscreen=n\n";
    ASSERT_TRUE(WriteWholeFile(settingsDir_ + "/init.txt", Bytes(settings.begin(), settings.end())));
    ASSERT_FALSE(fs::exists(pictures_ + "/data")) << "the Pictures folder must have no data/ of its own";
    SpawnOptions options;
    options.env = {x_.DisplayEnv(), "LP_NUM_THREADS=4"};
    options.logPath = Path("korvalen.log");
    const pid_t starter = Spawn({"wine", "start", kLink}, options);
    ASSERT_GT(starter, 0);
    // No question: the settings from %APPDATA% say a window.
    window_ = x_.WaitWindow("Korvalen", 30000);
    ASSERT_NE(0u, window_) << "no window \"Korvalen\" from the Start-menu entry";
    EXPECT_TRUE(x_.FindWindows("Start FullScreen?").empty());
    ASSERT_NO_FATAL_FAILURE(ExpectScenePicture());
    PressFocused("F12");
    std::set<std::string> added;
    for (long long deadline = NowMs() + 10000; added.empty() && NowMs() < deadline; SleepMs(100)) added = NewPictures();
    ASSERT_FALSE(added.empty()) << "F12 saved nothing in " << pictures_;
    // A name appears only once its file is complete: it is written beside it and moved there.
    // Wine's GetFrontBuffer reads black on Xvfb: the file is checked, not its picture.
    BmpHeader header;
    Image image;
    std::string error;
    EXPECT_TRUE(ReadBmp(pictures_ + "/" + *added.begin(), &header, &image, &error)) << error;
    EXPECT_EQ(XServer::kScreenWidth, image.Width());
    EXPECT_EQ(XServer::kScreenHeight, image.Height());
    PressFocused("Escape");
    EXPECT_TRUE(x_.WaitNoWindow("Korvalen", 10000)) << "still open after Escape";
    int code = -1;
    EXPECT_TRUE(e2e::WaitExit(starter, 10000, &code));
    ASSERT_NO_FATAL_FAILURE(Uninstall());
    ExpectUninstalled();
    EXPECT_TRUE(fs::exists(pictures_ + "/" + *added.begin())) << "the uninstaller took the user's picture";
    EXPECT_TRUE(fs::exists(settingsDir_ + "/init.txt")) << "the uninstaller took the user's settings";
}

TEST_F(WineInstallTest, RunTwiceOrOverAnOlderVersionLeavesOneWorkingInstallation) {
    ASSERT_NO_FATAL_FAILURE(Install(KORVALEN_OLDER_INSTALLER));
    EXPECT_EQ("0.9.0", RegistryValues(kUninstallKey)["DisplayVersion"]);
    ASSERT_NO_FATAL_FAILURE(Install(KORVALEN_INSTALLER));
    ASSERT_NO_FATAL_FAILURE(Install(KORVALEN_INSTALLER));
    ASSERT_NO_FATAL_FAILURE(ExpectInstalled());
    // It runs: from a working directory with settings only, the data from its folder.
    RemoveDataFile("textura.JPG");
    RemoveDataFile("font.bmp");
    binary_ = kProgram;
    ASSERT_NO_FATAL_FAILURE(StartWindowed());
    ASSERT_NO_FATAL_FAILURE(ExpectScenePicture());
    PressFocused("Escape");
    int code = -1;
    ASSERT_TRUE(WaitExit(10000, &code)) << "still running after Escape";
    EXPECT_EQ(27, code);
    ASSERT_NO_FATAL_FAILURE(Uninstall());
    ExpectUninstalled();
}

TEST_F(WineInstallTest, UninstallerFinishesAfterFilesWereDeletedByHandAndKeepsTheUsersOwn) {
    ASSERT_NO_FATAL_FAILURE(Install(KORVALEN_INSTALLER));
    ASSERT_FALSE(RegistryValues(kUninstallKey).empty()) << "no uninstall entry";
    ASSERT_TRUE(fs::remove(installDir_ + "/korvalen.exe"));
    ASSERT_TRUE(fs::remove(installDir_ + "/data/font.bmp"));
    ASSERT_TRUE(fs::remove(link_));
    ASSERT_TRUE(WriteWholeFile(installDir_ + "/data/notes.txt", {'m', 'i', 'n', 'e'}));
    ASSERT_NO_FATAL_FAILURE(Uninstall());
    EXPECT_EQ((std::set<std::string>{"data", "data/notes.txt"}), FileNames(installDir_))
        << "everything the installer made goes, the user's file and its folders stay";
    EXPECT_TRUE(RegistryValues(kUninstallKey).empty()) << kUninstallKey;
    fs::remove_all(installDir_);
    ExpectUninstalled();
}

}  // namespace
}  // namespace e2e
