#!/usr/bin/env python3
"""Draws the program icon at the hicolor theme's sizes into packaging/icons/SIZE.png, from the same
drawing as the icon inside the program (app/art/make_artwork.py), so each size is drawn for its
pixels rather than scaled from another. Standard library only:  python3 packaging/make_icons.py
"""

import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def load_artwork():
    path = os.path.join(HERE, "..", "app", "art", "make_artwork.py")
    spec = importlib.util.spec_from_file_location("make_artwork", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    artwork = load_artwork()
    for size in SIZES:
        canvas = artwork.Canvas(size, size)
        artwork.draw_padlock(canvas, 0, 0, size)
        with open(os.path.join(HERE, "icons", "%d.png" % size), "wb") as f:
            f.write(canvas.png())


if __name__ == "__main__":
    main()
