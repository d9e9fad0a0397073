// The program's identity on the desktop: the single-instance rule per display, and the window
// icon taken from one picture per size.

#include "platform/window/Application.h"
#include "platform/window/OwnerWindow.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void startToolkit() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::startApplication(0, nullptr);
}

// Whether a copy started in another process on `display` would run (true) or leave for the
// copy this process runs on ":901".
bool secondCopyRuns(const char* display) {
    const pid_t child = fork();
    if (child == 0) {
        platform::releaseSingleInstance(); // what the child inherited is not its own claim
        setenv("DISPLAY", display, 1);
        _exit(platform::claimSingleInstance("vocky-tappit-test-display", nullptr) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(SingleInstance, OneCopyPerDisplay) {
    startToolkit();
    const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":901", 1);
    ASSERT_TRUE(platform::claimSingleInstance("vocky-tappit-test-display", nullptr));

    const struct {
        const char* display;
        bool runs;
    } cases[] = {
        {":901", false}, // the same screen: the running copy comes to the front instead
        {":902", true},  // another session's screen: that copy could not show there
    };
    for (const auto& c : cases)
        EXPECT_EQ(secondCopyRuns(c.display), c.runs) << c.display;

    platform::releaseSingleInstance();
    if (saved.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", saved.c_str(), 1);
}

TEST(DesktopIdentity, TheIconHoldsEveryReadableSizeAndTheEntryIsNamed) {
    startToolkit();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::string> files;
    for (int size : {16, 48}) {
        QImage picture(size, size, QImage::Format_ARGB32);
        picture.fill(QColor(200, 40, 40));
        const QString path = dir.filePath(QString("%1.png").arg(size));
        ASSERT_TRUE(picture.save(path));
        files.push_back(path.toStdString());
    }
    files.push_back(dir.filePath("missing.png").toStdString());
    const QString broken = dir.filePath("broken.png");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    files.push_back(broken.toStdString());

    platform::setDesktopIdentity("org.example.Test", files);
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.example.Test");
    // The icon is made when it is shown, not when it is named.
    EXPECT_TRUE(QApplication::windowIcon().availableSizes().isEmpty());
    platform::showDesktopIcon();
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    EXPECT_EQ(sizes.size(), 2);
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));

    // Nothing readable: the icon already given stays.
    platform::setDesktopIdentity("org.example.Test", {dir.filePath("gone.png").toStdString()});
    platform::showDesktopIcon();
    EXPECT_EQ(QApplication::windowIcon().availableSizes().size(), 2);

    // A box that opens before the stage's first frames shows it at once.
    platform::setDesktopIdentity("org.example.Test", {files[0]});
    {
        platform::ModalScope box;
        EXPECT_EQ(QApplication::windowIcon().availableSizes(), QList<QSize>{QSize(16, 16)});
    }
}

} // namespace
