#!/usr/bin/env python3
"""Draws the home screen's film-reel badge: a turning reel whose film runs out to the
right, as a looping GIF. Every frame is drawn with ImageMagick at twice the final size and
scaled down, so edges stay smooth; the reel has five holes, so turning it by a fifth of a
turn over the loop makes the loop seamless.

    tools/film_reel/draw_film_reel.py [output.gif]

Without an argument it writes the asset the app uses.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUTPUT = os.path.join(
    ROOT, "src", "assets", "generated", "bobina_filme_icon_128", "bobina-filme-loop.gif")

FRAMES = 20
FRAME_DELAY_CS = 5          # hundredths of a second per frame
SCALE = 2
WIDTH, HEIGHT = 192, 128     # the badge's large size: 1.5 times as wide as high

BACKGROUND = "#171A22"
FILM = "#2B2F3A"
FILM_EDGE = "#3A3F4C"
SPROCKET = "#D9DCE4"
PANE = "#FF475B"
PANE_DARK = "#B8323F"
REEL = "#D3D7E0"
REEL_RIM = "#9BA1AE"
REEL_SHADE = "#B7BCC8"
HUB = "#4B505D"
ACCENT = "#FF475B"


def s(v):
    return v * SCALE


def circle(cx, cy, r):
    return f"circle {s(cx):.2f},{s(cy):.2f} {s(cx + r):.2f},{s(cy):.2f}"


def frame_commands(index):
    t = index / FRAMES
    angle = t * (2 * math.pi / 5)
    cmds = []

    # The film: a band leaving the reel's bottom towards the right edge, its sprocket
    # holes and picture panes running outwards.
    band_top, band_bottom = 84, 108
    left, right = 70, WIDTH + 8
    cmds += ["-fill", FILM, "-stroke", FILM_EDGE, "-strokewidth", str(s(1)),
             "-draw", f"rectangle {s(left)},{s(band_top)} {s(right)},{s(band_bottom)}"]
    step = 12.0
    shift = t * step
    cmds += ["-stroke", "none", "-fill", SPROCKET]
    x = left - step + shift
    while x < right:
        for y in (band_top + 2.5, band_bottom - 5.5):
            cmds += ["-draw", f"roundrectangle {s(x):.2f},{s(y):.2f} "
                              f"{s(x + 5):.2f},{s(y + 3):.2f} {s(1)},{s(1)}"]
        x += step
    pane = 24.0
    x = left - pane + t * pane
    k = 0
    while x < right:
        colour = PANE if k % 2 == 0 else PANE_DARK
        cmds += ["-fill", colour, "-draw",
                 f"rectangle {s(x + 2):.2f},{s(band_top + 8):.2f} "
                 f"{s(x + pane - 2):.2f},{s(band_bottom - 8):.2f}"]
        x += pane
        k += 1

    # The reel.
    cx, cy, r = 62, 62, 50
    cmds += ["-stroke", REEL_RIM, "-strokewidth", str(s(3)), "-fill", REEL,
             "-draw", circle(cx, cy, r)]
    cmds += ["-stroke", "none", "-fill", REEL_SHADE, "-draw", circle(cx, cy, r - 9)]
    cmds += ["-fill", REEL, "-draw", circle(cx, cy, r - 12)]
    # Five holes, turning.
    cmds += ["-fill", BACKGROUND, "-stroke", REEL_RIM, "-strokewidth", str(s(1.5))]
    for k in range(5):
        a = angle + k * 2 * math.pi / 5
        hx = cx + 24 * math.cos(a)
        hy = cy + 24 * math.sin(a)
        cmds += ["-draw", circle(hx, hy, 11)]
    # A spoke mark, so the turn reads even at the small size.
    ax = cx + 40 * math.cos(angle + math.pi / 5)
    ay = cy + 40 * math.sin(angle + math.pi / 5)
    cmds += ["-stroke", "none", "-fill", REEL_RIM, "-draw", circle(ax, ay, 3)]
    # The hub with its red ring.
    cmds += ["-fill", ACCENT, "-draw", circle(cx, cy, 10)]
    cmds += ["-fill", HUB, "-draw", circle(cx, cy, 7)]
    cmds += ["-fill", REEL, "-draw", circle(cx, cy, 2.5)]
    return cmds


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUTPUT
    convert = shutil.which("convert")
    if not convert:
        sys.exit("draw_film_reel: ImageMagick's convert is needed")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        frames = []
        for i in range(FRAMES):
            path = os.path.join(work, f"frame{i:02d}.png")
            subprocess.run([convert, "-size", f"{s(WIDTH)}x{s(HEIGHT)}", f"xc:{BACKGROUND}",
                            *frame_commands(i), "-resize", f"{WIDTH}x{HEIGHT}", path],
                           check=True)
            frames.append(path)
        # One shared palette keeps the colours from flickering between frames.
        subprocess.run([convert, "-delay", str(FRAME_DELAY_CS), "-loop", "0", *frames,
                        "-layers", "OptimizePlus", "+remap", output], check=True)
    print(output)


if __name__ == "__main__":
    main()
