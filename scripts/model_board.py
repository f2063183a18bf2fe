#!/usr/bin/env python3
"""Writes data/scenes/board_*.json: the game's models lined up for a close look.

Each board is a scene of meshes only, read from the shipped model files (characters,
boards, chaser, police car, power-ups) and from the obstacle board that gen_track.py
writes: the gallery renders every board_*.json with `velmora --scene board_NAME`. Run it
again (gen_track.py first) after changing a model; the output is committed. `--out DIR`
writes the boards under DIR/scenes instead (the models are still read from data/).
"""
import argparse
import copy
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
# Components that draw; every other one (game logic, colliders, particles) is left out.
LOOKS = {"MeshRenderer", "BlobShadow", "Animation"}


def load(rel):
    with open(os.path.join(ROOT, rel)) as f:
        return json.load(f)["objects"]


def looks(o, pose=None):
    """A copy of `o` with only what draws. `pose` names the clip its Animation plays."""
    out = {k: v for k, v in o.items() if k in ("name", "position", "rotation", "scale", "active")}
    comps = []
    for c in o.get("components", []):
        if c["type"] not in LOOKS:
            continue
        c = copy.deepcopy(c)
        if c["type"] == "Animation" and pose:
            c["play"] = pose
        comps.append(c)
    if comps:
        out["components"] = comps
    kids = [looks(k) for k in o.get("children", [])]
    if kids:
        out["children"] = kids
    return out


def find(o, name):
    if o.get("name") == name:
        return o
    for k in o.get("children", []):
        hit = find(k, name)
        if hit:
            return hit
    return None


def placed(o, pos, turn=180.0, scale=None):
    o = copy.deepcopy(o)
    o["position"] = pos
    o["rotation"] = [0, turn, 0]
    if scale:
        o["scale"] = scale
    return o


def wear(figure, item, code="N01"):
    """Puts a worn model on `figure` where the game puts it: under the named bone."""
    setup = next(c for c in item["components"] if c["type"] == "ItemAddHero")["setupItem"]
    s = next((s for s in setup if s["codeBody"] == code), setup[0])
    bone = find(figure, s["nameBoneAdd"])
    worn = looks(item)
    worn["position"] = s["localPoint"]
    worn["rotation"] = s["localAngle"]
    worn["scale"] = s["localScale"]
    bone.setdefault("children", []).append(worn)


def scene(camera_pos, pitch, objects, fov=40, yaw=180):
    return {
        "render": {"ambientSky": "#a3b4cc", "ambientGround": "#6e655a", "fog": False},
        "objects": [
            {"name": "MainCamera", "position": camera_pos, "rotation": [pitch, yaw, 0],
             "components": [{"type": "Camera", "fov": fov, "near": 0.1, "far": 200, "clearColor": "#bfe3f5"}]},
            {"name": "Sun", "position": [0, 20, 0], "rotation": [40, 150, 0],
             "components": [{"type": "Light", "color": "#fff3e0", "intensity": 0.85}]},
            {"name": "Floor", "position": [0, -0.02, 0], "components": [
                {"type": "MeshRenderer", "mesh": {"shape": "plane", "width": 60, "depth": 60},
                 "material": {"color": "#e8dcc0"}}]},
        ] + objects}


