/*
 * Tests how ResourceLocator searches three roots for graphic, audio and movie files: the
 * application folder, a configured folder and a disc volume picked by its label. SetUp points the
 * platform's application folder and volume list at temporary folders, and each test calls init
 * before any lookup. The find forms report success and fill a FileSpec. The require forms throw an
 * ErrorDescriptor pointer that the catcher must delete.
 */
#include "framework/ResourceLocator.h"

#include "foundation/ErrorDescriptor.h"
#include "platform/system/UserFolders.h"
#include "platform/system/Volumes.h"

#include "../players/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Three roots laid out in temporary folders: the application's folder, the configured folder
// and a mounted disc.
class ResourceLocatorTest : public ::testing::Test {
  protected:
    // Both overrides must be in place before init, since init reads the application folder and the
    // mounted volumes.
    void SetUp() override {
        platform::setApplicationFolderForTesting(app.path().c_str());
        platform::setVolumesForTesting(&volumes);
    }
    // Clears both overrides so later tests do not see this fixture's folders.
    void TearDown() override {
        platform::setApplicationFolderForTesting(nullptr);
        platform::setVolumesForTesting(nullptr);
    }

    // The default label differs in letter case from the volume's label "vocky tappit cd", which
    // the disc tests depend on.
    void init(const char* cdLabel = "Vocky Tappit CD") {
        locator.init(configured.path().c_str(), cdLabel, "resource");
    }

    TempFolder app, configured, cd;
    // Declared after the three folders, so cd.path() is ready here. SetUp hands the platform this
    // vector's address, so pop_back and push_back in a test change what the next init sees.
    std::vector<platform::Volume> volumes{{"/", "root"}, {cd.path(), "vocky tappit cd"}};
    ResourceLocator locator;
    FileSpec file;
};

} // namespace

TEST_F(ResourceLocatorTest, EveryCandidateInOneRootComesBeforeAnyInTheNext) {
    app.write("resource/General/Button Click.wav", "a");
    configured.write("resource/General/Button Click.mp3", "b");
    cd.write("resource/General/Button Click", "c");
    init();
    ASSERT_TRUE(locator.findAudio(file, "General", "Button Click"));
    // Within one root mp3 beats wav, yet the app root's wav wins over the configured root's mp3
    // because roots are searched in order.
    EXPECT_EQ(file.path().text(), app / "resource/General/Button Click.wav");
}

