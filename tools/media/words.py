"""Word pictures (120 x 120) for every word of the spelling lists.

Each word has a recipe: the emoji it uses (hex code points, several separated by '|') and a
layout. No picture ever shows its word. Layouts:
  single              one emoji filling the picture (options: crop=l,t,r,b as fractions,
                      tint=rrggbb, bitten)
  copies=N            N copies of the emoji (plurals)
  pale                a washed-out copy, then the full-colour one
  row                 the emoji side by side
  scene=x,y,s/...     each emoji centred at x, y with longer side s; 'i@x,y,s' picks emoji i
Emoji are never squeezed or stretched: what must look thin or fat is drawn.
  dots=N              N coloured dots, in rows of three (four for eight)
  draw=NAME           a drawing of ours under and over the emoji (see DRAWINGS)
  arrow=x0,y,x1       an arrow from the first picture to the second (comparatives all use the
                      same one, with the lesser picture left of it and the greater right)
  ground=i            the i-th pastel for the round background instead of the word's own
A lone emoji is shrunk when its corners would stick out of the round background; so are the
copies of a plural, all by the same amount.
"""

import functools
import zlib

import numpy as np

from PIL import Image, ImageChops, ImageOps

import art
from art import Canvas

SIZE = 120

RECIPES = """
annoy	1F624|1F99F	scene=44,72,74/92,30,44
babies	1F476	copies=3
baby	1F476	single
backs	1F392|1F392	draw=backs scene=40,84,40/84,90,40
big	1F418|1F42D	scene=54,56,100/104,104,18
bigger	1F333	scene=0@26,84,24/0@92,71,50 arrow=46,62,66
bib	1F37C	draw=bib scene=60,80,26
bird	1F426	single
bite	1F34E	single bitten
black	2B1B	single
boil	1FAE7|1F372|1F525	scene=60,18,34/60,58,62/60,100,36
box	1F4E6	single
boxes	1F4E6	copies=3
boy	1F466	single
branch	1F33F	single
branches	1F33F	copies=3
bridge	1F309	single
brush	1F58C FE0F	single
brushes	1F58C FE0F	copies=3
cactus	1F335	single
cage	1F426	draw=cage scene=60,76,46
cake	1F382	single
can	1F96B	single
cane	1F9AF	single
cape	1F9B8	single
catch	1F3A3	single
cave	26F0 FE0F|1F987	draw=cave scene=0@60,64,112/1@92,20,30
ceiling	1F4A1	draw=ceiling scene=60,66,34
cell	1F9A0	single
cent	1F3F7 FE0F	draw=cent scene=60,60,104
checks	2705	copies=3
chief	1F9D1 200D 1F4BC|1F9CD	draw=chief scene=0@62,54,84/1@16,94,30/1@104,94,30
church	26EA	single
churches	26EA	copies=3
circus	1F3AA	single
city	1F3D9 FE0F	single
cliff	1F9D7	single
clip	1F4CE	single
cloud	2601 FE0F	single
coin	1FA99	single
cone	1F366	single
cook	1F9D1 200D 1F373	single
crayon	1F58D FE0F	single
cup	2615	single
cute	1F439|1F495	scene=56,66,90/96,26,36
cycle	1F6B4	single
dinner	1F37D FE0F	single
dive		draw=dive
dodge	1F938|1F3D0|1F4A8	scene=46,70,80/98,30,34/76,30,28
drink	1F60B|1F964	scene=44,66,80/92,70,64
duck	1F986	single
early	23F0|1F305	row
eight		dots=8
elk	1FACE	single
employ	1F9D1 200D 1F4BC|1F477|1F91D	scene=28,62,56/92,62,56/60,96,40
fatter		draw=fatter arrow=46,62,66
fern	1FAB4	single
field	1F33E|1F69C	draw=field scene=0@16,62,32/0@44,58,32/0@76,58,32/0@104,62,32/1@60,90,56
five		dots=5
fix	1F6E0 FE0F	single
fizz		draw=fizz
flies	1FAB0	copies=3
fly	1FAB0	single
fox	1F98A	single
fudge		draw=fudge
gate		draw=gate
gem	1F48E	single
general	1FAE1|1F396 FE0F	scene=50,66,84/96,34,44
giant	1F9CC|1F3E0	scene=48,60,104/100,100,26
giraffe	1F992	single
give	1FAF4|1F381	scene=60,88,70/60,42,54
glass	1F95B	single
glasses	1F453	single
glove	1F9E4	single crop=0,0,0.5,1
go	1F6A6|1F3C3	scene=30,60,80/80,64,76
goat	1F410	single
got	1F98B	draw=got scene=48,54,30
grapes	1F347	single
green	1F7E9	single ground=4
grief	1F622|1F940	row
guppy	1F420	single
gypsy		draw=gypsy
halo	1F607	single
hatch	1F423	single
have	1F9D2|1F388	draw=have scene=58,78,70/90,34,40
hawk	1F985	single
he	1F449|1F466	scene=22,64,36/72,62,76
hello	1F44B	single
hem	1F457|1FAA1	scene=52,56,92/94,96,40
hi	1F64B	single
hit	1F94A|1F4A5	scene=46,62,78/94,50,46
hot	1F975|2600 FE0F	scene=52,68,84/96,26,40
hotter		draw=hotter arrow=46,62,66
huge	1F995|1F9CD	scene=54,56,104/104,104,22
jam	1FAD9|1F353	scene=54,66,84/94,30,40
jazz	1F3B7	single
join	1F517	single
joy	1F602	single
judge	1F9D1 200D 2696 FE0F	single
kettle		draw=kettle
king	1F451	single
kiss	1F618	single
kite	1FA81	single
kitten	1F408|1F9F6	scene=50,60,82/92,88,34
kitty	1F431	draw=kitty scene=60,56,92
knife	1F52A	single
knives	1F52A	copies=3
ladder	1FA9C	single
lady	1F469	single
leaf	1F341	single
learn	1F9D2|1F4D6	scene=40,62,70/86,76,56
leaves	1F341	copies=3
loaf	1F35E	single
loaves	1F35E	copies=3
locks	1F512	copies=3
lodge	1F3D4 FE0F|1F6D6|1F332	scene=60,40,96/58,86,52/100,88,40
love	2764 FE0F	single
lunch	1F96A|1F34E|1F9C3	scene=42,44,62/88,80,42/34,90,40
mask	1F3AD	single
muddy	1F97E	draw=muddy scene=60,58,84
music	1F3B6	single
no	1F645	single
noise	1F941|1F649	scene=38,78,64/84,42,64
not	1F431|1F436	draw=not scene=28,60,44/92,60,44
notch		draw=notch
olive	1FAD2	single
page	1F4C4	single
pearl	1F9AA	single
pennies	1FA99	copies=3 tint=c87533
penny	1FA99	draw=penny scene=60,24,34 tint=c87533
pill	1F48A	single
pillow	1F4A4	draw=pillow scene=90,26,26
pilot	1F9D1 200D 2708 FE0F	single
pin	1F4CC	single
pine	1F332	single
ponies	1F434	copies=3
porch		draw=porch
puppies	1F436	copies=3
puppy	1F436	single
receipt	1F9FE	single
receive	1F4E6|1F932	scene=60,38,56/60,90,62
receiver	1F4DE	single
red	1F7E5	single
redder	1F34E	pale arrow=46,62,66
rob	1F3E6|1F4B8|1F6A8	scene=58,66,88/100,38,36/24,26,34
robber	1F9B9|1F4B0	scene=52,62,94/98,94,38
robe	1F458	single
robot	1F916	single
sack	1F4B0	single
sadder	1F641|1F62D	scene=24,62,38/92,62,42 arrow=46,62,66
shelf	1F4DA|1FAB4	draw=shelf scene=42,50,44/84,50,38
shelves	1F4DA|1FAB4|1F3FA|1F9F8	draw=shelves scene=40,30,28/80,32,26/42,68,28/80,68,30
shirt	1F455	single
sit		draw=sit
six		dots=6
socks	1F9E6	single
stage	1F3A4	draw=stage scene=60,68,44
starch		draw=starch
stick	1F3D2	single
sticks	1F962	single
stitch	1FAA1	single
stitches	1FAA1	copies=3
stove		draw=stove
thief	1F977|1F48E	scene=50,62,94/98,92,38
thieves	1F977|1F4B0|1F48E	scene=0@32,46,48/0@88,46,48/0@60,80,54/1@100,94,32/2@20,94,26
thin		draw=thin
thinner		draw=thinner arrow=46,62,66
torch	1F525	draw=torch scene=60,32,50
toy	1F9F8	single
truck	1F69A	single
turtle	1F422	single
voice	1F5E3 FE0F	single
wagon	1F6DE|1F6DE	draw=wagon scene=34,90,32/78,90,32
walk	1F6B6	single
watch	231A	single
wave	1F30A	single
wax	1F56F FE0F	single
we	1F467|1F9D2|1F466	draw=we scene=30,66,48/60,58,52/90,66,48
weigh	1F34E|1F34F	draw=weigh scene=46,40,28/72,40,28
wet	1F327 FE0F|1F415	scene=60,30,56/60,86,64
whale	1F40B	single
wheat	1F33E	single
wheel	1F6DE	single
whip		draw=whip
white		draw=white
wing	1FABD	single
wolf	1F43A	single
wolves	1F43A	copies=3
wood	1FAB5	single
world	1F30D	single
worm	1FAB1	single
"""

