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
// The second use types into a running program and times how soon each key shows:
//
//   startup-probe --attach PID --keys N --rate HZ --region X,Y,W,H
//
// sends N keys at HZ a second through XTEST, alternating "a" and BackSpace so that every key
// changes the text, and after each watches the region (window pixels) until it differs from
// how it was just before the key; it prints
//
//   keys=N missed=M median_ms=L p90_ms=P max_ms=X
//
// (missed: nothing changed within 500 ms). A caret blinking in the region may now and then be
// taken for the key's change; the median is not moved by those few.
//
// The program's output goes to FILE (default: nowhere), so that a caller reading the probe's
// output is not kept waiting by the program. The program is left running (the caller measures
// memory and processor time on it and ends it); "pid=N failed=..." is printed when it exited early
// or never showed a window.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    Grabber(Display* dpy, Window w, int width, int height, int x = 0, int y = 0)
        : dpy_(dpy), window_(w), x_(x), y_(y) {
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

    int width() const { return image_->width; }
    int height() const { return image_->height; }

    // Copies the window's pixels into the image; false while the window cannot be read.
    bool read() {
        gXError = false;
        if (!XShmGetImage(dpy_, window_, image_, x_, y_, AllPlanes))
            return false;
        XSync(dpy_, False);
        return !gXError;
    }
    std::vector<char> pixels() const {
        return {image_->data, image_->data + size_t(image_->bytes_per_line) * image_->height};
    }

    // The sampled grid, or nothing while the window cannot be read (not viewable yet).
    std::optional<std::vector<uint32_t>> grab() {
        if (!read())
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
    int x_;
    int y_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
};

double since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int usage() {
    std::fprintf(
        stderr,
        "usage: startup-probe [--settle MS] [--log FILE] [--private-net] -- program [args...]\n"
        "       startup-probe --attach PID --keys N --rate HZ --region X,Y,W,H\n");
    return 2;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1) + 0.5)];
}

// Types into the program's window and times each key until its pixels change (see the top).
int typeAndTime(Display* dpy, Window window, int keys, double rate, int x, int y, int w, int h) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor))
        return std::fprintf(stderr, "startup-probe: needs XTEST\n"), 2;
    Grabber grabber(dpy, window, w, h, x, y);
    const KeyCode letter = XKeysymToKeycode(dpy, XK_a);
    const KeyCode back = XKeysymToKeycode(dpy, XK_BackSpace);
    const auto period = std::chrono::duration<double>(1.0 / rate);
    std::vector<double> latencies;
    int missed = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < keys; ++i) {
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<Clock::duration>(period * i));
        if (!grabber.read())
            return std::fprintf(stderr, "startup-probe: window gone\n"), 1;
        const std::vector<char> before = grabber.pixels();
        const KeyCode key = i % 2 ? back : letter;
        const Clock::time_point sent = Clock::now();
        XTestFakeKeyEvent(dpy, key, True, CurrentTime);
        XTestFakeKeyEvent(dpy, key, False, CurrentTime);
        XFlush(dpy);
        bool changed = false;
        while (!changed && since(sent) < 500) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            changed = grabber.read() && grabber.pixels() != before;
        }
        if (changed)
            latencies.push_back(since(sent));
        else
            ++missed;
    }
    std::printf("keys=%d missed=%d median_ms=%.1f p90_ms=%.1f max_ms=%.1f\n", keys, missed,
                percentile(latencies, 0.5), percentile(latencies, 0.9), percentile(latencies, 1.0));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    double settleMs = 1500;
    const char* log = "/dev/null";
    bool privateNet = false;
    pid_t attach = 0;
    int keys = 0;
    double rate = 20;
    int region[4] = {0, 0, 0, 0};
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--attach") == 0 && i + 1 < argc)
            attach = pid_t(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
            keys = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            rate = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--region") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%d,%d,%d,%d", &region[0], &region[1], &region[2], &region[3]);
        else if (std::strcmp(argv[i], "--settle") == 0 && i + 1 < argc)
            settleMs = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc)
            log = argv[++i];
        else if (std::strcmp(argv[i], "--private-net") == 0)
            privateNet = true;
        else
            return usage();
    }
    if (attach == 0 && i + 1 >= argc)
        return usage();
    if (attach != 0 && (keys <= 0 || rate <= 0 || region[2] <= 0 || region[3] <= 0))
        return usage();

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy || !XShmQueryExtension(dpy)) {
        std::fprintf(stderr, "startup-probe: needs an X display with MIT-SHM\n");
        return 2;
    }
    XSetErrorHandler(ignoreXError);
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(dpy);

    if (attach != 0) {
        const Window window = findWindow(dpy, root, pidAtom, attach);
        if (window == None)
            return std::fprintf(stderr, "startup-probe: no window of %d\n", int(attach)), 1;
        return typeAndTime(dpy, window, keys, rate, region[0], region[1], region[2], region[3]);
    }
    char** command = argv + i + 1;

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
    // A window may come up at one size and be made another (full screen) after.
    std::optional<Grabber> grabber;
    grabber.emplace(dpy, window, attributes.width, attributes.height);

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
            if (a.width != grabber->width() || a.height != grabber->height()) {
                grabber.reset();
                grabber.emplace(dpy, window, a.width, a.height);
            }
            if (auto grid = grabber->grab();
                grid && (frames.empty() || frames.back().grid != *grid))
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
