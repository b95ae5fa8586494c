#!/usr/bin/env python3
"""Draws the pictures of the game's screens (buttons, panels, stars, stage
indicators, icons, sparks, the hint's hand) into assets/textures/ui/ as PNG files.

Standard library only: shapes are signed distance functions sampled once per
pixel with a one-pixel soft edge (crisp at the size they are drawn, which is
their size in canvas units at the 1080 x 1920 reference). Run from anywhere:

    python3 tools/make_ui_pictures.py

and commit the PNGs with the script: the game reads the files, not this.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures", "ui")


# ---------------------------------------------------------------- PNG


def write_png(path, w, h, px):
    """px: list of h rows (top first), each a list of w (r, g, b, a) floats 0..1."""
    raw = bytearray()
    for row in px:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((q(r), q(g), q(b), q(a)))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def q(v):
    return max(0, min(255, int(round(v * 255))))


# ---------------------------------------------------------------- shapes (distance < 0 inside, in pixels)


def sd_round_rect(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - (hw - r)
    qy = abs(y - cy) - (hh - r)
    out = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return out + min(max(qx, qy), 0.0) - r


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_polygon(x, y, pts):
    d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
    s = 1.0
    n = len(pts)
    j = n - 1
    for i in range(n):
        ex, ey = pts[j][0] - pts[i][0], pts[j][1] - pts[i][1]
        wx, wy = x - pts[i][0], y - pts[i][1]
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        bx, by = wx - ex * t, wy - ey * t
        d = min(d, bx * bx + by * by)
        c1 = y >= pts[i][1]
        c2 = y < pts[j][1]
        c3 = ex * wy > ey * wx
        if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
            s = -s
        j = i
    return s * math.sqrt(d)


def star_points(cx, cy, outer, inner, n=5, turn=-math.pi / 2):
    pts = []
    for k in range(2 * n):
        r = outer if k % 2 == 0 else inner
        a = turn + k * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def cover(d):
    return max(0.0, min(1.0, 0.5 - d))


# ---------------------------------------------------------------- canvas


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(w)] for _ in range(h)]

    def paint(self, dist, color, box=None):
        """Paints colour(x, y) (or a fixed colour) where dist(x, y) < 0, over what is there."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        fixed = not callable(color)
        for y in range(y0, y1):
            row = self.px[y]
            for x in range(x0, x1):
                a = cover(dist(x + 0.5, y + 0.5))
                if a <= 0.0:
                    continue
                r, g, b, ca = color if fixed else color(x + 0.5, y + 0.5)
                a *= ca
                dr, dg, db, da = row[x]
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                row[x] = ((r * a + dr * da * (1 - a)) / oa, (g * a + dg * da * (1 - a)) / oa,
                          (b * a + db * da * (1 - a)) / oa, oa)

    def save(self, name):
        write_png(os.path.join(OUT, name), self.w, self.h, self.px)
        print("wrote", name)


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


def vgrad(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, (y - y0) / max(1.0, y1 - y0))


# ---------------------------------------------------------------- pictures


def button(name, w, h, top, bottom, lip, r=None):
    """A glossy pill: soft shadow, a darker lip under it, the face with a
    vertical gradient, a light band on its upper half."""
    c = Canvas(w, h)
    r = r if r is not None else (h - 24) / 2
    cx, face_hh = w / 2, (h - 30) / 2
    face_cy = 6 + face_hh
    c.paint(lambda x, y: sd_round_rect(x, y, cx, face_cy + 14, w / 2 - 6, face_hh + 2, r) - 3, (0, 0, 0, 0.22))
    c.paint(lambda x, y: sd_round_rect(x, y, cx, face_cy + 9, w / 2 - 8, face_hh, r), lip)
    c.paint(lambda x, y: sd_round_rect(x, y, cx, face_cy, w / 2 - 8, face_hh, r), vgrad(top, bottom, 6, 6 + 2 * face_hh))
    c.paint(lambda x, y: sd_round_rect(x, y, cx, face_cy - face_hh * 0.42, w / 2 - 30, face_hh * 0.40, r * 0.6),
            (1, 1, 1, 0.22))
    c.save(name)


def panel(name, w, h):
    c = Canvas(w, h)
    r = 56
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2 + 10, w / 2 - 14, h / 2 - 18, r) - 6, (0, 0, 0, 0.25))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2 + 6, w / 2 - 16, h / 2 - 20, r), hexc("#c9d3e6"))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 16, h / 2 - 20, r),
            vgrad(hexc("#ffffff"), hexc("#eef2fa"), 20, h - 20))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 40, h / 2 - 44, r - 22) + 0,
            lambda x, y: (0.90, 0.93, 0.98, 0.0 if sd_round_rect(x, y, w / 2, h / 2, w / 2 - 40, h / 2 - 44, r - 22) < -5 else 0.9))
    c.save(name)


