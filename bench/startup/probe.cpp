// Start-up probe: starts a program on the current X display and watches the screen to see when
// its window appears and when its picture is there.
//
//   startup-probe [--settle MS] [--log FILE] [--private-net] -- program [args...]
//
// The clock starts just before the program is executed (taken in the child, after the fork). The
// probe finds the program's window by its _NET_WM_PID, then keeps copying the window's pixels
// (through shared memory, so the copying stays cheap next to the program it measures) and remembers
// each distinct picture on a sparse grid with the time it first appeared. At --settle milliseconds
// the picture then shown is taken as the finished first screen. It prints, on one line:
//
//   pid=N mapped_ms=M lit_ms=L settled_ms=S
//
//   mapped   the window became viewable;
//   lit      the first picture of which at least half matches the finished screen (the
//            program's picture is up, not a blank or black window);
//   settled  the first picture that matches the finished screen everywhere.
//
// --private-net runs the program in a network namespace of its own. The single-instance lock
// is an abstract socket, which belongs to the network namespace: without this, a copy that
// someone else runs on the machine under the same account would be raised and the measured
// start would exit at once.
//
// The program's output goes to FILE (default: nowhere), so that a caller reading the probe's
// output is not kept waiting by the program. The program is left running (the caller measures
// memory and processor time on it and ends it); "pid=N failed=..." is printed when it exited early
// or never showed a window.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGridColumns = 80;
constexpr int kGridRows = 60;
constexpr int kChannelTolerance = 12; // JPEG decoders may round a little differently
constexpr auto kPollInterval = std::chrono::milliseconds(2);

struct Frame {
    double ms = 0;
    std::vector<uint32_t> grid;
};

bool gXError = false;
int ignoreXError(Display*, XErrorEvent*) {
    gXError = true;
    return 0;
}

std::optional<pid_t> windowPid(Display* dpy, Window w, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// The program's top-level window: a child of the root (no window manager) or inside the frame
// the window manager put around it (two levels down under IceWM).
Window findWindow(Display* dpy, Window root, Atom pidAtom, pid_t pid, int depth = 0) {
    Window rootReturn, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, root, &rootReturn, &parent, &children, &n))
        return None;
    Window found = None;
    for (unsigned int i = 0; i < n && found == None; ++i) {
        if (windowPid(dpy, children[i], pidAtom) == pid) {
            XWindowAttributes a;
            // The toolkit's own hidden helper windows are 1 x 1 or unmapped.
            if (XGetWindowAttributes(dpy, children[i], &a) && a.width > 1 && a.height > 1)
                found = children[i];
        } else if (depth < 2) {
            found = findWindow(dpy, children[i], pidAtom, pid, depth + 1);
        }
    }
    if (children)
        XFree(children);
    return found;
}

bool similar(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > kChannelTolerance || d < -kChannelTolerance)
            return false;
    }
    return true;
}

double matching(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i)
        same += similar(a[i], b[i]);
    return double(same) / double(a.size());
}

class Grabber {
  public:
    Grabber(Display* dpy, Window w, int width, int height) : dpy_(dpy), window_(w) {
        const int screen = DefaultScreen(dpy);
        image_ = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen),
                                 ZPixmap, nullptr, &shm_, width, height);
        shm_.shmid = shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * height, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(dpy, &shm_);
        XSync(dpy, False);
        // Marked for removal now, so nothing is left behind whatever happens next.
        shmctl(shm_.shmid, IPC_RMID, nullptr);
    }
    ~Grabber() {
        XShmDetach(dpy_, &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    }

    // The sampled grid, or nothing while the window cannot be read (not viewable yet).
    std::optional<std::vector<uint32_t>> grab() {
        gXError = false;
        if (!XShmGetImage(dpy_, window_, image_, 0, 0, AllPlanes))
            return std::nullopt;
        XSync(dpy_, False);
        if (gXError)
            return std::nullopt;
        std::vector<uint32_t> grid(kGridColumns * kGridRows);
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                const int x = (2 * c + 1) * image_->width / (2 * kGridColumns);
                const int y = (2 * r + 1) * image_->height / (2 * kGridRows);
                grid[size_t(r * kGridColumns + c)] = uint32_t(XGetPixel(image_, x, y)) & 0xFFFFFF;
            }
        return grid;
    }

  private:
    Display* dpy_;
    Window window_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
};

double since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int usage() {
    std::fprintf(
        stderr,
        "usage: startup-probe [--settle MS] [--log FILE] [--private-net] -- program [args...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    double settleMs = 1500;
    const char* log = "/dev/null";
    bool privateNet = false;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--settle") == 0 && i + 1 < argc)
            settleMs = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc)
            log = argv[++i];
        else if (std::strcmp(argv[i], "--private-net") == 0)
            privateNet = true;
        else
            return usage();
    }
    if (i + 1 >= argc)
        return usage();
    char** command = argv + i + 1;

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy || !XShmQueryExtension(dpy)) {
        std::fprintf(stderr, "startup-probe: needs an X display with MIT-SHM\n");
        return 2;
    }
    XSetErrorHandler(ignoreXError);
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(dpy);

    // The child stamps the moment it executes the program; the write end closes on exec.
    int stamp[2];
    if (pipe2(stamp, O_CLOEXEC) != 0)
        return 2;
    const pid_t pid = fork();
    if (pid == 0) {
        if (privateNet && unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            std::perror("startup-probe: private network namespace");
        if (FILE* out = std::freopen(log, "a", stdout))
            dup2(fileno(out), STDERR_FILENO);
        const Clock::time_point now = Clock::now();
        if (write(stamp[1], &now, sizeof now) != sizeof now)
            _exit(127);
        execvp(command[0], command);
        _exit(127);
    }
    if (pid < 0)
        return 2;
    close(stamp[1]);
    Clock::time_point t0;
    if (read(stamp[0], &t0, sizeof t0) != sizeof t0)
        return 2;
    close(stamp[0]);

    auto fail = [&](const char* why) {
        std::printf("pid=%d failed=%s\n", int(pid), why);
        return 1;
    };
    auto exited = [&] {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == pid;
    };

    Window window = None;
    while (window == None) {
        if (exited())
            return fail("exited");
        if (since(t0) > 20000)
            return fail("no-window");
        window = findWindow(dpy, root, pidAtom, pid);
        if (window == None)
            std::this_thread::sleep_for(kPollInterval);
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(dpy, window, &attributes);
    Grabber grabber(dpy, window, attributes.width, attributes.height);

    std::optional<double> mappedMs;
    std::vector<Frame> frames; // each distinct picture, with the time it first showed
    while (since(t0) < settleMs) {
        if (exited())
            return fail("exited");
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, window, &a) && a.map_state == IsViewable) {
            const double now = since(t0);
            if (!mappedMs)
                mappedMs = now;
            if (auto grid = grabber.grab(); grid && (frames.empty() || frames.back().grid != *grid))
                frames.push_back({now, std::move(*grid)});
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    if (frames.empty())
        return fail("never-viewable");

    const std::vector<uint32_t>& finished = frames.back().grid;
    double litMs = -1, settledMs = -1;
    for (const Frame& f : frames) {
        const double m = matching(f.grid, finished);
        if (litMs < 0 && m >= 0.5)
            litMs = f.ms;
        if (settledMs < 0 && m >= 0.99)
            settledMs = f.ms;
    }
    std::printf("pid=%d mapped_ms=%.1f lit_ms=%.1f settled_ms=%.1f\n", int(pid), *mappedMs, litMs,
                settledMs);
    return 0; // the grabber lets go of the display first; the process ending closes it
}