SKIN = (241, 194, 150)
PASTELS = [(255, 226, 232), (255, 233, 208), (255, 246, 196), (220, 245, 214),
           (214, 238, 255), (234, 224, 255)]


@functools.lru_cache(maxsize=None)
def recipes():
    out = {}
    for line in RECIPES.strip().splitlines():
        word, cps, layout = line.split("\t")
        out[word] = ([c for c in cps.split("|") if c], layout.split())
    return out


def _options(layout):
    opts = {"kind": layout[0]}
    for item in layout:
        k, _, v = item.partition("=")
        opts[k] = v
    return opts


def _nums(v):
    return [float(x) for x in v.split(",")]


def pastel(word):
    return PASTELS[zlib.crc32(word.encode()) % len(PASTELS)]


# ---------------------------------------------------------------------------------------------
# Drawings: each gets the canvas and the phase ('under' before the emoji, 'over' after them).

def _draw_backs(c, phase, bg):
    # Two children seen from behind, hair over the whole head, school bags on their backs.
    if phase != "under":
        return
    for cx, shirt, hair, h in ((40, art.BLUE, (92, 58, 33), 0), (84, art.CORAL, (40, 32, 30), 6)):
        top = 18 + h
        c.rect((cx - 24, top + 40, cx + 24, 116), shirt, radius=14)
        c.rect((cx - 6, top + 30, cx + 6, top + 44), SKIN)
        c.circle(cx - 19, top + 20, 5, SKIN)
        c.circle(cx + 19, top + 20, 5, SKIN)
        c.circle(cx, top + 18, 19, hair)
        c.line([(cx - 10, top + 4), (cx - 2, top + 10)], art.mix(hair, art.WHITE, 0.25), 2)


def _draw_bib(c, phase, bg):
    if phase != "under":
        return
    blue = (150, 205, 250)
    c.line([(46, 36), (22, 14)], blue, 5)
    c.line([(74, 36), (98, 14)], blue, 5)
    c.ellipse((24, 30, 96, 112), blue, outline=art.mix(blue, art.INK, 0.3), width=2)
    c.circle(60, 34, 16, bg)
    c.ellipse((30, 94, 90, 112), art.mix(blue, art.WHITE, 0.4))


def _bitten(apple):
    """The apple with bites taken out of its right side: pale flesh round each bite."""
    w, h = apple.size
    bites = [(w + 1, h * 0.36), (w + 4, h * 0.55), (w, h * 0.74)]
    r = h * 0.13
    flesh = Canvas(w, h)
    hole = Canvas(w, h)
    for x, y in bites:
        flesh.circle(x, y, r + 3, (255, 244, 214, 255))
        hole.circle(x, y, r, (0, 0, 0, 255))
    out = apple.copy()
    rim = ImageChops.multiply(flesh.image().getchannel("A"), apple.getchannel("A"))
    out.paste((255, 244, 214, 255), (0, 0, w, h), rim)
    out.putalpha(ImageChops.subtract(apple.getchannel("A"), hole.image().getchannel("A")))
    return out


def _draw_cage(c, phase, bg):
    gold = (201, 162, 39)
    if phase == "under":
        c.rect((22, 104, 98, 114), art.mix(gold, art.INK, 0.2), radius=3)
        return
    c.arc((24, 14, 96, 80), 180, 360, gold, 3)
    for x in range(26, 97, 10):
        top = 47 if x in (26, 96) else 20 + abs(60 - x) * 0.55
        c.line([(x, top), (x, 104)], gold, 2.5)
    c.circle(60, 12, 6, None, outline=gold, width=2.5)
    c.rect((22, 100, 98, 106), gold, radius=2)


def _draw_cave(c, phase, bg):
    if phase == "over":
        c.ellipse((40, 78, 80, 130), (52, 40, 44))
        c.rect((30, 108, 90, 120), (52, 40, 44))


