"""The looks of the track's barriers and vehicles, for scripts/gen_track.py.

Only meshes live here: colliders, positions and the barrier records stay in
gen_track.py. The three barriers that ask for different moves read apart even
without colour: each carries its own shape and a dark-on-light (or light-on-dark)
sign on the face the runner sees (the face towards -z):

- jump over (low fence): a white panel with three dark up arrows, feet on the ground;
- roll under (overhead bar): a dark panel with light slanted hazard stripes, on posts;
- change lane (train): a dark plate with a big white cross on the front of the train.

Every function returns child objects in the coordinates of the barrier's root.
"""

INK = "#1f2328"     # the dark of every sign
PAPER = "#f8f9fa"   # the light of every sign
HAZARD = "#ffd43b"  # the light of the roll-under stripes

# Signs stand this far in front of the face they sit on: clear of it in the depth buffer
# at the far end of the view, close enough not to float.
LIFT = 0.03


def _mesh(name, pos, mesh, color, rot=None, emission=None):
    m = {"color": color}
    if emission:
        m["emission"] = emission
    o = {"name": name, "position": pos,
         "components": [{"type": "MeshRenderer", "mesh": mesh, "material": m}]}
    if rot is not None:
        o["rotation"] = rot
    return o


def _box(name, pos, size, color, rot=None, emission=None):
    return _mesh(name, pos, {"shape": "box", "size": size}, color, rot, emission)


def _flat(name, pos, outline, color, depth=0.04):
    """A flat sign cut from an outline in the xy plane."""
    return _mesh(name, pos, {"shape": "extrude", "depth": depth,
                             "outline": [[round(x, 3), round(y, 3)] for x, y in outline]}, color)


# An up arrow 0.5 wide and 0.62 tall, centred.
UP_ARROW = [(0, 0.31), (-0.25, 0.04), (-0.09, 0.04), (-0.09, -0.31), (0.09, -0.31), (0.09, 0.04),
            (0.25, 0.04)]


def jump_fence(size):
    """A low fence (`size` = its body box) signed with up arrows: jump it."""
    w, h, d = size
    front = -d / 2
    kids = [_box("SignPanel", [0, 0.02, front - LIFT / 2], [w - 0.3, h * 0.68, 0.04], PAPER)]
    for i, x in enumerate((-w / 3.3, 0, w / 3.3)):
        kids.append(_flat("Arrow%d" % i, [x, 0.02, front - LIFT - 0.02], UP_ARROW, INK))
    # Wide feet in front and behind: a hurdle standing on the rails.
    for i, x in enumerate((-w / 2 + 0.25, w / 2 - 0.25)):
        kids.append(_box("Foot%d" % i, [x, -h / 2 + 0.06, 0], [0.3, 0.12, d + 0.7], INK))
    return kids


def roll_bar(size, rail):
    """An overhead bar (`size` = its body box) on two posts, with hazard stripes: roll under."""
    w, h, d = size
    front = -d / 2
    kids = [_box("SignPanel", [0, 0, front - LIFT / 2], [w - 0.2, h * 0.8, 0.04], INK)]
    sh, sw, slant = h * 0.8 / 2, 0.12, 0.2
    stripe = [(-sw - slant, -sh), (sw - slant, -sh), (sw + slant, sh), (-sw + slant, sh)]
    for i, x in enumerate((-1.0, -0.5, 0.0, 0.5, 1.0)):
        kids.append(_flat("Stripe%d" % i, [x * (w - 0.6) / 2.3, 0, front - LIFT - 0.02], stripe, HAZARD))
    leg_h = 2.4
    for i, x in enumerate((-w / 2 + 0.15, w / 2 - 0.15)):
        kids.append(_box("Leg%d" % i, [x, -h / 2 - leg_h / 2 + 0.1, 0], [0.25, leg_h, 0.25], rail))
        kids.append(_box("Foot%d" % i, [x, -h / 2 - leg_h + 0.16, 0], [0.5, 0.12, 0.9], rail))
    return kids