def ribbon(name, w, h):
    c = Canvas(w, h)
    body_hh = h * 0.34
    cy = h * 0.45
    dark = hexc("#a1242f")
    # Tails behind the band, notched.
    for side in (-1, 1):
        ox = w / 2 + side * (w / 2 - 90)
        pts = [(ox - 80, cy - body_hh + 40), (ox + 80, cy - body_hh + 40), (ox + 80 + side * 0, cy + body_hh + 40),
               (ox - 80, cy + body_hh + 40)]
        if side < 0:
            pts = [(12, cy - body_hh + 40), (ox + 80, cy - body_hh + 40), (ox + 80, cy + body_hh + 40), (12, cy + body_hh + 40),
                   (70, cy + 40)]
        else:
            pts = [(ox - 80, cy - body_hh + 40), (w - 12, cy - body_hh + 40), (w - 70, cy + 40), (w - 12, cy + body_hh + 40),
                   (ox - 80, cy + body_hh + 40)]
        c.paint(lambda x, y, p=pts: sd_polygon(x, y, p), dark)
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, cy + 8, w / 2 - 110, body_hh, 18), (0, 0, 0, 0.2))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, cy, w / 2 - 110, body_hh, 18),
            vgrad(hexc("#ff6b5a"), hexc("#e23a3f"), cy - body_hh, cy + body_hh))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, cy - body_hh * 0.55, w / 2 - 130, body_hh * 0.28, 12), (1, 1, 1, 0.18))
    c.save(name)


def star(name, size, face_top, face_bottom, edge, gloss=True, shadow=True):
    c = Canvas(size, size)
    cx, cy = size / 2, size / 2 + size * 0.03
    outer, inner = size * 0.46, size * 0.46 * 0.5
    pts = star_points(cx, cy, outer, inner)
    if shadow:
        sp = star_points(cx, cy + size * 0.035, outer, inner)
        c.paint(lambda x, y: sd_polygon(x, y, sp) - size * 0.02, (0, 0, 0, 0.25))
    c.paint(lambda x, y: sd_polygon(x, y, pts) - size * 0.035, edge)
    c.paint(lambda x, y: sd_polygon(x, y, pts) + size * 0.01, vgrad(face_top, face_bottom, cy - outer, cy + outer))
    if gloss:
        gp = star_points(cx, cy - size * 0.02, outer * 0.62, inner * 0.62)
        c.paint(lambda x, y: max(sd_polygon(x, y, gp), y - cy + size * 0.02), (1, 1, 1, 0.35))
    c.save(name)


def stage(name, size, ring, face_top, face_bottom, check=False):
    c = Canvas(size, size)
    cx = cy = size / 2
    r = size / 2 - 6
    c.paint(lambda x, y: sd_circle(x, y, cx, cy + 3, r), (0, 0, 0, 0.25))
    c.paint(lambda x, y: sd_circle(x, y, cx, cy, r), ring)
    c.paint(lambda x, y: sd_circle(x, y, cx, cy, r - size * 0.09), vgrad(face_top, face_bottom, cy - r, cy + r))
    c.paint(lambda x, y: max(sd_circle(x, y, cx, cy, r - size * 0.14), y - cy + size * 0.05), (1, 1, 1, 0.18))
    c.save(name)


def icon_play(name, size):
    c = Canvas(size, size)
    s = size
    pts = [(s * 0.30, s * 0.18), (s * 0.84, s * 0.50), (s * 0.30, s * 0.82)]
    c.paint(lambda x, y: sd_polygon(x, y, pts) - s * 0.06, (1, 1, 1, 1))
    c.save(name)


def icon_replay(name, size):
    c = Canvas(size, size)
    s = size
    cx = cy = s / 2
    R, t = s * 0.30, s * 0.085

    def arc(x, y):
        ring = abs(math.hypot(x - cx, y - cy) - R) - t
        a = math.atan2(y - cy, x - cx)  # screen y down
        # leave a gap at the upper right where the arrow head sits
        gap = -math.pi * 0.62 < a < -math.pi * 0.05
        return ring if not gap else 1e9

    c.paint(arc, (1, 1, 1, 1))
    ax, ay = cx + R * math.cos(-math.pi * 0.05), cy + R * math.sin(-math.pi * 0.05)
    head = [(ax - s * 0.17, ay - s * 0.02), (ax + s * 0.17, ay - s * 0.02), (ax, ay - s * 0.20)]
    head = [(ax - s * 0.16, ay + s * 0.02), (ax + s * 0.15, ay + s * 0.02), (ax - 0.0 * s, ay - s * 0.22)]
    c.paint(lambda x, y: sd_polygon(x, y, head) - s * 0.01, (1, 1, 1, 1))
    c.save(name)