def _draw_ceiling(c, phase, bg):
    # A room seen from inside: walls, floor and a bright ceiling with a lamp hanging from it.
    if phase != "under":
        return
    wall, side, floor, top = (255, 236, 200), (240, 212, 170), (196, 140, 84), (255, 214, 90)
    c.rect((0, 0, 120, 120), wall)
    c.polygon([(0, 0), (120, 0), (92, 30), (28, 30)], top)
    c.polygon([(0, 0), (28, 30), (28, 88), (0, 120)], side)
    c.polygon([(120, 0), (92, 30), (92, 88), (120, 120)], side)
    c.polygon([(28, 88), (92, 88), (120, 120), (0, 120)], floor)
    c.line([(28, 30), (92, 30)], art.mix(top, art.INK, 0.3), 1.5)
    c.line([(60, 14), (60, 52)], art.INK, 2, rounded=False)
    c.ellipse((52, 10, 68, 18), art.INK)
    c.rect((44, 84, 76, 92), art.mix(floor, art.INK, 0.2), radius=3)
    for x in (24, 96):
        c.polygon([(x, 40), (x - 6, 52), (x + 6, 52)], art.CORAL)
        c.line([(x, 52), (x, 66)], art.CORAL, 4)


def _draw_cent(c, phase, bg):
    # A price tag that says one cent.
    if phase == "over":
        c.text(62, 66, "1\u00a2", 30, (150, 60, 28))


def _draw_field(c, phase, bg):
    if phase != "under":
        return
    c.rect((0, 0, 120, 120), (214, 240, 255))
    c.ellipse((-40, 46, 160, 160), (150, 214, 110))
    c.rect((0, 80, 120, 120), (124, 196, 86))
    c.circle(98, 20, 12, art.YELLOW)


def _draw_gate(c, phase, bg):
    if phase != "under":
        return
    wood, dark = art.WOOD, art.mix(art.WOOD, art.INK, 0.35)
    c.rect((0, 104, 120, 120), art.GRASS)
    for x in (10, 96):
        c.rect((x, 16, x + 14, 110), dark, radius=3)
        c.circle(x + 7, 16, 8, dark)
    for y in (44, 82):
        c.rect((24, y, 96, y + 9), wood, radius=2)
    for x in range(28, 92, 13):
        c.polygon([(x, 30), (x + 5, 22), (x + 10, 30), (x + 10, 104), (x, 104)], wood,
                  outline=dark, width=1.5)
    c.line([(28, 54), (90, 86)], wood, 6)
    c.rect((84, 60, 100, 68), (90, 90, 100), radius=2)


def _draw_muddy(c, phase, bg):
    mud = (124, 84, 48)
    if phase == "under":
        c.ellipse((6, 88, 114, 116), mud)
        c.ellipse((18, 94, 100, 110), art.mix(mud, art.WHITE, 0.15))
        for x, y, r in ((14, 78, 4), (106, 74, 5), (100, 62, 3), (20, 62, 3)):
            c.circle(x, y, r, mud)
    else:
        for x, y, r in ((36, 74, 7), (58, 88, 8), (80, 80, 6), (28, 92, 6), (70, 64, 4),
                        (92, 92, 5), (46, 56, 4)):
            c.circle(x, y, r, mud)


def _draw_notch(c, phase, bg):
    if phase != "under":
        return
    wood, dark = art.WOOD, art.mix(art.WOOD, art.INK, 0.4)
    c.rect((8, 46, 112, 78), dark, radius=14)
    c.rect((10, 48, 110, 76), wood, radius=12)
    for y in (56, 64, 70):
        c.line([(20, y), (48, y)], art.mix(wood, art.INK, 0.2), 1.2)
        c.line([(74, y + 1), (100, y + 1)], art.mix(wood, art.INK, 0.2), 1.2)
    c.polygon([(46, 44), (74, 44), (60, 66)], bg)
    c.polygon([(50, 46), (70, 46), (60, 62)], art.mix(wood, art.WHITE, 0.45))
    c.circle(104, 62, 7, art.mix(wood, art.WHITE, 0.3), outline=dark, width=1.5)


def _draw_pillow(c, phase, bg):
    if phase != "under":
        return
    fill, edge = (236, 228, 255), (160, 140, 210)
    c.polygon([(8, 40), (28, 44), (92, 44), (112, 40), (108, 70), (112, 104), (92, 100),
               (28, 100), (8, 104), (12, 70)], fill, outline=edge, width=2)
    c.ellipse((26, 48, 94, 96), art.mix(fill, art.WHITE, 0.5))
    c.line([(30, 72), (90, 72)], art.mix(fill, edge, 0.4), 1.2)


def _draw_shelf(c, phase, bg):
    if phase != "under":
        return
    wood, dark = art.WOOD, art.mix(art.WOOD, art.INK, 0.35)
    c.polygon([(22, 80), (34, 80), (22, 100)], dark)
    c.polygon([(98, 80), (86, 80), (98, 100)], dark)
    c.rect((6, 72, 114, 82), wood, radius=3, outline=dark, width=1.5)


def _draw_shelves(c, phase, bg):
    if phase != "under":
        return
    wood, dark = art.WOOD, art.mix(art.WOOD, art.INK, 0.35)
    c.rect((14, 6, 106, 116), dark, radius=4)
    c.rect((20, 10, 100, 110), (250, 236, 214))
    for y in (44, 82):
        c.rect((18, y, 102, y + 6), wood)
    c.rect((18, 104, 102, 112), wood)


def _draw_stage(c, phase, bg):
    if phase != "under":
        return
    red, dark = (214, 48, 62), (150, 24, 40)
    c.rect((0, 0, 120, 120), (70, 54, 84))
    c.rect((0, 88, 120, 120), (198, 142, 86))
    for y in (98, 108):
        c.line([(0, y), (120, y)], (170, 116, 66), 1.5, rounded=False)
    c.ellipse((30, 70, 90, 96), (255, 236, 170))
    for x0, x1 in ((0, 28), (92, 120)):
        c.rect((x0, 0, x1, 94), red)
        for x in range(x0 + 6, x1, 8):
            c.line([(x, 12), (x, 92)], dark, 1.5, rounded=False)
    for x in range(0, 121, 20):
        c.circle(x + 10, 10, 12, red)
    c.rect((0, 0, 120, 8), dark)


def _draw_torch(c, phase, bg):
    if phase != "under":
        return
    wood, dark = art.WOOD, art.mix(art.WOOD, art.INK, 0.4)
    c.polygon([(48, 54), (72, 54), (65, 114), (55, 114)], wood, outline=dark, width=1.5)
    c.rect((45, 50, 75, 62), (140, 140, 150), radius=3)
    c.rect((50, 72, 70, 76), dark)


