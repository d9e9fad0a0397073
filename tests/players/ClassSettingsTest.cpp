// The class's choices in the data folder: what each kind of file gives, what a write keeps of
// it, what a FIFO, a link or a folder under the name gets (never a block, never a write through
// the link), and a machine's own override in the settings file.

#include "players/ClassSettings.h"

#include "foundation/FileSpec.h"
#include "players/Settings.h"
#include "players/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ClassChoices : public ::testing::Test {
  protected:
    // Each test points the players' folder at its own empty temporary folder; the ini file lives
    // in a second folder.
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override {
        override(""); // no override left for the next test
        gSettings.setPathsForTesting("", "");
    }

    std::string path() const { return data / kClassSettingsFileName; }
    // The choice is copied out whatever the result, so after a failed read it shows what
    // readClassSettings left in settings, which the cases expect to be the default.
    ClassSettingsRead read(bool& sayInSentence) {
        FileSpec file;
        EXPECT_TRUE(classSettingsFile(file));
        ClassSettings settings;
        const ClassSettingsRead result = readClassSettings(file, settings);
        sayInSentence = settings.sayInSentence;
        return result;
    }
    // No write is tried when classSettingsFile gives no file.
    bool write(bool on) {
        FileSpec file;
        return classSettingsFile(file) && writeSayInSentence(file, on);
    }
    // Writes a settings file with this SayInSentence value into the second folder and has
    // gSettings read it, replacing any earlier override.
    void override(const std::string& value) {
        gSettings.readFile(
            ini.write("Vocky Tappit.ini", "[general]\nSayInSentence=" + value + "\n").c_str());
    }

    TempFolder data;
    TempFolder ini;
};

} // namespace

