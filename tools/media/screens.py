"""Backgrounds, panels and buttons of the screens.

Positions below are where the program places each picture on the 800 x 600 stage; the art is
sized so that neighbours never overlap what they must not (the lesson buttons and level marks of
the map, the interface buttons and the name and score texts of the bar). Buttons hold four looks
as GIF frames: disabled, normal, highlighted, pressed.
"""

import functools
import math

from PIL import Image

import art
from art import Canvas

W, H = 800, 600

# Top-left corners of the lesson buttons (43 x 28), the level marks (x 387) and the flags.
LESSONS = [(432, 568), (450, 539), (449, 505), (432, 474), (344, 469), (325, 441), (326, 406),
           (343, 376), (431, 372), (450, 343), (449, 309), (432, 279), (344, 270), (325, 241),
           (326, 207), (343, 177), (431, 176), (450, 147), (449, 113), (432, 83)]
MARK_Y = [567, 543, 519, 495, 465, 441, 417, 393, 365, 341, 317, 293, 264, 240, 216, 192, 164,
          140, 116, 92]
FLAG_X = [251, 251, 251, 251, 422, 422, 422, 422, 251, 251, 251, 251, 422, 422, 422, 422, 251,
          251, 251, 251]
LESSON_SIZE = (43, 28)
MARK_SIZE = (44, 24)
FLAG_SIZE = (74, 24)  # a left flag ends before the buttons of the next level start (x 325)
INDICATOR = 70
ACTIVITIES = [("Pattern", 149, 492, "1F9E9"), ("Karaoke", 217, 403, "1F3A4"),
              ("Recycler", 146, 330, "267B FE0F"), ("Pop A Word", 220, 250, "1F388"),
              ("Write Story", 146, 174, "270F FE0F"), ("Read Story", 214, 93, "1F4D6")]
MUSIC = [("Strings", 568, 485, "1F3BB"), ("Drums", 485, 400, "1F941"),
         ("Fountain", 577, 330, "26F2"), ("Marimba", 491, 249, "marimba"),
         ("Chimes", 578, 168, "1F390"), ("Pipe Dream", 500, 84, "1F3BA")]
INTERFACE = {"Replay Button": (47, 37), "Stop Button": (177, 2), "Help Button": (563, 3),
             "Next Button": (678, 34)}
INTERFACE_SIZE = 62
SPHERE = 48
BAR_HEIGHT = 70
MAIN_SKY = ((150, 222, 252), (222, 246, 255))  # top and bottom of the sky's gradient
ASSESSMENT_SKY = ((186, 232, 252), (236, 249, 255))


def _centre(pos, size):
    return pos[0] + size[0] / 2, pos[1] + size[1] / 2


def _gradient(w, h, top, bottom):
    col = Image.new("RGB", (1, h))
    for y in range(h):
        col.putpixel((0, y), art.mix(top, bottom, y / max(1, h - 1)))
    return col.resize((w, h))


def _save_button(path, normal, matte, highlighted=None):
    art.write_gif(path, art.button_looks(normal, highlighted), matte=matte)


# ---------------------------------------------------------------------------------------------
# The interface bar along the top (shared by the map and the assessment)

def _bar(im):
    c = Canvas(W, 100)
    c.rect((0, -20, W, BAR_HEIGHT), art.BAR, radius=18)
    c.rect((0, BAR_HEIGHT - 6, W, BAR_HEIGHT), art.BAR_LIGHT)
    # The tab under the name holds the score; it ends well above the top lesson's button
    # (y 83), its shadow included.
    c.rect((300, 20, 500, 80), art.BAR, radius=14)
    c.rect((262, 5, 538, 41), art.WHITE, radius=12, outline=art.BAR_LIGHT, width=2)
    c.rect((325, 47, 482, 77), art.WHITE, radius=11, outline=art.BAR_LIGHT, width=2)
    bar = c.image()
    im.alpha_composite(art.shadow(bar, (0, 3), 3, 60), (-9, -9))
    star = art.emoji("2B50", 24)
    art.paste_centre(im, star, 310, 65)


# ---------------------------------------------------------------------------------------------
# The map