def _draw_wagon(c, phase, bg):
    if phase != "under":
        return
    red, dark = (226, 58, 58), (160, 30, 36)
    c.line([(90, 62), (102, 30)], art.INK, 3)
    c.rect((94, 24, 110, 32), art.INK, radius=3)
    c.polygon([(12, 48), (104, 48), (96, 84), (20, 84)], red, outline=dark, width=2)
    c.rect((10, 44, 106, 52), dark, radius=3)
    c.line([(26, 60), (90, 60)], art.mix(red, art.WHITE, 0.35), 2)


def _draw_have(c, phase, bg):
    # The child holds the balloon's string.
    if phase == "under":
        c.line([(90, 52), (84, 70), (80, 90)], art.INK, 1.2)


def _draw_hotter(c, phase, bg):
    # Two thermometers, the second far higher.
    if phase != "under":
        return
    for x, level in ((27, 74), (93, 30)):
        c.rect((x - 9, 22, x + 9, 92), art.WHITE, radius=9, outline=art.INK, width=2)
        c.circle(x, 92, 13, art.CORAL, outline=art.INK, width=2)
        c.rect((x - 4, level, x + 4, 92), art.CORAL, radius=4)
        for y in range(32, 84, 10):
            c.line([(x + 9, y), (x + 14, y)], art.INK, 1.2, rounded=False)


def _draw_kitty(c, phase, bg):
    # A pet cat's collar with a bell.
    if phase != "over":
        return
    pink = (255, 120, 170)
    c.arc((30, 64, 90, 108), 20, 160, pink, 7)
    c.circle(60, 106, 7, art.YELLOW, outline=(200, 150, 20), width=1.5)
    c.line([(55, 108), (65, 108)], (200, 150, 20), 1.2)


def _draw_not(c, phase, bg):
    # A cat is not a dog: the sign for "not equal" between them.
    if phase != "over":
        return
    for y in (54, 66):
        c.line([(50, y), (70, y)], art.INK, 4)
    c.line([(66, 44), (54, 76)], art.CORAL, 4)


def _draw_penny(c, phase, bg):
    # A piggy bank with the coin on its way into the slot.
    if phase != "under":
        return
    pink, dark = (250, 170, 190), (214, 110, 140)
    for x in (34, 54, 72, 90):
        c.rect((x - 5, 86, x + 5, 106), dark, radius=3)
    c.ellipse((16, 44, 104, 100), pink, outline=dark, width=2)
    c.polygon([(28, 54), (34, 34), (46, 50)], pink, outline=dark, width=2)
    c.ellipse((94, 60, 112, 82), pink, outline=dark, width=2)
    c.circle(100, 71, 2, dark)
    c.circle(106, 71, 2, dark)
    c.circle(84, 60, 3, art.INK)
    c.rect((48, 46, 72, 51), art.INK, radius=2)
    c.arc((4, 52, 20, 72), 90, 300, dark, 2)


def _draw_sit(c, phase, bg):
    # A child sitting on a chair, seen from the side.
    if phase != "under":
        return
    wood, dark = art.WOOD, art.mix(art.WOOD, art.INK, 0.35)
    shirt, trousers, hair = art.BLUE, (70, 80, 120), (92, 58, 33)
    c.rect((0, 108, 120, 120), art.mix(bg, art.INK, 0.15))
    c.rect((64, 20, 72, 108), dark, radius=3)  # chair back
    c.rect((26, 66, 72, 74), wood, radius=2)  # seat
    c.rect((28, 70, 34, 108), dark, radius=2)
    c.rect((62, 70, 68, 108), dark, radius=2)
    c.rect((42, 30, 66, 68), shirt, radius=9)  # body, leaning on the chair back
    c.rect((22, 54, 62, 66), trousers, radius=6)  # thighs along the seat
    c.rect((22, 56, 33, 102), trousers, radius=5)  # shins down to the floor
    c.ellipse((10, 98, 34, 108), art.INK)
    c.line([(50, 40), (40, 54), (30, 56)], shirt, 8)  # arm resting on the knee
    c.circle(29, 56, 5, SKIN)
    c.circle(54, 20, 14, SKIN)
    c.ellipse((38, 4, 68, 24), hair)
    c.rect((56, 8, 68, 26), hair, radius=6)
    c.circle(45, 19, 1.8, art.INK)
    c.arc((40, 22, 50, 30), 20, 160, art.INK, 1.5)


def _draw_we(c, phase, bg):
    # The three of us: one arm round all of them.
    if phase != "over":
        return
    c.arc((8, 54, 112, 116), 20, 160, art.CORAL, 6)
    c.circle(60, 112, 4, art.CORAL)


def _draw_dive(c, phase, bg):
    # Off the end of a diving board, head first into the pool.
    skin, suit = SKIN, (255, 120, 60)
    if phase == "under":
        board = (236, 236, 240)
        c.rect((0, 0, 120, 120), (200, 236, 255))
        c.rect((0, 88, 120, 120), (70, 160, 230))
        c.rect((0, 88, 120, 94), (150, 210, 250))
        c.rect((4, 30, 40, 37), board, radius=3, outline=art.mix(board, art.INK, 0.4), width=1.5)
        c.rect((8, 37, 16, 88), (180, 184, 196))
        c.line([(40, 30), (52, 44)], skin, 6)
        c.line([(44, 26), (54, 42)], skin, 6)
        c.line([(54, 44), (72, 66)], suit, 12)
        c.line([(66, 54), (86, 78)], skin, 4)
        c.line([(72, 50), (90, 74)], skin, 4)
        c.circle(77, 68, 7.5, skin)
        c.arc((69, 60, 85, 76), 200, 340, (92, 58, 33), 5)
        return
    for x, y, r in ((96, 84, 4), (106, 80, 3), (88, 80, 3), (100, 72, 2.5)):
        c.circle(x, y, r, art.WHITE, outline=(150, 210, 250), width=1)
    for x0, x1 in ((80, 90), (100, 112)):
        c.line([(x0, 90), (x1, 90)], art.WHITE, 2.5)

