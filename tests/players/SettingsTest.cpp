/*
 * Checks how Settings reads its ini file and chooses its folders. readFile takes the data path,
 * resource path and full-screen flag from a [general] section, and the first test pins down its
 * line, key and value rules case by case. load reads the file from the application folder,
 * redirected here to a test folder. When the file is absent, load makes and reuses a default data
 * folder under the user data folder. A configured data folder that is missing or not a folder
 * makes load ask once through the folder dialog hook, and a cancel makes it fail.
 */
#include "players/Settings.h"

#include "foundation/ErrorDescriptor.h"
#include "platform/boxes/FileDialogs.h"
#include "platform/system/UserFolders.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Paths {
    std::string data;
    std::string resource;
};

// Every case rewrites the same file, and a fresh Settings reads it, so no earlier case's values
// carry over.
Paths readSettings(const TempFolder& folder, const std::string& text) {
    std::string path = folder.write("Vocky Tappit.ini", text);
    Settings settings;
    settings.readFile(path.c_str());
    return {settings.dataPath().text(), settings.resourcePath().text()};
}

} // namespace

TEST(SettingsFile, LinesAreReadByTheirSectionKeyAndValueRules) {
    // Each text goes to readFile on its own, and an expected empty string means the key was not
    // taken. In the long-line case, only the first 255 characters of a line count:
    // 'VTDataPathWin=' takes 14 and the slash 1, leaving 240 of the 300 x's. The garbage text is
    // built with an explicit length of 14 so its zero bytes stay in it.
    const struct {
        const char* what;
        std::string text;
        Paths expected;
    } cases[] = {
        {"plain", "[general]\nVTDataPathWin=/d\nResourcePathWin=/r\n", {"/d", "/r"}},
        {"header and keys in any letter case",
         "[GENERAL]\r\nvtdatapathwin=/d\r\nRESOURCEPATHWIN=/r",
         {"/d", "/r"}},
        {"lone CR line ends", "[general]\rVTDataPathWin=/d\rResourcePathWin=/r\r", {"/d", "/r"}},
        {"blanks around key, '=' and value dropped, tabs kept",
         "[general]\n   VTDataPathWin   =   /my data   \nResourcePathWin=\t/r\t\n",
         {"/my data", "\t/r\t"}},
        {"a value keeps everything after the first '='",
         "[general]\nVTDataPathWin=/a=b=c\n",
         {"/a=b=c", ""}},
        {"the last occurrence wins",
         "[general]\nVTDataPathWin=/one\nVTDataPathWin=/two\n",
         {"/two", ""}},
        {"before the first header", "VTDataPathWin=/d\n[general]\n", {"", ""}},
        {"under another section", "[general]\n[other]\nVTDataPathWin=/d\n", {"", ""}},
        {"a header with a blank is not a header",
         "[general]\nVTDataPathWin=/a\n [other]\nVTDataPathWin=/b\n",
         {"/b", ""}},
        {"a blank-led general header does not open the section",
         " [general]\nVTDataPathWin=/d\n",
         {"", ""}},
        {"no section at all", "VTDataPathWin=/d\nResourcePathWin=/r\n", {"", ""}},
        {"comments and lines without '='",
         "[general]\n;VTDataPathWin=/x\nVTDataPathWin\n",
         {"", ""}},
        {"an empty value", "[general]\nResourcePathWin=\n", {"", ""}},
        {"a key that only begins like a known one", "[general]\nVTDataPathWinX=/d\n", {"", ""}},
        {"255 characters of a long line count",
         "[general]\nVTDataPathWin=/" + std::string(300, 'x') + "\nResourcePathWin=/r\n",
         {"/" + std::string(255 - 15, 'x'), "/r"}},
        {"a UTF-8 byte-order mark before the header",
         "\xEF\xBB\xBF[general]\r\nVTDataPathWin=/d\r\nResourcePathWin=/r\r\n",
         {"/d", "/r"}},
        {"the mark anywhere else is part of the line",
         "[general]\n\xEF\xBB\xBFVTDataPathWin=/d\n",
         {"", ""}},
        {"binary garbage", std::string("\0\xff[\x01=\x02]\n\r\r\n=\0=", 14), {"", ""}},
        {"empty file", "", {"", ""}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        Paths got = readSettings(folder, c.text);
        EXPECT_EQ(got.data, c.expected.data) << c.what;
        EXPECT_EQ(got.resource, c.expected.resource) << c.what;
    }
}

namespace {

class SettingsLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        // Redirects the application folder, where load finds the ini file and which an empty
        // resource path resolves to, and the user data folder, under which the default data folder
        // is made; 'share' itself is not created here.
        platform::setApplicationFolderForTesting(app.path().c_str());
        platform::setUserDataFolderForTesting((user / "share").c_str());
    }
    void TearDown() override {
        platform::setApplicationFolderForTesting(nullptr);
        platform::setUserDataFolderForTesting(nullptr);
        platform::setFolderDialogHook(nullptr);
    }

    // The folder chooser answers `answer` (nothing: cancelled) and records its titles.
    void chooserAnswers(std::optional<std::string> answer) {
        // The hook records each title it is asked with, so tests can check the chooser was shown
        // exactly once, and returns the given answer, with nullopt acting as Cancel.
        platform::setFolderDialogHook([this, answer](const std::string& title) {
            chooserTitles.push_back(title);
            return answer;
        });
    }

    TempFolder app, user;
    Settings settings;
    std::vector<std::string> chooserTitles;
};

} // namespace

