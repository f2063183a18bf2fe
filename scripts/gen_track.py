#!/usr/bin/env python3
"""Writes the track content: data/track/segments/*.json, data/track/airborne.json,
data/track/scenes.json and the obstacle board data/scenes/board_obstacles.json.

Every segment is a low-poly piece of railway 30 units long with three lanes
(x = -5, 0, 5), built from boxes, cylinders and extruded outlines in one bright
palette per district. Run it again after changing it; the output is committed.
`--out DIR` writes the same files under DIR instead of data/ (tests/scripts compares such
a copy with the committed files).
"""
import argparse
import json
import os

import track_models

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
LANES = [-5, 0, 5]
LEN = 30.0
# Every flight (rocket, trampoline, cable ride, head start) rises to this height, and the
# airborne coin lines are laid at it: one number, so the lines always meet the hero.
FLIGHT_HEIGHT = 20.0
# Pickups float this far above what the hero stands on (the ground rows at y = 1.0, the
# airborne ones 1.0 above the flight height), at the height of his body.
ITEM_LIFT = 1.0
# Chance in percent that the golden gate into the bonus road stands on its piece of track.
GATE_PERCENT = 35

PALETTES = {
    "harbour": dict(ground="#6fcf6a", bed="#c9b48a", rail="#8a94a6", sleeper="#8b5a3c",
                    walls=["#ff8a5c", "#ffd166", "#5cc8ff", "#f4f1de", "#ef6f9a"], roof="#d1495b",
                    fence="#ff5d5d", stripe="#ffffff", train=["#2e86de", "#10ac84", "#f368e0"],
                    window="#dff6ff", prop="#3aa655", accent="#ffb020", water="#3ec1ff"),
    "market": dict(ground="#8e7cc3", bed="#b9a7d9", rail="#9aa3b5", sleeper="#6b4b8a",
                   walls=["#ff6fb5", "#6ff7ff", "#ffe66f", "#9dff6f", "#ff9f43"], roof="#5f27cd",
                   fence="#feca57", stripe="#222f3e", train=["#ee5253", "#0abde3", "#ff9ff3"],
                   window="#fffbe0", prop="#48dbfb", accent="#ff6b6b", water="#54a0ff"),
    "canyon": dict(ground="#f0a35e", bed="#e8c38f", rail="#7f8c8d", sleeper="#7a4a2a",
                   walls=["#d35400", "#e67e22", "#f5cd79", "#c0392b", "#f8c291"], roof="#6d4c41",
                   fence="#27ae60", stripe="#fdfdfd", train=["#8e44ad", "#16a085", "#e1b12c"],
                   window="#ffeaa7", prop="#2ecc71", accent="#e84118", water="#00cec9"),
    "bonus": dict(ground="#ffe45c", bed="#fff3b0", rail="#ffc300", sleeper="#ff9e00",
                  walls=["#ffd6ff", "#caffbf", "#9bf6ff", "#ffc6ff", "#fdffb6"], roof="#ffadad",
                  fence="#ff595e", stripe="#ffffff", train=["#ff595e"], window="#ffffff",
                  prop="#8ac926", accent="#ff924c", water="#a0c4ff"),
}


# Each scene's sky, haze, sun, fog and ambient light (data/style/README.md). The fog is
# complete before the far end of the segments on show (4 x 30 units, the rearmost up to
# 30 behind the runner, the camera 9 behind him: never nearer than 84 units; the fog is complete 8 units short of that), so a new
# segment is laid inside the haze and fades in.
FOG_START, FOG_END = 32.0, 76.0
LOOKS = {
    "harbour": dict(skyTop="#3d9cf0", skyHorizon="#a9d8fb", hazeColor="#f3dcc0", hazeHeight=0.06,
                    sunElevation=7, sunAzimuth=8, sunColor="#fff2c4", sunSize=2.4, sunGlow=0.3,
                    ambientSky="#7f8fae", ambientGround="#5c5046"),
    "market": dict(skyTop="#5b4bc4", skyHorizon="#ff9fc0", hazeColor="#ffc9a0", hazeHeight=0.11,
                   sunElevation=5, sunAzimuth=-9, sunColor="#ffc46b", sunSize=2.2, sunGlow=0.35,
                   ambientSky="#8a78ad", ambientGround="#5e4458"),
    "canyon": dict(skyTop="#2f86e0", skyHorizon="#ffcf8f", hazeColor="#f7cf9a", hazeHeight=0.07,
                   sunElevation=8, sunAzimuth=10, sunColor="#fff0c0", sunSize=2.2, sunGlow=0.3,
                   ambientSky="#8a8aa0", ambientGround="#654a38"),
    "bonus": dict(skyTop="#4fb0ff", skyHorizon="#fff1b8", hazeColor="#fff8de", hazeHeight=0.12,
                  sunElevation=8, sunAzimuth=0, sunColor="#ffffff", sunSize=2.4, sunGlow=0.4,
                  ambientSky="#9a9eb4", ambientGround="#6c5e4a"),
}


def look(district):
    out = {"sky": True, "fog": True, "fogStart": FOG_START, "fogEnd": FOG_END}
    out.update(LOOKS[district])
    out["fogColor"] = out["hazeColor"]  # for cameras that draw no sky
    return out


def mesh_box(size, color, emission=None):
    m = {"color": color}
    if emission:
        m["emission"] = emission
    return {"type": "MeshRenderer", "mesh": {"shape": "box", "size": size}, "material": m}