def train_cars(length, color, window, roof, moving):
    """A train of rounded cars with windows along both sides and a signed front. The
    barrier's body box (2.8 x 3.6 x `length`, centred on the root) is what collides; the
    cars fill it, the couplings between them sit back from its sides."""
    cars = max(1, round(length / 9.0))
    gap = 0.5
    car_len = (length - gap * (cars - 1)) / cars
    front = -length / 2
    kids = []
    for c in range(cars):
        z0 = front + c * (car_len + gap)
        zc = z0 + car_len / 2
        kids.append(_mesh("Car%d" % c, [0, 0.05, zc],
                          {"shape": "roundedBox", "size": [2.8, 3.5, car_len], "radius": 0.3, "segments": 1},
                          color))
        kids.append(_box("Skirt%d" % c, [0, -1.5, zc], [2.86, 0.5, car_len - 0.6], INK))
        kids.append(_box("Band%d" % c, [0, -0.55, zc], [2.86, 0.22, car_len - 0.6], roof))
        n = max(1, int((car_len - 1.2) // 1.9))
        for i in range(n):
            z = zc + (i - (n - 1) / 2) * 1.9
            for side, x in (("L", -1.41), ("R", 1.41)):
                kids.append(_box("Window%s%d_%d" % (side, c, i), [x, 0.55, z], [0.06, 0.95, 1.35], window,
                                 emission=[0.12, 0.12, 0.1]))
        if c:
            kids.append(_box("Coupling%d" % c, [0, -0.6, z0 - gap / 2], [1.6, 1.0, gap + 0.2], INK))
    # The front the runner faces: a windscreen above, the cross below, lamps at the foot.
    kids.append(_box("Windscreen", [0, 1.05, front - 0.01], [2.2, 0.85, 0.06], INK,
                     emission=[0.05, 0.08, 0.12]))
    kids.append(_box("SignPanel", [0, -0.15, front - LIFT / 2 - 0.02], [1.7, 1.3, 0.04], INK))
    for i, angle in enumerate((40, -40)):
        kids.append(_box("Cross%d" % i, [0, -0.15, front - LIFT - 0.05], [0.26, 1.55, 0.04], PAPER,
                         rot=[0, 0, angle]))
    for i, x in enumerate((-0.95, 0.95)):
        kids.append(_mesh("Lamp%d" % i, [x, -1.05, front - 0.02],
                          {"shape": "cylinder", "radius": 0.2, "height": 0.08, "sides": 10},
                          "#fff6c0", rot=[90, 0, 0], emission=[0.6, 0.55, 0.3] if moving else None))
    return kids


def balloon(color, stripe, basket, rope, rim):
    """A hot-air balloon: the basket at the item's height (the hero rides in it), ropes up
    to the burner and a teardrop envelope with bands above."""
    # The envelope's outline from the neck up, as (radius, height) around its axis.
    envelope = [[0.0, -1.55], [0.42, -1.5], [0.8, -1.15], [1.25, -0.45], [1.5, 0.25], [1.48, 0.8],
                [1.28, 1.3], [0.88, 1.68], [0.4, 1.88], [0.0, 1.92]]
    kids = [_mesh("Basket", [0, -0.3, 0], {"shape": "roundedBox", "size": [1.0, 0.7, 1.0], "radius": 0.08,
                                            "segments": 1}, basket),
            _mesh("Rim", [0, 0.06, 0], {"shape": "torus", "radius": 0.5, "tube": 0.07, "sides": 12,
                                         "tubeSides": 6}, rim)]
    for i, (dx, dz) in enumerate(((-0.42, -0.42), (-0.42, 0.42), (0.42, -0.42), (0.42, 0.42))):
        # Each rope leans in from the basket's corner to the burner ring.
        kids.append(_box("Rope%d" % i, [dx * 0.75, 0.85, dz * 0.75], [0.05, 1.55, 0.05], rope,
                         rot=[dz * -14, 0, dx * 14]))
    kids += [
        _mesh("Burner", [0, 1.62, 0], {"shape": "cone", "radius": 0.22, "radiusTop": 0.12, "height": 0.22,
                                        "sides": 8}, "#5c5f66"),
        _mesh("Flame", [0, 1.88, 0], {"shape": "cone", "radius": 0.13, "height": 0.34, "sides": 8},
              "#ffb347", emission=[1.0, 0.6, 0.1]),
        _mesh("Envelope", [0, 3.55, 0], {"shape": "lathe", "profile": envelope, "sides": 14}, color,
              emission=[0.12, 0.12, 0.12]),
    ]
    # Bands round the envelope where its outline is widest, and a crown at the top.
    for i, (y, r) in enumerate(((3.35, 1.43), (3.8, 1.53), (4.35, 1.5))):
        kids.append(_mesh("Band%d" % i, [0, y, 0], {"shape": "torus", "radius": r, "tube": 0.07, "sides": 20,
                                                     "tubeSides": 5}, stripe))
    kids.append(_mesh("Crown", [0, 5.42, 0], {"shape": "sphere", "radius": 0.32, "sides": 10, "rings": 6},
                      stripe))
    return kids


STEEL = "#c9ced6"


def pickup_model(kind, color, size=1.1):
    """What a pickup of `kind` looks like on the track, about `size` across, turning about
    its upright axis; None for kinds that keep the plain glowing block."""
    glow = [0.3, 0.3, 0.3]
    k = size / 1.1

    def m(name, pos, mesh, col, rot=None, emission=glow):
        return _mesh(name, [round(v * k, 3) for v in pos], _scaled(mesh, k), col, rot, emission)

    if kind == "magnet":
        return [m("Bow", [0, 0.12, 0], {"shape": "torus", "radius": 0.3, "tube": 0.13, "sides": 12, "tubeSides": 6,
                                        "arc": 180}, color, rot=[-90, 0, 0]),
                m("ArmL", [-0.3, -0.12, 0], {"shape": "cylinder", "radius": 0.13, "height": 0.48, "sides": 8}, color),
                m("ArmR", [0.3, -0.12, 0], {"shape": "cylinder", "radius": 0.13, "height": 0.48, "sides": 8}, color),
                m("TipL", [-0.3, -0.43, 0], {"shape": "cylinder", "radius": 0.135, "height": 0.16, "sides": 8}, STEEL),
                m("TipR", [0.3, -0.43, 0], {"shape": "cylinder", "radius": 0.135, "height": 0.16, "sides": 8}, STEEL)]
    if kind == "sneaker":
        return [m("Shoe", [0, -0.05, 0.05], {"shape": "roundedBox", "size": [0.42, 0.34, 0.8], "radius": 0.12,
                                              "segments": 1}, color),
                m("Ankle", [0, 0.2, -0.18], {"shape": "roundedBox", "size": [0.38, 0.36, 0.36], "radius": 0.1,
                                              "segments": 1}, color),
                m("Sole", [0, -0.24, 0.05], {"shape": "box", "size": [0.46, 0.1, 0.86]}, PAPER),
                m("Wing", [0.25, 0.18, -0.15], {"shape": "extrude", "depth": 0.05,
                                                 "outline": [[-0.25, -0.1], [0.2, -0.1], [0.32, 0.22], [0.12, 0.1],
                                                             [0.05, 0.26], [-0.06, 0.08], [-0.2, 0.16]]},
                  PAPER, rot=[0, 90, 0])]
    if kind == "jetpack":
        kids = [m("Band", [0, 0.1, 0], {"shape": "box", "size": [0.8, 0.16, 0.42]}, INK)]
        for i, x in enumerate((-0.22, 0.22)):
            kids += [m("Tank%d" % i, [x, 0.05, 0], {"shape": "capsule", "radius": 0.2, "height": 0.9, "sides": 10,
                                                     "rings": 2}, color),
                     m("Nozzle%d" % i, [x, -0.45, 0], {"shape": "cone", "radius": 0.16, "radiusTop": 0.1,
                                                       "height": 0.16, "sides": 8}, "#5c5f66"),
                     m("Flame%d" % i, [x, -0.66, 0], {"shape": "cone", "radius": 0.0, "radiusTop": 0.12,
                                                      "height": 0.28, "sides": 8}, "#ffb02e",
                       emission=[1.0, 0.55, 0.1])]
        return kids
    if kind == "trampoline":
        kids = [m("Mat", [0, 0.05, 0], {"shape": "cylinder", "radius": 0.5, "height": 0.06, "sides": 14}, INK),
                m("Rim", [0, 0.08, 0], {"shape": "torus", "radius": 0.52, "tube": 0.07, "sides": 14, "tubeSides": 5},
                  color)]
        for i in range(3):
            x, z = [(0.4, 0.0), (-0.2, 0.35), (-0.2, -0.35)][i]
            kids.append(m("Leg%d" % i, [x, -0.25, z], {"shape": "cylinder", "radius": 0.05, "height": 0.55,
                                                        "sides": 6}, STEEL))
        return kids
    if kind == "key":
        return [m("Ring", [0, 0.28, 0], {"shape": "torus", "radius": 0.2, "tube": 0.07, "sides": 12, "tubeSides": 6},
                  color, rot=[90, 0, 0]),
                m("Shaft", [0, -0.15, 0], {"shape": "cylinder", "radius": 0.06, "height": 0.62, "sides": 8}, color),
                m("Bit0", [0.12, -0.36, 0], {"shape": "box", "size": [0.2, 0.08, 0.08]}, color),
                m("Bit1", [0.1, -0.2, 0], {"shape": "box", "size": [0.16, 0.07, 0.08]}, color)]
    if kind == "hoverboard":
        return [m("Deck", [0, 0, 0], {"shape": "roundedBox", "size": [0.45, 0.1, 1.0], "radius": 0.05,
                                      "segments": 1}, color, rot=[60, 0, 0]),
                m("Glow", [0, -0.06, -0.04], {"shape": "cylinder", "radius": 0.16, "height": 0.04, "sides": 10},
                  "#9bf6ff", rot=[60, 0, 0], emission=[0.3, 0.7, 0.8])]
    if kind == "mysteryBox":
        return [m("Box", [0, -0.05, 0], {"shape": "roundedBox", "size": [0.8, 0.8, 0.8], "radius": 0.06,
                                         "segments": 1}, color),
                m("RibbonA", [0, -0.05, 0], {"shape": "box", "size": [0.84, 0.84, 0.16]}, PAPER),
                m("RibbonB", [0, -0.05, 0], {"shape": "box", "size": [0.16, 0.845, 0.845]}, PAPER),
                m("BowL", [-0.12, 0.44, 0], {"shape": "torus", "radius": 0.1, "tube": 0.04, "sides": 8,
                                              "tubeSides": 5}, PAPER, rot=[0, 0, 70]),
                m("BowR", [0.12, 0.44, 0], {"shape": "torus", "radius": 0.1, "tube": 0.04, "sides": 8,
                                             "tubeSides": 5}, PAPER, rot=[0, 0, -70])]
    if kind == "hoverbike":
        return [m("Bar", [0, -0.25, 0], {"shape": "cylinder", "radius": 0.05, "height": 0.9, "sides": 8}, STEEL,
                  rot=[0, 0, 90]),
                m("Trolley", [0, 0.15, 0], {"shape": "roundedBox", "size": [0.4, 0.34, 0.6], "radius": 0.07,
                                            "segments": 1}, color),
                m("StrapL", [-0.14, -0.07, 0], {"shape": "box", "size": [0.04, 0.34, 0.04]}, INK),
                m("StrapR", [0.14, -0.07, 0], {"shape": "box", "size": [0.04, 0.34, 0.04]}, INK),
                m("Wheel0", [0, 0.38, -0.17], {"shape": "cylinder", "radius": 0.12, "height": 0.1, "sides": 10}, INK,
                  rot=[0, 0, 90]),
                m("Wheel1", [0, 0.38, 0.17], {"shape": "cylinder", "radius": 0.12, "height": 0.1, "sides": 10}, INK,
                  rot=[0, 0, 90])]
    return None


def _scaled(mesh, k):
    """`mesh` with every length multiplied by `k`."""
    if k == 1:
        return mesh
    out = dict(mesh)
    for key in ("radius", "radiusTop", "height", "tube", "depth"):
        if key in out:
            out[key] = round(out[key] * k, 4)
    if "size" in out:
        out["size"] = [round(v * k, 4) for v in out["size"]]
    if "outline" in out:
        out["outline"] = [[round(x * k, 4), round(y * k, 4)] for x, y in out["outline"]]
    return out
