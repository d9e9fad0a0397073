"""Word pictures (120 x 120) for every word of the spelling lists.

Each word has a recipe: the emoji it uses (hex code points, several separated by '|') and a
layout. No picture ever shows its word. Layouts:
  single              one emoji filling the picture (options: crop=l,t,r,b as fractions,
                      tint=rrggbb, bitten)
  copies=N            N copies of the emoji (plurals)
  pale                a washed-out copy, then the full-colour one
  row                 the emoji side by side
  scene=x,y,s/...     each emoji centred at x, y with longer side s; 'i@x,y,s' picks emoji i;
                      'x,y,s,a' turns it by a degrees anticlockwise
  mirror=i,...        the scene's emoji i (counted in the scene) faces the other way
Emoji are never squeezed or stretched: what must look thin or fat is drawn.
  dots=N              N coloured dots, in rows of three (four for eight)
  draw=NAME           a drawing of ours under and over the emoji (see DRAWINGS)
  arrow=x0,y,x1       an arrow from the first picture to the second, the lesser picture left of
                      it and the greater right (comparatives drawn in three steps have small
                      arrows of their own between the steps)
  ground=i            the i-th pastel for the round background instead of the word's own
  zoom=k, shift=dx,dy the whole subject (drawing and scene) k times its size about the middle,
                      then moved by dx, dy (shift also moves a lone emoji)
A drawing is called three times: 'back' for scenery that may fill the disc (sky, walls, the
ground), then 'under' and 'over' for the subject before and after the emoji.
A lone emoji is shrunk when its corners would stick out of the round background; so are the
copies of a plural, all by the same amount.
The generator stops on a picture whose subject the edge of the disc cuts, whose subject is off
the middle, or with an emoji too small to name (see `faults`).
"""

import functools
import zlib

import numpy as np

from PIL import Image, ImageChops, ImageOps

import art
from art import Canvas

SIZE = 120

