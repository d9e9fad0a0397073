// Where exports are proposed: the documents folder first, then the folder last used, remembered
// per user in a small file of the user's own.

#include "platform/system/ExportFolder.h"

#include "platform/system/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

class ExportFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vt-export-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "Documents");
        fs::create_directories(root / "class 4b");
        useAccount("config");
        platform::setUserDocumentsFolderForTesting((root / "Documents").c_str());
    }
    void TearDown() override {
        platform::setUserConfigFolderForTesting(nullptr);
        platform::setUserDocumentsFolderForTesting(nullptr);
        fs::remove_all(root);
    }
    void useAccount(const char* config) {
        platform::setUserConfigFolderForTesting((root / config).c_str());
    }

    fs::path root;
};

} // namespace

TEST_F(ExportFolderTest, TheDocumentsFolderFirstThenTheLastFolderUsed) {
    EXPECT_EQ(platform::proposedExportPath("VT Report.txt"),
              (root / "Documents/VT Report.txt").string());
    ASSERT_TRUE(platform::rememberExportFolder((root / "class 4b/report.txt").string()));
    EXPECT_EQ(platform::exportFolderMemoryPath(),
              (root / "config/Vocky Tappit/Export Folder").string());
    EXPECT_EQ(platform::proposedExportPath("VT Progress.pdf"),
              (root / "class 4b/VT Progress.pdf").string());
    // Another account remembers its own.
    useAccount("other config");
    EXPECT_EQ(platform::proposedExportPath("VT Report.txt"),
              (root / "Documents/VT Report.txt").string());
}

// A memory that cannot be used is ignored: the documents folder is proposed again.
TEST_F(ExportFolderTest, AMemoryThatCannotBeUsedIsIgnored) {
    const fs::path memory = root / "config/Vocky Tappit/Export Folder";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the folder was removed",
         [&] {
             fs::create_directories(root / "gone");
             platform::rememberExportFolder((root / "gone/x.txt").string());
             fs::remove(root / "gone");
         }},
        {"it names a file",
         [&] {
             std::ofstream(memory) << (root / "config/Vocky Tappit/Export Folder").string() << '\n';
         }},
        {"no line end", [&] { std::ofstream(memory) << (root / "class 4b").string(); }},
        {"empty", [&] { std::ofstream(memory) << "\n"; }},
        {"the memory is a folder",
         [&] {
             fs::remove(memory);
             fs::create_directories(memory);
         }},
    };
    for (const auto& [what, layOut] : cases) {
        fs::remove_all(memory);
        fs::create_directories(memory.parent_path());
        layOut();
        EXPECT_EQ(platform::proposedExportPath("VT Report.txt"),
                  (root / "Documents/VT Report.txt").string())
            << what;
    }
    // A memory that cannot be written does not stop the export, and says so to the caller.
    EXPECT_FALSE(platform::rememberExportFolder((root / "class 4b/report.txt").string()));
}