def _draw_fizz(c, phase, bg):
    # A bottle of pop just opened: foam and bubbles bursting out of its neck.
    green, dark = (110, 196, 120), (60, 130, 72)
    if phase == "under":
        c.polygon([(50, 40), (70, 40), (82, 58), (82, 112), (38, 112), (38, 58)], green,
                  outline=dark, width=2)
        c.rect((38, 70, 82, 92), art.CORAL)
        c.line([(44, 76), (76, 76)], art.WHITE, 2)
        c.line([(44, 84), (66, 84)], art.WHITE, 2)
        c.line([(56, 46), (46, 104)], art.mix(green, art.WHITE, 0.45), 3)
        return
    foam = (255, 250, 236)
    for x, y, r in ((60, 36, 9), (52, 28, 8), (68, 26, 9), (58, 16, 8), (46, 14, 6), (74, 12, 6)):
        c.circle(x, y, r, foam, outline=(214, 200, 170), width=1)
    for x, y, r in ((30, 30, 4), (24, 48, 3), (92, 30, 4), (98, 48, 3.5), (88, 12, 3), (32, 12, 3),
                    (20, 64, 2.5), (102, 66, 2.5), (60, 62, 3), (50, 98, 2.5), (70, 104, 2),
                    (64, 82, 2)):
        c.circle(x, y, r, (236, 248, 255), outline=(120, 170, 210), width=1)


def _pig(c, cx, base, belly):
    """A pig seen from the front, standing on the line y = base; belly is its body's width."""
    pink, dark = (250, 170, 190), (214, 110, 140)
    for x in (cx - belly / 4, cx + belly / 4):
        c.rect((x - 3.5, base - 14, x + 3.5, base), dark, radius=2)
    c.ellipse((cx - belly / 2, base - 52, cx + belly / 2, base - 8), pink, outline=dark,
              width=1.5)
    hy = base - 56
    for side in (-1, 1):
        c.polygon([(cx + side * 4, hy - 8), (cx + side * 14, hy - 14), (cx + side * 11, hy - 1)],
                  pink, outline=dark, width=1.5)
    c.circle(cx, hy, 11, pink, outline=dark, width=1.5)
    c.ellipse((cx - 6, hy + 1, cx + 6, hy + 9), art.mix(pink, dark, 0.3), outline=dark, width=1)
    c.circle(cx - 2.5, hy + 5, 1.2, dark)
    c.circle(cx + 2.5, hy + 5, 1.2, dark)
    c.circle(cx - 4.5, hy - 3, 1.6, art.INK)
    c.circle(cx + 4.5, hy - 3, 1.6, art.INK)

def _draw_fatter(c, phase, bg):
    # One pig, thin and then fat: as tall as before, only wider.
    if phase == "under":
        _pig(c, 26, 98, 22)
        _pig(c, 90, 98, 46)

def _candle(c, cx, base, width):
    wax, edge = (250, 244, 226), (200, 186, 150)
    c.rect((cx - width / 2, base - 58, cx + width / 2, base), wax, radius=3, outline=edge,
           width=1.5)
    c.line([(cx - width / 2 + 3, base - 56), (cx - width / 2 + 3, base - 46)], edge, 2)
    c.line([(cx, base - 58), (cx, base - 64)], art.INK, 1.5)
    c.polygon([(cx, base - 80), (cx + 5, base - 68), (cx, base - 62), (cx - 5, base - 68)],
              art.ORANGE)
    c.polygon([(cx, base - 74), (cx + 2.5, base - 67), (cx, base - 64), (cx - 2.5, base - 67)],
              art.YELLOW)


def _draw_thinner(c, phase, bg):
    # One candle, fat and then thin: as tall as before, only narrower.
    if phase == "under":
        _candle(c, 28, 100, 30)
        _candle(c, 88, 100, 9)


def _draw_thin(c, phase, bg):
    # A very thin man: narrow as a pole from his head to his feet.
    if phase != "under":
        return
    shirt, trousers, hair = art.ORANGE, (90, 96, 130), (92, 58, 33)
    c.line([(55, 76), (55, 110)], trousers, 5)
    c.line([(65, 76), (65, 110)], trousers, 5)
    c.ellipse((48, 106, 58, 113), art.INK)
    c.ellipse((62, 106, 72, 113), art.INK)
    c.rect((53, 38, 67, 80), shirt, radius=5)
    c.line([(53, 42), (46, 74)], shirt, 4.5)
    c.line([(67, 42), (74, 74)], shirt, 4.5)
    c.circle(46, 76, 3, SKIN)
    c.circle(74, 76, 3, SKIN)
    c.rect((57, 30, 63, 40), SKIN)
    c.ellipse((51, 8, 69, 34), SKIN)
    c.ellipse((50, 5, 70, 18), hair)
    c.circle(56.5, 21, 1.5, art.INK)
    c.circle(63.5, 21, 1.5, art.INK)
    c.arc((56, 23, 64, 29), 20, 160, art.INK, 1.2)


def _draw_kettle(c, phase, bg):
    # An electric kettle on its stand, steam puffing out of the spout.
    if phase != "under":
        return
    steel, dark = (196, 214, 230), (110, 130, 156)
    c.ellipse((28, 100, 96, 114), (90, 96, 110))
    c.line([(92, 108), (112, 106)], (90, 96, 110), 2.5)
    c.arc((70, 44, 106, 96), 280, 80, dark, 7)
    c.arc((70, 44, 106, 96), 280, 80, steel, 4)
    c.polygon([(40, 50), (24, 36), (30, 34), (44, 46)], steel, outline=dark, width=1.5)
    c.polygon([(38, 44), (82, 44), (88, 104), (32, 104)], steel, outline=dark, width=2)
    c.rect((40, 38, 80, 48), art.mix(steel, art.WHITE, 0.3), radius=4, outline=dark, width=1.5)
    c.rect((54, 32, 66, 40), dark, radius=3)
    c.rect((44, 58, 50, 92), (120, 190, 250), radius=3, outline=dark, width=1)
    c.line([(64, 50), (60, 100)], art.mix(steel, art.WHITE, 0.6), 3)
    c.circle(76, 96, 3, art.CORAL)
    for x, y in ((20, 26), (12, 14)):
        c.arc((x - 8, y - 8, x + 8, y + 8), 180, 330, (170, 180, 200), 3)


def _draw_stove(c, phase, bg):
    # A kitchen cooker: rings on top with a pan, knobs and the oven door below.
    if phase != "under":
        return
    white, edge = (246, 246, 250), (150, 156, 176)
    c.rect((20, 46, 100, 114), white, radius=5, outline=edge, width=2)
    c.rect((16, 40, 104, 50), (210, 214, 226), radius=3, outline=edge, width=1.5)
    for x in (34, 50, 70, 86):
        c.circle(x, 58, 3.5, art.INK)
    c.rect((30, 66, 90, 106), (60, 64, 84), radius=4)
    c.rect((36, 72, 84, 100), (250, 170, 80), radius=3)
    c.line([(40, 70), (80, 70)], (200, 204, 216), 3)
    for x in (38, 82):
        for i, dx in enumerate((-8, 0, 8)):
            c.polygon([(x + dx - 3, 40), (x + dx, 32 - 2 * (i % 2)), (x + dx + 3, 40)],
                      (90, 150, 255))
    c.rect((62, 22, 100, 36), (70, 74, 90), radius=4)
    c.line([(62, 28), (44, 24)], (70, 74, 90), 4)
    for x in (70, 82, 92):
        c.arc((x - 5, 2, x + 5, 20), 100, 260, (180, 186, 200), 2)