RECIPES = """
annoy	1F612|1FAB0	draw=annoy scene=56,64,66/90,30,34,-20
babies	1F476	copies=3
baby	1F476	single
backs		draw=backs
big	1F418|1F42D	draw=big scene=52,56,84/80,90,26 zoom=0.94 shift=-2,0
bigger	26BD	draw=bigger scene=0@12,78,20/0@50,74,28/0@98,68,40 zoom=0.94 shift=0,-8
bib	1F37C	draw=bib scene=60,80,26 zoom=0.9 shift=0,4
bird	1F426	single
bite	1F601	draw=bite scene=38,58,54 zoom=0.92
black	1F408 200D 2B1B|1F3A9|1F3B1|1F577	scene=36,38,44/84,38,40/36,84,38/84,84,44
boil	1F525	draw=boil scene=60,98,36 shift=0,-4
box	1F4E6	single
boxes	1F4E6	copies=3
boy	1F466	single
branch		draw=branch
branches		draw=branches
bridge	1F697	draw=bridge scene=40,32,30
brush	1F58C FE0F	single
brushes	1F58C FE0F	copies=3
cactus	1F335	single
cage	1F426	draw=cage scene=60,76,46 zoom=0.86 shift=0,2
cake	1F382	single
can	1F96B	single
cane		draw=cane zoom=0.92 shift=-6,3
cape		draw=cape shift=-6,-2
catch	1F9D2|26BE|1F9D2	draw=catch scene=73,72,38/73,30,22/25,64,20 shift=-2,0
cave	26F0 FE0F|1F987	draw=cave scene=0@60,64,112/1@90,22,36 zoom=0.84 shift=0,-4
ceiling	1F9D2|261D FE0F	draw=ceiling scene=56,86,44/78,58,28
cell	1F61F	draw=cell scene=60,68,44
cent		draw=cent
checks	2705	copies=3
chief	1F9D1|1F477	draw=chief scene=1@26,44,28/1@94,44,28/0@60,54,46 zoom=0.92
church	26EA	single
churches	26EA	copies=3
circus	1F3AA	single
city		draw=city zoom=0.9 shift=0,-2
cliff		draw=cliff
clip	1F4CE	single
cloud	2601 FE0F	single
coin	1FA99	single
cone		draw=cone
cook	1F9D1 200D 1F373	single
crayon	1F58D FE0F	single
cup	2615	single
cute		draw=cute zoom=0.92
cycle	1F6B4	single
dinner	1F37D FE0F	single
dive		draw=dive zoom=0.94 shift=-3,0
dodge	1F606	draw=dodge scene=60,79,28 zoom=0.96 shift=2,-2
drink	1F619|1F95B	draw=drink scene=40,56,70/88,80,46 shift=4,0
duck	1F986	single
early	1F413	draw=early scene=22,46,30 mirror=0 zoom=0.95
eight		draw=eight
elk	1FACE	single
employ	1F9D1|1F469|1F466|1F4BC|1F9F0|1F3A8	draw=employ scene=0@28,70,26/1@60,70,26/2@92,70,26/3@34,30,24/4@60,30,24/5@86,30,24 zoom=0.9 shift=0,-3
fatter		draw=fatter zoom=0.9 shift=0,-12
fern	1FAB4	single
field		draw=field
five		draw=five
fix	1F9D2|1F528	draw=fix scene=20,46,36/48,76,38 mirror=1 zoom=0.86 shift=2,1
fizz		draw=fizz zoom=0.92
flies	1FAB0	copies=3
fly	1FAB0	single
fox	1F98A	single
fudge		draw=fudge
gate		draw=gate zoom=0.82
gem	1F48E	single
general	1F468|1F482	draw=general scene=0@60,44,38/1@28,88,34/1@92,88,34 zoom=0.86 shift=0,2
giant	1F604|1F3E0|1F333	draw=giant scene=60,21,30/22,92,28/100,94,26 zoom=0.86
giraffe	1F992	single
give	1F467|1F466|1F381	draw=give scene=32,46,36/88,46,36/60,78,30
glass		draw=glass
glasses	1F453	single
glove	1F9E4	single crop=0,0,0.5,1 shift=0,10
go	1F697	draw=go scene=88,84,40 zoom=0.92 shift=-6,-2
goat	1F410	single
got	1F929|1F996	draw=got scene=60,30,36/58,66,28 zoom=0.94 shift=5,2
grapes	1F347	single
green	1F438|1F966|1F34F|1F952	scene=36,38,44/84,38,40/36,84,38/84,84,44
grief	1F622|1F940	row
guppy	1F420	single
gypsy	1F40E	draw=gypsy scene=100,72,40 mirror=0 zoom=0.92 shift=-3,4
halo	1F642	draw=halo scene=60,80,54
hatch		draw=hatch
have	1F9D2|1F9F8	draw=have scene=70,50,34/70,92,38/1@38,23,25 zoom=0.92 shift=2,-4
hawk		draw=hawk
he	1F467|1F466|1F449|1F466	draw=he scene=38,66,38/97,68,24/70,64,26/42,22,22 zoom=0.96
hello	1F467|1F466|1F44B|1F44B	draw=hello scene=27,64,40/93,64,40/37,22,26/73,46,26 zoom=0.82 shift=1,3
hem	1FAA1	draw=hem scene=82,74,52,-10 zoom=0.9 shift=-2,0
hi	1F9D2|1F44B	draw=hi scene=50,54,56/88,42,34 zoom=0.92 shift=-6,2
hit	1F9D2|26BE	draw=hit scene=26,44,36/90,40,26 zoom=0.9 shift=2,2
hot	1F975|2600 FE0F	scene=52,68,84/96,26,40
hotter		draw=hotter zoom=0.92 shift=0,-1
huge	1F995|1F9CD	draw=huge scene=50,58,96/86,91,38 zoom=0.84 shift=-2,0
jam	1F353	draw=jam scene=57,71,22
jazz	1F3B7|1F941|1F3B6	draw=jazz scene=62,62,52/94,84,40/72,22,36 zoom=0.88 shift=0,1
join	270F FE0F	draw=join scene=92,46,32 zoom=0.97
joy	1F606	draw=joy scene=60,34,36
judge	1F9D1 200D 2696 FE0F	single
kettle		draw=kettle zoom=0.8 shift=2,0
king	1FAC5	draw=king scene=60,38,54 zoom=0.88
kiss	1F48F	single
kite	1FA81	single
kitten	1F408|1F9F6	scene=50,60,82/92,88,34
kitty	1F408	draw=kitty scene=50,52,86 mirror=0 tint=a8a8b8 zoom=0.86 shift=1,2
knife	1F52A	single
knives	1F52A	copies=3
ladder	1FA9C	single
lady	1F469	single
leaf	1F341	single
learn		draw=learn zoom=0.85
leaves	1F341	copies=3
loaf	1F35E	single
loaves	1F35E	copies=3
locks	1F512	copies=3
lodge		draw=lodge zoom=0.92 shift=0,6
love	1F970	single
lunch	1F96A|1F34E|1F9C3	scene=42,44,62/88,80,42/34,90,40
mask	1F3AD	single
muddy		draw=muddy zoom=0.9 shift=0,-3
music	1F3B6	single
no	1F645	draw=no scene=60,64,84
noise	1F4E2|1F941	draw=noise scene=40,42,50/62,84,44
not	1F34E|1F34C	draw=not scene=24,60,42/96,60,42
notch	1F52A	draw=notch scene=72,34,44,-40 zoom=0.94
olive	1FAD2	single
page	1F4C4	single
pearl		draw=pearl
pennies	1FA99	copies=3 tint=c87533
penny	1FA99	draw=penny scene=60,62,86 tint=c87533
pill	1F48A	single
pillow	1F4A4	draw=pillow scene=88,28,46 zoom=0.76 shift=0,6
pilot	1F9D1 200D 2708 FE0F	single
pin	1F4CC	single
pine	1F332	single
ponies		draw=ponies
porch		draw=porch
puppies	1F436	draw=puppies scene=0@30,52,38/0@90,52,38/0@60,44,40 zoom=0.92 shift=0,-4
puppy	1F436	single
receipt	1F9FE|1F6D2	scene=46,56,90/92,88,40
receive	1F468|1F4E6|1F604	draw=receive scene=26,40,24/54,80,28/80,52,40 zoom=0.9 shift=0,-2
receiver	1F4DE	single
red	1F353|1F41E|1F692|1F345	scene=36,38,40/84,38,40/36,84,44/84,84,38
redder		draw=redder
rob	1F3E6|1F3C3|1F4B0	draw=rob scene=30,52,54/78,56,74/96,84,30 zoom=0.92
robber	1F468|1F4B0	draw=robber scene=52,40,46/96,90,34 zoom=0.92 shift=-4,0
robe		draw=robe
robot	1F916	single
sack	1F954|1F954|1F954	draw=sack scene=40,34,30,20/78,34,30,-30/60,28,28,80 zoom=0.94
sadder	1F641|1F622|1F62D	draw=sadder scene=20,62,28/60,62,28/100,62,28 shift=0,4
shelf	1F4DA|1FAB4	draw=shelf scene=40,54,40/82,52,40
shelves	1F4DA|1FAB4	draw=shelves scene=0@46,26,28/1@76,26,28/0@46,56,28/1@76,56,28/0@46,86,28/1@76,86,28
shirt	1F455	single
sit		draw=sit zoom=0.88 shift=12,0
six		draw=six
socks	1F9E6	single
stage	1F3A4	draw=stage scene=60,62,50
starch	1F954	draw=starch scene=26,64,48 arrow=48,64,62 zoom=0.96 shift=0,-4
stick		draw=stick
sticks		draw=sticks
stitch		draw=stitch
stitches		draw=stitches
stove		draw=stove zoom=0.92
thief	1F60F|1F48E	draw=thief scene=44,40,46/90,76,28 mirror=0 zoom=0.96 shift=0,4
thieves	1F92B|1F4B0|1F48E	draw=thieves scene=0@23.2,46,27.6/0@61.2,46,27.6/0@99.2,46,27.6/1@44,92,26/2@76,94,24 zoom=0.9 shift=-1,-2
thin		draw=thin
thinner		draw=thinner zoom=0.9 shift=1,-4
torch	1F525	draw=torch scene=60,32,50
toy	1F9F8|1F680|26BD	draw=toy scene=42,42,52/82,40,42,-30/62,58,24 zoom=0.94
truck	1F69A	single
turtle	1F422	single
voice	1F9D1 200D 1F3A4	draw=voice scene=54,70,66
wagon	1F6DE|1F6DE	draw=wagon scene=34,90,32/78,90,32 zoom=0.94
walk	1F6B6	single
watch	231A	single
wave	1F30A	single
wax		draw=wax zoom=0.86 shift=0,3
we	1F467|1F9D2|1F466|1F446	draw=we scene=0@28,44,32/1@60,42,32/2@92,44,32/3@31,80,26/3@63,78,26/3@95,80,26 zoom=0.96 shift=-2,0
weigh	1F34E|1F34F	draw=weigh scene=46,40,28/72,40,28 zoom=0.9 shift=0,-8
wet	1F415	draw=wet scene=60,62,68 zoom=0.9
whale	1F40B	single
wheat	1F33E	single
wheel	1F6DE	single
whip		draw=whip zoom=0.95 shift=2,-5
white	26C4|1F95B|1F9B7|1F411	scene=36,38,46/84,36,40/38,86,36/84,84,48 ground=4
wing	1FABD	single
wolf	1F43A	single
wolves	1F43A	copies=3
wood		draw=wood zoom=0.94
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


def _draw_bite(c, phase, bg):
    # A big grin with its teeth right up against a cookie that has just lost a bite to them,
    # crumbs falling.
    if phase != "over":
        return
    cookie = ImageOps.mirror(_bitten(ImageOps.mirror(art.emoji("1F36A", 64 * art.SS))))
    art.paste_centre(c.im, cookie, 88 * art.SS, 64 * art.SS)
    for x, y, r in ((56, 84, 2.4), (62, 90, 1.8), (52, 94, 2), (60, 99, 1.5), (48, 86, 1.6)):
        c.circle(x, y, r, (196, 128, 60))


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



def _draw_cent(c, phase, bg):
    # A copper coin stamped with one cent.
    if phase != "under":
        return
    copper, dark, light = (214, 128, 66), (150, 76, 34), (240, 170, 110)
    c.circle(60, 60, 46, copper, outline=dark, width=2.5)
    c.circle(60, 60, 38, None, outline=light, width=2)
    c.text(60, 62, "1\u00a2", 44, art.WHITE, outline=dark, stroke=2)
    _sparkles(c, ((96, 22, 8), (22, 92, 6)))


def _draw_gate(c, phase, bg):
    if phase == "back":
        c.rect((0, 104, 120, 120), art.GRASS)
    if phase != "under":
        return
    wood, dark = art.WOOD, art.mix(art.WOOD, art.INK, 0.35)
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


def _welly(c, x, y, colour, mud):
    """A rubber boot seen from the side, toe to the right, mud caked over its foot and
    splashed up its leg; x, y is the top left corner of its leg."""
    dark = art.mix(colour, art.INK, 0.4)
    outline = [(x, y), (x + 26, y), (x + 27, y + 44), (x + 38, y + 50), (x + 46, y + 58),
               (x + 47, y + 68), (x + 44, y + 74), (x + 2, y + 74), (x - 1, y + 66)]
    boot = Canvas(SIZE, SIZE)
    boot.polygon(outline, colour)
    dirt = Canvas(SIZE, SIZE)
    edge = [(x - 2 + 4 * k, y + 48 + 5 * (k % 2) + 3 * (k % 3)) for k in range(13)]
    dirt.polygon(edge + [(x + 50, y + 80), (x - 2, y + 80)], mud)
    for dx, dy in ((8, 30), (18, 20)):
        for ox, oy, r in ((0, 0, 3.5), (3, 2, 2.5), (-2, 3, 2), (2, -3, 1.8)):
            dirt.circle(x + dx + ox, y + dy + oy, r, mud)
    dirt.im.putalpha(ImageChops.multiply(dirt.im.getchannel("A"), boot.im.getchannel("A")))
    boot.im.alpha_composite(dirt.im)
    c.im.alpha_composite(boot.im)
    c.polygon(outline, None, outline=dark, width=1.5)
    c.rect((x - 2, y - 4, x + 28, y + 6), art.mix(colour, art.WHITE, 0.3), radius=4, outline=dark,
           width=1.5)


def _draw_muddy(c, phase, bg):
    # A pair of yellow rain boots caked in mud, standing in a muddy puddle.
    mud = (124, 84, 48)
    if phase != "under":
        return
    c.ellipse((14, 90, 106, 110), mud)
    c.ellipse((24, 94, 96, 106), art.mix(mud, art.WHITE, 0.15))
    _welly(c, 24, 20, (240, 190, 30), mud)
    _welly(c, 52, 24, (255, 214, 70), mud)
    for x, y, r in ((16, 78, 4), (106, 76, 4), (102, 62, 3), (14, 60, 3)):
        c.circle(x, y, r, mud)


def _draw_stage(c, phase, bg):
    if phase != "back":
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




def _draw_kitty(c, phase, bg):
    # A grey pet cat with a red collar and a gold bell, standing on its cushion by a bowl of
    # milk.
    red = (214, 48, 62)
    if phase == "under":
        plum = (150, 90, 190)
        c.ellipse((8, 84, 90, 108), plum, outline=art.mix(plum, art.INK, 0.35), width=1.5)
        c.ellipse((16, 86, 82, 98), art.mix(plum, art.WHITE, 0.3))
        blue = (90, 150, 230)
        c.ellipse((80, 86, 108, 95), art.WHITE, outline=art.mix(blue, art.INK, 0.3), width=1.5)
        c.polygon([(80, 90.5), (108, 90.5), (104, 102), (84, 102)], blue,
                  outline=art.mix(blue, art.INK, 0.3), width=1.5)
        c.ellipse((83, 87, 105, 93.5), art.WHITE)
    elif phase == "over":
        c.line([(56, 52), (64, 57), (73, 54)], red, 5)
        c.circle(64, 62, 5, art.YELLOW, outline=(180, 130, 20), width=1.2)


def _draw_giant(c, phase, bg):
    # A friendly giant, smiling and waving, his chest up among the clouds, stands far taller
    # than the house and the tree at his feet; a child no higher than his boot waves back up
    # at him.
    shirt, trousers, boots = (70, 150, 90), (80, 90, 140), (110, 70, 40)
    if phase == "back":
        c.rect((0, 104, 120, 120), art.GRASS)
        return
    if phase != "under":
        return
    for x, y, k in ((22, 40, 1), (102, 56, 0.8)):  # clouds no higher than his chest
        for dx, dy, r in ((-8, 2, 6), (0, -2, 8), (9, 2, 6)):
            c.circle(x + dx * k, y + dy * k, r * k, art.WHITE)
    for x in (52, 68):  # legs and boots
        c.rect((x - 7, 70, x + 7, 104), trousers, radius=3,
               outline=art.mix(trousers, art.INK, 0.35), width=1.5)
        c.ellipse((x - 9, 98, x + 9, 110), boots)
    _body(c, 42, 32, 78, 76, shirt)
    c.rect((42, 66, 78, 72), (120, 80, 40), radius=2)  # belt
    _sleeve(c, [(46, 38), (38, 56), (40, 70)], shirt, 9)  # one arm down
    _hand(c, 40, 72, 5)
    _sleeve(c, [(74, 38), (86, 28), (90, 12)], shirt, 9)  # the other waving
    _hand(c, 90, 10, 5.5)
    kid = (255, 120, 120)  # the child by his boot, waving up at him
    c.line([(84, 100), (89, 95)], SKIN, 1.8)
    c.rect((79.5, 99, 85, 106), kid, radius=2)
    c.line([(80.5, 106), (80.5, 110)], art.INK, 1.8)
    c.line([(84, 106), (84, 110)], art.INK, 1.8)
    c.circle(82.25, 96, 3.2, SKIN)
    c.arc((79, 92.8, 85.5, 99.2), 180, 360, (92, 58, 33), 2)


def _draw_penny(c, phase, bg):
    # One shiny penny.
    if phase == "over":
        _sparkles(c, ((96, 30, 9), (24, 86, 7), (88, 92, 5)))


def _draw_sit(c, phase, bg):
    # A child sitting on a chair, seen from the side.
    if phase == "back":
        c.rect((0, 108, 120, 120), art.mix(bg, art.INK, 0.15))
    if phase != "under":
        return
    wood, dark = art.WOOD, art.mix(art.WOOD, art.INK, 0.35)
    shirt, trousers, hair = art.BLUE, (70, 80, 120), (92, 58, 33)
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




def _draw_dive(c, phase, bg):
    # Off the end of a diving board, head first into the pool.
    skin, suit = SKIN, (255, 120, 60)
    if phase == "back":
        c.rect((0, 0, 120, 120), (200, 236, 255))
        c.rect((0, 88, 120, 120), (70, 160, 230))
        c.rect((0, 88, 120, 94), (150, 210, 250))
        return
    if phase == "under":
        board = (236, 236, 240)
        c.rect((12, 30, 40, 37), board, radius=3, outline=art.mix(board, art.INK, 0.4), width=1.5)
        c.rect((16, 37, 24, 88), (180, 184, 196))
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
    # A clear bottle of cola just opened: bubbles racing up inside it and foam bursting out of its
    # neck, the cap flying off.
    glass, edge, cola = (236, 246, 250), (120, 150, 170), (150, 80, 40)
    bottle = [(52, 40), (68, 40), (68, 52), (82, 66), (82, 112), (38, 112), (38, 66), (52, 52)]
    if phase == "under":
        c.polygon(bottle, glass, outline=edge, width=2)
        c.polygon([(53, 48), (67, 48), (67, 53), (80, 67), (80, 110), (40, 110), (40, 67),
                   (53, 53)], cola)
        c.rect((38, 78, 82, 94), art.CORAL)
        c.line([(44, 84), (70, 84)], art.WHITE, 2.5)
        c.line([(44, 70), (44, 106)], art.mix(cola, art.WHITE, 0.45), 3)
        for x, y, r in ((60, 56, 2), (56, 64, 2.5), (64, 70, 2), (52, 100, 2.5), (70, 104, 2),
                        (60, 98, 3), (74, 72, 2), (48, 68, 1.8), (66, 60, 1.6)):
            c.circle(x, y, r, art.mix(cola, art.WHITE, 0.75))
        return
    foam = (255, 250, 236)
    for x, y, r in ((60, 38, 9), (52, 30, 8), (68, 28, 9), (58, 18, 8), (46, 18, 6), (74, 14, 6)):
        c.circle(x, y, r, foam, outline=(214, 200, 170), width=1)
    c.rect((84, 14, 98, 20), art.CORAL, radius=2)  # the cap, popped off
    c.line([(80, 24), (76, 28)], art.mix(bg, art.INK, 0.45), 2)
    for x, y, r in ((30, 32, 4), (24, 50, 3), (92, 36, 4), (98, 52, 3.5), (32, 14, 3),
                    (20, 68, 2.5), (102, 70, 2.5), (26, 86, 2), (96, 88, 2)):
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


def _gas_ring(c, cx, cy, rx, ry, lit):
    """A gas ring on a hob seen from the front and above; lit, a crown of blue flames."""
    c.ellipse((cx - rx - 3, cy - ry - 1.5, cx + rx + 3, cy + ry + 1.5), (60, 64, 80))
    c.ellipse((cx - rx * 0.55, cy - ry * 0.55, cx + rx * 0.55, cy + ry * 0.55), (120, 124, 140))
    if not lit:
        return
    for a in np.linspace(0, 2 * np.pi, 13)[:-1]:
        x, y = cx + rx * 0.8 * np.cos(a), cy + ry * 0.8 * np.sin(a)
        h = 7 if np.sin(a) > 0 else 5
        c.polygon([(x - 2.4, y), (x, y - h), (x + 2.4, y)], (70, 140, 255))
        c.polygon([(x - 1.1, y), (x, y - h * 0.5), (x + 1.1, y)], (190, 226, 255))


def _draw_stove(c, phase, bg):
    # The top of a gas stove: four rings burning blue, a pan on one, the knobs along the front.
    if phase != "under":
        return
    top, edge, panel = (236, 238, 244), (140, 146, 166), (214, 218, 228)
    c.polygon([(26, 44), (94, 44), (110, 80), (10, 80)], top, outline=edge, width=2)
    c.rect((10, 80, 110, 96), panel, radius=3, outline=edge, width=2)
    for x in (24, 46, 74, 96):
        c.circle(x, 88, 4.5, art.INK)
        c.line([(x, 85), (x, 88)], art.WHITE, 1.5)
    c.rect((16, 96, 22, 102), edge, radius=1)
    c.rect((98, 96, 104, 102), edge, radius=1)
    for cx, cy, rx, ry in ((40, 56, 12, 4.5), (82, 56, 12, 4.5), (36, 70, 15, 5.5)):
        _gas_ring(c, cx, cy, rx, ry, True)
    _gas_ring(c, 84, 70, 15, 5.5, False)
    pan, pan_dark = (226, 80, 70), (160, 50, 46)
    c.rect((70, 48, 98, 68), pan, radius=3, outline=pan_dark, width=1.5)
    c.ellipse((70, 44, 98, 52), art.mix(pan, art.WHITE, 0.25), outline=pan_dark, width=1.5)
    c.line([(98, 56), (106, 50)], (70, 74, 90), 4)
    for x in (78, 90):
        c.arc((x - 5, 18, x + 5, 40), 100, 260, (180, 186, 200), 2)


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





# ---------------------------------------------------------------------------------------------
# Three in a row: the comparatives that grow step by step, and the colours shown by things.

def _row(halves, gap=12):
    """The middles of things side by side, each 2 * half wide and gap apart, the row centred on
    the disc."""
    x = 60 - (2 * sum(halves) + gap * (len(halves) - 1)) / 2
    out = []
    for half in halves:
        out.append(x + half)
        x += 2 * half + gap
    return out


def _in_steps(c, steps, y):
    """A comparative told left to right in steps, each more than the one before. Every step is
    (middle, half, draw): where its middle goes, half its width, and a function that draws it on
    the canvas given its middle, or None for a step the scene's emoji show. Draws the steps, a
    small arrow in the middle of each gap at height y (the gaps want 12 pixels or more: see
    `_row`). No prize marks the last step: a comparative is more, not best, and no step is
    better than another (thinner is not a goal)."""
    for cx, _, draw in steps:
        if draw:
            draw(c, cx)
    for (x0, h0, _), (x1, h1, _) in zip(steps, steps[1:]):
        x = (x0 + h0 + x1 - h1) / 2
        c.line([(x - 3.5, y), (x + 0.5, y)], art.INK, 3)
        c.polygon([(x - 0.5, y - 5), (x + 5, y), (x - 0.5, y + 5)], art.INK)


def _draw_bigger(c, phase, bg):
    # One ball three times side by side, each bigger than the one before, a "less than" sign
    # opening towards the bigger one in each gap (the scene's emoji sit where `_row` puts them).
    if phase != "over":
        return
    halves = (10, 14, 20)
    xs = _row(halves, 14)
    for x0, h0, x1, h1 in zip(xs, halves, xs[1:], halves[1:]):
        x = (x0 + h0 + x1 - h1) / 2
        c.line([(x + 4, 62), (x - 4, 68), (x + 4, 74)], art.CORAL, 3)


def _draw_fatter(c, phase, bg):
    # One pig three times, as tall as before, only wider each time.
    if phase != "under":
        return
    k, bellies = 0.74, (20, 30, 46)
    halves = [max(b / 2, 14) * k for b in bellies]

    def pig(belly):
        return lambda c, cx: _pig(_Moved(c, cx - 60 * k, 16, k), 60, 104, belly)

    xs = _row(halves)
    _in_steps(c, [(x, h, pig(b)) for x, h, b in zip(xs, halves, bellies)], 72)
    # All three as tall as each other: only the width under each one grows.
    for x, b in zip(xs, bellies):
        _width_bar(c, x, b / 2 * k, 100)


def _width_bar(c, cx, half, y):
    """A measuring bar under a thing 2 * half wide: a line with a short upright at each end."""
    c.line([(cx - half, y), (cx + half, y)], art.INK, 2, rounded=False)
    for x in (cx - half, cx + half):
        c.line([(x, y - 4), (x, y + 4)], art.INK, 2, rounded=False)


def _draw_thinner(c, phase, bg):
    # One man three times, as tall as before, only narrower each time.
    if phase != "under":
        return
    k, bodies = 0.58, (22, 12, 5)
    halves = [(b + 9) * k for b in bodies]  # the hands hang out past the body

    def man(body):
        return lambda c, cx: _man(_Moved(c, cx - 60 * k, 31, k), 60, body, art.GREEN,
                                  (90, 96, 130), (92, 58, 33))

    xs = _row(halves)
    _in_steps(c, [(x, h, man(b)) for x, h, b in zip(xs, halves, bodies)], 62)
    # All three as tall as each other: only the width under each one shrinks.
    for x, b in zip(xs, bodies):
        _width_bar(c, x, max(b * k, 2), 102)


def _splat(c, cx, cy, r, colour):
    """A round splash of paint with drops thrown out round it."""
    c.circle(cx, cy, r, colour)
    for i in range(7):
        a = i * 2 * np.pi / 7 + 0.4
        c.circle(cx + r * 0.95 * np.cos(a), cy + r * 0.95 * np.sin(a), r * 0.32, colour)
        c.circle(cx + r * 1.45 * np.cos(a + 0.2), cy + r * 1.45 * np.sin(a + 0.2), r * 0.13,
                 colour)


def _draw_redder(c, phase, bg):
    # One splash of paint three times, from pale pink to the deepest red.
    if phase != "under":
        return
    r = 10.5
    colours = ((255, 196, 200), (244, 104, 110), (200, 16, 32))

    def splat(colour):
        return lambda c, cx: _splat(c, cx, 64, r, colour)

    steps = [(x, 1.3 * r, splat(colour)) for x, colour in zip(_row([1.3 * r] * 3), colours)]
    _in_steps(c, steps, 64)


def _draw_thin(c, phase, bg):
    # A very thin man on his own, arrows pressing in at both sides.
    if phase != "under":
        return
    _man(c, 60, 6, art.ORANGE, (90, 96, 130), (92, 58, 33))
    for side in (-1, 1):
        x = 60 + side * 30
        c.line([(x + side * 14, 60), (x, 60)], art.CORAL, 4)
        c.polygon([(x + side * 2, 52), (x - side * 8, 60), (x + side * 2, 68)], art.CORAL)


def _height_arrow(c, x, top, bottom):
    """A measuring arrow from top to bottom at x, a head at each end: how tall a thing is."""
    c.line([(x, top + 4), (x, bottom - 4)], art.INK, 2.5, rounded=False)
    for y, d in ((top, 1), (bottom, -1)):
        c.polygon([(x - 6, y + d * 8), (x, y), (x + 6, y + d * 8)], art.INK)


def _draw_big(c, phase, bg):
    # The elephant, and how tall it is beside the mouse at its feet.
    if phase == "over":
        _height_arrow(c, 102, 18, 96)


def _draw_go(c, phase, bg):
    # The traffic light has just turned green and the car drives off.
    if phase != "under":
        return
    c.rect((30, 14, 56, 98), (52, 56, 70), radius=8)
    c.rect((40, 98, 46, 114), (90, 96, 110))
    for y, colour in ((30, (120, 50, 56)), (56, (120, 100, 50))):
        c.circle(43, y, 9, colour)
    c.circle(43, 82, 15, art.mix(art.GREEN, bg, 0.55))
    c.circle(43, 82, 10, (60, 230, 90), outline=art.WHITE, width=1.5)
    for y in (78, 86, 94):
        c.line([(64, y), (76, y - 2)], art.mix(bg, art.INK, 0.4), 2)


def _draw_drink(c, phase, bg):
    # The straw runs from the cup to the child's lips.
    if phase == "over":
        c.line([(90, 84), (84, 48), (56, 72)], (236, 60, 80), 3.5)


def _draw_not(c, phase, bg):
    # The apple is not the banana: a big "not equal" sign between them.
    if phase == "over":
        for y in (52, 68):
            c.line([(49, y), (71, y)], art.INK, 6)
        c.line([(67, 42), (53, 78)], art.CORAL, 6)


def _draw_no(c, phase, bg):
    # The child crosses both arms and shakes the head: no!
    if phase == "over":
        edge = art.mix(bg, art.INK, 0.45)
        for r in (42, 50):
            c.arc((60 - r, 46 - r, 60 + r, 46 + r), 160, 200, edge, 3)
            c.arc((60 - r, 46 - r, 60 + r, 46 + r), 340, 20, edge, 3)


def _draw_annoy(c, phase, bg):
    # A fly buzzes round and round the head, which has had enough of it.
    if phase != "over":
        return
    path = [(60 + 44 * np.cos(a) + 7 * np.cos(5 * a), 60 + 30 * np.sin(a) + 7 * np.sin(5 * a))
            for a in np.linspace(0.9, 0.9 + 1.6 * np.pi, 120)]
    edge = art.mix(bg, art.INK, 0.5)
    for i in range(0, len(path) - 2, 6):
        c.line(path[i: i + 3], edge, 1.8)


def _draw_boil(c, phase, bg):
    # A pan of water boiling hard on the flames: bubbles burst, steam rises.
    if phase != "under":
        return
    steel, dark, water = (190, 198, 214), (100, 108, 130), (120, 190, 250)
    for x, y in ((44, 22), (62, 14), (78, 24)):
        c.arc((x - 7, y - 9, x + 7, y + 9), 100, 260, (170, 178, 196), 3)
        c.arc((x - 7, y + 1, x + 7, y + 19), 280, 80, (170, 178, 196), 3)
    c.rect((12, 48, 28, 54), dark, radius=3)
    c.rect((92, 48, 108, 54), dark, radius=3)
    c.rect((24, 44, 96, 92), steel, radius=8, outline=dark, width=2)
    c.ellipse((24, 36, 96, 54), water, outline=dark, width=2)
    for x, y, r in ((40, 42, 5), (56, 40, 6.5), (74, 43, 5), (64, 34, 4), (48, 32, 3.5),
                    (82, 38, 3.5), (58, 24, 3)):
        c.circle(x, y, r, art.mix(water, art.WHITE, 0.6), outline=(70, 140, 210), width=1.2)
    c.line([(32, 56), (32, 84)], art.mix(steel, art.WHITE, 0.6), 4)


def _draw_porch(c, phase, bg):
    # A porch, close up: the covered wooden floor outside the front door, its roof on white
    # posts, a rail along its edge, steps down to the grass and a big rocking chair on it.
    wood = art.WOOD
    dark = art.mix(wood, art.INK, 0.35)
    if phase == "back":
        wall = (252, 226, 180)
        c.rect((0, 0, 120, 120), wall)
        for y in range(30, 84, 7):
            c.line([(0, y), (120, y)], art.mix(wall, art.INK, 0.12), 1, rounded=False)
        c.rect((0, 96, 120, 120), art.GRASS)
        c.rect((18, 36, 40, 84), (70, 110, 190), radius=2, outline=dark, width=1.5)
        c.circle(35, 60, 1.8, art.YELLOW)
        c.polygon([(0, 26), (0, 8), (120, 8), (120, 26)], (200, 70, 62))
        c.rect((0, 26, 120, 32), (250, 250, 252), outline=(190, 190, 200), width=1)
        c.rect((0, 32, 120, 36), art.mix((252, 226, 180), art.INK, 0.2))
        c.rect((0, 84, 120, 96), wood, outline=dark, width=1)  # the porch floor
        for x in range(8, 120, 12):
            c.line([(x, 85), (x, 95)], dark, 0.8, rounded=False)
        for x in (10, 110):
            c.rect((x - 4, 36, x + 4, 84), (250, 250, 252), outline=(190, 190, 200), width=1)
        for i, y in enumerate((96, 102, 108)):  # the steps down
            c.rect((38 - 3 * i, y, 70 + 3 * i, y + 6), art.mix(wood, art.WHITE, 0.2), radius=1,
                   outline=dark, width=1)
        return
    if phase != "under":
        return
    post = (250, 250, 252)
    for x0, x1 in ((14, 36), (72, 106)):  # the rail either side of the steps
        c.line([(x0, 68), (x1, 68)], post, 3, rounded=False)
        for x in range(x0 + 3, x1, 5):
            c.line([(x, 68), (x, 84)], post, 2, rounded=False)
    c.line([(48, 40), (52, 40)], art.INK, 1.5, rounded=False)  # the porch lamp by the door
    c.circle(50, 46, 4, (255, 224, 110), outline=art.INK, width=1)
    # The rocking chair, big, turned a little towards us.
    chair = art.mix(wood, art.INK, 0.15)
    c.arc((54, 70, 106, 92), 20, 160, dark, 3.5)  # the rockers
    for x in (62, 94):
        c.line([(x, 66), (x, 84)], dark, 3)
    c.rect((58, 60, 98, 67), chair, radius=2, outline=dark, width=1.5)  # the seat
    c.rect((62, 30, 94, 60), None, outline=dark, width=3, radius=3)  # the back
    for x in (70, 78, 86):
        c.line([(x, 32), (x, 58)], dark, 2.5, rounded=False)
    for x in (56, 100):  # the arms
        c.line([(x, 50), (x, 62)], dark, 2.5)
        c.line([(x, 50), (x + (8 if x < 60 else -8), 50)], dark, 3)
    c.rect((66, 52, 90, 60), (240, 120, 120), radius=3)  # a cushion


def _rubber_ball(c, x, y, r):
    """A shiny red rubber ball, no pattern on it."""
    red, dark = (230, 50, 50), (160, 24, 30)
    c.circle(x, y, r, red, outline=dark, width=1.5)
    c.ellipse((x - r * 0.6, y - r * 0.65, x - r * 0.05, y - r * 0.25), art.mix(red, art.WHITE, 0.55))


def _draw_dodge(c, phase, bg):
    # The child crouches low, knees out, hands flat on the head and eyes screwed shut, and the
    # ball has already flown over, well clear, streaks trailing back over the head.
    edge = art.mix(bg, art.INK, 0.45)
    shirt, trousers = art.ORANGE, (70, 80, 120)
    if phase == "under":
        for side in (-1, 1):
            c.line([(60 + side * 10, 100), (60 + side * 28, 92), (60 + side * 26, 106)],
                   trousers, 10)
            c.ellipse((60 + side * 26 - 9, 102, 60 + side * 26 + 7, 111), art.INK)
        _body(c, 40, 84, 80, 106, shirt)
        for y, x0, x1 in ((24, 24, 66), (32, 20, 68), (40, 26, 66)):
            c.line([(x0, y), (x1, y)], edge, 2.5)
    elif phase == "over":
        for side in (-1, 1):  # elbows out, hands on top of the head
            _sleeve(c, [(60 + side * 16, 90), (60 + side * 30, 74), (60 + side * 9, 64)], shirt,
                    8)
            c.ellipse((60 + side * 9 - 6, 59, 60 + side * 9 + 6, 67), SKIN,
                      outline=art.mix(SKIN, art.INK, 0.3), width=1)
        _rubber_ball(c, 84, 32, 12)


def _draw_ceiling(c, phase, bg):
    # Inside a room: the child points up at the ceiling, a fan turning on it.
    if phase == "back":
        wall, side, floor, top = (255, 240, 214), (244, 220, 184), (196, 140, 84), (255, 208, 80)
        c.rect((0, 0, 120, 120), wall)
        c.polygon([(0, 0), (120, 0), (96, 34), (24, 34)], top)
        c.polygon([(0, 0), (24, 34), (24, 92), (0, 120)], side)
        c.polygon([(120, 0), (96, 34), (96, 92), (120, 120)], side)
        c.polygon([(24, 92), (96, 92), (120, 120), (0, 120)], floor)
        c.line([(24, 34), (96, 34)], art.mix(top, art.INK, 0.3), 1.5)
        return
    if phase != "under":
        return
    dark = (90, 80, 80)
    c.line([(60, 12), (60, 24)], dark, 2.5, rounded=False)
    c.ellipse((28, 22, 92, 32), (150, 100, 60), outline=art.mix((150, 100, 60), art.INK, 0.3),
              width=1)
    c.ellipse((52, 20, 68, 30), (230, 230, 236), outline=dark, width=1.5)
    c.ellipse((54, 28, 66, 36), (255, 240, 150), outline=dark, width=1)


def _draw_receive(c, phase, bg):
    # The child in front takes a parcel in both hands, glad to get it; behind, smaller, the
    # postman in his red cap and jacket, his bag of letters at his side, has just handed it over.
    red, dark, coral = (214, 50, 50), (130, 24, 30), art.CORAL
    if phase == "under":
        _body(c, 10, 52, 42, 76, red)
        _sleeve(c, [(38, 60), (46, 70)], red, 6)
        _body(c, 54, 72, 106, 112, coral)
        _sleeve(c, [(60, 84), (52, 90), (46, 88)], coral, 8)
        _sleeve(c, [(102, 84), (78, 98), (64, 94)], coral, 8)
    elif phase == "over":
        c.line([(38, 56), (22, 70)], (120, 80, 40), 2.5)  # the bag's strap across his chest
        c.rect((10, 64, 26, 78), (150, 100, 50), radius=3, outline=(90, 60, 30), width=1)
        c.rect((13, 67, 23, 74), art.WHITE, radius=1)
        c.line([(13, 67), (18, 71), (23, 67)], (150, 156, 170), 1)
        c.ellipse((14, 21, 38, 32), red, outline=dark, width=1)
        c.rect((15, 29, 39, 33), dark, radius=2)
        c.ellipse((17, 31, 47, 37), (40, 30, 30))
        _hand(c, 46, 70, 3.5)
        for x, y in ((46, 88), (64, 94)):
            _hand(c, x, y, 5)
        edge = art.mix(bg, art.INK, 0.5)
        c.arc((34, 44, 66, 72), 200, 320, edge, 2.5)
        c.polygon([(62, 45), (67, 52), (58, 52)], edge)


def _draw_whip(c, phase, bg):
    # A whip on its own: the handle and the long lash swinging up and over, cracking at its end.
    if phase != "under":
        return
    brown = (120, 74, 40)
    c.line([(22, 106), (42, 80)], (70, 44, 26), 12)
    c.line([(22, 106), (42, 80)], (150, 60, 40), 9)
    for t in (0.2, 0.45, 0.7):
        x, y = 22 + 20 * t, 106 - 26 * t
        c.line([(x - 5, y - 4), (x + 5, y + 4)], (220, 180, 90), 2)
    c.circle(42, 80, 6, (220, 180, 90))
    p = np.array([(42, 80), (30, 16), (110, 8), (88, 62)], dtype=float)
    pts = [tuple((1 - t) ** 3 * p[0] + 3 * (1 - t) ** 2 * t * p[1] + 3 * (1 - t) * t * t * p[2]
                 + t ** 3 * p[3]) for t in np.linspace(0, 1, 50)]
    for i in range(len(pts) - 1):
        c.line([pts[i], pts[i + 1]], brown, 7.5 - 5 * i / len(pts))
    ex, ey = pts[-1]
    _star(c, ex, ey + 4, 11, art.YELLOW, art.ORANGE)


def _profile_child(c, flip, shirt, hair, long_hair):
    """A child seen from the side with arms folded, facing left (flip: facing right), the back
    flat along the line x = 60."""
    def X(x):
        return 120 - x if flip else x

    def P(points):
        return [(X(x), y) for x, y in points]

    def box(x0, y0, x1, y1):
        return (min(X(x0), X(x1)), y0, max(X(x0), X(x1)), y1)

    trousers = (70, 80, 120)
    for x, shade in ((42, 0.2), (50, 0.0)):  # the far leg a little darker
        c.line(P([(x, 84), (x, 104)]), art.mix(trousers, art.INK, shade), 10)
        c.ellipse(box(x - 14, 100, x + 5, 111), art.INK)
    c.polygon(P([(60, 44), (60, 88), (32, 88), (30, 58), (36, 47), (46, 42)]), shirt,
              outline=art.mix(shirt, art.INK, 0.35), width=1.5)
    c.rect(box(31, 80, 60, 90), trousers, radius=3)
    c.rect(box(40, 34, 50, 46), SKIN)  # the neck
    if long_hair:
        c.polygon(P([(44, 14), (60, 16), (60, 50), (52, 52), (48, 30)]), hair)
    c.circle(X(42), 25, 16, SKIN)
    c.polygon(P([(27, 24), (22, 31), (28, 32)]), SKIN)  # the nose
    c.polygon(P([(27, 20), (30, 11), (40, 7), (52, 8), (59, 16), (59, 32), (52, 36), (50, 26),
                 (42, 20), (34, 20)]), hair)
    c.circle(X(48), 28, 4, SKIN, outline=art.mix(SKIN, art.INK, 0.3), width=1)  # the ear
    c.circle(X(32), 25, 2.2, art.INK)
    c.line(P([(29, 33), (32, 35.5), (36, 34)]), art.INK, 1.5)
    _sleeve(c, P([(48, 50), (46, 66), (30, 62)]), shirt, 8)
    _hand(c, X(28), 61, 4.5)


def _draw_backs(c, phase, bg):
    # Two children stand back to back, arms folded, seen from the side: their backs pressed
    # together in the middle, their faces turned away from each other.
    if phase != "under":
        return
    _profile_child(c, False, art.CORAL, (92, 58, 33), True)
    _profile_child(c, True, art.BLUE, (40, 32, 30), False)


class _Moved:
    """A canvas seen through a move and a zoom: a drawing made for the whole picture drawn k
    times its size with its corner at ox, oy."""

    def __init__(self, c, ox, oy, k):
        self.c, self.ox, self.oy, self.k = c, ox, oy, k

    def _pt(self, p):
        return (self.ox + p[0] * self.k, self.oy + p[1] * self.k)

    def _box(self, b):
        return self._pt(b[:2]) + self._pt(b[2:])

    def rect(self, box, fill, radius=0, outline=None, width=0):
        self.c.rect(self._box(box), fill, radius * self.k, outline, width * self.k)

    def ellipse(self, box, fill, outline=None, width=0):
        self.c.ellipse(self._box(box), fill, outline, width * self.k)

    def circle(self, cx, cy, r, fill, outline=None, width=0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def polygon(self, points, fill, outline=None, width=0):
        self.c.polygon([self._pt(p) for p in points], fill, outline, width * self.k)

    def line(self, points, fill, width, rounded=True):
        self.c.line([self._pt(p) for p in points], fill, width * self.k, rounded)

    def arc(self, box, start, end, fill, width):
        self.c.arc(self._box(box), start, end, fill, width * self.k)


def _body(c, x0, y0, x1, y1, shirt):
    """Shoulders and chest under an emoji head, rounded off at the bottom like a toy figure."""
    c.rect((x0, y0, x1, y1), shirt, radius=min(x1 - x0, y1 - y0) * 0.45,
           outline=art.mix(shirt, art.INK, 0.35), width=1.5)


def _draw_robe(c, phase, bg):
    # A fluffy bathrobe hanging by its loop from a hook, its belt tied in a bow.
    if phase != "under":
        return
    robe, edge, trim = (150, 206, 246), (80, 140, 200), (236, 246, 255)
    c.rect((48, 8, 72, 16), art.mix(art.WOOD, art.INK, 0.3), radius=3)
    c.arc((54, 10, 66, 26), 0, 180, (170, 170, 180), 2.5)
    for side in (-1, 1):  # sleeves hanging down
        c.polygon([(60 + side * 22, 28), (60 + side * 36, 40), (60 + side * 42, 84),
                   (60 + side * 30, 86), (60 + side * 26, 52)], robe, outline=edge, width=1.5)
        c.rect((60 + side * 36 - 6, 80, 60 + side * 36 + 6, 88), trim, radius=3,
               outline=edge, width=1)
    c.polygon([(40, 26), (80, 26), (84, 106), (36, 106)], robe, outline=edge, width=1.5)
    c.line([(48, 24), (60, 62), (72, 24)], trim, 7)  # the shawl collar
    c.line([(60, 62), (64, 104)], art.mix(robe, edge, 0.5), 1.5)
    for x, y in ((46, 44), (74, 48), (44, 90), (52, 80), (74, 92), (78, 78), (68, 98)):
        c.circle(x, y, 1.2, art.mix(robe, art.WHITE, 0.5))  # towelling
    c.rect((37, 64, 83, 71), trim, radius=2, outline=edge, width=1)
    c.ellipse((52, 62, 60, 72), trim, outline=edge, width=1)
    c.ellipse((60, 62, 68, 72), trim, outline=edge, width=1)
    c.line([(58, 70), (52, 92)], trim, 4)
    c.line([(62, 70), (70, 90)], trim, 4)


def _path(points, step=1.0):
    """Points every `step` pixels along a polyline."""
    out = [points[0]]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        n = max(1, int(np.hypot(x1 - x0, y1 - y0) / step))
        out += [(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n) for i in range(1, n + 1)]
    return out


def _draw_cane(c, phase, bg):
    # A walking cane on its own, standing on the floor: a tall wooden stick with a crooked
    # handle and a rubber tip.
    if phase != "under":
        return
    wood, dark = (150, 98, 58), (90, 56, 30)
    c.ellipse((62, 102, 94, 110), art.mix(bg, art.INK, 0.15))
    hook = [(62 + 16 * np.cos(a), 26 - 16 * np.sin(a)) for a in np.linspace(0, np.pi, 30)]
    pts = _path([(78, 102), (78, 26)] + hook[1:] + [(46, 40)])
    c.line(pts, dark, 14)
    c.line(pts, wood, 10)
    c.line([(76, 96), (76, 30)], art.mix(wood, art.WHITE, 0.3), 2)
    c.rect((73, 98, 83, 108), (50, 50, 56), radius=2)


def _draw_rob(c, phase, bg):
    # The robber's black mask.
    if phase == "over":
        c.rect((73, 26, 91, 33), (30, 30, 36), radius=3)
        for x in (78, 86):
            c.circle(x, 29.5, 1.6, art.WHITE)


def _draw_cell(c, phase, bg):
    # A prison cell: stone walls, a little barred window, bars in front of the sad prisoner.
    stone, dark = (178, 176, 186), (96, 98, 116)
    if phase == "under":
        c.rect((22, 20, 98, 100), dark, radius=6)
        c.rect((26, 24, 94, 96), stone, radius=4)
        for y in (36, 52, 68, 84):
            c.line([(26, y), (94, y)], art.mix(stone, art.INK, 0.2), 1, rounded=False)
            for x in range(34 + (y % 32) // 2, 94, 16):
                c.line([(x, y), (x, y + 16)], art.mix(stone, art.INK, 0.2), 1, rounded=False)
        c.rect((48, 28, 72, 44), (120, 190, 250), radius=2)
        for x in (54, 60, 66):
            c.line([(x, 28), (x, 44)], dark, 1.5, rounded=False)
        c.rect((26, 86, 94, 96), art.mix(stone, art.INK, 0.35), radius=2)
        return
    if phase == "over":
        for x in range(30, 93, 10):
            c.line([(x, 22), (x, 98)], (60, 64, 80), 3.5, rounded=False)
            c.line([(x - 1, 22), (x - 1, 98)], (130, 134, 150), 1, rounded=False)
        c.rect((22, 56, 98, 61), (60, 64, 80), radius=1)


def _medal(c, x, y, ribbon):
    c.rect((x - 3.5, y - 10, x + 3.5, y), ribbon)
    c.line([(x, y - 10), (x, y)], art.WHITE, 1.5, rounded=False)
    c.circle(x, y + 3, 4, art.YELLOW, outline=(180, 130, 20), width=1)


def _star(c, cx, cy, r, fill, edge):
    pts = []
    for i in range(10):
        a = -np.pi / 2 + i * np.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * np.cos(a), cy + rr * np.sin(a)))
    c.polygon(pts, fill, outline=edge, width=1)


def _draw_general(c, phase, bg):
    # The general: peaked cap, epaulettes and medals, his soldiers small before him.
    green, dark, gold = (92, 118, 66), (52, 70, 36), (240, 196, 60)
    if phase == "under":
        c.polygon([(26, 70), (40, 60), (80, 60), (94, 70), (88, 106), (32, 106)], green,
                  outline=dark, width=1.5)
        c.polygon([(50, 60), (60, 74), (70, 60)], (226, 214, 180))
        c.line([(54, 62), (60, 74), (66, 62)], (170, 40, 40), 3)
        for x in (60,):
            for y in (80, 90, 100):
                c.circle(x, y, 1.8, gold)
        for side in (-1, 1):
            c.rect((60 + side * 26 - 8, 60, 60 + side * 26 + 8, 66), gold, radius=2)
            _star(c, 60 + side * 26, 63, 3.2, art.WHITE, gold)
        for i, ribbon in enumerate(((200, 50, 60), (60, 110, 200), (60, 160, 90))):
            _medal(c, 38 + i * 7, 80, ribbon)
        return
    if phase == "over":  # the peaked cap
        c.ellipse((40, 14, 80, 32), green, outline=dark, width=1.5)
        c.rect((41, 24, 79, 31), dark, radius=2)
        c.rect((41, 26, 79, 29), gold)
        c.ellipse((44, 28, 76, 36), (30, 30, 36))
        _star(c, 60, 21, 4.5, gold, (170, 120, 20))


def _draw_gypsy(c, phase, bg):
    # A horse pulls a painted wooden caravan with a rounded roof, big wheels and a chimney.
    if phase == "back":
        c.rect((0, 96, 120, 120), art.GRASS)
        return
    if phase != "under":
        return
    c = _Moved(c, 10, 28, 0.6)
    red, green, gold = (200, 54, 58), (60, 150, 90), (240, 190, 60)
    c.rect((66, 12, 76, 26), (90, 90, 100))
    for x, y, r in ((80, 4, 5), (92, -4, 6)):
        c.circle(x, y, r, (236, 236, 242), outline=(190, 190, 200), width=1.5)
    c.ellipse((8, 18, 92, 58), green, outline=art.mix(green, art.INK, 0.4), width=2)
    c.rect((12, 38, 88, 86), red, radius=4, outline=art.mix(red, art.INK, 0.4), width=2)
    c.line([(12, 42), (88, 42)], gold, 3)
    c.line([(12, 82), (88, 82)], gold, 3)
    c.rect((20, 50, 40, 70), (255, 236, 170), radius=3, outline=gold, width=2)
    c.line([(30, 50), (30, 70)], gold, 1.5)
    c.rect((54, 48, 74, 80), green, radius=3, outline=gold, width=2)
    c.line([(88, 78), (132, 72)], art.mix(art.WOOD, art.INK, 0.3), 4)
    for x, y, r in ((28, 96, 15), (74, 98, 13)):
        c.circle(x, y, r, gold, outline=art.mix(gold, art.INK, 0.45), width=2)
        c.circle(x, y, r - 4, red)
        for i in range(6):
            a = i * np.pi / 3
            c.line([(x, y), (x + (r - 3) * np.cos(a), y + (r - 3) * np.sin(a))], gold, 2)
        c.circle(x, y, 3, gold)


def _draw_fudge(c, phase, bg):
    # Squares of chocolate fudge on a plate; the top one has a bite out of it.
    if phase != "under":
        return
    fudge, light, dark = (150, 88, 46), (186, 122, 74), (96, 54, 26)
    c.ellipse((20, 90, 100, 104), art.WHITE, outline=(180, 180, 196), width=1.5)
    c.ellipse((30, 93, 90, 101), (238, 238, 246))

    def piece(x, y, bite=False):
        c.rect((x, y, x + 26, y + 22), dark, radius=4)
        c.rect((x + 1, y, x + 25, y + 19), fudge, radius=4)
        c.rect((x + 3, y + 2, x + 23, y + 8), light, radius=3)
        for dx, dy in ((7, 13), (16, 12), (12, 17), (20, 16)):
            c.circle(x + dx, y + dy, 1, light)
        if bite:
            for bx, by, a0, a1 in ((x + 25, y + 5, 95, 200), (x + 17, y, 20, 160)):
                c.circle(bx, by, 7.5, (0, 0, 0, 0))  # bitten away
                c.arc((bx - 7.5, by - 7.5, bx + 7.5, by + 7.5), a0, a1, (214, 160, 110), 2)

    for x in (21, 47, 73):
        piece(x, 72)
    piece(34, 50)
    piece(60, 50)
    piece(47, 28, bite=True)



def _draw_lodge(c, phase, bg):
    # A log cabin in the snow, smoke rising from its chimney.
    if phase == "back":
        c.rect((0, 0, 120, 120), (206, 230, 250))
        c.ellipse((-30, 88, 150, 170), (250, 252, 255))
        for x, y in ((20, 40), (34, 24), (96, 44), (104, 70), (16, 70), (84, 20)):
            c.circle(x, y, 2, art.WHITE)
        return
    if phase != "under":
        return
    log, dark = (166, 106, 58), (104, 62, 30)
    c.rect((74, 30, 86, 52), (130, 126, 130), radius=2, outline=(90, 88, 96), width=1)
    for x, y, r in ((82, 22, 5), (88, 14, 6)):
        c.circle(x, y, r, (236, 236, 242), outline=(196, 196, 206), width=1)
    for i, y in enumerate(range(58, 98, 8)):
        c.rect((24, y, 96, y + 8), log, radius=4, outline=dark, width=1)
        for x in (24, 96):
            c.circle(x, y + 4, 4.2, (226, 178, 120), outline=dark, width=1)
    c.rect((52, 72, 68, 98), dark, radius=2)
    c.circle(64, 86, 1.5, art.YELLOW)
    c.rect((30, 68, 44, 82), (255, 214, 100), radius=1, outline=dark, width=2)
    c.line([(37, 68), (37, 82)], dark, 1.5, rounded=False)
    c.polygon([(16, 62), (60, 30), (104, 62)], (120, 72, 40), outline=dark, width=1.5)
    c.polygon([(22, 56), (60, 28), (98, 56), (92, 58), (60, 36), (28, 58)], art.WHITE)



def _notched_plank(c, top, bottom):
    """A plank across the picture with a fresh V cut into the middle of its top edge; gives its
    wood, edge and fresh-cut colours."""
    wood, dark, fresh = (214, 160, 100), (120, 76, 36), (252, 226, 176)
    c.rect((6, top, 114, bottom), dark, radius=4)
    c.rect((8, top + 2, 112, bottom - 2), wood, radius=3)
    for y in (top + 10, top + 18):
        c.line([(14, y), (40, y + 1)], art.mix(wood, art.INK, 0.25), 1.2)
        c.line([(84, y + 1), (106, y)], art.mix(wood, art.INK, 0.25), 1.2)
    return wood, dark, fresh


def _draw_notch(c, phase, bg):
    # A knife has just cut one big V into the edge of a plank; shavings lie below. Flat sawn
    # wood, not a round log with a twig, which read as a log being chopped.
    if phase != "under":
        return
    top = 52
    wood, dark, fresh = _notched_plank(c, top, 84)
    c.polygon([(40, top - 1), (80, top - 1), (60, top + 24)], bg)
    c.polygon([(41, top + 1), (60, top + 23), (60, top + 1)], fresh)
    c.polygon([(79, top + 1), (60, top + 23), (60, top + 1)], art.mix(fresh, wood, 0.5))
    c.line([(41, top + 1), (60, top + 23), (79, top + 1)], dark, 2)
    for x, y, a in ((30, 100, 20), (46, 106, -10), (78, 102, 30), (92, 98, -25)):
        dx, dy = 5 * np.cos(np.radians(a)), 5 * np.sin(np.radians(a))
        c.line([(x - dx, y - dy), (x + dx, y + dy)], fresh, 3.5)


def _draw_starch(c, phase, bg):
    # What a potato is full of: a heap of white powder on a saucer (the potato and the arrow
    # to it are the recipe's).
    if phase != "under":
        return
    white, edge = (252, 252, 254), (206, 210, 224)
    c.ellipse((64, 84, 112, 98), (236, 238, 246), outline=(170, 176, 196), width=1.5)
    c.polygon([(68, 91), (80, 64), (88, 57), (96, 64), (108, 91)], white, outline=edge, width=1)
    for x, y, r in ((80, 46, 4.5), (94, 42, 3.5), (87, 34, 3), (72, 54, 2.5), (104, 52, 3)):
        c.circle(x, y, r, white, outline=edge, width=0.8)  # a puff of it


def _draw_jam(c, phase, bg):
    # A full jar of strawberry jam: a cloth over the lid, a label, a spoon beside it.
    if phase != "under":
        return
    jam = (196, 24, 56)
    c.rect((34, 34, 80, 100), (230, 240, 246), radius=10, outline=(150, 170, 190), width=2)
    c.rect((37, 40, 77, 97), jam, radius=8)
    c.line([(42, 46), (42, 90)], art.mix(jam, art.WHITE, 0.45), 3)
    c.rect((40, 58, 74, 84), art.WHITE, radius=4, outline=(220, 200, 200), width=1)
    c.polygon([(26, 34), (32, 20), (82, 20), (88, 34), (80, 38), (70, 34), (57, 38), (44, 34),
               (34, 38)], art.WHITE, outline=(200, 60, 70), width=1)
    for i, x in enumerate(range(32, 84, 7)):
        for j, y in enumerate(range(21, 35, 7)):
            if (i + j) % 2 == 0:
                c.rect((x, y, x + 6, y + 6), (226, 60, 72))
    c.line([(30, 35), (84, 35)], (200, 160, 60), 2.5)
    steel = (190, 198, 214)
    c.line([(92, 40), (92, 86)], steel, 5)
    c.ellipse((86, 84, 98, 104), steel, outline=(130, 138, 160), width=1)
    c.ellipse((88, 88, 96, 100), jam)


def _double_bass(c, cx, top, h):
    """A double bass h pixels tall standing on its spike, its scroll at the top."""
    wood, dark, black = (170, 90, 40), (100, 52, 24), (40, 30, 30)
    m = _Moved(c, cx - 60 * h / 100, top, h / 100)
    m.line([(60, 96), (60, 100)], art.INK, 2)
    m.ellipse((40, 56, 80, 96), wood, outline=dark, width=1.5)
    m.ellipse((44, 30, 76, 62), wood, outline=dark, width=1.5)
    m.rect((49, 52, 71, 68), wood)
    m.rect((57, 0, 63, 70), black, radius=2)
    m.circle(60, 0, 4, black)
    m.rect((55, 78, 65, 82), black)
    for x, start, end in ((51, 90, 270), (69, 270, 90)):  # the f-holes
        m.arc((x - 3, 56, x + 3, 72), start, end, dark, 1.5)
    for dx in (-1.5, 1.5):
        m.line([(60 + dx, 6), (60 + dx, 80)], (230, 220, 200), 0.8, rounded=False)


def _draw_jazz(c, phase, bg):
    # The band: a double bass, the saxophone and the drums, the music rising over them.
    if phase != "under":
        return
    _double_bass(c, 32, 16, 88)
    c.line([(100, 46), (100, 74)], (150, 150, 160), 2)  # the cymbal on its stand
    c.ellipse((88, 42, 112, 48), (240, 200, 80), outline=(180, 140, 40), width=1)


def _hand(c, x, y, r=5):
    c.circle(x, y, r, SKIN, outline=art.mix(SKIN, art.INK, 0.3), width=1)


def _sleeve(c, points, shirt, width):
    """An arm in its sleeve, edged so that it shows against a shirt of the same colour."""
    c.line(points, art.mix(shirt, art.INK, 0.35), width + 2)
    c.line(points, shirt, width)


def _numbered_dots(c, points, joined, size, page):
    """A page of a dot-to-dot puzzle: the points numbered from 1, each number just outside the
    shape, and the first `joined` of them already joined by a pencil line."""
    c.rect(page, art.WHITE, radius=6, outline=(170, 176, 196), width=1.5)
    for a, b in zip(points[:joined - 1], points[1:joined]):
        c.line([a, b], (70, 74, 96), 2.2)
    cx = sum(x for x, _ in points) / len(points)
    cy = sum(y for _, y in points) / len(points)
    for i, (x, y) in enumerate(points):
        c.circle(x, y, 2.6, art.INK)
        dx, dy = x - cx, y - cy
        n = max(1e-6, np.hypot(dx, dy))
        c.text(x + dx / n * size * 0.95, y + dy / n * size * 0.85, str(i + 1), size,
               (200, 50, 60))


def _draw_join(c, phase, bg):
    # A dot-to-dot star on its page: the dots from 1 to 7 are joined, the pencil has just got to
    # 7 and the rest wait to be joined.
    if phase != "under":
        return
    points = [(56 + (34 if i % 2 == 0 else 15) * np.cos(np.radians(126 + 36 * i)),
               66 + (34 if i % 2 == 0 else 15) * np.sin(np.radians(126 + 36 * i)))
              for i in range(10)]  # clockwise from the bottom left point
    _numbered_dots(c, points, 7, 11, (18, 20, 102, 104))


def _draw_employ(c, phase, bg):
    # A big board shows the jobs going (a briefcase, a toolbox, a painter's palette); three
    # people line up under it, each with a paper about themselves in hand, hoping to be taken on.
    if phase == "under":
        for x in (38, 82):
            c.line([(x, 40), (x, 60)], (120, 90, 60), 3.5)
        c.rect((16, 14, 104, 46), art.WHITE, radius=8, outline=(200, 140, 20), width=3)
        for x in (47, 73):
            c.line([(x, 20), (x, 40)], (230, 200, 120), 1.5)
        for x, shirt in ((28, art.BLUE), (60, art.GREEN), (92, art.PURPLE)):
            _body(c, x - 14, 84, x + 14, 106, shirt)
    elif phase == "over":
        for x in (28, 60, 92):
            c.rect((x + 2, 86, x + 14, 100), art.WHITE, radius=1, outline=(150, 156, 170),
                   width=1)
            for y in (90, 93, 96):
                c.line([(x + 5, y), (x + 11, y)], (170, 176, 196), 0.8, rounded=False)
            _hand(c, x + 3, 97, 3)


def _draw_have(c, phase, bg):
    # A child hugs their own teddy tight in both arms and thinks of it with a tick: it is theirs.
    shirt = art.TEAL
    if phase == "under":
        _body(c, 42, 68, 98, 116, shirt)
        edge = art.mix(bg, art.INK, 0.5)
        c.polygon([(48, 34), (56, 32), (58, 44)], art.WHITE, outline=edge, width=1.5)
        c.ellipse((20, 6, 68, 40), art.WHITE, outline=edge, width=1.5)
        c.polygon([(49, 33), (55, 31), (57, 40)], art.WHITE)
    elif phase == "over":
        for side in (-1, 1):
            _sleeve(c, [(70 + side * 24, 72), (70 + side * 28, 92), (70 + side * 11, 104)],
                    shirt, 8)
            _hand(c, 70 + side * 9, 107, 6)
        c.line([(50, 25), (54, 30), (62, 18)], (40, 160, 70), 3.5)  # the tick by the teddy


def _dashed_ring(c, box, colour, width, dashes):
    """An oval drawn in `dashes` even dashes, gaps between them as long as the dashes."""
    step = 360 / dashes
    for i in range(dashes):
        c.arc(box, i * step, i * step + step / 2, colour, width)


def _draw_we(c, phase, bg):
    # Us three: three friends stand close together, each pointing up at themselves, and a
    # dashed ring goes round the three of them as one group.
    shirts = (art.PURPLE, art.ORANGE, art.TEAL)
    if phase == "under":
        _dashed_ring(c, (6, 12, 114, 108), art.mix(bg, art.INK, 0.55), 2.5, 22)
        for x, shirt in zip((28, 60, 92), shirts):
            _body(c, x - 17, 64, x + 17, 100, shirt)
        for x, shirt in zip((28, 60, 92), shirts):
            _sleeve(c, [(x + 13, 72), (x + 12, 95), (x + 4, 95)], shirt, 6)


def _draw_hem(c, phase, bg):
    # Trousers whose left leg is turned up at the bottom and sewn: the fold, a row of stitches
    # along it and the big needle pulling its thread through.
    blue, dark, inside = (70, 120, 200), (30, 70, 150), (170, 205, 245)
    if phase == "under":
        c.polygon([(24, 10), (92, 10), (98, 104), (64, 104), (58, 44), (52, 104), (18, 104)],
                  blue, outline=dark, width=2)
        c.rect((24, 10, 92, 18), dark, radius=2)
        c.line([(58, 18), (58, 44)], art.mix(blue, dark, 0.5), 1.5)
        c.polygon([(21, 72), (55, 72), (52, 104), (18, 104)], inside, outline=dark, width=2)
        c.line([(20, 88), (53, 88)], art.mix(inside, dark, 0.3), 1, rounded=False)
        for x in range(23, 50, 8):  # the stitches along the fold
            c.line([(x, 79), (x + 4, 79)], (200, 40, 60), 2.5, rounded=False)
    elif phase == "over":
        c.line([(50, 79), (62, 78)], (200, 40, 60), 2)


def _draw_he(c, phase, bg):
    # A girl talks about a boy further off and points across at him: the boy in her words, in a
    # green top, not the one she talks to.
    edge = art.mix(bg, art.INK, 0.45)
    if phase == "under":
        _body(c, 84, 80, 108, 96, art.GREEN)  # the boy, further off
        _body(c, 20, 82, 56, 104, art.PURPLE)
        _sleeve(c, [(50, 88), (58, 80), (62, 72)], art.PURPLE, 7)
        c.ellipse((20, 8, 64, 36), art.WHITE, outline=edge, width=1.5)  # what she says
        c.polygon([(36, 34), (44, 34), (39, 46)], art.WHITE)
        c.line([(36, 35), (39, 46), (44, 35)], edge, 1.5)


def _open_present(c, phase, x0, top, x1, bottom):
    """A present just opened: its red box with the yellow ribbon down the front and the inside
    showing dark; in 'under' the inside, in 'over' the front (over what sits in it)."""
    red, dark, ribbon = (226, 60, 70), (150, 30, 44), art.YELLOW
    mid = (x0 + x1) / 2
    if phase == "under":
        c.rect((x0 + 2, top - 6, x1 - 2, top + 6), art.mix(red, art.INK, 0.55), radius=2)
    elif phase == "over":
        c.rect((x0, top, x1, bottom), red, radius=3, outline=dark, width=1.5)
        c.rect((mid - 5, top, mid + 5, bottom), ribbon, outline=art.mix(ribbon, art.INK, 0.3),
               width=1)


def _draw_got(c, phase, bg):
    # I got a present! A child beams over the box just opened: its lid lifted off to one side, a
    # new toy looking out and glints rising from inside.
    shirt, red, dark = art.BLUE, (226, 60, 70), (150, 30, 44)
    if phase == "under":
        _body(c, 36, 48, 84, 96, shirt)
        _open_present(c, phase, 34, 74, 86, 104)
    elif phase == "over":
        _open_present(c, phase, 34, 74, 86, 104)
        a = np.radians(28)
        u, v = np.array([np.cos(a), -np.sin(a)]), np.array([np.sin(a), np.cos(a)])
        mid = np.array([22.0, 52.0])

        def at(du, dv):
            p = mid + du * u + dv * v
            return (float(p[0]), float(p[1]))

        c.polygon([at(-17, -5), at(17, -5), at(17, 5), at(-17, 5)], red, outline=dark, width=1.5)
        c.polygon([at(-4, -5), at(4, -5), at(4, 5), at(-4, 5)], art.YELLOW)
        for side in (-1, 1):
            c.ellipse((at(side * 6, -9)[0] - 5, at(side * 6, -9)[1] - 3.5,
                       at(side * 6, -9)[0] + 5, at(side * 6, -9)[1] + 3.5), art.YELLOW,
                      outline=art.mix(art.YELLOW, art.INK, 0.3), width=1)
        for side in (-1, 1):
            _sleeve(c, [(60 + side * 20, 58), (60 + side * 28, 70), (60 + side * 27, 80)],
                    shirt, 8)
            _hand(c, 60 + side * 27, 81, 5)
        _sparkles(c, [(96, 48, 7), (74, 66, 5), (46, 66, 4)])


def _note(c, x, y, s, colour, double=False):
    """A music note whose round head sits at x, y, s pixels tall; double joins two by a bar."""
    dark = art.mix(colour, art.INK, 0.35)
    heads = [(x, y)] + ([(x + s * 0.6, y - s * 0.15)] if double else [])
    for hx, hy in heads:
        c.ellipse((hx - s * 0.22, hy - s * 0.16, hx + s * 0.22, hy + s * 0.16), colour,
                  outline=dark, width=1)
        c.line([(hx + s * 0.2, hy), (hx + s * 0.2, hy - s * 0.8)], dark, max(2, s * 0.09),
               rounded=False)
    if double:
        (x0, y0), (x1, y1) = heads
        c.line([(x0 + s * 0.2, y0 - s * 0.8), (x1 + s * 0.2, y1 - s * 0.8)], dark, s * 0.16,
               rounded=False)
    else:
        c.line([(x + s * 0.2, y - s * 0.8), (x + s * 0.45, y - s * 0.55)], dark, s * 0.12)


def _draw_voice(c, phase, bg):
    # Someone singing: bright music notes rise from the song, no lines of noise.
    if phase == "over":
        for x, y, s, colour, double in ((70, 46, 24, art.CORAL, True),
                                        (92, 72, 24, art.GREEN, False),
                                        (44, 32, 22, art.BLUE, False)):
            _note(c, x, y, s, colour, double)


def _draw_hi(c, phase, bg):
    # A child waves hello, the hand going to and fro.
    if phase == "under":
        _body(c, 28, 78, 72, 104, art.BLUE)
        c.line([(66, 86), (84, 70), (88, 56)], art.BLUE, 8)
    elif phase == "over":
        edge = art.mix(bg, art.INK, 0.45)
        for r in (22, 28):
            c.arc((88 - r, 40 - r, 88 + r, 40 + r), 300, 350, edge, 2.5)



def _man(c, cx, half, shirt, trousers, hair):
    """A standing man 104 pixels tall whose body is 2 * half wide."""
    leg = max(5, half * 0.45)
    for side in (-1, 1):
        x = cx + side * (half - leg / 2 - 1)
        c.line([(x, 76), (x, 106)], trousers, leg)
        c.ellipse((x - leg / 2 - 3, 104, x + leg / 2 + 2, 111), art.INK)
    c.rect((cx - half, 38, cx + half, 80), shirt, radius=min(half, 12))
    for side in (-1, 1):
        c.line([(cx + side * half, 44), (cx + side * (half + 6), 74)], shirt, 4.5)
        c.circle(cx + side * (half + 6), 76, 3, SKIN)
    c.rect((cx - 3, 30, cx + 3, 40), SKIN)
    hw = min(10 + half * 0.3, 14)
    c.ellipse((cx - hw, 8, cx + hw, 34), SKIN)
    c.ellipse((cx - hw - 1, 5, cx + hw + 1, 18), hair)
    c.circle(cx - hw * 0.35, 21, 1.5, art.INK)
    c.circle(cx + hw * 0.35, 21, 1.5, art.INK)
    c.arc((cx - 4, 23, cx + 4, 29), 20, 160, art.INK, 1.2)



def _draw_chief(c, phase, bg):
    # The boss in front: a white peaked cap with gold braid, a gold star on the jacket, one arm
    # pointing the way; the smaller workers stand behind, looking to them.
    navy, dark, gold, edge = (40, 60, 120), (20, 30, 70), art.YELLOW, (180, 130, 20)
    if phase == "under":
        _body(c, 32, 74, 88, 112, navy)
        for side in (-1, 1):
            c.rect((60 + side * 26 - 7, 74, 60 + side * 26 + 7, 79), gold, radius=2)
            for y in (86, 96):
                c.circle(60 + side * 8, y, 2, gold)
    elif phase == "over":
        _star(c, 76, 90, 7, gold, edge)
        c.line([(86, 82), (100, 70), (108, 58)], navy, 8)
        c.circle(108, 56, 4.5, SKIN, outline=art.mix(SKIN, art.INK, 0.3), width=1)
        c.ellipse((34, 20, 86, 38), art.WHITE, outline=(150, 156, 170), width=1.5)
        c.rect((38, 32, 82, 40), dark, radius=2)
        c.line([(40, 38), (80, 38)], gold, 2.5)
        c.ellipse((36, 37, 74, 45), (20, 20, 28))
        _star(c, 60, 30, 6, gold, edge)


def _half_disc(cx, cy, rx, ry):
    """The upper half of an ellipse, as the points of a polygon."""
    return [(cx + rx * np.cos(a), cy + ry * np.sin(a)) for a in np.linspace(np.pi, 2 * np.pi, 40)]


def _rings(c, centre, radii, spans, edge, width):
    """Arcs at each radius about the centre, over each span of angles: something rings, waves
    or shakes there."""
    x, y = centre
    for r in radii:
        for a0, a1 in spans:
            c.arc((x - r, y - r, x + r, y + r), a0, a1, edge, width)


def _dawn_sky(c, horizon):
    """The sky at sunrise, pale blue above and warm at the horizon, over green hills."""
    top, low, grass = (176, 214, 250), (255, 208, 150), (124, 203, 91)
    for y in range(0, horizon, 2):
        c.rect((0, y, 120, y + 2.2), art.mix(top, low, (y / horizon) ** 1.5))
    c.rect((0, horizon, 120, 120), art.mix(grass, art.INK, 0.1))
    c.ellipse((-30, horizon - 6, 60, horizon + 20), grass)
    c.ellipse((50, horizon - 4, 150, horizon + 22), grass)


def _alarm_at_six(c, x, y, r, bg):
    """A red alarm clock ringing, its hands at six o'clock."""
    red, dark = (230, 60, 60), (160, 30, 36)
    for side in (-1, 1):
        c.circle(x + side * r * 0.7, y - r * 0.85, r * 0.38, red, outline=dark, width=1)
        c.line([(x + side * r * 0.6, y + r * 0.8), (x + side * r * 0.8, y + r * 1.15)], dark, 2)
    c.circle(x, y, r, red, outline=dark, width=1.5)
    c.circle(x, y, r * 0.78, art.WHITE)
    c.line([(x, y), (x, y - r * 0.62)], art.INK, 2)
    c.line([(x, y), (x, y + r * 0.45)], art.INK, 2.5)
    c.circle(x, y, 1.6, art.INK)
    _rings(c, (x, y), (r + 5, r + 9), ((300, 340), (200, 240)), art.mix(bg, art.INK, 0.5), 1.8)