TEST_F(ResourceLocatorTest, TheNameAsGivenComesFirstThenEachExtensionOfTheKindInOrder) {
    const struct {
        std::vector<std::string> files;
        const char* name;
        const char* found;
        // A pointer to the find method lets one table drive all three kinds.
        bool (ResourceLocator::*find)(FileSpec&, const char*, const char*) const;
    } cases[] = {
        {{"Sky.gif", "Sky.jpg", "Sky.bmp"}, "Sky", "Sky.jpg", &ResourceLocator::findGraphic},
        {{"Sky.bmp", "Sky.gif"}, "Sky", "Sky.gif", &ResourceLocator::findGraphic},
        {{"Sky.bmp.jpg", "Sky.bmp"}, "Sky.bmp", "Sky.bmp", &ResourceLocator::findGraphic},
        {{"Hi.wav", "Hi.aif"}, "Hi", "Hi.aif", &ResourceLocator::findAudio},
        {{"Hi.wav", "Hi.mp3"}, "Hi", "Hi.mp3", &ResourceLocator::findAudio},
        {{"Run.mov"}, "Run", "Run.mov", &ResourceLocator::findMovie},
        {{"Run.mp3"}, "Run", nullptr, &ResourceLocator::findMovie},
        {{"Run.mov"}, "Run", nullptr, &ResourceLocator::findGraphic},
        {{"Owl.GIF"}, "OWL", "Owl.GIF", &ResourceLocator::findGraphic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        for (const std::string& file : c.files)
            root.write("resource/Intro/" + file, "x");
        // Each case gets a fresh root as the configured folder and an empty disc label. The SetUp
        // app folder is still a root but holds no resource folder.
        locator.init(root.path().c_str(), "", "resource");
        // The folder is given as "intro" while the files lie in "Intro", so the lookup ignores
        // letter case in folder names as well as file names, as the "OWL" case shows.
        bool found = (locator.*c.find)(file, "intro", c.name);
        EXPECT_EQ(found, c.found != nullptr);
        if (c.found) {
            // Only the file name is compared, because the root path differs for each case.
            EXPECT_EQ(std::filesystem::path(file.path().text()).filename(), c.found);
        }
    }
}

TEST_F(ResourceLocatorTest, AFolderCarryingACandidateNameCountsAsFound) {
    // A directory, not a file, named Map.jpg.
    app.makeFolder("resource/Main/Map.jpg");
    init();
    EXPECT_TRUE(locator.findGraphic(file, "Main", "Map"));
    EXPECT_TRUE(file.isFolder());
}

TEST_F(ResourceLocatorTest, WithoutAFolderNameTheFileLiesDirectlyInTheSubFolder) {
    configured.write("resource/Logo.bmp", "x");
    init();
    // A null folder name drops the folder level, giving resource/Logo.bmp. The configured root
    // supplies it because the app root is empty.
    EXPECT_TRUE(locator.findGraphic(file, nullptr, "Logo"));
    EXPECT_EQ(file.path().text(), configured / "resource/Logo.bmp");
}

TEST_F(ResourceLocatorTest, TheDiscIsFoundOnceByItsLabelInAnyLetterCase) {
    cd.write("resource/Intro/Welcome.mov", "x");
    init();
    // App, configured and disc. The "/" volume labelled "root" does not match.
    EXPECT_EQ(locator.rootCount(), 3);
    EXPECT_TRUE(locator.findMovie(file, "Intro", "Welcome"));
    EXPECT_EQ(file.path().text(), cd / "resource/Intro/Welcome.mov");

    // No disc at init: two roots, and a disc inserted later is not noticed.
    volumes.pop_back();
    init();
    EXPECT_EQ(locator.rootCount(), 2);
    // Roots are fixed at init, so a disc volume added afterwards is never searched.
    volumes.push_back({cd.path(), "Vocky Tappit CD"});
    EXPECT_FALSE(locator.findMovie(file, "Intro", "Welcome"));

    init("Other Disc");
    EXPECT_EQ(locator.rootCount(), 2);
}

TEST_F(ResourceLocatorTest, MissingRootsAreSkippedAndTheRequireFormsThrowTheirMessages) {
    // A configured folder that does not exist is skipped rather than failing init.
    locator.init((configured / "missing").c_str(), "Vocky Tappit CD", "resource");
    const struct {
        void (ResourceLocator::*require)(FileSpec&, const char*, const char*) const;
        const char* message;
    } cases[] = {
        {&ResourceLocator::requireGraphic,
         "Graphic resource \"Hello\" not found in folder \"Intro\"."},
        {&ResourceLocator::requireAudio, "Audio resource \"Hello\" not found in folder \"Intro\"."},
        {&ResourceLocator::requireMovie, "Movie resource \"Hello\" not found in folder \"Intro\"."},
    };
    for (const auto& c : cases) {
        try {
            (locator.*c.require)(file, "Intro", "Hello");
            ADD_FAILURE() << "no error for " << c.message;
        } catch (ErrorDescriptor* error) {
            // The thrown pointer belongs to the catcher, and unique_ptr deletes it.
            std::unique_ptr<ErrorDescriptor> owned(error);
            // A missing resource carries code 0.
            EXPECT_EQ(error->code(), 0);
            EXPECT_STREQ(error->message(), c.message);
        }
    }
    cd.write("resource/Intro/Hello.aif", "x");
    // The file is written after init yet found, so files are looked up on disk at each call and
    // only the roots are fixed.
    EXPECT_NO_THROW(locator.requireAudio(file, "Intro", "Hello"));
}