def icon_video(name, size):
    c = Canvas(size, size)
    s = size
    c.paint(lambda x, y: sd_round_rect(x, y, s * 0.40, s * 0.5, s * 0.28, s * 0.22, s * 0.07), (1, 1, 1, 1))
    pts = [(s * 0.66, s * 0.42), (s * 0.92, s * 0.28), (s * 0.92, s * 0.72), (s * 0.66, s * 0.58)]
    c.paint(lambda x, y: sd_polygon(x, y, pts) - s * 0.02, (1, 1, 1, 1))
    c.save(name)


def badge_fail(name, size):
    c = Canvas(size, size)
    s = size
    cx = cy = s / 2
    r = s / 2 - 8
    c.paint(lambda x, y: sd_circle(x, y, cx, cy + 5, r), (0, 0, 0, 0.25))
    c.paint(lambda x, y: sd_circle(x, y, cx, cy, r), hexc("#9b1d28"))
    c.paint(lambda x, y: sd_circle(x, y, cx, cy, r - s * 0.05), vgrad(hexc("#ff5d5d"), hexc("#d7263d"), 0, s))
    c.paint(lambda x, y: max(sd_circle(x, y, cx, cy, r - s * 0.09), y - cy + s * 0.06), (1, 1, 1, 0.2))
    w = s * 0.075
    for ang in (math.pi / 4, -math.pi / 4):
        ca, sa = math.cos(ang), math.sin(ang)

        def bar(x, y, ca=ca, sa=sa):
            u = (x - cx) * ca + (y - cy) * sa
            v = -(x - cx) * sa + (y - cy) * ca
            return sd_round_rect(u, v, 0, 0, s * 0.24, w, w)

        c.paint(bar, (1, 1, 1, 1))
    c.save(name)


def heart(name, size):
    c = Canvas(size, size)
    s = size

    def sd_heart(x, y):
        # two circles and a triangle
        r = s * 0.22
        d1 = sd_circle(x, y, s * 0.33, s * 0.38, r)
        d2 = sd_circle(x, y, s * 0.67, s * 0.38, r)
        tri = sd_polygon(x, y, [(s * 0.13, s * 0.45), (s * 0.87, s * 0.45), (s * 0.5, s * 0.86)])
        return min(d1, d2, tri)

    c.paint(lambda x, y: sd_heart(x, y - 5) - 4, (0, 0, 0, 0.25))
    c.paint(lambda x, y: sd_heart(x, y) - 4, hexc("#9b1d28"))
    c.paint(lambda x, y: sd_heart(x, y) + 4, vgrad(hexc("#ff7a8a"), hexc("#e0314b"), s * 0.15, s * 0.86))
    c.paint(lambda x, y: sd_circle(x, y, s * 0.32, s * 0.33, s * 0.08), (1, 1, 1, 0.45))
    c.save(name)


def spark(name, size):
    c = Canvas(size, size)
    cx = cy = size / 2
    c.paint(lambda x, y: sd_circle(x, y, cx, cy, size / 2 - 1),
            lambda x, y: (1, 1, 1, max(0.0, 1 - math.hypot(x - cx, y - cy) / (size / 2)) ** 1.5))
    pts = star_points(cx, cy, size * 0.48, size * 0.12, n=4, turn=0)
    c.paint(lambda x, y: sd_polygon(x, y, pts), (1, 1, 1, 1))
    c.save(name)


def bar_frame(name, w, h):
    c = Canvas(w, h)
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2 + 3, w / 2 - 2, h / 2 - 4, h / 2 - 4), (0, 0, 0, 0.25))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 2, h / 2 - 4, h / 2 - 4), hexc("#1d2a44", 0.78))
    c.save(name)


def counter_pill(name, w, h):
    """The money counter's background: a dark glassy pill with a light rim
    and a soft shadow, read over a bright track."""
    c = Canvas(w, h)
    r = (h - 16) / 2
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2 + 5, w / 2 - 4, h / 2 - 8, r) - 3, (0, 0, 0, 0.28))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 6, h / 2 - 8, r), hexc("#ffffff", 0.85))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 11, h / 2 - 13, r - 5),
            vgrad(hexc("#2b3a5c", 0.92), hexc("#151f36", 0.92), 13, h - 13))
    c.save(name)


