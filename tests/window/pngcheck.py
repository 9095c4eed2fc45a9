#!/usr/bin/env python3
"""Checks on the game's screenshots, with nothing but the standard library.

  pngcheck.py notblank FILE              the picture is not one flat colour
  pngcheck.py differ A B                 the two pictures differ visibly
  pngcheck.py colour FILE X0 Y0 X1 Y1 KIND
                                         the mean colour of the region (game
                                         pixels, 540x960) is of a kind: red,
                                         light, dark, yellow, green, purple
  pngcheck.py gained A B X0 Y0 X1 Y1 KIND SHARE
                                         in the region, B has at least SHARE
                                         (0..1) more of its pixels of the kind
                                         than A

Each prints what it measured and exits 1 when the check fails."""
import struct
import sys
import zlib


def read_png(path):
    """Width, height and rows of (r, g, b) tuples of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("%s: only 8-bit RGB or RGBA, not interlaced (depth %d, colour type %d)"
                                 % (path, depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def to_game(width, height, x, y):
    """A game pixel (540x960) to the picture's pixel (pictures may be bigger)."""
    return int(x * width / 540), int(y * height / 960)


def mean(rows, width, height, x0, y0, x1, y1):
    ax, ay = to_game(width, height, x0, y0)
    bx, by = to_game(width, height, x1, y1)
    total, n = [0, 0, 0], 0
    for y in range(max(ay, 0), min(by, height)):
        for x in range(max(ax, 0), min(bx, width)):
            for c in range(3):
                total[c] += rows[y][x][c]
            n += 1
    if n == 0:
        raise ValueError("the region %d,%d-%d,%d holds no pixels" % (x0, y0, x1, y1))
    return [t / n / 255.0 for t in total]


KINDS = {
    "red": lambda r, g, b: r > 0.55 and r > g + 0.25 and r > b + 0.2,
    "light": lambda r, g, b: 0.3 * r + 0.59 * g + 0.11 * b > 0.75,
    "dark": lambda r, g, b: 0.3 * r + 0.59 * g + 0.11 * b < 0.3,
    "yellow": lambda r, g, b: r > 0.6 and g > 0.5 and b < 0.45,
    "green": lambda r, g, b: g > 0.45 and g > r + 0.1 and g > b + 0.1,
    # The achieved part of the completed screen's bar.
    "purple": lambda r, g, b: b > 0.7 and b > r + 0.3 and b > g + 0.4,
    # The glow round a chosen food (the "highlight" material).
    "highlight": lambda r, g, b: r > 0.9 and g > 0.8 and b < 0.6,
}


def share(rows, width, height, x0, y0, x1, y1, kind):
    """The part of the region's pixels whose colour is of the kind."""
    ax, ay = to_game(width, height, x0, y0)
    bx, by = to_game(width, height, x1, y1)
    test, hits, n = KINDS[kind], 0, 0
    for y in range(max(ay, 0), min(by, height)):
        for x in range(max(ax, 0), min(bx, width)):
            r, g, b = (c / 255.0 for c in rows[y][x])
            hits += bool(test(r, g, b))
            n += 1
    return hits / n if n else 0.0


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    command = argv[1]
    if command == "notblank":
        w, h, rows = read_png(argv[2])
        samples = [rows[y][x] for y in range(0, h, 7) for x in range(0, w, 7)]
        lum = [0.3 * r + 0.59 * g + 0.11 * b for r, g, b in samples]
        avg = sum(lum) / len(lum)
        spread = (sum((v - avg) ** 2 for v in lum) / len(lum)) ** 0.5
        distinct = len(set(samples))
        print("%s: %dx%d, brightness %.1f +- %.1f, %d distinct colours sampled" % (argv[2], w, h, avg, spread, distinct))
        return 0 if spread > 8 and distinct > 50 else 1
    if command == "differ":
        wa, ha, a = read_png(argv[2])
        wb, hb, b = read_png(argv[3])
        if (wa, ha) != (wb, hb):
            print("%s and %s differ in size" % (argv[2], argv[3]))
            return 0
        changed = total = 0
        for y in range(0, ha, 3):
            for x in range(0, wa, 3):
                total += 1
                if sum(abs(p - q) for p, q in zip(a[y][x], b[y][x])) > 30:
                    changed += 1
        part = changed / total
        print("%s vs %s: %.1f%% of the picture changed" % (argv[2], argv[3], 100 * part))
        return 0 if part > 0.05 else 1
    if command == "colour":
        path, (x0, y0, x1, y1), kind = argv[2], map(float, argv[3:7]), argv[7]
        w, h, rows = read_png(path)
        r, g, b = mean(rows, w, h, x0, y0, x1, y1)
        ok = KINDS[kind](r, g, b)
        print("%s: region %g,%g-%g,%g is (%.2f, %.2f, %.2f): %s%s" % (path, x0, y0, x1, y1, r, g, b,
                                                                      "" if ok else "not ", kind))
        return 0 if ok else 1
    if command == "gained":
        (a, b), (x0, y0, x1, y1), kind, least = argv[2:4], map(float, argv[4:8]), argv[8], float(argv[9])
        wa, ha, ra = read_png(a)
        wb, hb, rb = read_png(b)
        before, after = share(ra, wa, ha, x0, y0, x1, y1, kind), share(rb, wb, hb, x0, y0, x1, y1, kind)
        print("region %g,%g-%g,%g: %.1f%% %s in %s, %.1f%% in %s" % (x0, y0, x1, y1, 100 * before, kind, a,
                                                                    100 * after, b))
        return 0 if after - before >= least else 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