TEST_F(ClassChoices, EachKindOfFileGivesItsChoiceOrTheDefault) {
    struct Case {
        const char* text; // null: no file
        ClassSettingsRead read;
        bool sayInSentence;
    };
    // No file or a damaged one gives the default, true. CR LF, a missing last line end, unknown
    // keys and a later class version are all read. A value other than 0 or 1, or a bad or missing
    // header, is Damaged.
    const Case cases[] = {
        {nullptr, ClassSettingsRead::Missing, true},
        {"VT Class 1\nSayInSentence=0\n", ClassSettingsRead::Read, false},
        {"VT Class 1\r\nSayInSentence=0\r\n", ClassSettingsRead::Read, false},
        {"VT Class 1\nSayInSentence=1\n", ClassSettingsRead::Read, true},
        {"VT Class 1\n", ClassSettingsRead::Read, true},
        {"VT Class 1\nColour=blue\nSayInSentence=0", ClassSettingsRead::Read, false},
        {"VT Class 2\nSayInSentence=0\nNewer=1\n", ClassSettingsRead::Read, false},
        {"VT Class 1\nSayInSentence=no\n", ClassSettingsRead::Damaged, true},
        {"SayInSentence=0\n", ClassSettingsRead::Damaged, true},
        {"", ClassSettingsRead::Damaged, true},
        {"VT Class x\nSayInSentence=0\n", ClassSettingsRead::Damaged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        fs::remove(path());
        if (c.text)
            data.write(kClassSettingsFileName, c.text);
        // Starting from the opposite of the expected value shows that read really set it.
        bool say = !c.sayInSentence;
        EXPECT_EQ(read(say), c.read);
        EXPECT_EQ(say, c.sayInSentence);
        // sayEachWordInSentence follows the file as rewritten in each round and agrees with read.
        EXPECT_EQ(sayEachWordInSentence(), c.sayInSentence);
    }
}

TEST_F(ClassChoices, AWriteMakesTheFileOrChangesOnlyItsOwnLine) {
    ASSERT_TRUE(write(false));
    EXPECT_EQ(readBytes(path()), "VT Class 1\nSayInSentence=0\n");
    EXPECT_FALSE(sayEachWordInSentence());

    // What another machine, or a later version of this one, wrote there stays.
    data.write(kClassSettingsFileName, "VT Class 1\nColour=blue\nSayInSentence=0\nSize=2\n");
    ASSERT_TRUE(write(true));
    EXPECT_EQ(readBytes(path()), "VT Class 1\nColour=blue\nSayInSentence=1\nSize=2\n");
    data.write(kClassSettingsFileName, "VT Class 1\nColour=blue\n");
    ASSERT_TRUE(write(false));
    EXPECT_EQ(readBytes(path()), "VT Class 1\nColour=blue\nSayInSentence=0\n");
    EXPECT_EQ(fs::directory_iterator(data.path())->path().filename(), kClassSettingsFileName)
        << "no temporary left beside it";
}

TEST_F(ClassChoices, ADamagedOrLaterFileIsNeverWrittenOver) {
    // A version 2 file can be read but is not written: the write fails and the bytes stay as they
    // were.
    for (const char* text : {"VT Class 1\nSayInSentence=maybe\n", "garbage\n", "VT Class 2\n"}) {
        SCOPED_TRACE(text);
        data.write(kClassSettingsFileName, text);
        EXPECT_FALSE(write(false));
        EXPECT_EQ(readBytes(path()), text);
    }
}

TEST_F(ClassChoices, AFifoALinkOrAFolderUnderTheNameIsNeitherReadNorWritten) {
    // The target holds SayInSentence=0, so any read through the link would give false instead of
    // the default.
    const std::string victim = data.write("elsewhere.txt", "VT Class 1\nSayInSentence=0\n");
    struct Case {
        const char* what;
        void (*plant)(const std::string& path, const std::string& victim);
    };
    const Case cases[] = {
        {"FIFO",
         [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
        {"link", [](const std::string& p,
                    const std::string& v) { ASSERT_EQ(::symlink(v.c_str(), p.c_str()), 0); }},
        {"folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path());
        c.plant(path(), victim);
        bool say = false;
        // A plain open of a FIFO for reading waits for a writer, so the test only gets this far if
        // the read did not wait.
        EXPECT_NE(read(say), ClassSettingsRead::Read) << "a read that returns at all did not block";
        EXPECT_TRUE(say) << "the default, not what the link points at";
        // The write fails for each kind of entry, and the link's target keeps its bytes.
        EXPECT_FALSE(write(true));
        EXPECT_EQ(readBytes(victim), "VT Class 1\nSayInSentence=0\n");
        EXPECT_TRUE(sayEachWordInSentence());
    }
}

TEST_F(ClassChoices, TheSettingsFileOverridesTheClassForThisMachineOnly) {
    struct Case {
        const char* classFile; // null: none
        const char* override;
        bool said;
    };
    // An override of 0 or 1 wins over the class file and over a missing file; an empty value or
    // any other text leaves the class's choice.
    const Case cases[] = {
        {nullptr, "0", false},
        {"VT Class 1\nSayInSentence=1\n", "0", false},
        {"VT Class 1\nSayInSentence=0\n", "1", true},
        {"VT Class 1\nSayInSentence=0\n", "", false},   // no value: the class's choice
        {"VT Class 1\nSayInSentence=1\n", "yes", true}, // not a switch: the class's choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classFile ? c.classFile : "(none)") + " / " + c.override);
        fs::remove(path());
        if (c.classFile)
            data.write(kClassSettingsFileName, c.classFile);
        override(c.override);
        EXPECT_EQ(sayEachWordInSentence(), c.said);
        bool say = false;
        read(say);
        // The class's own choice is the default, true, when there is no file; otherwise it is
        // whether the file sets =1.
        const bool classChoice =
            c.classFile == nullptr || std::string(c.classFile).find("=1") != std::string::npos;
        EXPECT_EQ(say, classChoice) << "the class's own choice is untouched";
    }
}