def _draw_fudge(c, phase, bg):
    # Soft squares of fudge piled on a plate, sugary and shiny.
    if phase != "under":
        return
    fudge, light, dark = (226, 168, 104), (246, 214, 164), (170, 110, 58)
    c.ellipse((8, 90, 112, 114), art.WHITE, outline=(190, 190, 200), width=1.5)
    c.ellipse((22, 95, 98, 110), (240, 240, 246))

    def piece(x, y):
        c.rect((x, y, x + 28, y + 24), dark, radius=4)
        c.rect((x + 1, y, x + 27, y + 22), fudge, radius=4)
        c.rect((x + 4, y + 2, x + 24, y + 7), light, radius=2)
        for dx, dy in ((8, 14), (18, 12), (13, 18), (21, 18)):
            c.circle(x + dx, y + dy, 1.1, light)

    for x, y in ((16, 74), (46, 76), (76, 74)):
        piece(x, y)
    piece(30, 52)
    piece(62, 52)
    piece(46, 30)
    for x, y in ((92, 62), (98, 68), (20, 66)):
        c.circle(x, y, 1.8, fudge)


def _draw_porch(c, phase, bg):
    # The front of a house: a little roof on two posts over the door, steps up to it.
    if phase != "under":
        return
    wall, roof, post = (252, 232, 196), (206, 70, 62), art.WHITE
    c.rect((0, 0, 120, 120), (204, 236, 255))
    c.rect((0, 26, 120, 120), wall)
    for y in range(34, 110, 9):
        c.line([(0, y), (120, y)], art.mix(wall, art.INK, 0.1), 1, rounded=False)
    c.rect((4, 40, 22, 62), (150, 200, 240), radius=2, outline=art.WHITE, width=2)
    c.rect((98, 40, 116, 62), (150, 200, 240), radius=2, outline=art.WHITE, width=2)
    c.rect((44, 56, 76, 100), (70, 110, 190), radius=3, outline=art.mix(wall, art.INK, 0.4),
           width=1.5)
    c.rect((48, 62, 72, 76), art.mix((70, 110, 190), art.WHITE, 0.2), radius=2)
    c.circle(70, 80, 2, art.YELLOW)
    c.rect((36, 100, 84, 107), (200, 200, 206))
    c.rect((30, 107, 90, 114), (176, 176, 186))
    for x in (32, 82):
        c.rect((x, 44, x + 6, 106), post, outline=(200, 200, 210), width=1)
    c.polygon([(22, 48), (60, 20), (98, 48)], roof, outline=art.mix(roof, art.INK, 0.35),
              width=2)
    c.polygon([(34, 44), (60, 26), (86, 44)], art.mix(roof, art.WHITE, 0.25))
    c.circle(60, 38, 3, art.YELLOW, outline=art.INK, width=1)
    for x in (22, 98):
        c.ellipse((x - 8, 98, x + 8, 112), art.mix(art.WOOD, art.INK, 0.2))


def _draw_whip(c, phase, bg):
    # A whip on its own: the handle and the long lash curling round and cracking at its end.
    if phase != "under":
        return
    brown, dark = (120, 74, 40), (70, 44, 26)
    c.line([(16, 108), (40, 80)], dark, 11)
    c.line([(16, 108), (40, 80)], art.CORAL, 8)
    for t in (0.2, 0.45, 0.7):
        x, y = 16 + 24 * t, 108 - 28 * t
        c.line([(x - 5, y - 4), (x + 5, y + 4)], art.mix(art.CORAL, art.INK, 0.4), 2)
    pts = []
    for i in range(41):
        t = i / 40
        # A rising curve that swings over to the right and curls back in a loop.
        a = np.pi * (1.15 - 1.6 * t)
        r = 44 - 26 * t
        pts.append((62 + r * np.cos(a) + 10 * t, 62 - r * np.sin(a) - 20 * t))
    pts[0] = (40, 80)
    for i in range(len(pts) - 1):
        c.line([pts[i], pts[i + 1]], brown, 5.5 - 4 * i / len(pts))
    ex, ey = pts[-1]
    for dx, dy in ((8, 0), (6, 7), (0, 9), (7, -6)):
        c.line([(ex + dx * 0.6, ey + dy * 0.6), (ex + dx * 1.6, ey + dy * 1.6)], art.ORANGE, 2)

def _draw_starch(c, phase, bg):
    # A can of spray starch misting a shirt collar so that it stands up stiff.
    if phase == "under":
        shirt = (200, 228, 250)
        c.polygon([(6, 84), (26, 74), (40, 84), (54, 74), (74, 84), (74, 114), (6, 114)], shirt,
                  outline=art.mix(shirt, art.INK, 0.35), width=1.5)
        c.polygon([(26, 74), (40, 98), (54, 74), (40, 84)], art.WHITE,
                  outline=art.mix(shirt, art.INK, 0.35), width=1.5)
        blue = (70, 120, 220)
        c.rect((72, 30, 104, 112), blue, radius=6, outline=art.mix(blue, art.INK, 0.4), width=2)
        c.rect((72, 56, 104, 84), art.WHITE)
        c.polygon([(80, 64), (88, 76), (96, 64)], art.YELLOW)
        c.rect((78, 18, 98, 32), (220, 220, 230), radius=3, outline=(150, 150, 170), width=1.5)
        c.rect((70, 20, 80, 26), (150, 150, 170), radius=2)
        return
    for x, y, r in ((60, 24, 2), (54, 30, 2.2), (48, 22, 2), (44, 36, 2.4), (38, 28, 2.2),
                    (34, 44, 2.6), (30, 34, 2.2), (24, 52, 2.4), (22, 40, 2), (40, 50, 2),
                    (52, 40, 1.8), (18, 60, 2.2), (30, 60, 2)):
        c.circle(x, y, r, (130, 190, 240))