def _draw_early(c, phase, bg):
    # The sun only half up over the hills, the rooster crowing on a post and the alarm clock
    # ringing at six.
    horizon = 72
    if phase == "back":
        _dawn_sky(c, horizon)
    elif phase == "under":
        for a in np.linspace(np.pi * 1.08, np.pi * 1.92, 7):
            c.line([(60 + 36 * np.cos(a), horizon + 36 * np.sin(a)),
                    (60 + 46 * np.cos(a), horizon + 46 * np.sin(a))], art.ORANGE, 3.5)
        c.polygon(_half_disc(60, horizon, 30, 30), art.YELLOW, outline=art.ORANGE, width=2)
        c.rect((18, 60, 26, 94), art.WOOD, radius=2, outline=art.mix(art.WOOD, art.INK, 0.35),
               width=1)
    elif phase == "over":
        for k in range(3):  # the crow
            c.arc((34 - 4 * k, 34 - 4 * k, 42 + 4 * k, 46 + 4 * k), -50, 50, art.INK, 2)
        _alarm_at_six(c, 94, 86, 12, bg)


def _draw_bridge(c, phase, bg):
    # A stone bridge arching over the river, a car crossing it.
    if phase == "back":
        c.rect((0, 0, 120, 120), (214, 240, 255))
        c.rect((0, 80, 120, 120), (90, 170, 230))
        for x, y in ((20, 96), (60, 104), (92, 92)):
            c.line([(x, y), (x + 14, y)], (170, 220, 250), 2)
        return
    if phase != "under":
        return
    stone, dark = (214, 170, 120), (150, 104, 66)
    c.rect((12, 48, 108, 84), stone, radius=3, outline=dark, width=1.5)
    c.polygon(_half_disc(60, 90, 30, 28), (60, 120, 180))
    c.rect((14, 84, 106, 96), (90, 170, 230))
    c.rect((14, 84, 30, 96), stone, outline=dark, width=1.5)
    c.rect((90, 84, 106, 96), stone, outline=dark, width=1.5)
    c.line([(12, 56), (108, 56)], dark, 1.2)
    for x in range(18, 106, 12):
        c.line([(x, 48), (x, 56)], dark, 1, rounded=False)
    c.rect((10, 42, 110, 48), dark, radius=2)


