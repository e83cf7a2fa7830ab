#!/usr/bin/env python3
"""Compares two screenshots of the same size channel by channel.

Usage: compare-shots.py A.png B.png MAX_LEVELS [X,Y,W,H ...]
Fails when the sizes differ or any channel of any pixel differs by more than
MAX_LEVELS (of 255), leaving out the rectangles given (pixels, from the top
left). ImageMagick's convert reads the files.
"""
import subprocess
import sys


def pixels(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True).stdout
    raw = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return tuple(int(v) for v in size.split()), raw


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    skipped = [tuple(int(v) for v in r.split(",")) for r in sys.argv[4:]]
    (size_a, a), (size_b, b) = pixels(sys.argv[1]), pixels(sys.argv[2])
    limit = int(sys.argv[3])
    if size_a != size_b:
        print(f"the screenshots differ in size: {size_a} and {size_b}")
        return 1
    worst = 0
    over = 0
    width = size_a[0]
    for i in range(0, len(a), 3):
        x, y = (i // 3) % width, (i // 3) // width
        if any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in skipped):
            continue
        d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
        worst = max(worst, d)
        if d > limit:
            over += 1
    print(f"largest difference {worst}/255 per channel; {over} of {len(a) // 3} pixels over {limit}")
    return 0 if over == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