def _draw_got(c, phase, bg):
    # The butterfly is in the net: got it!
    rim = art.mix(art.WOOD, art.INK, 0.3)
    bag = [(16, 28), (24, 66), (48, 84), (72, 66), (82, 28)]
    if phase == "under":
        c.line([(80, 30), (112, 98)], art.WOOD, 5)
        c.polygon(bag, art.mix(bg, art.WHITE, 0.55), outline=art.mix(bg, art.INK, 0.3), width=1)
        return
    mesh = art.mix(bg, art.INK, 0.35) + (150,)
    for x in (26, 38, 50, 62, 74):
        c.line([(x, 24), (48 + (x - 48) * 0.3, 82)], mesh, 1, rounded=False)
    for y, w in ((42, 30), (56, 26), (70, 18)):
        c.line([(49 - w, y), (49 + w, y)], mesh, 1, rounded=False)
    c.ellipse((14, 16, 84, 38), None, outline=rim, width=3.5)

def _draw_chief(c, phase, bg):
    # The one in charge: a big gold star on the chest, everyone else looking up.
    if phase != "over":
        return
    cx, cy, r = 74, 78, 12
    star = []
    for i in range(10):
        a = -3.14159 / 2 + i * 3.14159 / 5
        rr = r if i % 2 == 0 else r * 0.45
        star.append((cx + rr * np.cos(a), cy + rr * np.sin(a)))
    c.polygon(star, art.YELLOW, outline=(190, 140, 20), width=1.2)


def _draw_gypsy(c, phase, bg):
    # A painted wooden caravan with a rounded roof, big wheels and a chimney.
    if phase != "under":
        return
    red, green, gold = (200, 54, 58), (60, 150, 90), (240, 190, 60)
    c.rect((0, 100, 120, 120), art.GRASS)
    c.line([(70, 14), (70, 6)], (120, 120, 130), 3)
    c.rect((66, 12, 76, 26), (90, 90, 100))
    for x, y in ((78, 6), (86, 2)):
        c.circle(x, y, 4, (220, 220, 230))
    c.ellipse((8, 18, 92, 58), green, outline=art.mix(green, art.INK, 0.4), width=2)
    c.rect((12, 38, 88, 86), red, radius=4, outline=art.mix(red, art.INK, 0.4), width=2)
    c.line([(12, 42), (88, 42)], gold, 3)
    c.line([(12, 82), (88, 82)], gold, 3)
    c.rect((20, 50, 40, 70), (255, 236, 170), radius=3, outline=gold, width=2)
    c.line([(30, 50), (30, 70)], gold, 1.5)
    c.rect((54, 48, 74, 80), green, radius=3, outline=gold, width=2)
    c.line([(88, 74), (116, 70)], art.WOOD, 3)
    for x, y, r in ((28, 96, 15), (74, 98, 13)):
        c.circle(x, y, r, gold, outline=art.mix(gold, art.INK, 0.45), width=2)
        c.circle(x, y, r - 4, red)
        for i in range(6):
            a = i * 3.14159 / 3
            c.line([(x, y), (x + (r - 3) * np.cos(a), y + (r - 3) * np.sin(a))], gold, 2)
        c.circle(x, y, 3, gold)


def _draw_weigh(c, phase, bg):
    # Apples on the kitchen scales: the needle shows how heavy they are.
    if phase != "under":
        return
    body, dark = (240, 96, 96), (170, 50, 60)
    c.rect((24, 60, 96, 66), (200, 204, 214), radius=2)
    c.polygon([(30, 66), (90, 66), (98, 112), (22, 112)], body, outline=dark, width=2)
    c.circle(60, 90, 16, art.WHITE, outline=dark, width=2)
    for i in range(9):
        a = 3.14159 * (0.85 + i * 0.1625)
        c.line([(60 + 12 * np.cos(a), 90 + 12 * np.sin(a)),
                (60 + 15 * np.cos(a), 90 + 15 * np.sin(a))], art.INK, 1, rounded=False)
    c.line([(60, 90), (70, 80)], art.CORAL, 2)
    c.circle(60, 90, 2.5, art.INK)
    c.ellipse((14, 50, 106, 66), (214, 218, 228), outline=(140, 146, 160), width=2)


def _draw_white(c, phase, bg):
    # A white swatch needs a dark ground, or it reads as grey.
    if phase != "under":
        return
    c.circle(60, 60, 58, (58, 70, 110))
    c.rect((28, 30, 96, 98), (30, 36, 60), radius=12)
    c.rect((24, 24, 92, 92), art.WHITE, radius=12)


DRAWINGS = {name[len("_draw_"):]: fn for name, fn in globals().items() if name.startswith("_draw_")}


# ---------------------------------------------------------------------------------------------

def _tint(im, hexcolour):
    rgb = tuple(int(hexcolour[i: i + 2], 16) for i in (0, 2, 4))
    grey = im.convert("L")
    out = ImageOps.colorize(grey, art.mix(rgb, art.INK, 0.6), art.mix(rgb, art.WHITE, 0.5), rgb)
    out = out.convert("RGBA")
    out.putalpha(im.getchannel("A"))
    return out


def _emoji(cp, size, opts):
    im = art.emoji(cp, size)
    if "crop" in opts:
        l, t, r, b = _nums(opts["crop"])
        src = art.emoji_raw(cp)
        part = src.crop((round(l * src.width), round(t * src.height), round(r * src.width),
                         round(b * src.height)))
        k = size / max(part.size)
        im = part.resize((round(part.width * k), round(part.height * k)), Image.LANCZOS)
    if "tint" in opts:
        im = _tint(im, opts["tint"])
    if "bitten" in opts:
        im = _bitten(im)
    return im


@functools.lru_cache(maxsize=None)
def _ground(bg):
    """The round background of one colour on white."""
    base = Canvas(SIZE, SIZE, art.WHITE + (255,))
    base.circle(60, 60, 58, bg)
    return base.image()


@functools.lru_cache(maxsize=None)
def _disc():
    """The mask of the round background: drawings never reach past it."""
    disc = Canvas(SIZE, SIZE)
    disc.circle(60, 60, 58, (0, 0, 0, 255))
    return disc.image().getchannel("A")


@functools.lru_cache(maxsize=None)
def _single_size(cp):
    """The size of a lone emoji: 100 pixels, or less when its corners would stick out of the
    round background (square tiles, wide scenes)."""
    src = art.emoji_raw(cp)
    alpha = np.asarray(src.getchannel("A"))
    ys, xs = np.nonzero(alpha > 96)
    if not len(xs):
        return 100
    h, w = alpha.shape
    far = float(np.sqrt((xs + 0.5 - w / 2) ** 2 + (ys + 0.5 - h / 2) ** 2).max())
    return min(100, int(100 * 55 / (far * 100 / max(src.size))))


