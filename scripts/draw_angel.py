#!/usr/bin/env python3
"""Draws the angel picture and the application icon from vector shapes.

Writes assets/angel.bmp (69 x 88), assets/angel@2x.bmp (138 x 176), and
assets/icon/ziruded.svg with its 48, 64, 128 and 256 pixel PNG renderings.
Standard library only: shapes are flattened to polygons, filled by scanline on a
supersampled canvas, then box-filtered down. Run from anywhere; paths are
relative to the repository root.
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ANGEL_W, ANGEL_H = 69, 88  # picture size in design units (1 unit = 1 pixel at 1x)
ICON_UNITS = 100  # icon design square, in its own units
WHITE = (255, 255, 255)


# ---------------------------------------------------------------- geometry

def ellipse_points(cx, cy, rx, ry, angle=0.0, steps=72):
    """Polygon of an ellipse rotated by `angle` degrees (clockwise on screen)."""
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return pts


def bezier(p0, p1, p2, p3, steps=16):
    """Points of a cubic Bezier curve, p0 excluded, p3 included."""
    pts = []
    for i in range(1, steps + 1):
        t = i / steps
        u = 1 - t
        pts.append(tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
                         for a, b, c, d in zip(p0, p1, p2, p3)))
    return pts


def path(start, *curves):
    """Polyline from `start` through cubic curves given as (c1, c2, end) triples."""
    pts = [start]
    for c1, c2, end in curves:
        pts += bezier(pts[-1], c1, c2, end)
    return pts


def mirror(pts):
    return [(ANGEL_W - x, y) for x, y in pts]


def signed_area(pts):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1])) / 2


def ccw(pts):
    return pts if signed_area(pts) > 0 else pts[::-1]


def stroke_contours(pts, width, closed):
    """Round-joined, round-capped stroke of a polyline, as same-oriented contours."""
    r = width / 2
    contours = [ccw(ellipse_points(x, y, r, r, steps=16)) for x, y in pts]
    segs = list(zip(pts, pts[1:] + pts[:1])) if closed else list(zip(pts, pts[1:]))
    for (x0, y0), (x1, y1) in segs:
        length = math.hypot(x1 - x0, y1 - y0)
        if length == 0:
            continue
        nx, ny = -(y1 - y0) / length * r, (x1 - x0) / length * r
        contours.append(ccw([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny),
                             (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]))
    return contours


# ---------------------------------------------------------------- shapes

class Shape:
    """A filled outline and/or stroke. `fill` is an RGB tuple, None, or a vertical
    gradient ((r,g,b) top, (r,g,b) bottom); `alpha` in 0..1 applies to the fill."""

    def __init__(self, pts, fill=None, stroke=None, width=0.0, closed=True,
                 alpha=1.0, holes=(), ellipse=None):
        self.pts, self.fill, self.stroke, self.width = pts, fill, stroke, width
        self.closed, self.alpha, self.holes, self.ellipse = closed, alpha, list(holes), ellipse

    def fill_contours(self):
        return [self.pts] + self.holes

    def svg(self, grad_id):
        attrs = []
        if self.fill is None:
            attrs.append('fill="none"')
        elif isinstance(self.fill[0], tuple):
            attrs.append(f'fill="url(#{grad_id})"')
        else:
            attrs.append(f'fill="{hexcolor(self.fill)}"')
            if self.alpha < 1:
                attrs.append(f'fill-opacity="{self.alpha:g}"')
        if self.holes:
            attrs.append('fill-rule="evenodd"')
        if self.stroke:
            attrs.append(f'stroke="{hexcolor(self.stroke)}" stroke-width="{self.width:g}" '
                         'stroke-linecap="round" stroke-linejoin="round"')
        attr = " ".join(attrs)
        if self.ellipse and not self.holes:
            cx, cy, rx, ry, angle = self.ellipse
            rot = f' transform="rotate({angle:g} {cx:g} {cy:g})"' if angle else ""
            return f'<ellipse cx="{cx:g}" cy="{cy:g}" rx="{rx:g}" ry="{ry:g}"{rot} {attr}/>'
        d = " ".join(svg_path(c, self.closed) for c in self.fill_contours())
        return f'<path d="{d}" {attr}/>'


def ellipse(cx, cy, rx, ry, angle=0.0, **kw):
    return Shape(ellipse_points(cx, cy, rx, ry, angle), ellipse=(cx, cy, rx, ry, angle), **kw)


def hexcolor(c):
    return "#%02x%02x%02x" % c


def svg_path(pts, closed):
    body = " L".join(f"{x:.2f},{y:.2f}" for x, y in pts)
    return f"M{body}{' Z' if closed else ''}"


def rounded_square(x0, y0, size, radius):
    pts = []
    corners = [(x0 + size - radius, y0 + radius, -90), (x0 + size - radius, y0 + size - radius, 0),
               (x0 + radius, y0 + size - radius, 90), (x0 + radius, y0 + radius, 180)]
    for cx, cy, start in corners:
        for i in range(13):
            a = math.radians(start + 90 * i / 12)
            pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return pts


# ---------------------------------------------------------------- the angel

ROBE = (252, 252, 255)
ROBE_LINE = (168, 174, 192)
ROBE_FOLD = (218, 222, 234)
SKIN = (255, 226, 200)
SKIN_LINE = (214, 160, 128)
HAIR = (196, 128, 62)
HAIR_DARK = (150, 92, 42)
GOLD = (255, 204, 40)
GOLD_DARK = (214, 150, 20)
FEATHER_LIGHT = (246, 249, 255)
FEATHER_LINE = (140, 156, 190)
EYE = (58, 48, 60)
MOUTH = (186, 80, 72)
BLUSH = (255, 150, 150)


def left_wing():
    """Shapes of the left wing, back to front; the right wing mirrors it."""
    shoulder = (27.5, 41.0)
    feathers = [(42, 27, 4.2, (238, 243, 253)), (27, 28, 4.4, (230, 237, 251)),
                (12, 27, 4.4, (222, 231, 249)), (-4, 24.5, 4.2, (214, 225, 247)),
                (-20, 20.5, 4.0, (206, 219, 245)), (-36, 15.5, 3.6, (200, 214, 243))]
    shapes = []
    for angle, length, half_width, shade in feathers:
        a = math.radians(angle)
        dx, dy = -math.cos(a), -math.sin(a)
        cx, cy = shoulder[0] + dx * length / 2, shoulder[1] + dy * length / 2
        rot = math.degrees(math.atan2(dy, dx))
        shapes.append(ellipse(cx, cy, length / 2, half_width, rot,
                              fill=shade, stroke=FEATHER_LINE, width=0.8))
        tip = (shoulder[0] + dx * length * 0.86, shoulder[1] + dy * length * 0.86)
        mid = (shoulder[0] + dx * length * 0.45, shoulder[1] + dy * length * 0.45)
        shapes.append(Shape([mid, tip], stroke=(198, 208, 230), width=0.6, closed=False))
    coverts = path((29.0, 35.0), ((22.0, 26.5), (12.0, 24.0), (7.0, 27.5)),
                   ((11.0, 29.5), (10.5, 33.0), (13.5, 35.0)),
                   ((12.5, 38.5), (14.5, 41.0), (18.0, 42.0)),
                   ((18.5, 45.5), (22.0, 48.5), (27.0, 48.0)))
    shapes.append(Shape(coverts, fill=FEATHER_LIGHT, stroke=FEATHER_LINE, width=0.8))
    shapes.append(Shape(path((25.0, 31.5), ((21.0, 29.0), (15.5, 28.5), (12.0, 30.0))),
                        stroke=(200, 210, 232), width=0.6, closed=False))
    shapes.append(Shape(path((25.0, 37.0), ((21.0, 36.0), (17.0, 36.5), (14.5, 37.5))),
                        stroke=(200, 210, 232), width=0.6, closed=False))
    return shapes


def robe():
    body = path((28.5, 32.5),
                ((25.0, 45.0), (21.0, 68.0), (17.5, 83.0)),
                ((22.0, 85.5), (27.0, 84.0), (30.0, 85.0)),
                ((33.0, 86.5), (36.0, 86.5), (39.0, 85.0)),
                ((42.0, 84.0), (47.0, 85.5), (51.5, 83.0)),
                ((48.0, 68.0), (44.0, 45.0), (40.5, 32.5)),
                ((37.0, 31.0), (32.0, 31.0), (28.5, 32.5)))
    folds = [path((31.0, 56.0), ((30.0, 66.0), (28.5, 75.0), (27.0, 83.0))),
             path((38.0, 56.0), ((39.0, 66.0), (40.5, 75.0), (42.0, 83.0))),
             path((34.5, 58.0), ((34.5, 68.0), (34.5, 76.0), (34.5, 84.5)))]
    shapes = [ellipse(30.0, 86.0, 2.6, 1.5, fill=SKIN, stroke=SKIN_LINE, width=0.6),
              ellipse(39.0, 86.0, 2.6, 1.5, fill=SKIN, stroke=SKIN_LINE, width=0.6),
              Shape(body, fill=ROBE, stroke=ROBE_LINE, width=1.0)]
    shade = path((40.0, 33.5), ((44.0, 45.0), (48.0, 68.0), (51.0, 82.8)),
                 ((49.0, 84.0), (47.0, 84.2), (45.5, 84.0)),
                 ((44.0, 70.0), (41.5, 50.0), (38.5, 34.0)))
    shapes.append(Shape(shade, fill=(196, 206, 230), alpha=0.35))
    shapes += [Shape(f, stroke=ROBE_FOLD, width=0.8, closed=False) for f in folds]
    belt = path((25.6, 53.0), ((31.0, 55.0), (38.0, 55.0), (43.4, 53.0)))
    shapes.append(Shape(belt, stroke=GOLD_DARK, width=2.0, closed=False))
    shapes.append(Shape(belt, stroke=GOLD, width=1.0, closed=False))
    shapes.append(Shape(path((34.5, 54.6), ((34.0, 58.0), (33.0, 60.0), (32.0, 62.0))),
                        stroke=GOLD_DARK, width=1.0, closed=False))
    shapes.append(Shape(path((34.5, 54.6), ((35.0, 58.0), (36.0, 60.0), (37.0, 62.0))),
                        stroke=GOLD_DARK, width=1.0, closed=False))
    sleeve = path((29.0, 33.5), ((25.5, 37.0), (23.0, 43.0), (23.2, 48.5)),
                  ((26.5, 49.8), (30.5, 49.4), (33.6, 47.6)),
                  ((33.0, 44.5), (31.5, 40.5), (30.2, 37.0)))
    cuff = path((23.6, 46.6), ((26.5, 47.8), (30.0, 47.2), (33.0, 45.6)))
    shapes.append(ellipse(34.5, 45.0, 2.6, 3.6, fill=SKIN, stroke=SKIN_LINE, width=0.6))
    shapes.append(Shape(sleeve, fill=ROBE, stroke=ROBE_LINE, width=0.9))
    shapes.append(Shape(mirror(sleeve), fill=ROBE, stroke=ROBE_LINE, width=0.9))
    shapes.append(Shape(cuff, stroke=ROBE_FOLD, width=0.7, closed=False))
    shapes.append(Shape(mirror(cuff), stroke=ROBE_FOLD, width=0.7, closed=False))
    return shapes


def head():
    cx = ANGEL_W / 2
    shapes = [ellipse(cx, 20.5, 11.0, 10.5, fill=HAIR, stroke=HAIR_DARK, width=0.7),
              ellipse(cx - 9.8, 24.5, 3.0, 3.6, fill=HAIR, stroke=HAIR_DARK, width=0.7),
              ellipse(cx + 9.8, 24.5, 3.0, 3.6, fill=HAIR, stroke=HAIR_DARK, width=0.7),
              ellipse(cx, 23.6, 8.6, 8.4, fill=SKIN, stroke=SKIN_LINE, width=0.6)]
    for dx, dy, r in [(-6.5, 16.0, 3.0), (-3.2, 14.4, 3.2), (0.4, 14.0, 3.2),
                      (3.8, 14.6, 3.1), (6.8, 16.2, 2.8)]:
        shapes.append(ellipse(cx + dx, dy, r, r * 0.9, fill=HAIR))
    shapes.append(Shape(path((cx - 9.0, 16.5), ((cx - 5.0, 11.0), (cx + 4.0, 10.5), (cx + 8.5, 15.5))),
                        stroke=(226, 168, 96), width=0.9, closed=False))
    for side in (-1, 1):
        ex = cx + side * 3.6
        shapes.append(ellipse(ex, 23.6, 1.25, 1.7, fill=EYE))
        shapes.append(ellipse(ex + 0.45, 23.0, 0.5, 0.5, fill=WHITE))
        shapes.append(ellipse(cx + side * 6.0, 27.0, 1.8, 1.1, fill=BLUSH, alpha=0.45))
    smile = path((cx - 2.8, 27.6), ((cx - 1.6, 29.8), (cx + 1.6, 29.8), (cx + 2.8, 27.6)))
    shapes.append(Shape(smile, stroke=MOUTH, width=0.9, closed=False))
    return shapes


def halo():
    cx, cy = ANGEL_W / 2, 5.2
    ring = Shape(ellipse_points(cx, cy, 11.5, 3.9), fill=GOLD_DARK,
                 holes=[ellipse_points(cx, cy, 8.3, 1.9)[::-1]])
    inner = Shape(ellipse_points(cx, cy - 0.25, 10.6, 3.3), fill=GOLD,
                  holes=[ellipse_points(cx, cy - 0.1, 9.0, 2.3)[::-1]])
    shine = Shape(path((cx - 7.5, cy - 2.3), ((cx - 4.0, cy - 3.3), (cx + 1.0, cy - 3.4), (cx + 4.0, cy - 3.0))),
                  stroke=(255, 244, 180), width=0.8, closed=False)
    return [ring, inner, shine]


def angel_shapes():
    wing = left_wing()
    shapes = wing + [mirror_shape(s) for s in wing]
    return shapes + robe() + head() + halo()


def mirror_shape(s):
    e = s.ellipse
    mirrored = (ANGEL_W - e[0], e[1], e[2], e[3], -e[4]) if e else None
    return Shape(mirror(s.pts), s.fill, s.stroke, s.width, s.closed, s.alpha,
                 [mirror(h) for h in s.holes], mirrored)


ICON_PAD = 3.0
ICON_RADIUS = 20.0
ICON_TOP, ICON_BOTTOM = (170, 214, 250), (92, 146, 222)
ANGEL_IN_ICON = 0.98  # angel units -> icon units
ANGEL_ORIGIN = ((ICON_UNITS - ANGEL_W * ANGEL_IN_ICON) / 2, (ICON_UNITS - ANGEL_H * ANGEL_IN_ICON) / 2)


def icon_background():
    size = ICON_UNITS - 2 * ICON_PAD
    return Shape(rounded_square(ICON_PAD, ICON_PAD, size, ICON_RADIUS), fill=(ICON_TOP, ICON_BOTTOM),
                 stroke=(70, 118, 196), width=1.2)


# ---------------------------------------------------------------- raster

class Canvas:
    """Supersampled RGBA canvas, premultiplied alpha, one bytearray per sample row."""

    def __init__(self, width, height, ss, background):
        self.w, self.h, self.ss = width, height, ss
        self.sw, self.sh = width * ss, height * ss
        self.rows = [bytearray(bytes(background) * self.sw) for _ in range(self.sh)]

    def draw(self, shape, scale, ox, oy):
        """Paints `shape` whose units map to pixels as p * scale + (ox, oy)."""
        k = self.ss * scale
        tf = lambda pts: [(x * k + ox * self.ss, y * k + oy * self.ss) for x, y in pts]
        if shape.fill is not None:
            self.fill([tf(c) for c in shape.fill_contours()], shape.fill, shape.alpha,
                      evenodd=bool(shape.holes))
        if shape.stroke:
            contours = stroke_contours(shape.pts, shape.width, shape.closed)
            self.fill([tf(c) for c in contours], shape.stroke, 1.0, evenodd=False)

    def fill(self, contours, color, alpha, evenodd):
        edges = []
        for c in contours:
            for (x0, y0), (x1, y1) in zip(c, c[1:] + c[:1]):
                if y0 != y1:
                    edges.append((x0, y0, x1, y1, 1 if y1 > y0 else -1))
        if not edges:
            return
        ymin = max(0, math.floor(min(min(e[1], e[3]) for e in edges)))
        ymax = min(self.sh - 1, math.ceil(max(max(e[1], e[3]) for e in edges)))
        for sy in range(ymin, ymax + 1):
            yc = sy + 0.5
            hits = []
            for x0, y0, x1, y1, wind in edges:
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    hits.append((x0 + (yc - y0) * (x1 - x0) / (y1 - y0), wind))
            if not hits:
                continue
            hits.sort()
            rgb = self.row_color(color, sy)
            winding = 0
            for i, (x, wind) in enumerate(hits[:-1]):
                winding = winding + 1 if evenodd else winding + wind
                inside = (winding % 2 == 1) if evenodd else winding != 0
                if inside:
                    self.span(sy, x, hits[i + 1][0], rgb, alpha)

    def row_color(self, color, sy):
        if not isinstance(color[0], tuple):
            return color
        t = min(1.0, max(0.0, sy / self.sh))
        return tuple(round(a + (b - a) * t) for a, b in zip(*color))

    def span(self, sy, xa, xb, rgb, alpha):
        x0 = max(0, math.ceil(xa - 0.5))
        x1 = min(self.sw, math.ceil(xb - 0.5))
        if x1 <= x0:
            return
        row = self.rows[sy]
        if alpha >= 1:
            row[x0 * 4:x1 * 4] = bytes((*rgb, 255)) * (x1 - x0)
            return
        keep = 1 - alpha
        for i in range(x0 * 4, x1 * 4, 4):
            for c in range(3):
                row[i + c] = round(rgb[c] * alpha + row[i + c] * keep)
            row[i + 3] = round(255 * alpha + row[i + 3] * keep)

    def pixels(self):
        """Box-filtered RGBA rows (straight alpha) at the final size."""
        ss, n = self.ss, self.ss * self.ss
        out = []
        for y in range(self.h):
            acc = [0] * (self.sw * 4)
            for sub in self.rows[y * ss:(y + 1) * ss]:
                acc = list(map(int.__add__, acc, sub))
            chans = [acc[c::4] for c in range(4)]
            sums = [[sum(ch[i:i + ss]) for i in range(0, self.sw, ss)] for ch in chans]
            row = bytearray()
            for r, g, b, a in zip(*sums):
                if a == 0:
                    row += b"\0\0\0\0"
                else:
                    row += bytes((min(255, round(r * 255 / a)), min(255, round(g * 255 / a)),
                                  min(255, round(b * 255 / a)), round(a / n)))
            out.append(row)
        return out


def render(shapes, width, height, scale, ox, oy, ss, background):
    canvas = Canvas(width, height, ss, background)
    for s in shapes:
        canvas.draw(s, scale, ox, oy)
    return canvas.pixels()


# ---------------------------------------------------------------- file formats

def write_bmp(path_out, rows):
    """24-bit uncompressed bottom-up BMP with a 40-byte BITMAPINFOHEADER."""
    height, width = len(rows), len(rows[0]) // 4
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for i in range(0, len(row), 4):
            line += bytes((row[i + 2], row[i + 1], row[i]))
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path_out, "wb") as f:
        f.write(header + info + data)


def write_png(path_out, rows):
    """8-bit RGBA PNG, no filtering."""
    height, width = len(rows), len(rows[0]) // 4

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + bytes(r) for r in rows)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path_out, "wb") as f:
        f.write(png)


def write_svg(path_out, background, shapes):
    ox, oy = ANGEL_ORIGIN
    top, bottom = background.fill
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="256" height="256" '
             f'viewBox="0 0 {ICON_UNITS} {ICON_UNITS}">',
             '<title>ziruded</title>',
             '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
             f'<stop offset="0" stop-color="{hexcolor(top)}"/>'
             f'<stop offset="1" stop-color="{hexcolor(bottom)}"/></linearGradient></defs>',
             background.svg("sky"),
             f'<g transform="translate({ox:g} {oy:g}) scale({ANGEL_IN_ICON:g})">']
    lines += [s.svg("sky") for s in shapes]
    lines += ["</g>", "</svg>", ""]
    with open(path_out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    assets = os.path.join(ROOT, "assets")
    icon_dir = os.path.join(assets, "icon")
    os.makedirs(icon_dir, exist_ok=True)
    shapes = angel_shapes()
    opaque_white = (*WHITE, 255)
    for factor, name, ss in [(1, "angel.bmp", 8), (2, "angel@2x.bmp", 6)]:
        rows = render(shapes, ANGEL_W * factor, ANGEL_H * factor, factor, 0, 0, ss, opaque_white)
        write_bmp(os.path.join(assets, name), rows)
    background = icon_background()
    write_svg(os.path.join(icon_dir, "ziruded.svg"), background, shapes)
    for size in (48, 64, 128, 256):
        px = size / ICON_UNITS
        canvas = Canvas(size, size, 8 if size <= 64 else 4, (0, 0, 0, 0))
        canvas.draw(background, px, 0, 0)
        for s in shapes:
            canvas.draw(s, ANGEL_IN_ICON * px, ANGEL_ORIGIN[0] * px, ANGEL_ORIGIN[1] * px)
        write_png(os.path.join(icon_dir, f"{size}.png"), canvas.pixels())


if __name__ == "__main__":
    main()
