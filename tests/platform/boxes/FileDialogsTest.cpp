/*
 * Exercises the folder, save and open choosers against a fresh temporary folder, with each modal
 * dialog answered by a callback that is set up before the blocking call which shows it. Inside
 * that callback each test checks how the dialog was configured (mode, filters, title, starting
 * folder), then accepts or rejects it. The test then compares the returned path, or std::nullopt,
 * with what was picked. The fixture notes the current folder in SetUp and removes the temporary
 * folder in TearDown.
 */
#include "platform/boxes/FileDialogs.h"
#include "platform/window/Application.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class RealFileDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::startApplication(0, nullptr);
        // mkdtemp replaces the trailing XXXXXX in place, which is why it is handed the string's
        // writable buffer.
        std::string pattern = (fs::temp_directory_path() / "vt-dialogs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        before = QDir::currentPath();
    }
    void TearDown() override {
        EXPECT_EQ(QDir::currentPath(), before); // no dialog moves the current folder
        fs::remove_all(root);
    }

    fs::path root;
    QString before;
};

} // namespace

TEST_F(RealFileDialog, ChoosingAFolderAndCancelling) {
    QString title;
    // The callback answers the dialog opened by the next call: it records the title and cancels,
    // so the call must give std::nullopt.
    answerModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    EXPECT_EQ(platform::chooseFolderDialog("Select the data folder."), std::nullopt);
    EXPECT_EQ(title, "Select the data folder.");

    fs::create_directory(root / "Data");
    answerModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->setDirectory(QString::fromStdString(root.string()));
        // The name is relative to the folder set just before, and the result is expected as the
        // joined absolute path.
        dialog->selectFile(QStringLiteral("Data"));
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept checks the name
    });
    EXPECT_EQ(platform::chooseFolderDialog("Select"), (root / "Data").string());
}

TEST_F(RealFileDialog, SavingOffersTheTextFilterAndAddsNoExtension) {
    answerModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Text (*.txt)"});
        EXPECT_EQ(dialog->windowTitle(), "Save the report");
        dialog->selectFile(QString::fromStdString((root / "typed").string()));
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept checks the name
    });
    EXPECT_EQ(
        platform::chooseSaveFileDialog("Save the report", (root / "VT Report.txt").string(), true),
        (root / "typed").string());

    // With false as the third argument the text filter must be absent; cancelling again yields no
    // path.
    answerModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_FALSE(dialog->nameFilters().contains("Text (*.txt)"));
        dialog->reject();
    });
    EXPECT_EQ(platform::chooseSaveFileDialog("Save", "", false), std::nullopt);
}

TEST_F(RealFileDialog, SavingOverAnExistingFileAsksFirst) {
    const fs::path existing = root / "VT Report.txt";
    std::ofstream(existing) << "old";
    // The first pass answers No, the second Yes, and only Yes may return a path.
    for (const bool replace : {false, true}) {
        QString question;
        answerModal<QFileDialog>([&](QFileDialog* dialog) {
            // The question box appears only after the save dialog accepts an existing name, so its
            // answer is queued from inside the file dialog's callback.
            answerModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                if (!replace) {
                    // After No the save dialog comes up again, and rejecting it ends the call with
                    // no path.
                    answerModal<QFileDialog>([](QFileDialog* again) { again->reject(); });
                }
            });
            dialog->selectFile(QString::fromStdString(existing.string()));
            static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept checks the name
        });
        const auto answer = platform::chooseSaveFileDialog("Save", existing.string(), true);
        EXPECT_FALSE(question.isEmpty());
        EXPECT_EQ(answer.has_value(), replace);
    }
}

TEST_F(RealFileDialog, OpeningStartsInTheFolderGivenAndTakesOnlyAnExistingFile) {
    std::ofstream(root / "moon.png") << "picture";
    const std::string filter = "Pictures (*.png *.jpg);;All files (*)";
    answerModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(root.string()));
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Pictures (*.png *.jpg)", "All files (*)"}));
        dialog->selectFile(QStringLiteral("moon.png"));
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept checks the name
    });
    EXPECT_EQ(platform::chooseOpenFileDialog("Picture", filter, root.string()),
              (root / "moon.png").string());

    // Cancelling the open dialog must give std::nullopt even though a matching file exists.
    answerModal<QFileDialog>([&](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(platform::chooseOpenFileDialog("Picture", filter, root.string()), std::nullopt);
}