TEST_F(SettingsLoad, WithoutTheFileTheDefaultDataFolderIsMadeOnceAndReused) {
    // The cancelling chooser is set only to detect being asked: without an ini file, the default
    // folder is used without asking.
    chooserAnswers(std::nullopt);
    ASSERT_TRUE(settings.load("Vocky Tappit.ini"));
    EXPECT_TRUE(chooserTitles.empty());
    EXPECT_EQ(settings.dataPath().text(), user / "share/Vocky Tappit Data");
    EXPECT_TRUE(std::filesystem::is_directory(settings.dataPath().text()));
    EXPECT_EQ(settings.resourcePath().text(), app.path());

    // A second load with a file already in the default folder must reuse the folder without
    // emptying it.
    user.write("share/Vocky Tappit Data/Anna.vtp", "kept");
    Settings again;
    ASSERT_TRUE(again.load("Vocky Tappit.ini"));
    EXPECT_STREQ(again.dataPath().text(), settings.dataPath().text());
    EXPECT_EQ(readBytes(user / "share/Vocky Tappit Data/Anna.vtp"), "kept");
}

TEST_F(SettingsLoad, ADefaultDataFolderThatCannotBeMadeEndsStartUpWithItsName) {
    // A plain file named share blocks making the default folder below it, so load throws.
    user.write("share", "a file where the folder should be");
    try {
        settings.load("Vocky Tappit.ini");
        ADD_FAILURE() << "no error";
    } catch (ErrorDescriptor* error) {
        // The thrown ErrorDescriptor is a heap pointer owned by the catcher, and the unique_ptr
        // deletes it.
        std::unique_ptr<ErrorDescriptor> owned(error);
        EXPECT_EQ(error->code(), 0);
        EXPECT_STREQ(error->message(), "Failed to create folder \"Vocky Tappit Data\".");
    }
}

TEST_F(SettingsLoad, TheFileNamesBothFoldersAndAnEmptyResourcePathMeansTheApplicationFolder) {
    std::string data = user.makeFolder("class 3");
    // Blanks around '=' are dropped, so the path reads back exactly; the empty ResourcePathWin
    // leaves the resource path at the application folder.
    app.write("Vocky Tappit.ini",
              "[general]\r\nVTDataPathWin = " + data + "\r\nResourcePathWin=\r\n");
    ASSERT_TRUE(settings.load("Vocky Tappit.ini"));
    EXPECT_EQ(settings.dataPath().text(), data);
    EXPECT_EQ(settings.resourcePath().text(), app.path());
    EXPECT_FALSE(std::filesystem::exists(user / "share")); // no default folder with a file
}

TEST_F(SettingsLoad, AMissingOrWrongDataFolderIsAskedForEveryTimeAndCancelEndsStartUp) {
    const std::string chosen = user.makeFolder("chosen");
    const std::string aFile = user.write("not a folder", "x");
    // Each case asks the chooser once with the same title. Cancelling fails load but keeps the
    // configured path, and an answer that names no folder fails load with an empty data path. The
    // ini text must never be rewritten, and no default folder is made.
    const struct {
        const char* what;
        std::string settingsText;
        std::optional<std::string> answer;
        bool loaded;
        std::string data;
    } cases[] = {
        {"missing folder, chosen", "[general]\nVTDataPathWin=/no/such/folder\n", chosen, true,
         chosen},
        {"missing folder, cancelled", "[general]\nVTDataPathWin=/no/such/folder\n", std::nullopt,
         false, "/no/such/folder"},
        {"no data key", "[general]\nResourcePathWin=/r\n", chosen, true, chosen},
        {"a file, not a folder", "[general]\nVTDataPathWin=" + aFile + "\n", chosen, true, chosen},
        {"chooser answers a path that is gone", "[other]\n", user / "gone", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.write("Vocky Tappit.ini", c.settingsText);
        chooserTitles.clear();
        chooserAnswers(c.answer);
        Settings fresh;
        EXPECT_EQ(fresh.load("Vocky Tappit.ini"), c.loaded);
        EXPECT_EQ(chooserTitles, std::vector<std::string>{"Select the Vocky Tappit Data folder."});
        EXPECT_EQ(fresh.dataPath().text(), c.data);
        EXPECT_EQ(readBytes(app / "Vocky Tappit.ini"), c.settingsText); // never rewritten
    }
    EXPECT_FALSE(std::filesystem::exists(user / "share"));
}

TEST(SettingsFile, FullScreenIsOnOnlyForANonZeroNumberUnderGeneral) {
    // Only a nonzero number under [general] turns full screen on. 'yes' and an empty value leave
    // it off, and the last of two lines wins, so '1' then '0' is off.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"[general]\nFullScreen=1\n", true},    {"[GENERAL]\r\nfullscreen = 1\r\n", true},
        {"[general]\nFullScreen=0\n", false},   {"[general]\nFullScreen=\n", false},
        {"[general]\nFullScreen=yes\n", false}, {"[general]\nFullScreen=1\nFullScreen=0\n", false},
        {"[other]\nFullScreen=1\n", false},     {"[general]\nVTDataPathWin=/d\n", false},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        Settings settings;
        settings.readFile(folder.write("Vocky Tappit.ini", c.text).c_str());
        EXPECT_EQ(settings.fullScreen(), c.expected) << c.text;
    }
}
