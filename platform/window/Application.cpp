#include "platform/window/Application.h"

#include "platform/sound/AudioSystem.h"
#include "platform/system/UserFolders.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Single instance: the running copy listens on a local socket in the abstract namespace, named
// after the application, the user id and the display (a copy on another display, such as a
// second desktop session of the same user, could not show its window on this one). Binding that
// name is atomic, so two copies started at once cannot both win, and the kernel drops the name when
// its owner dies: a crashed copy leaves no stale lock behind. A later start finds the name taken,
// connects, which asks the running copy to raise its window, and leaves.

namespace platform {
namespace {

bool gQuit = false;
bool gLoopRunning = false;
ScreenSize gScreenOverride;

struct Instance {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};
Instance gInstance;

// The abstract socket address for key and user; its length counts the leading zero byte.
socklen_t abstractAddress(const char* key, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        display = std::getenv("WAYLAND_DISPLAY");
    std::string name = std::string(key) + "-" + std::to_string(getuid());
    if (display && *display)
        name += std::string("-") + display;
    const size_t n = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), n);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// Connecting is the whole request: the running copy raises its window for any connection.
bool askRunningCopyToRaise(const sockaddr_un& address, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return ok;
}

} // namespace

void startApplication(int argc, char** argv) {
    if (QCoreApplication::instance())
        return;
    // The toolkit keeps references to both for the whole run.
    static int sArgc = argc;
    static char defaultName[] = "vocky-tappit";
    static char* defaultArgv[] = {defaultName, nullptr};
    static char** sArgv = argc > 0 ? argv : defaultArgv;
    if (argc <= 0)
        sArgc = 1;
    // Before the toolkit starts its threads.
    AudioSystem::preferCommonBackends();
    auto* app = new QApplication(sArgc, sArgv);
    app->setQuitOnLastWindowClosed(false);
}

bool applicationRunning() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

void runMessageLoop() {
    if (gQuit || !QCoreApplication::instance())
        return;
    gLoopRunning = true;
    QApplication::exec();
    gLoopRunning = false;
}

void requestQuit() {
    gQuit = true;
    // Only the message loop is ended (with every box open inside it). Asked outside it, before
    // it starts or while the final error box shows after it, the request is only remembered:
    // the toolkit would otherwise end that box's loop, and every later one at once.
    if (gLoopRunning)
        QCoreApplication::exit(0);
}

bool quitRequested() {
    return gQuit;
}
void clearQuitRequest() {
    gQuit = false;
}

void processEventsOnce() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

ScreenSize screenSize() {
    if (gScreenOverride.width > 0 || gScreenOverride.height > 0)
        return gScreenOverride;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize s = screen->size();
    return {s.width(), s.height()};
}

void setScreenSizeForTesting(ScreenSize size) {
    gScreenOverride = size;
}

bool makeApplicationFolderCurrent() {
    return QDir::setCurrent(QString::fromStdString(applicationFolder()));
}

namespace {
std::vector<std::string> gIconFiles; // given, not yet decoded
} // namespace

void setDesktopIdentity(const char* desktopEntry, const std::vector<std::string>& iconFiles) {
    QGuiApplication::setDesktopFileName(QString::fromUtf8(desktopEntry));
    gIconFiles = iconFiles;
}

void showDesktopIcon() {
    if (gIconFiles.empty())
        return;
    QIcon icon;
    for (const std::string& file : gIconFiles) {
        const QPixmap picture(QString::fromStdString(file));
        if (!picture.isNull())
            icon.addPixmap(picture);
    }
    gIconFiles.clear();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

bool claimSingleInstance(const char* key, void (*raiseWindow)()) {
    Instance& inst = gInstance;
    if (inst.fd >= 0)
        return true;
    sockaddr_un address;
    const socklen_t length = abstractAddress(key, address);
    // A copy that is just ending may hold the name without answering any more: try again for
    // a moment before deciding.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return true; // no sockets at all: run without the check rather than not at all
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            listen(fd, 4) == 0) {
            inst.fd = fd;
            inst.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(inst.notifier.get(), &QSocketNotifier::activated, [raiseWindow] {
                int client;
                while ((client = accept4(gInstance.fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
                    close(client);
                    if (raiseWindow)
                        raiseWindow();
                }
            });
            return true;
        }
        const bool taken = errno == EADDRINUSE;
        close(fd);
        if (!taken)
            return true;
        if (askRunningCopyToRaise(address, length))
            return false;
        QThread::msleep(50);
    }
    return true;
}

void releaseSingleInstance() {
    Instance& inst = gInstance;
    inst.notifier.reset();
    if (inst.fd >= 0)
        close(inst.fd);
    inst.fd = -1;
}

} // namespace platform