def _shelf(c, x0, y, x1):
    wood, dark = art.WOOD, art.mix(art.WOOD, art.INK, 0.35)
    for x in (x0 + 14, x1 - 14):
        c.polygon([(x - 6, y + 6), (x + 6, y + 6), (x, y + 18)], dark)
    c.rect((x0, y, x1, y + 7), wood, radius=2, outline=dark, width=1.2)


def _draw_shelf(c, phase, bg):
    if phase == "under":
        _shelf(c, 8, 74, 112)


def _draw_shelves(c, phase, bg):
    if phase == "under":
        for y in (38, 68, 98):
            _shelf(c, 26, y - 3, 94)



def _draw_glass(c, phase, bg):
    # An empty drinking glass, shining.
    if phase != "under":
        return
    glass, edge = (224, 240, 250), (120, 160, 196)
    c.polygon([(34, 20), (86, 20), (80, 102), (40, 102)], glass, outline=edge, width=2.5)
    c.ellipse((34, 14, 86, 26), art.mix(glass, art.WHITE, 0.5), outline=edge, width=2.5)
    c.ellipse((40, 96, 80, 106), art.mix(glass, edge, 0.3), outline=edge, width=2)
    c.line([(42, 32), (46, 92)], art.WHITE, 5)
    c.line([(52, 34), (54, 60)], art.WHITE, 2.5)
    for cx, cy, r in ((92, 36, 9), (26, 74, 6)):
        c.polygon([(cx, cy - r), (cx + r * 0.25, cy - r * 0.25), (cx + r, cy),
                   (cx + r * 0.25, cy + r * 0.25), (cx, cy + r), (cx - r * 0.25, cy + r * 0.25),
                   (cx - r, cy), (cx - r * 0.25, cy - r * 0.25)], art.YELLOW)