def obj(name, pos=None, comps=None, children=None, layer=None, rot=None, active=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if layer:
        o["layer"] = layer
    if pos is not None:
        o["position"] = pos
    if rot is not None:
        o["rotation"] = rot
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def solid(name, pos, size, color, layer="QZR-Terrain", rot=None, extra=None):
    comps = [mesh_box(size, color), {"type": "BoxCollider", "size": size}]
    if extra:
        comps += extra
    return obj(name, pos, comps, layer=layer, rot=rot)


UNIT = {
    "box": {"shape": "box", "size": [1, 1, 1]},
    "cylinder": {"shape": "cylinder", "radius": 0.5, "height": 1, "sides": 8, "flat": True},
    "sphere": {"shape": "sphere", "radius": 0.5, "sides": 8, "rings": 5},
    "rock": {"shape": "sphere", "radius": 0.5, "sides": 6, "rings": 3},
}


def prop(name, pos, size, color, shape="box", emission=None, rot=None):
    """A piece of scenery: one unit mesh stretched by its scale, so every piece of one
    shape and colour in view is drawn in a single batch."""
    m = {"color": color}
    if emission:
        m["emission"] = emission
    o = obj(name, pos, [{"type": "MeshRenderer", "mesh": UNIT[shape], "material": m}], rot=rot)
    o["scale"] = size
    return o


class Segment:
    """One template: the root with its TerrainInformation and the standard holders."""

    def __init__(self, code, district, length=LEN, alts=None, percent=0, menu=True):
        self.code, self.p, self.length = code, PALETTES[district], length
        self.district = district
        self.info = {"type": "TerrainInformation", "codeTerrain": code, "lengthTerrain": length,
                     "supportMenu": menu}
        if alts:
            self.info["listTerrainRan"] = alts
            self.info["percentRan"] = percent
        self.track, self.two_side, self.displays, self.insteads = [], [], [], []
        self.coin_rows, self.coin_insteads = [], []
        self.ground = True
        self.bridge = False
        self.traps = 0  # percent chance that a lane tile of the bonus road gives way

    def ref(self, *path):
        return "@" + "/".join((self.code,) + path)

    # --- ground and rails -------------------------------------------------------
    def build_track(self):
        p, L = self.p, self.length
        if self.bridge:
            self.track.append(solid("Deck", [0, -0.3, 0], [16, 0.6, L], p["bed"]))
            self.track.append(obj("Water", [0, -6, 0], [mesh_box([60, 0.2, L], p["water"])]))
            for x in (-8.2, 8.2):
                self.track.append(solid("Railing", [x, 0.6, 0], [0.3, 1.2, L], p["accent"],
                                        extra=[{"type": "BarrierInformation", "isWallLeft": x > 0,
                                                "isWallRight": x < 0, "neverDestroy": True}]))
            for z in (-L / 2 + 3, L / 2 - 3):
                for x in (-7, 7):
                    self.track.append(obj("Pier", [x, -3.3, z], [
                        {"type": "MeshRenderer", "mesh": {"shape": "cylinder", "radius": 0.9,
                                                          "height": 6, "sides": 8, "flat": True},
                         "material": {"color": p["bed"]}}]))
        elif self.traps:
            # Lane tiles over a drop: each dips under the hero, springs back, may fall away.
            for x in (-13.75, 13.75):
                self.track.append(solid("Ground", [x, -0.3, 0], [12.5, 0.6, L], p["ground"]))
            n = 3
            for x in LANES:
                for i in range(n):
                    z = -L / 2 + (i + 0.5) * L / n
                    tile = solid("Tile", [x, -0.3, z], [4.9, 0.6, L / n - 0.1],
                                 p["bed"] if (i + x // 5) % 2 else p["accent"],
                                 # A shallow dip (0.5 units): a deeper one drops a runner
                                 # at full speed below the next tile's top.
                                 extra=[{"type": "BonusRoadDown", "percentPlay": self.traps,
                                         "speedDownStart": 2.5, "speedDownEnd": 1.25}])
                    self.track.append(tile)
        else:
            self.track.append(solid("Ground", [0, -0.3, 0], [40, 0.6, L], p["ground"]))
            self.track.append(obj("Bed", [0, 0.02, 0], [mesh_box([15.5, 0.04, L], p["bed"])]))
        for x in LANES:
            for dx in (-0.75, 0.75):
                self.track.append(obj("Rail", [x + dx, 0.12, 0], [mesh_box([0.16, 0.2, L], p["rail"])]))
            n = int(L // 3.75)
            for i in range(n):
                z = -L / 2 + (i + 0.5) * L / n
                self.track.append(obj("Sleeper", [x, 0.05, z], [mesh_box([2.4, 0.1, 0.5], p["sleeper"])]))

    # --- scenery on both sides ----------------------------------------------------
    def buildings(self, seed):
        {"harbour": self.harbour_side, "market": self.market_side,
         "canyon": self.canyon_side}[self.district](seed)

    def houses(self, side, seed, x0=13.0, height=(5, 9)):
        p, L = self.p, self.length
        walls = p["walls"]
        z = -L / 2 + 4
        i = seed
        while z < L / 2 - 3:
            w = 5 + (i * 7) % 4
            h = height[0] + (i * 11) % height[1]
            x = side * (x0 + w / 2)
            color = walls[(i + (side > 0)) % len(walls)]
            self.two_side += [
                prop("House", [x, h / 2, z], [w, h, 5], color),
                prop("Roof", [x, h + 0.4, z], [w + 0.6, 0.8, 5.6], p["roof"]),
                prop("Windows", [x - side * (w / 2 + 0.02), h / 2 + 0.5, z], [0.05, h * 0.55, 3.6],
                     p["window"], emission=[0.15, 0.15, 0.1])]
            z += 7
            i += 1

    def lamp(self, x, z):
        p = self.p
        self.two_side += [prop("Lamp", [x, 2.2, z], [0.24, 4.4, 0.24], p["rail"], shape="cylinder"),
                          prop("Bulb", [x, 4.5, z], [0.7, 0.7, 0.7], p["accent"], shape="sphere",
                               emission=[0.8, 0.6, 0.2])]

    def tree(self, x, z, size=1.0):
        p = self.p
        self.two_side += [prop("Tree", [x, 1.2 * size, z], [0.5 * size, 2.4 * size, 0.5 * size], p["sleeper"],
                               shape="cylinder"),
                          prop("Crown", [x, 3.2 * size, z], [2.8 * size, 2.6 * size, 2.8 * size], p["prop"],
                               shape="sphere")]

    def harbour_side(self, seed):
        """Houses on the town side; on the sea side a quay, moored boats and cranes."""
        p, L = self.p, self.length
        town, sea = -1, 1
        self.houses(town, seed)
        self.lamp(town * 9.5, -L / 4)
        self.tree(town * 10.5, L / 4)
        self.two_side += [prop("Quay", [sea * 9.6, 0.25, 0], [1.2, 0.5, L], p["bed"]),
                          prop("Sea", [sea * 26, 0.04, 0], [32, 0.1, L], p["water"])]
        for k, z in enumerate((-L / 3, L / 6)):
            hull = p["train"][(seed + k) % len(p["train"])]
            x = sea * (15 + 3 * ((seed + k) % 2))
            self.two_side += [prop("Hull", [x, 0.6, z], [3.2, 1.2, 7.5], hull),
                              prop("Deck", [x, 1.25, z], [3.4, 0.15, 7.8], p["stripe"]),
                              prop("Cabin", [x, 2.0, z - 1.2], [2.2, 1.4, 2.6], p["walls"][3]),
                              prop("Mast", [x, 4.0, z + 1.5], [0.2, 5.5, 0.2], p["rail"], shape="cylinder")]
            self.two_side.append(prop("Bollard", [sea * 9.6, 0.8, z], [0.4, 0.6, 0.4], p["sleeper"],
                                      shape="cylinder"))
        if seed % 3 == 0:
            # A harbour crane over the quay: two legs, a cab and a long boom out to sea.
            x = sea * 12.5
            self.two_side += [prop("CraneLeg", [x - 1.2, 5, 4], [0.5, 10, 0.5], p["accent"]),
                              prop("CraneLeg", [x + 1.2, 5, 4], [0.5, 10, 0.5], p["accent"]),
                              prop("CraneCab", [x, 10.6, 4], [3.2, 1.6, 2.2], p["accent"]),
                              prop("CraneBoom", [x + sea * 6, 11.6, 4], [14, 0.5, 0.6], p["accent"])]

    def market_side(self, seed):
        """Stalls under striped awnings in front of tall painted houses, lanterns on strings."""
        p, L = self.p, self.length
        walls = p["walls"]
        for side in (-1, 1):
            self.houses(side, seed + (side > 0), x0=15.0, height=(7, 10))
            for k in range(3):
                z = -L / 2 + 5 + k * 10
                col = walls[(seed + k + (side > 0)) % len(walls)]
                x = side * 11
                self.two_side += [prop("Stall", [x, 0.6, z], [2.6, 1.2, 6], p["roof"]),
                                  prop("Goods", [x, 1.35, z], [2.0, 0.3, 5.2], col),
                                  prop("Awning", [x - side * 0.3, 3.0, z], [3.4, 0.18, 6.4], col,
                                       rot=[0, 0, side * 14]),
                                  prop("AwningStripe", [x - side * 0.3, 3.1, z], [3.45, 0.2, 1.2], p["stripe"],
                                       rot=[0, 0, side * 14])]
                self.two_side.append(prop("Pole", [x - side * 1.9, 1.6, z - 3], [0.16, 3.2, 0.16], p["rail"],
                                          shape="cylinder"))
            # A string of paper lanterns above the stalls.
            for k in range(6):
                z = -L / 2 + 2.5 + k * 5
                self.two_side.append(prop("Lantern", [side * 9.2, 4.6 + 0.3 * (k % 2), z], [0.6, 0.8, 0.6],
                                          walls[(k + seed) % len(walls)], shape="sphere",
                                          emission=[0.55, 0.4, 0.25]))
            self.two_side.append(prop("LanternWire", [side * 9.2, 4.95, 0], [0.05, 0.05, L], p["stripe"]))

    def canyon_side(self, seed):
        """Sandstone mesas, boulders and cacti: no houses out here."""
        p, L = self.p, self.length
        walls = p["walls"]
        for side in (-1, 1):
            z = -L / 2 + 5
            i = seed + (side > 0)
            while z < L / 2:
                w = 7 + (i * 5) % 5
                h = 8 + (i * 7) % 10
                x = side * (16 + w / 2 + (i % 2) * 3)
                c = walls[i % len(walls)]
                self.two_side += [prop("Mesa", [x, h / 2, z], [w, h, 8], c),
                                  prop("MesaCap", [x, h + 0.5, z], [w + 1.2, 1.0, 9], walls[(i + 2) % len(walls)]),
                                  prop("MesaFoot", [x - side * 0.5, 1.0, z], [w + 2.5, 2.0, 9.5],
                                       walls[(i + 3) % len(walls)])]
                z += 10
                i += 1
            for k in range(2):
                z = -L / 3 + k * L / 2 + side * 2
                size = 1.6 + ((seed + k) % 3) * 0.6
                self.two_side.append(prop("Boulder", [side * (10.5 + k), size * 0.35, z], [size * 1.3, size, size],
                                          walls[(seed + k + 1) % len(walls)], shape="rock",
                                          rot=[0, 30 * (seed + k), 0]))
            # A cactus with two arms.
            x, z = side * 9.6, (L / 4) * (1 if (seed + (side > 0)) % 2 else -1)
            green = p["prop"]
            self.two_side += [prop("Cactus", [x, 1.5, z], [0.7, 3.0, 0.7], green, shape="cylinder"),
                              prop("CactusArm", [x + 0.6, 1.9, z], [0.6, 0.3, 0.3], green),
                              prop("CactusArm", [x + 0.85, 2.4, z], [0.4, 1.1, 0.4], green, shape="cylinder"),
                              prop("CactusArm", [x - 0.55, 1.4, z], [0.5, 0.3, 0.3], green),
                              prop("CactusArm", [x - 0.75, 1.8, z], [0.35, 0.9, 0.35], green, shape="cylinder")]

    # --- barriers -----------------------------------------------------------------
    def barrier(self, name, x, z, size, color, y=None, length=None, percent=100, other=None,
                speed=0.0, kind="normal", falling="back", extra_children=None, ski=False, horn=False,
                body_mesh=True):
        y = size[1] / 2 if y is None else y
        gbc = {"type": "GameBarrierController", "lengthBarrier": length if length is not None else size[2],
               "percentShow": percent}
        if other:
            gbc["objectOther"] = other
        if speed:
            gbc["speedMove"] = speed
        if horn:
            gbc["audioHorn"] = "audioHorn"
            gbc["percentPlay"] = 85
        looks = [mesh_box(size, color)] if body_mesh else []
        body = obj("Body", [0, 0, 0], looks + [{"type": "BoxCollider", "size": size},
                                       {"type": "BarrierInformation", "typeBarrier": kind,
                                        "typeFalling": falling, "supportSkis": ski,
                                        "parentBarrier": self.ref("Displays", name)}],
                   layer="QZR-Barrier")
        self.displays.append(obj(name, [x, y, z], [gbc], [body] + (extra_children or [])))

    def low_fence(self, name, x, z, **kw):
        p = self.p
        size = [2.8, 1.1, 0.3]
        self.barrier(name, x, z, size, p["fence"], length=1.0, extra_children=track_models.jump_fence(size),
                     falling="front", **kw)

    def overhead(self, name, x, z, **kw):
        p = self.p
        size = [2.9, 0.9, 0.35]
        self.barrier(name, x, z, size, p["fence"], y=2.9, length=1.0,
                     extra_children=track_models.roll_bar(size, p["rail"]), kind="alwaysFall", **kw)

    def train(self, name, x, z, length=20.0, color=0, speed=0.0, percent=100, other=None):
        p = self.p
        c = p["train"][color % len(p["train"])]
        kids = [obj("Roof", [0, 1.95, 0], [mesh_box([2.6, 0.3, length - 0.4], p["stripe"]),
                                            {"type": "BoxCollider", "size": [2.6, 0.3, length - 0.4]}],
                    layer="QZR-Terrain")]
        kids += track_models.train_cars(length, c, p["window"], p["stripe"], moving=bool(speed))
        if speed:
            kids.append(obj("Lights", [0, -1.05, -length / 2 - 0.12], [
                mesh_box([2.4, 0.3, 0.06], "#fff6a0", emission=[1.0, 0.9, 0.4])], active=False))
        # Train sides carry a hoverboard; a moving train honks at a hero in its lane.
        self.barrier(name, x, z, [2.8, 3.6, length], c, y=1.9, length=length, speed=speed, percent=percent,
                     other=other, extra_children=kids, ski=True, horn=bool(speed), body_mesh=False)
        if speed:
            self.displays[-1]["components"][0]["listLights"] = self.ref("Displays", name, "Lights")

    def divider(self, name, x, z, length=22.0):
        """A low concrete wall between two lanes; the hoverboard rides along it."""
        p = self.p
        cap = [obj("Cap", [0, 0.85, 0], [mesh_box([0.9, 0.15, length], p["stripe"])])]
        self.barrier(name, x, z, [0.7, 1.6, length], p["rail"], length=length, ski=True,
                     extra_children=cap)

    def ramp(self, name, x, z, length=8.0, height=3.6):
        p = self.p
        angle = -57.2958 * __import__("math").atan2(height, length)
        slope = (length ** 2 + height ** 2) ** 0.5
        kids = [obj("Wedge", [0, -height / 2, 0], [
            {"type": "MeshRenderer", "mesh": {"shape": "extrude", "depth": 2.8,
                                              "outline": [[-length / 2, 0], [length / 2, 0], [length / 2, height]]},
             "material": {"color": p["accent"]}}], rot=[0, -90, 0]),
            # The walking surface is the top face; the box reaches 2 units below it so a
            # hero moving more than a unit per physics step at top speed cannot pass through.
            obj("Slope", [0, 0, 0], [{"type": "BoxCollider", "size": [2.8, 2.0, slope], "center": [0, -0.9, 0]}],
                layer="QZR-Terrain", rot=[angle, 0, 0])]
        gbc = {"type": "GameBarrierController", "lengthBarrier": length, "percentShow": 100}
        self.displays.append(obj(name, [x, height / 2, z], [gbc], kids))

    # --- pickups ------------------------------------------------------------------
    def coin(self, name, pos, other_holder=None):
        c = {"type": "ItemInformation", "typeItem": "coin"}
        return obj(name, pos, [c, {"type": "SphereCollider", "radius": 0.7, "isTrigger": True}],
                   [obj("Mesh", [0, 0, 0], children=[
                       obj("Face", [0, 0, 0], [{"type": "MeshRenderer",
                                                "mesh": {"shape": "cylinder", "radius": 0.55, "height": 0.14,
                                                         "sides": 10, "flat": True},
                                                "material": {"color": "#ffd23c", "emission": [0.35, 0.25, 0.0]}}],
                           rot=[90, 0, 0])])], layer="QZR-Item")

    def coin_row(self, lane_x, z0, count=5, y=1.0, step=3.0, holder="CoinDisplays", rise=0.0):
        rows = self.coin_rows if holder == "CoinDisplays" else self.coin_insteads
        name = "Row%d" % len(rows)
        coins = []
        for i in range(count):
            coin = self.coin("Coin%d" % i, [0, 0, i * step])
            coin["components"][0]["meshShow"] = self.ref(holder, name, "Coin%d" % i, "Mesh")
            coin["position"] = [0, i * rise, i * step]
            coins.append(coin)
        rows.append(obj(name, [lane_x, y, z0], children=coins))

    def coins_instead(self, name, lane_x, z0, count=4):
        """A holder of coins that stands in where a barrier does not show."""
        coins = []
        for i in range(count):
            coin = self.coin("Coin%d" % i, [0, 0, i * 2.5])
            coin["components"][0]["meshShow"] = self.ref("Insteads", name, "Coin%d" % i, "Mesh")
            coins.append(coin)
        self.insteads.append(obj(name, [lane_x, 1.0, z0], children=coins))
        return self.ref("Insteads", name)

    def pickup(self, name, kind, x, z, color, percent=100, other=None, high=False, y=1.2, model=None):
        c = {"type": "ItemInformation", "typeItem": kind, "percentShow": percent, "heightItem": high,
             "meshShow": self.ref("Displays", name, "Mesh"), "speedRotate": 90}
        if other:
            c["objectOther"] = other
        if model is None:
            model = track_models.pickup_model(kind, color)
        if model is not None:
            mesh = obj("Mesh", [0, 0, 0], children=model)
        else:
            mesh = obj("Mesh", [0, 0, 0], [{"type": "MeshRenderer",
                                            "mesh": {"shape": "roundedBox", "size": [1.1, 1.1, 1.1],
                                                     "radius": 0.25},
                                            "material": {"color": color, "emission": [0.3, 0.3, 0.3]}}])
        self.displays.append(obj(name, [x, y, z], [c, {"type": "SphereCollider", "radius": 0.9,
                                                       "isTrigger": True}],
                                 [mesh], layer="QZR-Item"))

    def balloon_model(self, color):
        p = self.p
        return track_models.balloon(color, p["stripe"], p["sleeper"], p["rail"], p["accent"])

    def trigger(self, name, kind, z):
        self.displays.append(obj(name, [0, 2, z], [{"type": "ItemInformation", "typeItem": kind},
                                                   {"type": "BoxCollider", "size": [16, 4, 1], "isTrigger": True}],
                                 layer="QZR-Item"))

    def bonus_gate(self, name, z, percent, other=None):
        """A golden arch over all three lanes; running through it jumps into the bonus road."""
        p = self.p
        gold, glow = "#ffd23c", [0.8, 0.6, 0.1]
        kids = [obj("PillarL", [-8.4, 3.5, 0], [mesh_box([0.9, 9, 0.9], gold, emission=glow)]),
                obj("PillarR", [8.4, 3.5, 0], [mesh_box([0.9, 9, 0.9], gold, emission=glow)]),
                obj("Beam", [0, 8.4, 0], [mesh_box([17.7, 1.0, 1.0], gold, emission=glow)]),
                obj("Sign", [0, 7.2, -0.1], [mesh_box([6, 1.4, 0.3], p["accent"], emission=[0.6, 0.3, 0.1])])]
        c = {"type": "ItemInformation", "typeItem": "roadBonus", "percentShow": percent, "speedRotate": 0}
        if other:
            c["objectOther"] = other
        # The trigger reaches from the ground to above a jump, so a jumping hero goes in too.
        self.displays.append(obj(name, [0, 2, z], [c, {"type": "BoxCollider", "size": [16, 10, 1.5],
                                                         "center": [0, 3, 0], "isTrigger": True}],
                                 kids, layer="QZR-Item"))

    # --- special structures ---------------------------------------------------------
    def tunnel(self):
        p, L = self.p, self.length
        # The roof stops short inside the portals: an end face in the portal's front face
        # would fight it for the same pixels.
        self.track.append(solid("TunnelRoof", [0, 7.4, 0], [17, 0.8, L - 0.4], p["roof"]))
        for x in (-8.3, 8.3):
            self.track.append(solid("TunnelWall", [x, 3.5, 0], [0.6, 7, L], p["walls"][2],
                                    extra=[{"type": "BarrierInformation", "isWallLeft": x > 0,
                                            "isWallRight": x < 0, "neverDestroy": True}]))
        for z in (-L / 2 + 0.6, L / 2 - 0.6):
            self.track.append(obj("Portal", [0, 7.9, z], [mesh_box([18.4, 1.6, 1.2], p["accent"])]))
        for i in range(4):
            self.track.append(obj("Lamp", [0, 6.9, -L / 2 + (i + 0.5) * L / 4],
                                  [mesh_box([10, 0.15, 0.5], "#fff8d0", emission=[0.9, 0.9, 0.7])]))

    def platform(self, x_center):
        p, L = self.p, self.length
        self.track.append(solid("Platform", [x_center, 0.5, 0], [2.2, 1.0, L - 4], p["bed"]))
        self.track.append(obj("Canopy", [x_center, 5.0, 0], [mesh_box([2.6, 0.25, L - 8], p["roof"])],
                              [obj("Post", [0, -2.25, z], [mesh_box([0.25, 4.5, 0.25], p["rail"])])
                               for z in (-L / 2 + 6, 0, L / 2 - 6)]))

    # --- output ---------------------------------------------------------------------
    def json(self):
        self.build_track()
        info = dict(self.info)
        info["containDisplays"] = self.ref("Displays")
        info["containInsteads"] = self.ref("Insteads")
        info["coinDisplays"] = self.ref("CoinDisplays")
        info["coinInsteads"] = self.ref("CoinInsteads")
        info["objectTwoSide"] = self.ref("TwoSide")
        return obj(self.code, [0, 0, 0], [info], [
            obj("Track", children=self.track),
            obj("TwoSide", children=self.two_side),
            obj("Displays", children=self.displays),
            obj("Insteads", children=self.insteads),
            obj("CoinDisplays", children=self.coin_rows),
            obj("CoinInsteads", children=self.coin_insteads),
        ])


# Lanes a, b, c of the later layouts, per district.
LANE_ORDER = {"A": (-5, 0, 5), "B": (5, -5, 0), "C": (0, 5, -5)}


def district(letter, name, seed):
    """The ten pieces of one district and their variants."""
    P = PALETTES[name]
    segs = []

    def seg(code, **kw):
        s = Segment(letter + code, name, **kw)
        s.buildings(seed + len(segs))
        segs.append(s)
        return s

    L = letter
    s = seg("00")                                 # open track, a coin row in the middle
    s.coin_row(0, -6, 5)

    s = seg("01", alts=[L + "01b", L + "01c"], percent=50)   # low fences to jump
    s.low_fence("FenceL", -5, 2, percent=70, other=s.coins_instead("CoinsL", -5, -1))
    s.low_fence("FenceM", 0, 2)
    s.coin_row(5, -8, 6)
    s = seg("01b")
    s.low_fence("FenceM", 0, -4)
    s.low_fence("FenceR", 5, 6)
    s.coin_row(-5, -10, 6)
    s = seg("01c")
    for i, x in enumerate(LANES):
        s.low_fence("Fence%d" % i, x, 4, percent=100 if x != 0 else 60)
    s.coin_row(0, 4.0, 3, y=2.6, step=1.5)

    s = seg("02", alts=[L + "02b"], percent=40)   # overhead bars to roll under
    s.overhead("GateL", -5, 0)
    s.overhead("GateM", 0, 0, percent=80, other=s.coins_instead("CoinsM", 0, -2))
    s.coin_row(5, -9, 6, y=0.8)
    s = seg("02b")
    s.overhead("GateM", 0, -6)
    s.overhead("GateR", 5, 6)
    s.low_fence("FenceL", -5, 6)
    s.coin_row(-5, -12, 8, y=0.8)

    s = seg("03", alts=[L + "03b"], percent=50)   # a standing train
    s.train("TrainL", -5, 0, color=0)
    s.coin_row(0, -10, 7)
    s.pickup("Magnet", "magnet", 5, 5, "#ff3b3b", percent=25,
             other=s.coins_instead("CoinsR", 5, 3, count=3))
    s = seg("03b")
    s.train("TrainL", -5, 0, color=1)
    s.train("TrainR", 5, 3, color=2)
    s.coin_row(0, -12, 8)

    s = seg("04")                                 # ramp up onto a train roof
    s.ramp("Ramp", 0, -8, length=12.0, height=4.0)
    s.train("TrainM", 0, 8, length=20, color=1)
    s.coin_row(0, -13, 4, y=1.0, step=2.0, rise=0.9)
    s.coin_row(0, -4, 6, y=4.6)
    s.low_fence("FenceL", -5, 8)

    s = seg("05", menu=False)                     # tunnel
    s.tunnel()
    s.trigger("TunnelStart", "startTunner", -14)
    s.trigger("TunnelEnd", "endTunner", 14)
    s.low_fence("FenceR", 5, -2)
    s.coin_row(-5, -10, 8)

    s = seg("06")                                 # bridge over the water
    s.bridge = True
    s.two_side = []
    s.coin_row(-5, -12, 9)
    s.overhead("GateR", 5, 4)

    s = seg("07")                                 # station platforms between the lanes
    s.platform(-2.5)
    s.platform(2.5)
    s.train("TrainR", 5, 0, color=2, percent=60)
    s.coin_row(0, -10, 8)
    s.pickup("Key", "key", -5, 6, "#3ec1ff", percent=20)

    s = seg("08", alts=[L + "08b"], percent=35)   # an oncoming train
    s.train("Oncoming", 0, 10, length=16, color=0, speed=-0.3)
    s.coin_row(-5, -8, 6)
    s.pickup("Sneaker", "sneaker", 5, 0, "#7bed9f", percent=30)
    s = seg("08b")
    s.train("Oncoming", 5, 10, length=16, color=2, speed=-0.35)
    s.low_fence("FenceM", 0, -2)
    s.coin_row(-5, -8, 6)

    s = seg("09")                                 # fence, bar and a jetpack
    s.low_fence("FenceL", -5, -6)
    s.overhead("GateM", 0, 4)
    s.pickup("Jetpack", "jetpack", 5, 0, "#a29bfe", percent=20,
             other=s.coins_instead("CoinsR", 5, -2, count=3))
    s.pickup("Box", "mysteryBox", -5, 8, "#fd79a8", percent=15)
    s.coin_row(5, -12, 4)

    s = seg("10")                                 # a wall between the lanes, a trampoline
    s.divider("WallL", -2.5, 0)
    s.coin_row(-5, -12, 8)
    s.coin_row(0, -6, 5, y=1.0)
    s.pickup("Trampoline", "trampoline", 5, -4, "#00d2d3", percent=15,
             other=s.coins_instead("CoinsT", 5, -6, count=4))
    s.pickup("XPoint", "xpoint", 0, 10, "#feca57", percent=20)
    s.low_fence("FenceR", 5, 10)

    s = seg("11", alts=[L + "11b"], percent=40)   # a station of rare goods
    s.train("TrainR", 5, 2, color=1)
    s.coin_row(0, -12, 6)
    s.pickup("Hoverboard", "hoverboard", -5, -8, "#54a0ff", percent=20)
    s.pickup("Balloon", "balloon", 0, 8, "#ff6b6b", percent=8,
             other=s.coins_instead("CoinsB", 0, 6, count=3), model=s.balloon_model("#ff6b6b"))
    s.pickup("Mission", "missions", -5, 4, "#c8d6e5", percent=60)
    s.pickup("Letter", "challenge", -5, 12, "#ff9ff3", percent=50)
    s = seg("11b")
    s.overhead("GateL", -5, -4)
    s.coin_row(0, -12, 8)
    s.pickup("Cable", "hoverbike", 5, -6, "#1dd1a1", percent=12,
             other=s.coins_instead("CoinsC", 5, -8, count=3))
    s.pickup("HeadStart", "headStart", 0, 8, "#5f27cd", percent=6)
    s.pickup("Booster", "scoreBooster", 5, 10, "#ff9f43", percent=8)
    s.pickup("Letter", "challenge", -5, 10, "#ff9ff3", percent=50)

    s = seg("12")                                 # the golden gate into the bonus road
    s.bonus_gate("Gate", 2, GATE_PERCENT)
    s.coin_row(0, -12, 4)
    s.coin_row(0, 6, 4)

    # The later pieces of a district. Each layout names its lanes a, b, c; every district
    # assigns them differently, so the same layout puts its barriers and its power-up in
    # other lanes from one district to the next.
    a, b, c = LANE_ORDER[letter]
    m = lambda x: x / 2 if x else (2.5 if a < 0 else -2.5)  # between lane x and its neighbour

    s = seg("13")                                 # staggered fences, a magnet at the end
    s.low_fence("FenceA", a, -8)
    s.low_fence("FenceB", b, 0)
    s.low_fence("FenceC", c, 8, percent=70, other=s.coins_instead("CoinsC", c, 5, count=3))
    s.coin_row(c, -12, 5)
    s.coin_row(a, 0, 5)
    s.pickup("Magnet", "magnet", b, 12, "#ff3b3b", percent=25)

    s = seg("14")                                 # two standing trains, sneakers in the gap
    s.train("TrainA", a, -2, color=0)
    s.train("TrainB", b, 4, color=2)
    s.coin_row(c, -12, 8)
    s.pickup("Sneaker", "sneaker", c, 12, "#7bed9f", percent=30)

    s = seg("15")                                 # bars to roll under, a multiplier
    s.overhead("GateA", a, -6)
    s.overhead("GateB", b, -6)
    s.low_fence("FenceC", c, 4)
    s.coin_row(a, -12, 4, y=0.8)
    s.coin_row(b, 0, 6)
    s.pickup("XPoint", "xpoint", c, 12, "#feca57", percent=20)

    s = seg("16")                                 # up a ramp and along a roof; a key below
    s.ramp("Ramp", a, -8, length=12.0, height=4.0)
    s.train("TrainA", a, 7, length=18, color=1)
    s.coin_row(a, -13, 4, y=1.0, step=2.0, rise=0.9)
    s.coin_row(a, -3, 6, y=4.6)
    s.low_fence("FenceC", c, 2)
    s.pickup("Key", "key", b, 10, "#3ec1ff", percent=20)

    s = seg("17")                                 # walls between the lanes, a trampoline
    s.divider("WallAB", m(a) if a else m(b), -2)
    s.coin_row(b, -12, 8)
    s.coin_row(c, -4, 5)
    s.pickup("Trampoline", "trampoline", a, 6, "#00d2d3", percent=15,
             other=s.coins_instead("CoinsT", a, 4, count=4))
    s.overhead("GateC", c, 10)

    s = seg("18", alts=[L + "18b"], percent=40)   # an oncoming train, a hoverboard aside
    s.train("Oncoming", b, 12, length=16, color=1, speed=-0.3)
    s.low_fence("FenceA", a, -4)
    s.coin_row(c, -10, 7)
    s.pickup("Hoverboard", "hoverboard", c, 10, "#54a0ff", percent=20)
    s = seg("18b")
    s.train("Oncoming", c, 12, length=16, color=0, speed=-0.35)
    s.overhead("GateB", b, -2)
    s.coin_row(a, -10, 7)
    s.pickup("Jetpack", "jetpack", a, 10, "#a29bfe", percent=15)

    s = seg("19")                                 # a station: platforms, a box, a letter
    s.platform(m(a) if a else m(b))
    s.train("TrainC", c, 0, color=2, percent=70)
    s.coin_row(b, -10, 8)
    s.pickup("Box", "mysteryBox", a, 6, "#fd79a8", percent=15)
    s.pickup("Letter", "challenge", b, 12, "#ff9ff3", percent=50)

    s = seg("20")                                 # a breather: coins weaving over the lanes
    s.coin_row(a, -13, 4)
    s.coin_row(b, -3, 4)
    s.coin_row(c, 7, 3)
    s.pickup("Mission", "missions", a, 8, "#c8d6e5", percent=60)
    return segs


def bonus():
    segs = []

    def seg(code, **kw):
        s = Segment("D" + code, "bonus", **kw)
        segs.append(s)
        return s

    s = seg("00")                                  # the road starts (entered through a city gate)
    s.coin_row(0, -6, 8)
    for code, lanes in (("01", (-5, 5)), ("02", (0,)), ("03", (-5, 0, 5))):
        s = seg(code)
        s.traps = 30
        for x in lanes:
            s.coin_row(x, -13, 9, y=1.0 + 0.6 * (x == 0))
        s.pickup("Chest", "boxBonus", [0, -5, 5][len(lanes) % 3], 8, "#ffb703", percent=30)
    s = seg("04")                                  # gate back to the city
    s.trigger("Gate", "nextGate", 10)
    s.coin_row(0, -12, 6)
    return segs


def airborne():
    """The pools of the airborne coin lines and of the pickup effects."""
    # Laid at the flight height; model and trigger float ITEM_LIFT above it, at the flying
    # hero's body.
    lift = [0, ITEM_LIFT, 0]

    def item(name, kind, color):
        model = track_models.pickup_model(kind, color, size=1.2)
        if model is not None:
            mesh = obj("Mesh", lift, children=model)
        else:
            mesh = obj("Mesh", lift, [{"type": "MeshRenderer",
                                       "mesh": {"shape": "roundedBox", "size": [1.2, 1.2, 1.2], "radius": 0.3},
                                       "material": {"color": color, "emission": [0.35, 0.35, 0.35]}}])
        return obj(name, [0, 0, 0], [{"type": "ItemInformation", "typeItem": kind, "heightItem": True,
                                      "meshShow": "@Items/%s/Mesh" % name, "speedRotate": 90},
                                     {"type": "SphereCollider", "radius": 1.0, "center": lift,
                                      "isTrigger": True}],
                   [mesh], layer="QZR-Item")

    coin = obj("Coin", [0, 0, 0], [{"type": "ItemInformation", "typeItem": "coin", "heightItem": True,
                                    "meshShow": "@Coin/Mesh", "speedRotate": 120},
                                   {"type": "SphereCollider", "radius": 0.9, "center": lift,
                                    "isTrigger": True}],
               [obj("Mesh", lift, children=[
                   obj("Face", [0, 0, 0], [{"type": "MeshRenderer",
                                            "mesh": {"shape": "cylinder", "radius": 0.55, "height": 0.14,
                                                     "sides": 10, "flat": True},
                                            "material": {"color": "#ffd23c", "emission": [0.45, 0.35, 0.0]}}],
                       rot=[90, 0, 0])])], layer="QZR-Item")
    items = obj("Items", children=[item("Magnet", "magnet", "#ff3b3b"), item("XPoint", "xpoint", "#feca57"),
                                   item("Key", "key", "#3ec1ff"), item("Jetpack", "jetpack", "#a29bfe"),
                                   item("Cable", "hoverbike", "#1dd1a1")])

    def effect(name, color, count, speed, life, size=(0.35, 0.05), extra=()):
        ps = {"type": "ParticleSystem", "duration": life, "looping": False, "playOnAwake": False, "rate": 0,
              "bursts": [[0, count]], "lifetime": [life * 0.6, life], "speed": speed, "size": list(size),
              "cone": 180, "radius": 0.3, "colorStart": color, "colorEnd": color[:7] + "00",
              "gravity": [0, -4, 0], "maxParticles": count}
        return obj(name, [0, 0, 0], children=[obj("Burst", [0, 0, 0], [ps]), *extra])

    # A gold glint that rises above the runner's head, so a coin taken is seen, not only heard.
    glint = obj("Glint", [0, 0, 0], [{"type": "ParticleSystem", "duration": 0.4, "looping": False,
                                      "playOnAwake": False, "rate": 0, "bursts": [[0, 6]],
                                      "lifetime": [0.35, 0.5], "speed": [3.5, 5.5], "size": [1.1, 0.2],
                                      "cone": 40, "radius": 0.3, "colorStart": "#fff3a0ff",
                                      "colorEnd": "#ffb81c00", "gravity": [0, -3, 0], "maxParticles": 6}])

    return {"objects": [coin, items,
                        effect("EffectCoin", "#fff6a0ff", 8, [1.0, 2.0], 0.35),
                        effect("EffectEatCoin", "#ffd23cff", 12, [2.0, 4.0], 0.45, size=(0.5, 0.1), extra=[glint]),
                        effect("EffectEatItem", "#9bf6ffff", 24, [3.0, 6.0], 0.6)]}


def obstacle_board():
    """data/scenes/board_obstacles.json: the three barriers that ask for different moves side by
    side, as the runner meets them (meshes only), for the gallery and the shape checks."""
    s = Segment("Z00", "harbour")
    s.low_fence("Jump", -5, 14)
    s.overhead("Roll", 0, 14)
    s.train("Dodge", 5, 24, length=20, color=0)
    s.build_track()

    def looks(o):
        out = {k: v for k, v in o.items() if k in ("name", "position", "rotation", "scale")}
        comps = [c for c in o.get("components", []) if c["type"] == "MeshRenderer"]
        if comps:
            out["components"] = comps
        kids = [looks(k) for k in o.get("children", [])]
        if kids:
            out["children"] = kids
        return out

    track = [looks(t) for t in s.track if t["name"] in ("Ground", "Bed", "Rail", "Sleeper")]
    for t in track:
        t["position"] = [t["position"][0], t["position"][1], t["position"][2] + 10]
    return {
        "render": {"ambientSky": "#8fa3bd", "ambientGround": "#6e655a", "fog": False},
        "objects": [
            {"name": "MainCamera", "position": [0, 5.4, -8.5], "rotation": [14, 0, 0],
             "components": [{"type": "Camera", "fov": 62, "near": 0.3, "far": 220, "clearColor": "#9fd8f5"}]},
            {"name": "Sun", "position": [0, 20, 0], "rotation": [48, -32, 0],
             "components": [{"type": "Light", "color": "#fff3e0", "intensity": 0.8}]},
            {"name": "Track", "children": track},
            {"name": "Barriers", "children": [looks(d) for d in s.displays]},
        ]}


def write(root, file, segs):
    with open(os.path.join(root, "segments", file), "w") as f:
        json.dump({"objects": [s.json() for s in segs]}, f, indent=1, separators=(",", ": "))
        f.write("\n")


def main(argv=None):
    parser = argparse.ArgumentParser(description="Writes the track content.")
    parser.add_argument("--out", default=DATA,
                        help="the data folder to write into (default: the game's data/)")
    root = os.path.join(parser.parse_args(argv).out, "track")
    os.makedirs(os.path.join(root, "segments"), exist_ok=True)
    os.makedirs(os.path.join(root, "..", "scenes"), exist_ok=True)
    groups = {"harbour.json": district("A", "harbour", 0), "market.json": district("B", "market", 3),
              "canyon.json": district("C", "canyon", 6), "bonus.json": bonus()}
    for file, segs in groups.items():
        write(root, file, segs)

    def scene(L):
        c = lambda *n: [L + x for x in n]
        # Openings stay easy; the variants (b, c) appear later so they can be swapped in. A lap
        # of the city ends at the golden gate into the bonus road (when it stands there).
        # A second lap brings the later layouts in among the first ones, so a minute of
        # play (about 38 pieces at the starting speed) never comes round to the start.
        return (c("00", "00", "01", "03", "02", "00", "07", "04", "06", "01") +
                c("08", "05", "03", "09", "02", "01b", "07", "04", "03b", "00") +
                c("01c", "02b", "08b", "06", "09", "00", "10", "03", "11", "07", "10", "00",
                  "11b", "02", "12") +
                c("13", "20", "14", "01", "15", "18", "16", "00", "17", "03b", "19", "05",
                  "20", "08", "13", "02b", "16", "18b", "06", "15", "11", "14", "19", "04",
                  "17", "00", "09", "12"))

    scenes = {
        "maxShowTerrainFront": 4,
        "maxShowTerrainBack": 4,
        "flightHeight": FLIGHT_HEIGHT,
        "segments": "segments",
        "listIndexScenesNormal": [0, 1, 2],
        "listIndexScenesBonus": [3],
        "scenes": [
            {"name": "Harbour", "codes": scene("A"), "look": look("harbour")},
            {"name": "Neon Market", "codes": scene("B"), "look": look("market")},
            {"name": "Red Canyon", "codes": scene("C"), "look": look("canyon")},
            {"name": "Golden Road", "codes": ["D00", "D01", "D02", "D03", "D01", "D02", "D03",
                                              "D01", "D03", "D02", "D04"], "look": look("bonus")},
        ],
    }
    with open(os.path.join(root, "airborne.json"), "w") as f:
        json.dump(airborne(), f, indent=1, separators=(",", ": "))
        f.write("\n")
    with open(os.path.join(root, "..", "scenes", "board_obstacles.json"), "w") as f:
        json.dump(obstacle_board(), f, indent=1, separators=(",", ": "))
        f.write("\n")
    with open(os.path.join(root, "scenes.json"), "w") as f:
        json.dump(scenes, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