def main(argv=None):
    parser = argparse.ArgumentParser(description="Writes the model boards.")
    parser.add_argument("--out", default=ROOT,
                        help="the data folder to write into (default: the game's data/)")
    out = os.path.join(parser.parse_args(argv).out, "scenes")
    os.makedirs(out, exist_ok=True)
    heroes = [load("characters/%03d.json" % i)[0] for i in range(1, 8)]
    chaser = load("characters/chaser.json")[0]
    police = load("characters/police_car.json")[0]
    powerups = {o["name"]: o for o in load("characters/powerups.json")}
    boards = [load("boards/%03d.json" % i)[0] for i in range(1, 11)]
    boards_out = {}

    # The seven characters and the chaser: four rows of two, facing the camera.
    lineup = heroes + [chaser]
    row = []
    for i, h in enumerate(lineup):
        x, z = -0.75 + (i % 2) * 1.5, (i // 2) * 2.4
        row.append(placed(looks(h, "IdleMenu" if h is not chaser else None), [x, 0, z], turn=190))
    boards_out["board_characters"] = scene([0, 7.0, -7.5], 30, row, fov=40, yaw=0)

    # Faces: the heads of the seven characters and the chaser, close up, in two columns.
    faces = []
    for i, h in enumerate(lineup):
        head = looks(find(h, "Head"))
        faces.append(placed(head, [-0.42 + (i % 2) * 0.84, 3.5 - (i // 2) * 0.95, 0], turn=165))
    boards_out["board_faces"] = scene([0, 2.05, -7.4], 0, faces, fov=30, yaw=0)

    # The seven characters and the chaser from the side, to compare their outlines.
    side = []
    for i, h in enumerate(lineup):
        side.append(placed(looks(h, "IdleMenu" if h is not chaser else None),
                           [-0.9 + (i % 2) * 1.8, 0, (i // 2) * 2.4], turn=235))
    boards_out["board_outlines"] = scene([0, 7.0, -7.5], 30, side, fov=40, yaw=0)

    # The ten boards, decks up, in rows of three.
    decks = []
    for i, b in enumerate(boards):
        x, z = (i % 3 - 1) * 1.15, (i // 3) * 2.2
        decks.append(placed(looks(b), [x, 0.3, z], turn=165))
    boards_out["board_hoverboards"] = scene([0, 8.0, -4.2], 52, decks, fov=44, yaw=0)

    # Power-ups worn on the hero: shoes and magnet, jetpack, cable rig; and the chaser with
    # the police car.
    base = looks(heroes[0], "IdleMenu")
    a, b, c = copy.deepcopy(base), copy.deepcopy(base), copy.deepcopy(base)
    wear(a, powerups["ShoeLeft"])
    wear(a, powerups["ShoeRight"])
    wear(a, powerups["Magnet"])
    wear(b, powerups["Rocket"])
    wear(c, powerups["Cable"])
    worn = [placed(a, [-1.1, 0, 0], turn=215), placed(b, [1.1, 0, 0], turn=30),
            placed(c, [0, 0, 3.2], turn=160)]
    worn += [placed(looks(chaser), [-1.6, 0, 7.5], turn=200), placed(looks(police), [1.8, 0, 8.5], turn=140)]
    boards_out["board_powerups"] = scene([0, 3.6, -6.5], 14, worn, fov=44, yaw=0)

    # The balloon and an oncoming train as the track shows them, with the police car.
    harbour = {o["name"]: o for o in load("track/segments/harbour.json")}
    balloon = find(find(harbour["A11"], "Balloon"), "Mesh")
    train = find(find(harbour["A08"], "Displays"), "Oncoming")
    rides = [placed(looks(balloon), [-1.6, 1.2, 6], turn=0), placed(looks(train), [2.2, 1.9, 16], turn=0),
             placed(looks(police), [0.3, 0, 2.5], turn=150)]
    boards_out["board_vehicles"] = scene([0, 3.4, -7.5], 6, rides, fov=50, yaw=0)

    # The power-ups as they wait on the track.
    shelf = []
    picks = [("A03", "Magnet"), ("A08", "Sneaker"), ("A09", "Jetpack"), ("A10", "Trampoline"), ("A07", "Key"),
             ("A11", "Hoverboard"), ("A09", "Box"), ("A11b", "Cable"), ("A10", "XPoint")]
    for i, (code, name) in enumerate(picks):
        mesh = find(find(harbour[code], name), "Mesh")
        shelf.append(placed(looks(mesh), [(i % 3 - 1) * 1.7, 1.0, (i // 3) * 2.0], turn=200))
    boards_out["board_pickups"] = scene([0, 6.5, -7.0], 30, shelf, fov=46, yaw=0)

    # A tunnel and the station after it, as the runner enters: no face fights another.
    tunnel = placed(looks(harbour["A05"]), [0, 0, 22], turn=0)
    station = placed(looks(harbour["A07"]), [0, 0, 52], turn=0)
    for seg in (tunnel, station):
        seg["children"] = [k for k in seg["children"] if k["name"] in ("Track", "TwoSide")]
    boards_out["board_tunnel"] = scene([0, 4.2, -2.0], 10, [tunnel, station], fov=62, yaw=0)

    for name, doc in boards_out.items():
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(doc, f, indent=1, separators=(",", ": "))
            f.write("\n")


if __name__ == "__main__":
    main()