def _draw_pillow(c, phase, bg):
    if phase != "under":
        return
    fill, edge = (236, 228, 255), (160, 140, 210)
    c.polygon([(8, 40), (28, 44), (92, 44), (112, 40), (108, 70), (112, 104), (92, 100),
               (28, 100), (8, 104), (12, 70)], fill, outline=edge, width=2)
    c.ellipse((26, 48, 94, 96), art.mix(fill, art.WHITE, 0.5))
    c.line([(30, 72), (90, 72)], art.mix(fill, edge, 0.4), 1.2)


def _numeral(c, n, colour):
    """A big digit with as many dots under it, to count: the number read and counted."""
    c.text(60, 38, str(n), 60, colour, outline=art.mix(colour, art.INK, 0.45), stroke=2.5)
    rows = [n - n // 2, n // 2]
    for j, count in enumerate(rows):
        for i in range(count):
            x = 60 + (i - (count - 1) / 2) * 17
            c.circle(x, 82 + j * 17, 6.5, colour, outline=art.mix(colour, art.INK, 0.45),
                     width=1.2)


def _draw_five(c, phase, bg):
    if phase == "under":
        _numeral(c, 5, art.BLUE)


def _draw_six(c, phase, bg):
    if phase == "under":
        _numeral(c, 6, art.CORAL)


def _draw_eight(c, phase, bg):
    if phase == "under":
        _numeral(c, 8, art.PURPLE)


def _sparkles(c, points):
    """Four-pointed glints, two crossed diamonds each: something shines."""
    for cx, cy, r in points:
        w = r * 0.28
        c.polygon([(cx, cy - r), (cx + w, cy), (cx, cy + r), (cx - w, cy)], art.YELLOW)
        c.polygon([(cx - r, cy), (cx, cy - w), (cx + r, cy), (cx, cy + w)], art.YELLOW)


def _pink_heart(c, cx, cy, r, fill):
    """A heart about 2r wide, centred at cx, cy."""
    c.circle(cx - r * 0.5, cy - r * 0.2, r * 0.55, fill)
    c.circle(cx + r * 0.5, cy - r * 0.2, r * 0.55, fill)
    c.polygon([(cx - r * 1.02, cy - r * 0.05), (cx + r * 1.02, cy - r * 0.05), (cx, cy + r)], fill)


def _draw_cute(c, phase, bg):
    # The sweetest kitten face: huge shining eyes, pink cheeks, a bow on one ear, hearts and
    # sparkles all round. (Four animals side by side read as "animals", not as cute.)
    if phase != "under":
        return
    fur, eye, blush = (255, 214, 160), (40, 30, 50), (255, 150, 170)
    m = _Moved(c, 60 - 60 * 0.82, 64 - 60 * 0.82, 0.82)
    dark = art.mix(fur, art.INK, 0.45)
    for side in (-1, 1):  # the ears
        m.polygon([(60 + side * 18, 28), (60 + side * 36, 2), (60 + side * 40, 40)], fur,
                  outline=dark, width=2)
        m.polygon([(60 + side * 23, 28), (60 + side * 35, 11), (60 + side * 36, 34)],
                  (255, 170, 190))
    m.ellipse((14, 20, 106, 100), fur, outline=dark, width=2)
    for side in (-1, 1):
        ex = 60 + side * 20
        m.ellipse((ex - 12, 42, ex + 12, 72), eye)
        m.circle(ex - 4, 51, 5.5, art.WHITE)
        m.circle(ex + 5, 64, 2.5, art.WHITE)
        m.ellipse((60 + side * 34 - 8, 72, 60 + side * 34 + 8, 80), blush)
    m.polygon([(56, 74), (64, 74), (60, 78)], (240, 110, 140))  # the nose, then a tiny mouth
    m.arc((52, 74, 60, 84), 20, 160, dark, 2)
    m.arc((60, 74, 68, 84), 20, 160, dark, 2)
    bow = (240, 70, 120)
    m.polygon([(82, 14), (72, 2), (70, 24)], bow)
    m.polygon([(82, 14), (96, 6), (94, 26)], bow)
    m.circle(82, 14, 5, art.mix(bow, art.INK, 0.2))
    for x, y, r, colour in ((16, 34, 9, (255, 120, 170)), (104, 56, 8, (255, 90, 120)),
                            (20, 88, 7, (255, 90, 120)), (98, 96, 9, (255, 120, 170))):
        _pink_heart(c, x, y, r, colour)
    _sparkles(c, ((104, 24, 8), (14, 62, 6), (60, 110, 6)))


def _draw_king(c, phase, bg):
    # The king in his red robe with the white fur collar, holding his sceptre.
    if phase != "under":
        return
    red, dark, gold = (200, 36, 56), (130, 20, 36), (240, 196, 60)
    c.polygon([(32, 64), (88, 64), (100, 110), (20, 110)], red, outline=dark, width=1.5)
    c.line([(60, 70), (60, 108)], gold, 3, rounded=False)
    c.ellipse((30, 58, 90, 76), art.WHITE, outline=(190, 190, 200), width=1.2)
    for x, y in ((40, 66), (52, 70), (66, 70), (80, 66), (60, 64)):
        c.line([(x, y - 2), (x, y + 2)], art.INK, 1.6)
    c.line([(94, 50), (90, 106)], gold, 4)
    c.circle(94, 48, 6, gold, outline=(180, 130, 20), width=1.2)
    c.circle(90, 86, 5, SKIN)


def _draw_cape(c, phase, bg):
    # A child seen from behind, a plain blue cape tied at the neck flying out in the wind.
    blue, dark, inner = (60, 130, 220), (30, 80, 160), (40, 100, 190)
    if phase == "under":
        for x in (52, 66):
            c.line([(x, 84), (x, 106)], (60, 70, 90), 8)
            c.ellipse((x - 6, 102, x + 6, 110), art.INK)
        c.rect((44, 40, 74, 88), (240, 150, 60), radius=10)
    elif phase == "over":
        hem = [(104 - 70 * t, 92 + 10 * np.sin(t * 3 * np.pi) + 8 * t)
               for t in np.linspace(0, 1, 30)]
        body = [(46, 36), (72, 36), (96, 50), (108, 72)] + hem + [(28, 80), (38, 52)]
        c.polygon(body, blue, outline=dark, width=1.5)
        for x0, x1 in ((50, 44), (60, 70), (68, 96)):
            c.polygon([(x0 - 1, 42), (x0 + 1, 42), (x1 + 5, 94), (x1 - 5, 94)], inner)
        c.circle(59, 22, 14, SKIN)
        c.ellipse((44, 6, 74, 34), (110, 70, 40))
        c.line([(50, 36), (68, 36)], dark, 4)


def _opened(c, phase, mouth, colour):
    """The dark inside of an open container, drawn before what sits in it; true in the phase
    that draws the container itself, over its contents."""
    if phase == "under":
        c.ellipse(mouth, art.mix(colour, art.INK, 0.55))
    return phase == "over"


def _draw_sack(c, phase, bg):
    # A big soft sack of rough brown cloth, bulging, its top rolled down, full of potatoes.
    cloth, dark = (206, 168, 112), (146, 108, 60)
    if not _opened(c, phase, (26, 32, 94, 50), cloth):
        return
    ys = np.linspace(42, 106, 30)
    half = [30 + 10 * np.sin(np.pi * (y - 42) / 72) ** 0.7 for y in ys]
    right = [(60 + h, y) for h, y in zip(half, ys)]
    left = [(60 - h, y) for h, y in zip(half, ys)][::-1]
    bottom = [(60 + 36 * np.cos(a), 104 + 6 * np.sin(a)) for a in np.linspace(0, np.pi, 12)]
    c.polygon(right + bottom + left, cloth, outline=dark, width=2)
    weave = art.mix(cloth, dark, 0.3)
    for k, y in enumerate(range(56, 106, 7)):
        for x in range(30 + 3 * (k % 2), 92, 7):
            c.line([(x, y), (x + 3, y)], weave, 1)
    for x0, x1 in ((42, 34), (78, 86)):
        c.line([(x0, 52), (x1, 96)], art.mix(cloth, dark, 0.6), 1.5)
    rim = [(28 + 64 * t, 48 + 3 * np.sin(t * 6 * np.pi)) for t in np.linspace(0, 1, 30)]
    c.polygon([(26, 38), (94, 38)] + rim[::-1], art.mix(cloth, art.WHITE, 0.25), outline=dark,
              width=1.5)


def _draw_puppies(c, phase, bg):
    # Three little puppies peeping out of their basket.
    wicker, dark = (214, 160, 96), (150, 100, 52)
    if not _opened(c, phase, (14, 56, 106, 76), wicker):
        return
    c.polygon([(14, 66), (106, 66), (98, 104), (22, 104)], wicker, outline=dark, width=2)
    for y in (76, 86, 96):
        c.line([(18, y), (102, y)], dark, 1.2, rounded=False)
    for i, x in enumerate(range(22, 100, 8)):
        for y in (66, 76, 86, 96):
            if (i + y // 10) % 2 == 0:
                c.rect((x, y + 2, x + 6, y + 8), art.mix(wicker, art.WHITE, 0.25), radius=2)
    c.rect((10, 62, 110, 70), art.mix(wicker, dark, 0.4), radius=4, outline=dark, width=1.2)


def _draw_catch(c, phase, bg):
    # A child far off has thrown the ball; it has just landed in the big child's raised hands.
    shirt, edge = art.ORANGE, art.mix(bg, art.INK, 0.45)
    if phase == "under":
        _body(c, 14, 74, 36, 90, art.GREEN)  # the thrower, small and far
        _body(c, 50, 88, 96, 112, shirt)
        for side in (-1, 1):
            _sleeve(c, [(73 + side * 20, 96), (73 + side * 27, 66), (73 + side * 13, 40)],
                    shirt, 7)
        for i in range(6):  # the path the ball came along
            t = (i + 0.5) / 6
            c.circle(30 + 28 * t, 50 - 46 * t * (1 - t) - 20 * t, 1.6, edge)
    elif phase == "over":
        for side in (-1, 1):
            c.ellipse((73 + side * 12 - 5, 30, 73 + side * 12 + 5, 44), SKIN,
                      outline=art.mix(SKIN, art.INK, 0.3), width=1)
        for x0, y0, x1, y1 in ((60, 20, 56, 16), (86, 20, 90, 16), (73, 16, 73, 10)):
            c.line([(x0, y0), (x1, y1)], edge, 2)


def _draw_city(c, phase, bg):
    # Tall buildings side by side, lit windows, under the sky.
    if phase != "under":
        return
    towers = [(14, 30, 70, (150, 170, 200)), (30, 50, 36, (240, 160, 110)),
              (48, 72, 14, (110, 140, 200)), (70, 86, 40, (160, 130, 200)),
              (84, 106, 60, (120, 180, 170)), (40, 56, 56, (250, 200, 110)),
              (64, 78, 64, (240, 130, 130))]
    for x0, x1, top, colour in towers:
        c.rect((x0, top, x1, 104), colour, outline=art.mix(colour, art.INK, 0.4), width=1.2)
        for y in range(top + 5, 98, 8):
            for x in range(round(x0) + 3, round(x1) - 4, 6):
                c.rect((x, y, x + 3, y + 4), (255, 244, 190))
    c.line([(48 + 12, 14), (60, 4)], (110, 140, 200), 2, rounded=False)
    c.rect((12, 102, 108, 106), (90, 96, 110))


def _robber(c, cx, top, shirt_a, shirt_b):
    """A striped jumper for a robber's emoji head; its top edge at y = top."""
    _body(c, cx - 26, top, cx + 26, top + 40, shirt_a)
    for y in range(round(top) + 7, round(top) + 38, 8):
        c.rect((cx - 25, y, cx + 25, y + 4), shirt_b)


def _draw_robber(c, phase, bg):
    # A robber: black mask over the eyes, black cap, striped jumper, a bag of loot.
    if phase == "under":
        _robber(c, 52, 62, art.WHITE, (40, 40, 48))
    elif phase == "over":
        c.rect((32, 34, 72, 45), (30, 30, 36), radius=5)
        for x in (44, 60):
            c.ellipse((x - 4, 37, x + 4, 43), SKIN)
            c.circle(x, 40, 1.8, art.INK)
        c.ellipse((30, 10, 74, 36), (40, 40, 48))
        c.rect((30, 26, 74, 34), (60, 60, 70), radius=3)


def _thief_gear(c, phase):
    """The black eye mask, black cap and striped jumper of a thief whose emoji head, 46 pixels
    across, sits at 52, 40; a finger over the lips to keep the quiet."""
    if phase == "under":
        _robber(c, 52, 58, art.WHITE, (40, 40, 48))
    elif phase == "over":
        c.rect((30, 30, 74, 42), (30, 30, 36), radius=5)
        for x in (43, 61):
            c.ellipse((x - 4.5, 33, x + 4.5, 39), art.WHITE)
            c.circle(x, 36, 2, art.INK)
        c.ellipse((30, 8, 74, 32), (40, 40, 48))
        c.rect((30, 22, 74, 30), (60, 60, 70), radius=3)


def _draw_thief(c, phase, bg):
    # A masked thief with a sly grin sneaks a hand out to take a jewel from its red cushion.
    if phase == "under":
        _robber(c, 44, 58, art.WHITE, (40, 40, 48))
        c.ellipse((72, 80, 110, 96), (200, 40, 52), outline=(140, 20, 34), width=1.5)
    elif phase == "over":
        c.rect((22, 30, 66, 42), (30, 30, 36), radius=5)
        for x in (35, 53):
            c.ellipse((x - 4.5, 33, x + 4.5, 39), art.WHITE)
            c.circle(x + 2, 36, 2, art.INK)
        c.ellipse((22, 8, 66, 32), (40, 40, 48))
        c.rect((22, 22, 66, 30), (60, 60, 70), radius=3)
        c.line([(64, 66), (72, 64), (76, 70)], (40, 40, 48), 7)
        c.circle(78, 73, 5, SKIN, outline=art.mix(SKIN, art.INK, 0.3), width=1)


def _draw_thieves(c, phase, bg):
    # Three thieves side by side, each in mask, cap and striped jumper, the loot before them.
    for ox in (-8, 30, 68):
        _thief_gear(_Moved(c, ox, 22, 0.6), phase)


def _plain_stick(c, a, b, w):
    """A plain wooden stick from a to b, w thick: dark bark, a knot, a stub of a twig, pale cut
    ends."""
    bark, dark, cut = (150, 98, 58), (96, 60, 34), (236, 200, 150)
    (x0, y0), (x1, y1) = a, b
    dx, dy = x1 - x0, y1 - y0
    n = np.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    sx, sy = x0 + 0.35 * dx, y0 + 0.35 * dy
    stub = (sx + 0.12 * n * (ux * 0.5 - uy), sy + 0.12 * n * (uy * 0.5 + ux))
    c.line([(sx, sy), stub], dark, w * 0.6 + 2)
    c.line([(sx, sy), stub], bark, w * 0.6)
    c.line([a, b], dark, w + 2)
    c.line([a, b], bark, w)
    c.line([(x0 + 0.1 * dx - uy * w * 0.2, y0 + 0.1 * dy + ux * w * 0.2),
            (x0 + 0.9 * dx - uy * w * 0.2, y0 + 0.9 * dy + ux * w * 0.2)],
           art.mix(bark, art.WHITE, 0.25), w * 0.22)
    kx, ky = x0 + 0.62 * dx, y0 + 0.62 * dy
    c.ellipse((kx - w * 0.3, ky - w * 0.22, kx + w * 0.3, ky + w * 0.22), dark)
    for x, y in (a, b):
        c.circle(x, y, w / 2 - 0.5, cut, outline=dark, width=1)


def _draw_stick(c, phase, bg):
    # One plain stick off a tree, lying slantwise.
    if phase == "under":
        _plain_stick(c, (22, 92), (98, 28), 9)


def _draw_sticks(c, phase, bg):
    # A little heap of plain sticks, lying across one another.
    if phase == "under":
        for a, b, w in (((18, 84), (100, 70), 6), ((24, 42), (96, 96), 6), ((30, 100), (90, 24), 6),
                        ((16, 58), (104, 46), 5.5), ((44, 22), (70, 104), 5.5)):
            _plain_stick(c, a, b, w)


def _leafy_branch(c, x, y, k, lean):
    """A branch broken off a tree, about 80 * k long from its pale broken end at x, y, pointing
    up and turned by lean degrees: a thick woody limb that forks, a few leaves at its tips."""
    wood, dark, leaf, vein = (132, 86, 50), (86, 54, 30), (96, 176, 76), (60, 130, 50)
    a = np.radians(lean)

    def p(dx, dy):
        return (x + k * (dx * np.cos(a) - dy * np.sin(a)), y + k * (dx * np.sin(a) + dy * np.cos(a)))

    limbs = (((0, 0), (2, -48), 9), ((2, -48), (-6, -78), 6), ((1, -36), (22, -62), 5.5),
             ((0, -20), (-20, -42), 5), ((-6, -78), (6, -92), 4), ((22, -62), (30, -80), 3.5))
    for (p0, p1, w) in limbs:
        c.line([p(*p0), p(*p1)], dark, (w + 2) * k)
    for (p0, p1, w) in limbs:
        c.line([p(*p0), p(*p1)], wood, w * k)
    for dx, dy, turn in ((-20, -44, -40), (-26, -38, -80), (22, -64, 30), (32, -82, 10),
                         (6, -94, -10), (-8, -82, -50), (28, -58, 70)):
        cx, cy = p(dx, dy)
        t = np.radians(turn + lean)
        ex, ey = 11 * k * np.sin(t), -11 * k * np.cos(t)
        sx, sy = -5.5 * k * np.cos(t), -5.5 * k * np.sin(t)
        outline = [(cx + u * ex + v * w * sx, cy + u * ey + v * w * sy)
                   for v in (1, -1) for u, w in zip(np.linspace(-v, v, 9),
                                                   np.sin(np.linspace(0, np.pi, 9)))]
        c.polygon(outline, leaf)
        c.line([(cx - ex, cy - ey), (cx + ex, cy + ey)], vein, 1 * k)
    bx, by = p(0, 0)
    c.ellipse((bx - 5 * k, by - 4 * k, bx + 5 * k, by + 4 * k), (236, 200, 150), outline=dark,
              width=1.2 * k)


def _draw_branch(c, phase, bg):
    # One branch broken off a tree.
    if phase == "under":
        _leafy_branch(c, 30, 102, 1.02, 28)


def _draw_branches(c, phase, bg):
    # Three branches broken off a tree, each like the one branch.
    if phase == "under":
        for x, y, lean in ((20, 60, 24), (50, 108, 20), (70, 62, 24)):
            _leafy_branch(c, x, y, 0.52, lean)


def _sewn_cloth(c, bg, stitches, tip):
    """A square of cloth with stitches of thick red thread on it, each stitch (x0, y0, x1, y1)
    lying on top between two holes; a big needle, on the thread from x1, y1 of the last one,
    goes down into the cloth at tip."""
    cloth, edge, thread = (150, 200, 240), (70, 120, 180), (220, 40, 50)
    c.polygon([(20, 48), (98, 42), (100, 100), (22, 104)], cloth, outline=edge, width=2.5)
    hole = art.mix(edge, art.INK, 0.4)
    for x0, y0, x1, y1 in stitches:
        for x, y in ((x0, y0), (x1, y1)):
            c.circle(x, y, 2.5, hole)
        c.line([(x0, y0), (x1, y1)], art.mix(thread, art.INK, 0.35), 7)
        c.line([(x0, y0 - 0.5), (x1, y1 - 0.5)], thread, 4.5)
    x, y = stitches[-1][2:]
    eye = (tip[0] + 8, tip[1] - 54)
    c.line([(x, y), (x - 10, y - 28), (eye[0] - 2, eye[1] - 8), eye], thread, 3)
    _needle(c, bg, tip, eye, 1)
    c.circle(tip[0], tip[1], 3, hole)


def _needle(c, bg, tip, eye, k):
    """A sewing needle from its point at tip to its eye, k times as thick as the usual one."""
    steel, dark = (226, 230, 238), (96, 102, 116)
    c.polygon([tip, (eye[0] + 3.5 * k, eye[1] + 4 * k), (eye[0] + 1.5 * k, eye[1] - 6 * k),
               (eye[0] - 2.5 * k, eye[1] - 6.5 * k), (eye[0] - 3.5 * k, eye[1] + 4 * k)], steel,
              outline=dark, width=1.5)
    c.line([(eye[0] - 0.6 * k, eye[1] - 3 * k), (eye[0] + 0.2 * k, eye[1] + 4 * k)],
           art.mix(bg, dark, 0.2), 2 * k)


def _draw_stitch(c, phase, bg):
    # One big stitch of red thread on a cloth, the needle going down into the cloth for the next.
    if phase == "under":
        _sewn_cloth(c, bg, [(30, 84, 64, 84)], (74, 84))


def _draw_stitches(c, phase, bg):
    # The same cloth sewn with a row of slanting stitches, the needle at the end of the row.
    if phase == "under":
        _sewn_cloth(c, bg, [(x + 7, 88, x, 70) for x in range(26, 80, 12)], (80, 76))


def _draw_cone(c, phase, bg):
    # An empty waffle cone, its criss-cross pattern and rolled rim.
    if phase != "under":
        return
    waffle, dark = (232, 176, 98), (170, 110, 50)
    tip, left, right = (60, 112), (28, 30), (92, 30)
    shape = Canvas(SIZE, SIZE)
    shape.polygon([left, right, tip], (0, 0, 0, 255))
    grid = Canvas(SIZE, SIZE)
    grid.polygon([left, right, tip], waffle)
    for d in range(-60, 120, 10):
        grid.line([(d, 20), (d + 60, 120)], dark, 1.6, rounded=False)
        grid.line([(d + 60, 20), (d, 120)], dark, 1.6, rounded=False)
    grid.im.putalpha(ImageChops.multiply(grid.im.getchannel("A"), shape.im.getchannel("A")))
    c.im.alpha_composite(grid.im)
    c.polygon([left, right, tip], None, outline=dark, width=2)
    c.ellipse((26, 22, 94, 38), art.mix(waffle, art.INK, 0.45))
    c.ellipse((24, 20, 96, 38), None, outline=art.mix(waffle, art.WHITE, 0.3), width=5)
    c.ellipse((22, 18, 98, 40), None, outline=dark, width=1.5)


def _draw_toy(c, phase, bg):
    # A toy box, open, full of toys.
    red, dark = (226, 70, 70), (160, 40, 46)
    if not _opened(c, phase, (22, 62, 98, 78), red):
        return
    c.rect((22, 70, 98, 106), red, radius=5, outline=dark, width=2)
    for x in (38, 60, 82):
        c.circle(x, 90, 7, art.YELLOW if x == 60 else art.BLUE, outline=art.mix(art.INK, red,
                                                                                 0.3), width=1)
    c.rect((18, 66, 102, 74), art.mix(red, art.WHITE, 0.25), radius=3, outline=dark, width=1.5)


def _draw_wood(c, phase, bg):
    # Planks of wood stacked crosswise, grain and knots showing.
    if phase != "under":
        return
    wood, dark, end = (214, 158, 96), (150, 100, 56), (240, 200, 140)
    for y, x0, x1 in ((82, 14, 106), (64, 20, 100), (46, 16, 104), (28, 26, 94)):
        c.rect((x0, y, x1, y + 16), wood, radius=2, outline=dark, width=1.5)
        c.rect((x1 - 6, y + 1, x1 - 1, y + 15), end, radius=1)
        for k, gy in enumerate((y + 5, y + 10)):
            pts = [(x, gy + 1.2 * np.sin(x / (7 + 3 * k) + y)) for x in range(x0 + 4, x1 - 8, 2)]
            c.line(pts, art.mix(wood, dark, 0.55), 1, rounded=False)
        kx = x0 + (x1 - x0) * (0.3 + 0.1 * (y % 3))
        c.ellipse((kx - 4, y + 5, kx + 4, y + 11), art.mix(wood, dark, 0.7))


def _under_sky(c, phase, sky):
    """Fills the disc with the sky as scenery; true in the phase that draws the subject."""
    if phase == "back":
        c.rect((0, 0, 120, 120), sky)
    return phase == "under"


def _draw_cliff(c, phase, bg):
    # A high rocky cliff with grass on top, the sea far below it.
    if not _under_sky(c, phase, (200, 234, 255)):
        return
    sea = [(60 + 55 * np.cos(a), 60 + 55 * np.sin(a)) for a in np.linspace(0.2, np.pi - 0.2, 30)]
    c.polygon(sea, (70, 150, 220))
    for x, y in ((86, 92), (88, 99), (78, 105)):
        c.line([(x, y), (x + 10, y)], (170, 214, 250), 2)
    rock, dark = (168, 140, 116), (110, 88, 72)
    ys = np.linspace(12, 104, 24)
    edge = [(60 - np.sqrt(54 ** 2 - (y - 60) ** 2) + 1, y) for y in ys]
    face = [(70, 12), (74, 30), (68, 46), (78, 62), (72, 78), (82, 92), (80, 104)]
    c.polygon(edge[::-1] + face, rock, outline=dark, width=1.5)
    for (x0, y0), (x1, y1) in (((40, 40), (60, 46)), ((30, 60), (54, 64)), ((38, 80), (66, 84)),
                               ((56, 56), (64, 72))):
        c.line([(x0, y0), (x1, y1)], dark, 1.5)
    top = [(p[0], p[1]) for p in edge if p[1] < 22]
    c.polygon([(71, 10), (73, 18)] + [(x + 2, y + 6) for x, y in top[::-1]] + [(top[0][0] + 2, 12)],
              art.GRASS, outline=art.GRASS_DARK, width=1.2)


def _draw_hotter(c, phase, bg):
    # One thermometer three times, its red rising higher each time.
    if phase != "under":
        return

    def thermometer(level, fill):
        def draw(c, x):
            c.rect((x - 7, 34, x + 7, 88), art.WHITE, radius=7, outline=art.INK, width=2)
            c.circle(x, 88, 10, fill, outline=art.INK, width=2)
            c.rect((x - 3, level, x + 3, 88), fill, radius=3)
            for y in range(42, 70, 8):
                c.line([(x + 7, y), (x + 11, y)], art.INK, 1.2, rounded=False)
        return draw

    levels = ((70, art.BLUE), (54, art.ORANGE), (36, art.CORAL))
    steps = [(x, 10, thermometer(*level)) for x, level in zip(_row((10, 10, 10), 16), levels)]
    _in_steps(c, steps, 62)


def _draw_sadder(c, phase, bg):
    # One face three times, sadder each time (the scene's emoji sit where `_row` puts them).
    if phase == "over":
        _in_steps(c, [(x, 14, None) for x in _row((14, 14, 14))], 62)


def _grip_and_dashes(c, hand, dashes, edge, width):
    """The hand gripping a tool, and short dashes where the blow lands."""
    x, y, r = hand
    c.circle(x, y, r, SKIN, outline=art.mix(SKIN, art.INK, 0.3), width=1)
    for a, b in dashes:
        c.line([a, b], edge, width)


def _draw_hit(c, phase, bg):
    # A child swings the bat into the ball: a bang where they meet, the ball flying off.
    shirt = art.GREEN
    wood, dark = (222, 170, 100), (160, 110, 56)
    if phase == "under":
        _body(c, 8, 62, 44, 100, shirt)
        c.line([(38, 70), (52, 76)], shirt, 8)
        c.line([(50, 78), (64, 68)], dark, 7)
        c.line([(50, 78), (64, 68)], wood, 4.5)
        c.line([(62, 69), (80, 56)], dark, 13)
        c.line([(62, 69), (80, 56)], wood, 10)
    elif phase == "over":
        # Short strokes round the ball where the bat meets it (ink, not a burst of fire, which
        # read as a firework in the child's hand), and speed dashes behind it.
        _grip_and_dashes(c, (52, 77, 5), (((100, 50), (106, 46)), ((104, 58), (112, 54)),
                                          ((94, 58), (98, 64))), art.mix(bg, art.INK, 0.45), 2.5)
        for a in (150, 200, 250, 290):
            dx, dy = np.cos(np.radians(a)), np.sin(np.radians(a))
            c.line([(90 + 16 * dx, 40 + 16 * dy), (90 + 22 * dx, 40 + 22 * dy)], art.INK, 2)


def _draw_hatch(c, phase, bg):
    # An egg cracking open: the chick's beak pokes through the shell.
    if phase != "under":
        return
    shell, edge = (252, 246, 232), (190, 170, 140)
    c.ellipse((24, 16, 96, 110), shell, outline=edge, width=2)
    crack = [(28, 58), (38, 52), (44, 62), (54, 50), (62, 60), (72, 48), (80, 58), (92, 52)]
    c.line(crack, art.INK, 2)
    c.polygon([(42, 34), (56, 24), (74, 28), (80, 42), (66, 50), (48, 46)], (90, 66, 40))
    c.ellipse((48, 28, 76, 52), art.YELLOW)
    c.circle(58, 37, 2.2, art.INK)
    c.polygon([(66, 38), (80, 42), (66, 46)], art.ORANGE, outline=(200, 110, 30), width=1)
    for x, y, a in ((26, 22, 20), (96, 26, -30), (100, 44, 10)):
        dx, dy = 5 * np.cos(np.radians(a)), 5 * np.sin(np.radians(a))
        c.polygon([(x - dx, y - dy), (x + dx, y + dy), (x + 2, y - 5)], shell, outline=edge,
                  width=1)


def _draw_give(c, phase, bg):
    # One child holds out a present to the other, who reaches for it.
    if phase == "under":
        _body(c, 18, 62, 48, 98, art.PURPLE)
        _body(c, 72, 62, 102, 98, art.BLUE)
        c.line([(42, 70), (52, 78)], art.PURPLE, 7)
        c.line([(78, 70), (68, 78)], art.BLUE, 7)
    elif phase == "over":
        c.circle(49, 80, 4.5, SKIN)
        c.circle(71, 80, 4.5, SKIN)
        c.arc((44, 28, 76, 52), 200, 340, art.mix(bg, art.INK, 0.5), 2.5)
        c.polygon([(74, 33), (78, 41), (70, 40)], art.mix(bg, art.INK, 0.5))


def _drop(c, x, y, r, fill):
    """A drop of water, pointed at the top."""
    c.circle(x, y, r, fill)
    c.polygon([(x - r * 0.9, y - r * 0.4), (x, y - r * 2.2), (x + r * 0.9, y - r * 0.4)], fill)


def _draw_wet(c, phase, bg):
    # A wet dog shakes itself: water flies off its coat and runs into a puddle.
    water = (70, 150, 235)
    if phase == "under":
        c.ellipse((16, 92, 104, 108), art.mix(water, art.WHITE, 0.45))
    elif phase == "over":
        _rings(c, (60, 58), (38, 44), ((150, 200), (340, 30)), art.mix(water, bg, 0.2), 2.5)
        for x, y, r in ((14, 48, 4), (106, 46, 4), (10, 66, 3.5), (110, 64, 3.5), (22, 30, 3.5),
                        (98, 28, 3.5), (28, 84, 3), (92, 84, 3), (40, 18, 3), (80, 16, 3),
                        (60, 100, 3)):
            _drop(c, x, y, r, water)


def _draw_field(c, phase, bg):
    # Fields of crops in stripes over the rolling land, a fence along the front.
    if not _under_sky(c, phase, (214, 240, 255)):
        return
    c.circle(84, 24, 10, art.YELLOW)
    for x, y, r in ((28, 30, 7), (37, 26, 9), (46, 30, 7)):
        c.circle(x, y, r, art.WHITE)
    land = Canvas(SIZE, SIZE)
    land.circle(60, 60, 55, (0, 0, 0, 255))
    land.rect((0, 0, 120, 46), (0, 0, 0, 0))
    patches = Canvas(SIZE, SIZE)
    patches.ellipse((-30, 44, 80, 90), (150, 214, 110))
    patches.ellipse((40, 40, 150, 92), (236, 206, 96))
    patches.polygon([(0, 74), (60, 62), (120, 72), (120, 120), (0, 120)], (110, 190, 86))
    patches.polygon([(40, 86), (120, 78), (120, 120), (30, 120)], (200, 222, 100))
    for k in range(8):
        patches.line([(8 + 12 * k, 120), (40 + 6 * k, 66)], (86, 160, 70), 1.5, rounded=False)
        patches.line([(80 + 5 * k, 56), (110 + 4 * k, 50)], (210, 172, 70), 1.5, rounded=False)
    patches.im.putalpha(ImageChops.multiply(patches.im.getchannel("A"), land.im.getchannel("A")))
    c.im.alpha_composite(patches.im)
    wood = art.mix(art.WOOD, art.INK, 0.2)
    for x in range(24, 100, 12):
        c.rect((x - 2, 86, x + 2, 104), wood, radius=1)
    for y in (90, 98):
        c.line([(20, y), (100, y)], wood, 2.5, rounded=False)


def _draw_noise(c, phase, bg):
    # Loud things with no one in sight: the loudhailer blares, the drum booms, jagged bangs all
    # round them.
    if phase != "under":
        return
    edge = art.mix(bg, art.INK, 0.55)
    for cx, cy, d0, angles in ((62, 40, 10, (-40, -8, 24)), (62, 84, 27, (160, 192, -12, 20))):
        for angle in angles:
            r = np.radians(angle)
            pts = []
            for k in range(5):
                d = d0 + 4 * k
                off = 3 if k % 2 else -3
                pts.append((cx + d * np.cos(r) - off * np.sin(r),
                            cy + d * np.sin(r) + off * np.cos(r)))
            c.line(pts, edge, 2.5)


def _big_pearl(c, cx, cy, r):
    """A pearl, r in radius: creamy white shading to a pink-grey rim, a bright gleam."""
    rim, face = (196, 184, 200), (252, 250, 246)
    for i in range(12):
        t = i / 11
        c.circle(cx - 0.25 * r * t, cy - 0.25 * r * t, r * (1 - 0.55 * t), art.mix(rim, face, t))
    c.ellipse((cx - 0.55 * r, cy - 0.62 * r, cx - 0.15 * r, cy - 0.32 * r), art.WHITE)
    c.circle(cx, cy, r, None, outline=art.mix(rim, art.INK, 0.3), width=1.2)


def _draw_pearl(c, phase, bg):
    # A big pearl sitting in the small open shell it grew in.
    if phase != "under":
        return
    shell, edge = (250, 196, 200), (196, 120, 132)
    inside = art.mix(shell, art.WHITE, 0.55)

    def half(cy, ry, a0, a1):
        return [(60 + 44 * np.cos(a), cy + ry * np.sin(a)) for a in np.linspace(a0, a1, 33)]

    top = half(52, 38, np.pi, 2 * np.pi)
    c.polygon(top, inside, outline=edge, width=2)
    for a in np.linspace(np.pi * 1.1, np.pi * 1.9, 7):
        c.line([(60, 50), (60 + 38 * np.cos(a), 50 + 32 * np.sin(a))], art.mix(inside, edge, 0.4),
               1.2)
    bottom = half(72, 34, 0, np.pi)
    c.polygon(bottom, shell, outline=edge, width=2)
    for a in np.linspace(np.pi * 0.1, np.pi * 0.9, 7):
        c.line([(60, 74), (60 + 40 * np.cos(a), 74 + 30 * np.sin(a))], edge, 1.5)
    _big_pearl(c, 60, 62, 22)


def _draw_halo(c, phase, bg):
    # A big shining golden ring floating over a plain smiling face: the ring is the subject.
    gold, rim = (255, 206, 60), (214, 150, 20)
    box = (24, 18, 96, 44)
    if phase == "under":
        glow = art.mix(bg, (255, 240, 160), 0.7)
        c.ellipse((box[0] - 6, box[1] - 5, box[2] + 6, box[3] + 5), glow)
        c.ellipse(box, None, outline=rim, width=9)
        for x, y in ((16, 30), (104, 30), (60, 10)):
            _star(c, x, y, 4.5, art.YELLOW, rim)
    else:
        c.arc(box, 0, 180, rim, 9)
        c.arc((box[0] + 1.5, box[1] + 1.5, box[2] - 1.5, box[3] - 1.5), 0, 180, gold, 5)
    if phase == "under":
        c.arc((box[0] + 1.5, box[1] + 1.5, box[2] - 1.5, box[3] - 1.5), 180, 360, gold, 5)


def _draw_joy(c, phase, bg):
    # A child leaps into the air, arms and legs flung out, streamers flying.
    shirt = art.CORAL
    if phase == "under":
        trousers = (70, 90, 150)
        c.line([(54, 80), (42, 92), (36, 100)], trousers, 8)
        c.line([(66, 80), (78, 92), (84, 100)], trousers, 8)
        c.ellipse((28, 98, 40, 104), art.INK)
        c.ellipse((80, 98, 92, 104), art.INK)
        _body(c, 46, 48, 74, 86, shirt)
        c.line([(50, 54), (30, 28)], shirt, 7)
        c.line([(70, 54), (90, 28)], shirt, 7)
        c.ellipse((42, 108, 78, 113), art.mix(bg, art.INK, 0.2))
    elif phase == "over":
        c.circle(29, 26, 5, SKIN)
        c.circle(91, 26, 5, SKIN)
        for (x, y), colour in zip(((20, 56), (100, 58), (60, 12), (30, 78), (92, 82), (16, 40),
                                   (104, 40)),
                                  (art.YELLOW, art.BLUE, art.GREEN, art.PURPLE, art.ORANGE,
                                   art.TEAL, art.CORAL)):
            c.rect((x - 2.5, y - 2.5, x + 2.5, y + 2.5), colour, radius=1)


def _draw_ponies(c, phase, bg):
    # Three little ponies in their own browns, each with a mane and a forelock (whole colour
    # tints turn the ears into horns).
    if phase != "under":
        return
    head = art.emoji("1F434", 56 * art.SS)
    darker = Image.eval(head.convert("RGB"), lambda v: v * 3 // 4).convert("RGBA")
    darker.putalpha(head.getchannel("A"))
    for (x, y), pony in zip(((36, 42), (84, 42), (60, 84)), (head, darker, head)):
        art.paste_centre(c.im, pony, x * art.SS, y * art.SS)


def _draw_hello(c, phase, bg):
    # Two children meet: the girl calls a greeting (her bubble holds a waving hand) and the boy
    # lifts one hand to wave back.
    edge = art.mix(bg, art.INK, 0.4)
    if phase == "under":
        _body(c, 8, 80, 46, 110, art.PURPLE)
        _body(c, 74, 80, 112, 110, art.BLUE)
        c.line([(80, 90), (72, 70), (74, 58)], art.BLUE, 7)
        c.ellipse((12, 4, 62, 40), art.WHITE, outline=edge, width=1.5)
        c.polygon([(22, 32), (32, 36), (22, 46)], art.WHITE)
        c.line([(22, 34), (22, 46), (32, 37)], edge, 1.5)
    elif phase == "over":
        _rings(c, (74, 46), (15, 20), ((290, 330),), edge, 2.2)


def _draw_huge(c, phase, bg):
    # How tall the dinosaur stands over the little person at its feet.
    if phase == "under":
        c.ellipse((8, 98, 96, 108), art.mix(bg, art.INK, 0.12))
    elif phase == "over":
        _height_arrow(c, 104, 14, 106)


def _draw_wax(c, phase, bg):
    # A candle burns down: its wax runs down the sides and spreads in a pool at its foot.
    if phase != "under":
        return
    wax, dark = (240, 96, 110), (184, 50, 70)
    light = art.mix(wax, art.WHITE, 0.35)
    c.ellipse((14, 92, 106, 114), wax, outline=dark, width=1.5)
    c.ellipse((30, 96, 90, 108), light)
    c.rect((42, 40, 78, 102), wax, outline=dark, width=1.5)
    for x, y1, w in ((42, 78, 7), (54, 64, 6), (70, 88, 6), (78, 70, 7)):
        c.rect((x - w / 2, 38, x + w / 2, y1), light, radius=w / 2)
        c.circle(x, y1 + 1, w * 0.55, light)
    c.ellipse((40, 34, 80, 46), light, outline=dark, width=1.5)
    c.line([(60, 38), (60, 30)], art.INK, 2)
    flame = [(60, 4), (68, 20), (66, 30), (60, 33), (54, 30), (52, 20)]
    c.polygon(flame, art.ORANGE)
    c.polygon([(60, 14), (64, 24), (60, 30), (56, 24)], art.YELLOW)
    c.circle(30, 84, 3, wax)
    c.polygon([(27.5, 83), (30, 77), (32.5, 83)], wax)


def _draw_fix(c, phase, bg):
    # A child mends a broken chair: a front leg has snapped and the hammer knocks it back.
    brown, dark = (176, 112, 62), (112, 68, 36)
    if phase == "under":
        _body(c, 4, 62, 36, 100, art.ORANGE)
        for x0, y0, x1, y1 in ((69, 16, 75, 94), (99, 12, 105, 90), (89, 62, 95, 108)):
            c.rect((x0, y0, x1, y1), brown, outline=dark, width=1.5)
        c.rect((70, 18, 104, 26), brown, outline=dark, width=1.5)
        c.rect((70, 34, 104, 39), brown, outline=dark, width=1.5)
        c.polygon([(56, 62), (94, 62), (106, 52), (70, 52)], (200, 140, 84), outline=dark,
                  width=1.5)
        c.rect((56, 62, 94, 68), brown, outline=dark, width=1.5)
        c.polygon([(57, 68), (63, 68), (63, 80), (61, 78), (59, 82), (57, 79)], brown,
                  outline=dark, width=1.5)
        c.polygon([(56, 104), (58, 98), (61, 101), (64, 97), (80, 104), (77, 110)], brown,
                  outline=dark, width=1.5)
        c.line([(28, 76), (38, 84)], art.ORANGE, 7)
    elif phase == "over":
        _grip_and_dashes(c, (39, 85, 4.5), (((68, 74), (76, 72)), ((68, 82), (74, 86)),
                                            ((60, 90), (56, 94))), art.mix(bg, art.INK, 0.5), 2)


def _draw_learn(c, phase, bg):
    # A child at a desk, seen from behind, before the school board with its sums and letters.
    if phase != "under":
        return
    frame = (176, 120, 70)
    c.rect((10, 12, 110, 66), frame, radius=4)
    c.rect((15, 17, 105, 61), (44, 96, 74))
    chalk = (240, 244, 236)
    c.text(60, 30, "1+1=2", 15, chalk)
    c.text(60, 50, "ABC", 15, chalk)
    hair = (92, 58, 33)
    c.rect((34, 90, 86, 118), art.BLUE, radius=12)
    c.line([(78, 94), (90, 74), (92, 58)], art.BLUE, 7)
    c.circle(92, 56, 5, SKIN)
    c.circle(60, 80, 15, hair)
    c.circle(45, 80, 4, SKIN)
    c.circle(75, 80, 4, SKIN)
    c.rect((14, 100, 106, 108), (200, 150, 96), radius=2)


def _draw_hawk(c, phase, bg):
    # A hawk: a brown head, no white one as the big sea eagles have, and a rust-red tail.
    if phase != "under":
        return
    bird = art.emoji("1F985", 100 * art.SS)
    px = np.asarray(bird).copy()
    r, g, b = (px[..., i].astype(int) for i in range(3))
    pale = (r > 190) & (g > 170) & (b > 130) & (r - b < 90)
    rows = np.arange(px.shape[0])[:, None] < px.shape[0] * 0.72
    for where, colour in ((pale & rows, (190, 138, 92)), (pale & ~rows, (196, 92, 52))):
        shade = (r[where] + g[where] + b[where]) / (3 * 235)
        for i in range(3):
            px[..., i][where] = np.clip(colour[i] * shade, 0, 255).astype(np.uint8)
    art.paste_centre(c.im, Image.fromarray(px), 60 * art.SS, 60 * art.SS)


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


class Picture:
    """A word picture and what its checks look at: the subject layer (everything but the ground
    and the drawn scenery, not yet clipped to the disc) and the opaque area of each emoji."""

    def __init__(self, image, subject, emoji_areas):
        self.image, self.subject, self.emoji_areas = image, subject, emoji_areas


def _clipped(layer):
    out = layer.copy()
    out.putalpha(ImageChops.multiply(layer.getchannel("A"), _disc()))
    return out


def _dots(n):
    dots = Canvas(SIZE, SIZE)
    cols = 4 if n == 8 else 3
    rows = (n + cols - 1) // cols
    colours = [art.CORAL, art.ORANGE, art.YELLOW, art.GREEN, art.BLUE, art.PURPLE, art.TEAL,
               (255, 120, 190)]
    for i in range(n):
        x = 60 + (i % cols - (cols - 1) / 2) * 26
        y = 60 + (i // cols - (rows - 1) / 2) * 30
        dots.circle(x, y, 11, colours[i], outline=art.mix(colours[i], art.INK, 0.3), width=1.5)
    return dots.image()


def _placed(opts):
    """The zoom and shift of a layout: its subject drawn k times its size about the middle of
    the disc, then moved by dx, dy."""
    k = float(opts.get("zoom", 1))
    dx, dy = _nums(opts["shift"]) if "shift" in opts else (0, 0)
    return k, dx, dy


def _zoomed(canvas, opts):
    """A drawn layer at the layout's zoom and shift, scaled down from its fine drawing."""
    k, dx, dy = _placed(opts)
    if (k, dx, dy) == (1, 0, 0):
        return canvas.image()
    side = round(SIZE * k)
    small = canvas.im.resize((side, side), Image.LANCZOS)
    out = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    out.alpha_composite(small, (round(60 - side / 2 + dx), round(60 - side / 2 + dy)))
    return out


def _items(emoji, opts):
    """The emoji of the layout, each with the point its middle goes to."""
    kind = opts["kind"]
    items = []  # (picture, cx, cy)
    if kind == "single":
        _, dx, dy = _placed(opts)
        items.append((_emoji(emoji[0], _single_size(emoji[0]), opts), 60 + dx, 60 + dy))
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
    if "scene" in opts:
        for i, part in enumerate(opts["scene"].split("/")):
            if "@" in part:
                idx, part = part.split("@")
                cp = emoji[int(idx)]
            else:
                cp = emoji[i]
            v = _nums(part)
            k, dx, dy = _placed(opts)
            v[0], v[1], v[2] = 60 + (v[0] - 60) * k + dx, 60 + (v[1] - 60) * k + dy, v[2] * k
            pic = _emoji(cp, round(v[2]), opts)
            if len(v) > 3:  # turned by v[3] degrees, anticlockwise
                pic = pic.rotate(v[3], Image.BICUBIC, expand=True)
            if "mirror" in opts and str(i) in opts["mirror"].split(","):
                pic = ImageOps.mirror(pic)
            items.append((pic, v[0], v[1]))
    return items


def word_picture(word, emoji, layout):
    """The picture in layers: the round ground and any drawn scenery behind (clipped to the
    disc), then the subject: drawn things under the emoji, the emoji, drawn things over them."""
    opts = _options(layout)
    bg = PASTELS[int(opts["ground"])] if "ground" in opts else pastel(word)
    draw = DRAWINGS.get(opts.get("draw"))

    base = Canvas(SIZE, SIZE, art.WHITE + (255,))
    base.circle(60, 60, 58, bg)
    if draw:
        draw(base, "back", bg)
    white = Image.new("RGBA", (SIZE, SIZE), art.WHITE + (255,))
    im = Image.composite(base.image(), white, _disc())

    subject = Canvas(SIZE, SIZE)
    if draw:
        draw(subject, "under", bg)
    layer = _zoomed(subject, opts)
    if opts["kind"].startswith("dots="):
        layer.alpha_composite(_dots(int(opts["dots"])))
    items = _items(emoji, opts)
    if not draw and "arrow" not in opts:
        items = _fitted(items)
    for pic, x, y in items:
        art.paste_centre(layer, pic, x, y)
    over = Canvas(SIZE, SIZE)
    if draw:
        draw(over, "over", bg)
    if "arrow" in opts:
        _arrow(over, *_nums(opts["arrow"]))
    if over.im.getbbox():  # most drawings add nothing over the emoji
        layer.alpha_composite(_zoomed(over, opts))
    im.alpha_composite(_clipped(layer))
    areas = [int((np.asarray(pic.getchannel("A")) > 96).sum()) for pic, _, _ in items]
    return Picture(im, layer, areas)


# ---------------------------------------------------------------------------------------------
# Checks: a child must see the whole subject, in the middle, and every thing in it big enough
# to name.

DISC_AREA = np.pi * 58 * 58
EDGE = 57.5  # opaque subject pixels past this radius are cut by the edge of the disc
CUT_PIXELS = 4  # a few smoothed corner pixels are not a cut
MIN_SHARE = 0.025  # of the disc, for every emoji in a picture
MAX_OFF_CENTRE = 6  # pixels between the middle of the subject and the middle of the disc


@functools.lru_cache(maxsize=None)
def _radius():
    yy, xx = np.mgrid[0:SIZE, 0:SIZE]
    return np.sqrt((xx + 0.5 - 60) ** 2 + (yy + 0.5 - 60) ** 2)


def faults(picture):
    """What is wrong with a picture, in words; empty when nothing is."""
    out = []
    alpha = np.asarray(picture.subject.getchannel("A")) > 96
    cut = int((alpha & (_radius() > EDGE)).sum())
    if cut > CUT_PIXELS:
        out.append("the edge of the disc cuts its drawing (%d pixels)" % cut)
    for i, area in enumerate(picture.emoji_areas):
        if area < MIN_SHARE * DISC_AREA:
            out.append("its emoji %d is too small: %.1f %% of the disc, under %.1f %%"
                       % (i, 100 * area / DISC_AREA, 100 * MIN_SHARE))
    ys, xs = np.nonzero(alpha)
    if len(xs):
        dx = (xs.min() + xs.max() + 1) / 2 - 60
        dy = (ys.min() + ys.max() + 1) / 2 - 60
        if max(abs(dx), abs(dy)) > MAX_OFF_CENTRE:
            out.append("its subject sits %+.0f, %+.0f pixels off the middle" % (dx, dy))
    else:
        out.append("it has no subject")
    return out


@functools.lru_cache(maxsize=None)
def _outside_disc():
    yy, xx = np.mgrid[0:SIZE, 0:SIZE]
    return (xx + 0.5 - 60) ** 2 + (yy + 0.5 - 60) ** 2 > 59.5 ** 2


class PictureFault(Exception):
    """A word's picture that the checks stop on. An ordinary exception, not SystemExit: raised in
    a worker of the generator's pool, it comes back to the generator, which stops with it (a
    worker that exits instead leaves the pool waiting for it for ever)."""


def make(word, out_path):
    emoji, layout = recipes()[word]
    make_picture(word, emoji, layout, out_path)


def make_picture(word, emoji, layout, out_path):
    picture = word_picture(word, emoji, layout)
    found = faults(picture)
    if found:
        raise PictureFault("the picture of '%s': %s" % (word, "; ".join(found)))
    im = picture.image
    rgb = np.asarray(im.convert("RGB")).astype(int)
    if ((255 - rgb).sum(axis=2) > 24)[_outside_disc()].any():
        raise PictureFault("the picture of '%s' sticks out of its round background" % word)
    art.write_gif(out_path, [im], transparent=False, colours=256)