def _inside_disc(pic, cx, cy, radius=57):
    """How much the picture, centred at cx, cy, must shrink about its centre to stay inside the
    round background (1 when it already does)."""
    alpha = np.asarray(pic.getchannel("A"))
    ys, xs = np.nonzero(alpha > 96)
    if not len(xs):
        return 1.0
    h, w = alpha.shape
    dx, dy = xs + 0.5 - w / 2, ys + 0.5 - h / 2
    # Shrinking by k moves every pixel to centre + k * offset; solve |centre + k * d| = radius
    # for the pixel that reaches furthest.
    ox, oy = cx - 60, cy - 60
    a = dx * dx + dy * dy
    b = 2 * (ox * dx + oy * dy)
    c = ox * ox + oy * oy - radius * radius
    with np.errstate(divide="ignore", invalid="ignore"):
        k = (-b + np.sqrt(np.maximum(b * b - 4 * a * c, 0))) / (2 * a)
    k = k[a > 0]
    return float(min(1.0, k.min())) if len(k) else 1.0


def _fitted(items, radius=57):
    """The pictures of a scene, all shrunk by one factor towards the middle of the disc until
    none sticks out of it: the scene keeps its layout, only smaller."""
    far = 0.0
    for pic, x, y in items:
        alpha = np.asarray(pic.getchannel("A"))
        ys, xs = np.nonzero(alpha > 96)
        if len(xs):
            dx = x - 60 + xs + 0.5 - pic.width / 2
            dy = y - 60 + ys + 0.5 - pic.height / 2
            far = max(far, float(np.sqrt(dx * dx + dy * dy).max()))
    if far <= radius:
        return items
    k = radius / far
    return [(pic.resize((max(1, round(pic.width * k)), max(1, round(pic.height * k))),
                        Image.LANCZOS), 60 + (x - 60) * k, 60 + (y - 60) * k)
            for pic, x, y in items]


def _arrow(c, x0, y, x1):
    """A short arrow from x0 to x1: the first picture grows into the second."""
    c.line([(x0, y), (x1 - 6, y)], art.INK, 4)
    c.polygon([(x1 - 8, y - 8), (x1 + 2, y), (x1 - 8, y + 8)], art.INK)


def word_picture(word, emoji, layout):
    opts = _options(layout)
    bg = PASTELS[int(opts["ground"])] if "ground" in opts else pastel(word)
    draw = DRAWINGS.get(opts.get("draw"))
    if draw:
        base = Canvas(SIZE, SIZE, art.WHITE + (255,))
        base.circle(60, 60, 58, bg)
        draw(base, "under", bg)
        # Drawn scenery stays inside the disc like every other picture's background.
        white = Image.new("RGBA", (SIZE, SIZE), art.WHITE + (255,))
        im = Image.composite(base.image(), white, _disc())
    else:
        im = _ground(bg).copy()
    kind = opts["kind"]
    items = []  # (picture, cx, cy)
    if kind == "single":
        items.append((_emoji(emoji[0], _single_size(emoji[0]), opts), 60, 60))
    elif kind.startswith("copies="):
        n = int(opts["copies"])
        spots = {2: [(38, 58), (82, 64)], 3: [(36, 42), (84, 42), (60, 84)]}[n]
        size = 60 if n == 3 else 64
        pic = _emoji(emoji[0], size, opts)
        # One size for every copy, small enough that none sticks out of the disc.
        k = min(_inside_disc(pic, x, y) for x, y in spots)
        if k < 1:
            pic = _emoji(emoji[0], int(size * k), opts)
        for x, y in spots:
            items.append((pic, x, y))
    elif kind == "pale":
        pale = _emoji(emoji[0], 40, opts)
        washed = Image.blend(pale.convert("RGB"), Image.new("RGB", pale.size, art.WHITE),
                             0.6).convert("RGBA")
        washed.putalpha(pale.getchannel("A"))
        items.append((washed, 25, 62))
        items.append((_emoji(emoji[0], 44, opts), 92, 62))
    elif kind == "row":
        n = len(emoji)
        s = min(100, 108 // n)
        for i, cp in enumerate(emoji):
            items.append((_emoji(cp, s, opts), 60 + (i - (n - 1) / 2) * (s + 4), 60))
    elif kind.startswith("dots="):
        n = int(opts["dots"])
        cols = 4 if n == 8 else 3
        rows = (n + cols - 1) // cols
        dots = Canvas(SIZE, SIZE)
        colours = [art.CORAL, art.ORANGE, art.YELLOW, art.GREEN, art.BLUE, art.PURPLE,
                   art.TEAL, (255, 120, 190)]
        for i in range(n):
            x = 60 + (i % cols - (cols - 1) / 2) * 26
            y = 60 + (i // cols - (rows - 1) / 2) * 30
            dots.circle(x, y, 11, colours[i], outline=art.mix(colours[i], art.INK, 0.3), width=1.5)
        im.alpha_composite(dots.image())
    if "scene" in opts:
        for i, part in enumerate(opts["scene"].split("/")):
            if "@" in part:
                idx, part = part.split("@")
                cp = emoji[int(idx)]
            else:
                cp = emoji[i]
            x, y, s = _nums(part)
            items.append((_emoji(cp, round(s), opts), x, y))
    if draw:
        # Emoji that belong to a drawn scene stay inside the disc with it.
        layer = Image.new("RGBA", im.size, (0, 0, 0, 0))
        for pic, x, y in items:
            art.paste_centre(layer, pic, x, y)
        layer.putalpha(ImageChops.multiply(layer.getchannel("A"), _disc()))
        im.alpha_composite(layer)
    else:
        if "arrow" not in opts:
            items = _fitted(items)
        for pic, x, y in items:
            art.paste_centre(im, pic, x, y)
    if draw or "arrow" in opts:
        over = Canvas(SIZE, SIZE)
        if draw:
            draw(over, "over", bg)
        if "arrow" in opts:
            _arrow(over, *_nums(opts["arrow"]))
        if over.im.getbbox():  # most drawings add nothing over the emoji
            top = over.image()
            top.putalpha(ImageChops.multiply(top.getchannel("A"), _disc()))
            im.alpha_composite(top)
    return im


@functools.lru_cache(maxsize=None)
def _outside_disc():
    yy, xx = np.mgrid[0:SIZE, 0:SIZE]
    return (xx + 0.5 - 60) ** 2 + (yy + 0.5 - 60) ** 2 > 59.5 ** 2


def make(word, out_path):
    emoji, layout = recipes()[word]
    make_picture(word, emoji, layout, out_path)


def make_picture(word, emoji, layout, out_path):
    im = word_picture(word, emoji, layout)
    rgb = np.asarray(im.convert("RGB")).astype(int)
    if ((255 - rgb).sum(axis=2) > 24)[_outside_disc()].any():
        raise SystemExit("the picture of '%s' sticks out of its round background" % word)
    art.write_gif(out_path, [im], transparent=False, colours=256)