def _path_points():
    pts = [_centre(p, LESSON_SIZE) for p in LESSONS]
    pts = [(pts[0][0] + 10, 612)] + pts + [(pts[-1][0], 60)]
    out = []
    for i in range(len(pts) - 1):
        p0 = pts[max(0, i - 1)]
        p1, p2 = pts[i], pts[i + 1]
        p3 = pts[min(len(pts) - 1, i + 2)]
        for k in range(12):
            t = k / 12
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[j] + (-p0[j] + p2[j]) * t
                                    + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                                    + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3)
                           for j in range(2)))
    out.append(pts[-1])
    return out


def _stroke(c, pts, colour, width):
    """A round brush drawn along the points a pixel at a time: unlike a wide polyline, it
    leaves no seams where its pieces meet."""
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        n = max(1, math.ceil(math.hypot(x1 - x0, y1 - y0)))
        for i in range(n):
            t = i / n
            c.circle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour)
    c.circle(*pts[-1], width / 2, colour)


def _level_spans(pts):
    """For each level, the stretch of the path's points that runs past its four lessons: from
    half-way after the level before to half-way before the next one."""
    per = (len(pts) - 1) // (len(LESSONS) + 1)  # points from one lesson's centre to the next
    cuts = [0] + [round((4 * k + 4.5) * per) for k in range(4)] + [len(pts) - 1]
    return [(cuts[k], cuts[k + 1]) for k in range(5)]


@functools.lru_cache(maxsize=None)
def main_background():
    im = _gradient(W, H, *MAIN_SKY).convert("RGBA")
    c = Canvas(W, H)
    # Hills, far to near, each a little greener.
    c.ellipse((-200, 120, 420, 700), (176, 226, 150))
    c.ellipse((360, 100, 1020, 720), (170, 222, 140))
    c.ellipse((-120, 260, 560, 900), (150, 212, 120))
    c.ellipse((260, 300, 1000, 980), (140, 206, 110))
    # The nearest hill: a long curve, so no straight edge crosses the grass.
    c.ellipse((-340, 432, 1140, 1120), (132, 200, 100))
    im.alpha_composite(c.image())
    c = Canvas(W, H)
    pts = _path_points()
    # The path's verge takes each level's colour along its four lessons: a clean band, drawn
    # as smoothly as the path itself.
    _stroke(c, pts, (205, 160, 92), 50)
    for k, (a, b) in enumerate(_level_spans(pts)):
        _stroke(c, pts[a: b + 1], art.mix(art.LEVEL_COLOURS[k], art.WHITE, 0.15), 46)
    _stroke(c, pts, (205, 160, 92), 35)
    _stroke(c, pts, art.SAND, 31)
    _stroke(c, pts, (252, 228, 172), 6)
    # A pond and flower beds in the margins, clear of every button.
    c.ellipse((26, 520, 132, 572), (110, 190, 240), outline=(80, 150, 210), width=3)
    c.ellipse((44, 530, 92, 546), (170, 225, 255))
    c.ellipse((680, 520, 790, 580), (120, 190, 96))
    im.alpha_composite(c.image())
    for cp, x, y, s in (("1F333", 60, 150, 70), ("1F332", 110, 250, 58), ("1F333", 40, 380, 64),
                        ("1F33B", 100, 470, 36), ("1F337", 720, 548, 34), ("1F33C", 760, 540, 30),
                        ("1F333", 730, 420, 70), ("1F332", 690, 300, 56), ("1F3F0", 730, 150, 90),
                        ("1F308", 52, 300, 54), ("1F41E", 60, 440, 24), ("1F98B", 710, 230, 30),
                        ("1F338", 40, 250, 28), ("1F344", 744, 350, 28)):
        art.paste_centre(im, art.emoji(cp, s), x, y)
    _bar(im)
    return im


@functools.lru_cache(maxsize=None)
def main_dark():
    im = main_background().convert("RGB")
    night = Image.new("RGB", im.size, (22, 26, 60))
    return Image.blend(im, night, 0.62).convert("RGBA")


