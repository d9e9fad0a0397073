"""Direct X calls for timing: reading a few pixels of the screen and pressing keys through XTEST,
each stamped with the monotonic clock, without starting a process per step (import and xdotool
take tens of milliseconds, too coarse to time a sound against a picture)."""

import ctypes
import ctypes.util
import time

import numpy as np


class _Funcs(ctypes.Structure):
    _fields_ = [(name, ctypes.c_void_p) for name in
                ("create_image", "destroy_image", "get_pixel", "put_pixel", "sub_image",
                 "add_pixel")]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("f", _Funcs)]


_DESTROY = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))
_ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)
_Z_PIXMAP = 2


class XDirect:
    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                           ctypes.c_ulong]
        self.x11 = x11
        self.xtst = xtst
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise AssertionError("cannot open display %s" % display)
        self.root = x11.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None

    def pixels(self, points):
        """The (r, g, b) of each screen point, read in one request over their bounding box."""
        x0, y0 = min(p[0] for p in points), min(p[1] for p in points)
        box = self.region(x0, y0, max(p[0] for p in points) - x0 + 1,
                          max(p[1] for p in points) - y0 + 1)
        return [tuple(int(c) for c in box[y - y0, x - x0]) for x, y in points]

    def region(self, x, y, w, h):
        """The screen's pixels in a rectangle, an RGB array of h rows and w columns."""
        image = self.x11.XGetImage(self.dpy, self.root, x, y, w, h, _ALL_PLANES, _Z_PIXMAP)
        if not image:
            raise AssertionError("XGetImage failed")
        im = image.contents
        if im.bits_per_pixel != 32:
            raise AssertionError("a 32-bit screen is needed, not %d" % im.bits_per_pixel)
        raw = np.ctypeslib.as_array(im.data, shape=(im.bytes_per_line * h,)).copy()
        _DESTROY(im.f.destroy_image)(image)
        rows = raw.reshape(h, im.bytes_per_line)[:, :w * 4].reshape(h, w, 4)
        return rows[:, :, 2::-1]

    def key(self, name):
        """Presses and releases one key (a keysym name such as "a" or "Return"); returns the
        monotonic time at which the press left for the server."""
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        if not code:
            raise AssertionError("no key for %r" % name)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.x11.XFlush(self.dpy)
        pressed = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XSync(self.dpy, 0)
        return pressed