def icon_note(name, w, h):
    """A banknote seen from the front: green paper, a darker frame, a round
    medallion with a dollar-like bar, tilted a little as if just caught."""
    c = Canvas(w, h)
    cx, cy = w / 2, h / 2
    a = math.radians(-12)
    ca, sa = math.cos(a), math.sin(a)

    def rot(f):
        return lambda x, y: f(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca)

    hw, hh = w * 0.40, h * 0.27
    c.paint(rot(lambda x, y: sd_round_rect(x, y, cx + 3, cy + 5, hw, hh, 8)), (0, 0, 0, 0.3))
    c.paint(rot(lambda x, y: sd_round_rect(x, y, cx, cy, hw, hh, 8)), hexc("#2f8f3e"))
    c.paint(rot(lambda x, y: sd_round_rect(x, y, cx, cy, hw - 5, hh - 5, 5)), vgrad(hexc("#9be27a"), hexc("#5cc255"), cy - hh, cy + hh))
    c.paint(rot(lambda x, y: abs(sd_round_rect(x, y, cx, cy, hw - 11, hh - 11, 4)) - 1.2), hexc("#2f8f3e", 0.7))
    c.paint(rot(lambda x, y: sd_circle(x, y, cx, cy, hh * 0.62)), hexc("#2f8f3e"))
    c.paint(rot(lambda x, y: sd_circle(x, y, cx, cy, hh * 0.62 - 4)), hexc("#c9f2a8"))
    c.paint(rot(lambda x, y: sd_round_rect(x, y, cx, cy, 3.2, hh * 0.42, 1.5)), hexc("#2f8f3e"))
    c.paint(rot(lambda x, y: sd_circle(x, y, cx - hw * 0.68, cy, 4)), hexc("#2f8f3e", 0.8))
    c.paint(rot(lambda x, y: sd_circle(x, y, cx + hw * 0.68, cy, 4)), hexc("#2f8f3e", 0.8))
    c.save(name)


def hand(name, size):
    """A hand pointing up with its index finger: the drag hint after PLAY."""
    c = Canvas(size, size)
    s = size

    def sd_hand(x, y):
        finger = sd_round_rect(x, y, s * 0.42, s * 0.34, s * 0.085, s * 0.24, s * 0.085)
        palm = sd_round_rect(x, y, s * 0.55, s * 0.70, s * 0.23, s * 0.21, s * 0.10)
        knuckles = min(sd_circle(x, y, s * 0.60, s * 0.50, s * 0.09), sd_circle(x, y, s * 0.73, s * 0.54, s * 0.08))
        thumb = sd_polygon(x, y, [(s * 0.20, s * 0.50), (s * 0.30, s * 0.45), (s * 0.42, s * 0.66),
                                  (s * 0.34, s * 0.76)]) - s * 0.05
        return min(finger, palm, knuckles, thumb)

    c.paint(lambda x, y: sd_hand(x - 4, y - 6) - 6, (0, 0, 0, 0.25))
    c.paint(lambda x, y: sd_hand(x, y) - 6, hexc("#27324a"))
    c.paint(lambda x, y: sd_hand(x, y), vgrad(hexc("#ffffff"), hexc("#dfe6f2"), s * 0.1, s * 0.9))
    c.save(name)


def main():
    os.makedirs(OUT, exist_ok=True)
    button("button_green.png", 600, 200, hexc("#7ee04f"), hexc("#3fb52a"), hexc("#2a7f1c"))
    button("button_orange.png", 600, 200, hexc("#ffc443"), hexc("#ff8f1f"), hexc("#c0620f"))
    button("button_blue.png", 600, 200, hexc("#5ab8ff"), hexc("#2a7de1"), hexc("#1b55a0"))
    panel("panel.png", 880, 900)
    ribbon("ribbon.png", 960, 240)
    star("star.png", 256, hexc("#ffe76a"), hexc("#ffb319"), hexc("#b86a05"))
    star("star_slot.png", 256, hexc("#c7cfdd"), hexc("#aeb8c9"), hexc("#8893a8"), gloss=False, shadow=False)
    stage("stage_todo.png", 96, hexc("#ffffff", 0.9), hexc("#b9c3d3"), hexc("#8e9ab0"))
    stage("stage_current.png", 96, hexc("#ffffff"), hexc("#ffc443"), hexc("#ff8f1f"))
    stage("stage_done.png", 96, hexc("#ffffff"), hexc("#7ee04f"), hexc("#3fb52a"))
    icon_play("icon_play.png", 96)
    icon_replay("icon_replay.png", 96)
    icon_video("icon_video.png", 96)
    badge_fail("badge_fail.png", 240)
    heart("heart.png", 240)
    spark("spark.png", 48)
    bar_frame("bar_frame.png", 720, 64)
    counter_pill("counter_pill.png", 380, 112)
    icon_note("icon_note.png", 116, 116)
    hand("hand.png", 200)


if __name__ == "__main__":
    main()