def _lesson_button(n, hover=False):
    """The button of lesson n. Under the pointer only its rim lights up: the face and the
    number stay as they are, so the number keeps its contrast."""
    w, h = LESSON_SIZE
    colour = art.LEVEL_COLOURS[(n - 1) // 4]
    c = Canvas(w, h)
    c.rect((0.5, 0.5, w - 0.5, h - 0.5), art.WHITE if hover else art.mix(colour, art.INK, 0.45),
           radius=11)
    c.rect((2, 2, w - 2, h - 2), colour, radius=9.5)
    c.rect((5, 3.5, w - 5, h / 2), art.mix(colour, art.WHITE, 0.35), radius=6)
    ink = art.INK if colour == art.YELLOW else art.WHITE
    c.text(w / 2, h / 2 + 0.5, str(n), 17, ink, outline=art.mix(colour, art.INK, 0.5),
           stroke=0 if ink == art.INK else 1.2)
    return c.image()


def star_points(cx, cy, r):
    """A five-pointed star standing on two points, its inner corners at 0.45 of its reach."""
    points = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return points


def _level_mark(k):
    w, h = MARK_SIZE
    colour = art.LEVEL_COLOURS[k - 1]
    c = Canvas(w, h)
    c.rect((0.5, 0.5, w - 0.5, h - 0.5), art.mix(colour, art.INK, 0.4), radius=11)
    c.rect((2, 2, w - 2, h - 2), art.WHITE, radius=9.5)
    c.polygon(star_points(13, 12, 9), colour, outline=art.mix(colour, art.INK, 0.4), width=1)
    c.text(31, 12.5, str(k), 16, art.mix(colour, art.INK, 0.45))
    return c.image()


def _flag(i):
    w, h = FLAG_SIZE
    colour = art.LEVEL_COLOURS[i // 4]
    points_right = FLAG_X[i] < 300
    c = Canvas(w, h)
    body = [(1, 1), (w - 10, 1), (w - 1, h / 2), (w - 10, h - 1), (1, h - 1)]
    if not points_right:
        body = [(w - x, y) for x, y in body]
    c.polygon(body, art.mix(colour, art.INK, 0.4))
    inner = [(3, 3), (w - 11, 3), (w - 4, h / 2), (w - 11, h - 3), (3, h - 3)]
    if not points_right:
        inner = [(w - x, y) for x, y in inner]
    c.polygon(inner, colour)
    ink = art.INK if colour == art.YELLOW else art.WHITE
    c.text(w / 2 + (-5 if points_right else 5), h / 2 + 0.5, "Lesson %d" % (i + 1), 12, ink)
    return c.image()


def _round_face(s, colour):
    """A round button face: dark edge, white ring, coloured disc with a soft shine."""
    c = Canvas(s, s)
    c.circle(s / 2, s / 2 + 1.5, s / 2 - 1.5, art.mix(colour, art.INK, 0.5))
    c.circle(s / 2, s / 2, s / 2 - 2, art.WHITE)
    c.circle(s / 2, s / 2, s / 2 - 6, colour)
    c.ellipse((s * 0.2, s * 0.13, s * 0.8, s / 2 - 1), art.mix(colour, art.WHITE, 0.3))
    return c


def _marimba(c, m):
    """Wooden bars from long to short on two rails, and a mallet: no emoji shows one."""
    rail = art.mix(art.WOOD, art.INK, 0.5)
    c.line([(m - 20, m - 10), (m + 20, m - 6)], rail, 2)
    c.line([(m - 20, m + 14), (m + 20, m + 8)], rail, 2)
    bars = [(255, 107, 107), (255, 159, 67), (255, 217, 61), (107, 203, 119), (77, 150, 255)]
    for i, colour in enumerate(bars):
        x = m - 18 + i * 8.5
        half = 15 - i * 2
        c.rect((x - 3.5, m + 2 - half, x + 3.5, m + 2 + half - i), colour, radius=2,
               outline=art.mix(colour, art.INK, 0.45), width=1)
    c.line([(m + 4, m - 22), (m + 18, m - 4)], art.INK, 2)
    c.circle(m + 4, m - 22, 4, art.CORAL, outline=art.INK, width=1)


def _indicator(cp, colour):
    s = INDICATOR
    face = _round_face(s, colour)
    if cp == "marimba":
        _marimba(face, s / 2)
        return face.image()
    im = face.image()
    art.paste_centre(im, art.emoji(cp, 40), s / 2, s / 2)
    return im


def _pill(w, h, colour, label, size, icon=None):
    c = Canvas(w, h)
    c.rect((0.5, 1.5, w - 0.5, h - 0.5), art.mix(colour, art.INK, 0.45), radius=h / 2)
    c.rect((1.5, 0.5, w - 1.5, h - 2.5), colour, radius=h / 2 - 1)
    c.rect((8, 3, w - 8, h / 2 - 1), art.mix(colour, art.WHITE, 0.3), radius=h / 4)
    shift = -8 if icon == "arrow" else 0
    c.text(w / 2 + shift, h / 2 - 0.5, label, size, art.WHITE,
           outline=art.mix(colour, art.INK, 0.5), stroke=1.2)
    if icon == "arrow":
        x = w / 2 + art.text_width(label, size) / 2 + 2
        c.polygon([(x, h / 2 - 7), (x + 10, h / 2 - 1), (x, h / 2 + 5)], art.WHITE,
                  outline=art.mix(colour, art.INK, 0.5), width=1)
    return c.image()


def make_main(out):
    art.write_jpeg(out("Main", "Main Scene BG", "jpg"), main_background())
    art.write_jpeg(out("Main", "Main Scene Dark", "jpg"), main_dark())
    for n in range(1, 21):
        _save_button(out("Main", "Lesson %d" % n, "gif"), _lesson_button(n), art.SAND,
                     _lesson_button(n, hover=True))
    art.write_gif(out("Main", "Lesson Flags", "gif"), [_flag(i) for i in range(20)],
                  matte=(140, 206, 110))
    for k in range(1, 6):
        art.write_gif(out("Main", "Level %d" % k, "gif"), [_level_mark(k)], matte=art.SAND)
    warm = [art.CORAL, art.ORANGE, art.YELLOW, art.PURPLE, art.BLUE, art.TEAL]
    cool = [art.TEAL, art.ORANGE, art.BLUE, art.PURPLE, art.CORAL, art.GREEN]
    for (name, _, _, cp), colour in zip(ACTIVITIES, warm):
        _save_button(out("Main", name, "gif"), _indicator(cp, colour), (160, 214, 130))
    for (name, _, _, cp), colour in zip(MUSIC, cool):
        _save_button(out("Main", name, "gif"), _indicator(cp, colour), (160, 214, 130))
    _save_button(out("Main", "PreTest", "gif"), _pill(124, 32, art.PURPLE, "Pre-Test", 17),
                 (132, 200, 100))
    _save_button(out("Main", "PostTest", "gif"), _pill(124, 32, art.TEAL, "Post-Test", 17),
                 (132, 200, 100))
    _save_button(out("Main", "Class Lists", "gif"), _pill(124, 32, art.ORANGE, "Class lists", 17),
                 (132, 200, 100))


# ---------------------------------------------------------------------------------------------
# Interface buttons: round, 62 x 62, each with a drawn symbol.

def _round_button(colour, symbol):
    s = INTERFACE_SIZE
    c = _round_face(s, colour)
    m = s / 2
    dark = art.mix(colour, art.INK, 0.55)
    if symbol == "replay":
        c.arc((m - 15, m - 15, m + 15, m + 15), 300, 220, dark, 8)
        c.arc((m - 15, m - 16, m + 15, m + 14), 300, 220, art.WHITE, 6)
        ax, ay = m - 16, m - 6
        c.polygon([(ax - 8, ay - 2), (ax + 9, ay - 10), (ax + 5, ay + 8)], art.WHITE,
                  outline=dark, width=1.5)
    elif symbol == "stop":
        pts = [(m + 17 * math.cos(math.pi / 8 + i * math.pi / 4),
                m + 17 * math.sin(math.pi / 8 + i * math.pi / 4)) for i in range(8)]
        c.polygon(pts, art.WHITE, outline=dark, width=1.5)
        c.rect((m - 7, m - 7, m + 7, m + 7), colour, radius=2)
    elif symbol == "help":
        c.text(m, m + 1, "?", 38, art.WHITE, outline=dark, stroke=2)
    elif symbol == "next":
        c.polygon([(m - 14, m - 7), (m + 1, m - 7), (m + 1, m - 16), (m + 18, m),
                   (m + 1, m + 16), (m + 1, m + 7), (m - 14, m + 7)], art.WHITE,
                  outline=dark, width=2)
    return c.image()


def _behind(pos, size):
    """What lies behind a picture at pos on both screens that show the bar: Replay and Next hang
    below the bar over the sky, so their soft edges must blend into the sky there and into the
    bar above it, never into one flat colour. Both screens have the same bar; their skies are
    nearly alike, so the two are averaged."""
    return _bar_over_skies().crop((pos[0], pos[1], pos[0] + size, pos[1] + size))


@functools.lru_cache(maxsize=None)
def _bar_over_skies():
    skies = []
    for top, bottom in (MAIN_SKY, ASSESSMENT_SKY):
        im = _gradient(W, H, top, bottom).crop((0, 0, W, 120)).convert("RGBA")
        _bar(im)
        skies.append(im.convert("RGB"))
    return Image.blend(*skies, 0.5)


def make_interface(out):
    looks = {"Replay Button": (art.BLUE, "replay"), "Stop Button": (art.CORAL, "stop"),
             "Help Button": (art.ORANGE, "help"), "Next Button": (art.GREEN, "next")}
    for name, (colour, symbol) in looks.items():
        _save_button(out("Interface", name, "gif"), _round_button(colour, symbol),
                     _behind(INTERFACE[name], INTERFACE_SIZE))


# ---------------------------------------------------------------------------------------------
# Assessment

def assessment_background(calm=False):
    """The test's screen; `calm` leaves out the picture card, the answer field and the typing
    hints, for the screens after the test."""
    im = _gradient(W, H, *ASSESSMENT_SKY).convert("RGBA")
    c = Canvas(W, H)
    c.ellipse((-300, 470, 500, 800), (150, 212, 120))
    c.ellipse((300, 480, 1100, 820), (140, 206, 110))
    for x, y, r in ((110, 150, 30), (150, 140, 38), (190, 155, 28), (620, 220, 26),
                    (660, 205, 34), (700, 222, 24)):
        c.circle(x, y, r, art.WHITE)
    # The card behind the word picture (120 x 120 at 340, 140) and the answer field
    # (180 wide at 312, 300).
    if not calm:
        c.rect((316, 116, 484, 284), art.WHITE, radius=24, outline=(120, 170, 230), width=3)
        c.rect((300, 292, 500, 336), art.WHITE, radius=14, outline=art.BLUE, width=3)
    im.alpha_composite(art.shadow(c.image(), (0, 4), 4, 50), (-11, -11))
    if not calm:
        c2 = Canvas(W, H)
        c2.text(400, 372, "Listen, then type the word.", 22, art.INK)
        c2.text(400, 402, "Press Return when you are done.", 18,
                art.mix(art.INK, art.WHITE, 0.25), bold=False)
        c2.text(400, 428, "Click the picture to hear the word again.", 18,
                art.mix(art.INK, art.WHITE, 0.25), bold=False)
        im.alpha_composite(c2.image())
    # Nothing stands beside the answer field: a picture there looks like a button.
    for cp, x, y, s in (("1F333", 80, 470, 90), ("1F33B", 160, 520, 40), ("1F333", 720, 480, 80),
                        ("1F98B", 640, 460, 34), ("1F33C", 600, 540, 30)):
        art.paste_centre(im, art.emoji(cp, s), x, y)
    _bar(im)
    return im


def make_assessment(out):
    art.write_jpeg(out("Assessment", "Assessment BG", "jpg"), assessment_background())


# ---------------------------------------------------------------------------------------------
# Sign-in panel at (193, 130): name entry at (270, 166), 265 x 28; eight rows of the list from
# (264, 225), 240 wide; scroll buttons at (506, 226) and (506, 357); Go at (530, 398).

PANEL_POS = (193, 130)
PANEL_SIZE = (424, 320)


def _sign_in_panel(row_height):
    px, py = PANEL_POS
    pw, ph = PANEL_SIZE
    c = Canvas(pw, ph)
    c.rect((0, 0, pw, ph), (255, 246, 222), radius=26, outline=art.ORANGE, width=4)

    def box(x0, y0, x1, y1, **kw):
        c.rect((x0 - px, y0 - py, x1 - px, y1 - py), **kw)

    c.text(pw / 2, 148 - py, "Who is playing today?", 19, art.INK)
    c.text(232 - px, 180 - py, "Name", 17, art.INK)
    box(265, 162, 540, 198, fill=art.WHITE, radius=10, outline=art.BLUE, width=2.5)
    list_bottom = 225 + 8 * row_height + 4
    box(258, 219, 504, list_bottom, fill=art.WHITE, radius=10, outline=art.BLUE, width=2.5)
    box(509, 256, 531, 355, fill=(255, 226, 180), radius=10)
    c.text(380 - px, 418 - py, "Type your name or pick it.", 15, art.mix(art.INK, art.WHITE, 0.2),
           bold=False)
    panel = c.image()
    back = main_dark().crop((px, py, px + pw, py + ph))
    back.alpha_composite(panel)
    return back


def _arrow_button(up):
    s = 28
    c = Canvas(s, s)
    c.circle(s / 2, s / 2 + 1, s / 2 - 1, art.mix(art.ORANGE, art.INK, 0.45))
    c.circle(s / 2, s / 2, s / 2 - 1.5, art.ORANGE)
    m = s / 2
    pts = [(m - 8, m + 4), (m, m - 5), (m + 8, m + 4)]
    if not up:
        pts = [(x, s - y) for x, y in pts]
    c.line(pts, art.WHITE, 3.5)
    return c.image()


def make_sign_in(out, row_height):
    art.write_gif(out("Sign In", "Sign In", "gif"), [_sign_in_panel(row_height)],
                  transparent=False, colours=256)
    _save_button(out("Sign In", "Scroll Up", "gif"), _arrow_button(True), (255, 246, 222))
    _save_button(out("Sign In", "Scroll Down", "gif"), _arrow_button(False), (255, 246, 222))
    _save_button(out("Sign In", "Go Button", "gif"), _pill(72, 40, art.GREEN, "Go", 22, "arrow"),
                 (255, 246, 222))


# ---------------------------------------------------------------------------------------------
# Introduction

def title_picture():
    im = _gradient(W, H, (120, 200, 250), (210, 242, 255)).convert("RGBA")
    c = Canvas(W, H)
    for i in range(12):
        a = i * math.pi / 6
        c.polygon([(700, 90), (700 + 400 * math.cos(a - 0.08), 90 + 400 * math.sin(a - 0.08)),
                   (700 + 400 * math.cos(a + 0.08), 90 + 400 * math.sin(a + 0.08))],
                  (255, 244, 190, 90))
    c.circle(700, 90, 56, art.YELLOW)
    c.ellipse((-200, 380, 520, 900), (150, 212, 120))
    c.ellipse((280, 400, 1060, 920), (132, 200, 100))
    c.rect((0, 520, W, H), (124, 196, 92))
    for x, y, r in ((120, 110, 34), (165, 96, 44), (212, 114, 30), (420, 70, 24), (452, 60, 30),
                    (484, 72, 22)):
        c.circle(x, y, r, art.WHITE)
    im.alpha_composite(c.image())

    # The name, one bright colour per letter, with a white rim and a soft shadow.
    letters = Canvas(W, 240)
    colours = [art.CORAL, art.ORANGE, art.YELLOW, art.GREEN, art.BLUE, art.PURPLE]
    for line, y, size in (("Vocky", 70, 104), ("Tappit", 170, 104)):
        width = sum(art.text_width(ch, size) for ch in line) + 6 * (len(line) - 1)
        x = 400 - width / 2
        for i, ch in enumerate(line):
            cw = art.text_width(ch, size)
            colour = colours[(i + (0 if line == "Vocky" else 3)) % len(colours)]
            letters.text(x + cw / 2, y + (6 if i % 2 else -6), ch, size, colour,
                         outline=art.WHITE, stroke=7)
            x += cw + 6
    im.alpha_composite(art.shadow(letters.image(), (4, 6), 6, 90), (-22, 70 - 22))
    sub = Canvas(W, 60)
    sub.rect((260, 6, 540, 54), art.WHITE, radius=24, outline=art.BLUE, width=3)
    sub.text(400, 30, "Spelling Test", 28, art.BLUE)
    im.alpha_composite(sub.image(), (0, 322))
    for cp, x, y, s in (("1F989", 150, 440, 150), ("1F42D", 650, 450, 130), ("1F4DA", 400, 450, 90),
                        ("1F33B", 300, 500, 50), ("1F337", 500, 505, 46), ("1F98B", 640, 300, 40),
                        ("1F41D", 150, 300, 34)):
        art.paste_centre(im, art.shadow(art.emoji(cp, s), (3, 4), 4, 60), x, y)
    return im


def credits_strip():
    c = Canvas(W, 32, art.BAR + (255,))
    c.rect((0, 0, W, 3), art.BAR_LIGHT)
    c.text(400, 17, "Pictures, voices and sounds made for Vocky Tappit  \u2022  fonts: Liberation "
           "Sans, Noto Color Emoji  \u2022  voices: Flite", 13, art.WHITE, bold=False)
    return c.image()


def make_intro(out):
    art.write_jpeg(out("Intro", "VT Title", "jpg"), title_picture())
    art.write_gif(out("Intro", "VT Credits", "gif"), [credits_strip()], transparent=False,
                  colours=64)
    _save_button(out("Intro", "Skip Intro", "gif"), _pill(102, 26, art.ORANGE, "Skip", 16,
                                                           "arrow"), (124, 196, 92))
