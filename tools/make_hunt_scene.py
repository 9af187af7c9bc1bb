#!/usr/bin/env python3
"""Writes scenes/hunt.json, the hunt scene, from the level table below.

The scene is data that level designers may edit by hand as well; this script is how its
repetitive parts (eight levels, panel buttons) were laid out. Run it again after changing the
table, then review the diff.
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scenes", "hunt.json")

# name, deer, clock (s), reward (coins), spawn points (x, z). Difficulty rises with the level: more
# deer, and less of the clock to spare for each (docs/levels.md has the rules and the play-tests).
LEVELS = [
    ("Sniper1", 2, 90, 200, [(-12, 38), (6, 46), (16, 34)]),
    ("Sniper2", 3, 100, 250, [(-14, 42), (4, 50), (18, 38)]),
    ("Sniper3", 3, 85, 300, [(-20, 45), (0, 55), (20, 45)]),
    ("Sniper4", 4, 105, 350, [(-18, 40), (-4, 60), (12, 52), (24, 36)]),
    ("Sniper5", 4, 125, 400, [(-22, 48), (-6, 62), (10, 58), (26, 44)]),
    ("Sniper6", 5, 100, 450, [(-25, 50), (-10, 66), (6, 70), (22, 56), (30, 40)]),
    ("Sniper7", 5, 100, 500, [(-28, 55), (-12, 70), (8, 75), (24, 60), (34, 44)]),
    ("Sniper8", 6, 95, 600, [(-30, 60), (-14, 78), (4, 85), (20, 72), (34, 54), (-36, 44)]),
]

# Where each level's deer flee once a shot has hit anything, from the start point (x, z): out in
# the open in front of the hunter, within every gun's reach and his field of fire, and on the far
# side from the escape route, so that no fleeing deer runs through a fail node (the level is
# refused at load otherwise).
RUN_AWAY = [(-28, 62), (-30, 66), (-34, 70), (-30, 72), (-34, 74), (-36, 76), (-38, 78), (-40, 82)]

def rect(anchor, pos, size, pivot=None, anchor_max=None):
    r = {"type": "UiRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def stretch():
    return {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def text(name, content, anchor, pos, size, font=32, color=(1, 1, 1, 1)):
    return {"name": name, "components": [rect(anchor, pos, size),
                                          {"type": "Text", "text": content, "fontSize": font, "color": list(color)}]}


def button(name, label, pos, call, anchor=(0.5, 0.5), size=(240, 64)):
    return {"template": "UiButton", "name": name,
            "components": [rect(anchor, pos, size), {"type": "Button", "onClick": [{"call": call}]}],
            "children": [{"name": "Label", "components": [{"type": "Text", "text": label}]}]}


def panel(name, title, children, tint, ads=()):
    return {"name": name, "active": False,
            "components": [stretch(), {"type": "Image", "picture": "panel", "color": list(tint)}] + list(ads),
            "children": [text("Title", title, (0.5, 0.5), (0, 190), (800, 90), 64)] + children}


# Ads on the hunt's screens: the game banner while hunting, the big banners on the pause and
# end panels (clear of their buttons at the bottom corners), an interstitial as a level ends.
# The ad manager decides whether any of it shows.
GAME_BANNER = {"type": "BannerGamePlayEnable", "ID": "house-test/gameplay-banner", "EnableCheck": True,
               "DisableCheck": False}
# The end panels keep the game banner off: their big banners take its corner.
NO_GAME_BANNER = dict(GAME_BANNER, EnableCheck=False)
BIG_LEFT = {"type": "ExtraBigBannerLeftEnableAndDisableScript", "ShowExtraBigBanner": True}
BIG_RIGHT = {"type": "ExtraBigBannerRightEnableAndDisableScript", "ShowExtraBigBanner": True}
END_INTERSTITIAL = {"type": "PreLoadInterstitailEnableAndDisableScript"}


# Walking-node chains. Each spawn point starts a chain; a chain's pattern says what its deer does.
# Node kinds: 1 walk on forward, 2 turn back, 3 walk on in the deer's direction, 4 stop at the
# node, 5 stop and face a civilian, 6 run to the next, 7 pause 5 s then walk back, 8 fail the
# level, 9 stop, 10 only note the next node. Every level's second chain leads to a fail node.
PATTERNS = {
    "patrol": [1, 3, 3, 2],     # back and forth for ever
    "graze": [1, 3, 7],         # walks out, pauses, walks back, and again
    "face": [1, 3, 5],          # walks to a walker on the fell and watches them
    "dash": [1, 3, 6, 9],       # walks, then runs off and stops
    "settle": [1, 3, 4],        # walks to a spot and stands there
}
# The long way out of the level, up the fell: a deer that gets there is lost. "p" is a grazing
# stop on the way (a kind-7 node whose previous link points on up the route, so the deer stands
# 5 s and then walks on rather than back).
ESCAPE_MIDDLE = ["p", "p", 6, "p", "p"]
PAUSE = 7
# Legs of each level's escape route up its fell (as far as the fell can be walked).
ESCAPE_LEGS = [6, 6, 6, 6, 5, 6, 5, 6]


# Grazing stops added half-way along the first legs of each level's escape route, so that an
# unhunted deer takes its time: an idle hunter's level does not escape before three quarters of
# its clock (the longer of the two modes' clocks) has run.
ESCAPE_EXTRA_PAUSES = [2, 5, 3, 6, 12, 0, 0, 0]


def escape_kinds(level_index):
    middle = ESCAPE_MIDDLE[:ESCAPE_LEGS[level_index] - 2] + ESCAPE_MIDDLE[-1:]
    return [1] + middle + [8]


def with_extra_pauses(kinds, points, extra):
    """Spreads `extra` grazing stops over the legs before the last, evenly along each leg."""
    legs = len(kinds) - 2
    per_leg = [extra // legs + (1 if k < extra % legs else 0) for k in range(legs)] + [0]
    out_k, out_p = [kinds[0]], [points[0]]
    for k in range(1, len(kinds)):
        (x0, z0), (x1, z1) = points[k - 1], points[k]
        n = per_leg[k - 1]
        for j in range(1, n + 1):
            out_k.append("p")
            out_p.append((x0 + (x1 - x0) * j / (n + 1), z0 + (z1 - z0) * j / (n + 1)))
        out_k.append(kinds[k])
        out_p.append(points[k])
    return out_k, out_p
PATTERN_CYCLE = ["face", "patrol", "graze", "dash", "settle"]
LEG = 24.0  # metres between nodes of a chain
ESCAPE_LEG = 16.0  # metres up the fell between nodes of the escape chain
ESCAPE_WEAVE = 8.0  # metres to either side of its spawn point the escape chain zig-zags
NOTE_AT = 0.4  # how far along its leg a note-only node stands


def escape_chain(deer, spawns):
    """The chain of the last deer to come out: the one that escapes walks out late, so that escape
    is the pressure of a level's end and never the loss of its start."""
    return (deer - 1) % len(spawns)


def chain_kinds(level_index, chain_index, deer, spawns):
    if chain_index == escape_chain(deer, spawns):
        return "escape", escape_kinds(level_index)
    name = PATTERN_CYCLE[(level_index + chain_index) % len(PATTERN_CYCLE)]
    return name, PATTERNS[name]


def chain_nodes(level_index, chain_index, deer, spawns, civilians_behind):
    """The node objects of one chain, with the civilian its kind-5 node points at."""
    name, kinds = chain_kinds(level_index, chain_index, deer, spawns)
    sx, sz = spawns[chain_index]
    # Chains fan out sideways from their spawn point, away from the level's middle; the escape
    # chain zig-zags up the fell, away from the hunter, in shorter legs: every node must stand on
    # the level's navigation mesh (the scene is refused otherwise), and further up the fells are
    # too steep for it, so a deer could never reach the fail node at the top.
    side = -1.0 if sx < 0 else 1.0
    points = []
    for k in range(len(kinds)):
        if name == "escape":
            weave = 0.0 if k == 0 else (ESCAPE_WEAVE if k % 2 else -ESCAPE_WEAVE)  # the first node is the spawn point
            points.append((sx + weave * side, sz + k * ESCAPE_LEG))
        else:
            points.append((sx + side * k * LEG, sz + (k % 2) * 8.0))
    if name == "escape":
        kinds, points = with_extra_pauses(kinds, points, ESCAPE_EXTRA_PAUSES[level_index])
    prefix = "C%d" % chain_index
    objects = []
    civilians = []
    for k, kind in enumerate(kinds):
        pause = kind == "p"
        node = {"type": "CivilianWalkingNodeScript", "State": PAUSE if pause else kind}
        if k + 1 < len(kinds):
            node["NextNode"] = "../%s_%d" % (prefix, k + 1)
        if pause:
            node["PreviousNode"] = "../%s_%d" % (prefix, k + 1)  # on up the route after the pause
        elif k > 0:
            node["PreviousNode"] = "../%s_%d" % (prefix, k - 1)
        x, z = points[k]
        if kind == 5:
            civ = "Walker%d" % chain_index
            node["Civilian"] = "../../Civilians/" + civ
            civilians.append(civilian(civ, civilian_spot((x, z), civilians_behind)))
        objects.append({"name": "%s_%d" % (prefix, k), "position": [x, 0, z],
                        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [3, 80, 3]}, node]})
    # A note-only node on the first leg: a deer walking through it keeps going as it was. It stands
    # a little short of the leg's middle, which in two levels is a rock's footprint.
    if len(kinds) > 2 and name != "escape":
        (x0, z0), (x1, z1) = points[1], points[2]
        objects.append({"name": "%s_note" % prefix,
                        "position": [x0 + (x1 - x0) * NOTE_AT, 0, z0 + (z1 - z0) * NOTE_AT],
                        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [3, 80, 3]},
                                       {"type": "CivilianWalkingNodeScript", "State": 10,
                                        "NextNode": "../%s_2" % prefix, "PreviousNode": "../%s_1" % prefix}]})
    return objects, civilians


def civilian_spot(node, behind):
    """A walker stands on the hunter's line of fire past the spot where a deer stops to watch
    him: a shot that misses that deer may find the walker."""
    x, z = node
    d = math.hypot(x, z)
    return (x + x / d * behind, z + z / d * behind)


def civilian(name, at):
    x, z = at
    return {"name": name, "position": [x, 0, z], "rotation": [0, 180, 0], "components": [
        {"type": "NavAgent", "speed": 0, "radius": 0.4, "height": 1.8},
        {"type": "Animator", "rig": "human", "parameters": ["int anim = 2", "bool DeathCheck"],
         "states": ["Idle", "Walk", "Run", "Dead = Death Back"],
         "transitions": ["Any -> Dead when DeathCheck over 0.1", "Any -> Walk when anim == 1 and !DeathCheck",
                         "Any -> Idle when anim == 2 and !DeathCheck", "Any -> Run when anim == 3 and !DeathCheck"]},
        {"type": "walkingStateScript"},
        {"type": "CiviliaAnimationScript"},
        # A body: a bullet stops on a walker as on a deer.
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False}],
        "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "civilian"}]}]}


# Levels (index from 0, both modes) that also have wandering roe deer and a kill score, levels with
# something moving in the sky, and levels with a weather vane turning by the landing site.
WANDERER_LEVELS = {1, 3, 5}
PLANE_LEVELS = {1, 5}
VANE_LEVELS = {0, 4}
CIVILIAN_BEHIND = 9.0  # metres a walker stands past the deer that watches him, on the line of fire


def wanderer_area():
    """Roe come out on the meadow to the hunter's right once he is within the area's reach (its
    x scale, measured from its centre 20 m up): in sight of where he lands, to be shot for their
    distance score."""
    return [{"name": "ScoreManager", "components": [{"type": "ScoreManager"}]},
            {"name": "RoeArea", "position": [35, 20, 60], "scale": [90, 1, 40],
             "components": [{"type": "EnemySpawner", "Objectman": [{"template": "Roe"}],
                             "TimeSpawn": 6, "MaxObject": 4, "PlayerTag": "Player", "PlayerEnter": True}]}]


def weather_vane(index):
    """A vane on a post beside the landing site, turning in the wind. Its spinner holds it upside
    down (z at -180) as it turns, so the vane is built upside down under it. (The stone "wall"
    mesh is 0.72 x 1.5 x 4 m at scale 1, from 0.5 m below its origin.)"""
    x, z = -7.0, 11.0
    g = START_GROUND[index]
    paint = {"type": "MeshRenderer", "mesh": "wall", "color": [0.2, 0.19, 0.17, 1]}
    return [{"name": "VanePost", "position": [x, g + 1.0, z], "scale": [0.14, 2.0, 0.03],
             "components": [dict(paint)]},
            {"name": "Vane", "position": [x, g + 3.05, z],
             "components": [{"type": "rotationScriptHelper", "rotateSpeedy": 40}],
             "children": [{"name": "Arrow", "rotation": [0, 0, 180], "scale": [0.14, 0.08, 0.5],
                           "components": [dict(paint)]},
                          {"name": "Tail", "position": [0, 0, -0.9], "rotation": [0, 0, 180],
                           "scale": [0.03, 0.4, 0.12], "components": [dict(paint)]}]}]


def plane():
    ring = [(-120, 150), (120, 150), (120, 260), (-120, 260)]
    return [{"name": "SkyRoute", "children": [
        {"name": "Way%d" % i, "position": [x, 70, z]} for i, (x, z) in enumerate(ring)]},
        {"name": "Plane", "position": [-120, 70, 150], "scale": [3, 3, 3],
         "components": [{"type": "ObjectMoveToScript",
                         "MoveToPoints": ["../SkyRoute/Way%d" % i for i in range(len(ring))]}],
         "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "aeroplane"}]},
                      {"name": "Propeller", "position": [0, 0, 2.2], "scale": [0.08, 1.4, 0.05],
                       "components": [{"type": "roateAlongZScript", "rotateSpeedz": 900},
                                      {"type": "MeshRenderer", "mesh": "wall", "color": [0.2, 0.2, 0.2, 1]}]}]}]


def level_object(kind, name, deer, clock, reward, spawns, look, index, extras=()):
    """A level object of either mode: spawn points starting the chains, the clock and counter, the
    ground's look, the nodes and civilians. `kind` is "sniper" or "assault"."""
    sniper = kind == "sniper"
    player = "/SniperPlayer" if sniper else "/AssaultPlayer"
    points = [{"name": "Spawn%d" % i, "position": [x, 0, z]} for i, (x, z) in enumerate(spawns)]
    nodes, civilians = [], []
    for c in range(len(spawns)):
        n, cv = chain_nodes(index, c, deer, spawns, CIVILIAN_BEHIND)
        nodes += n if sniper else assault_nodes(n)
        civilians += cv
    rx, rz = RUN_AWAY[index]
    extras = list(extras) + (wanderer_area() if index in WANDERER_LEVELS else []) + \
        (weather_vane(index) if index in VANE_LEVELS else [])
    controller = {"type": "sniperLevelScript", "playersniper": player} if sniper else \
        {"type": "assaultLevelPlayerScript", "playerassault": player}
    controller.update({"GLMS": "/GameManager", "enemycount": deer, "LevelTimer": clock,
                       "LevelCompleteCoins": reward,
                       "EnemySpawnpoint": ["./SpawnPoints/Spawn%d" % i for i in range(len(spawns))]})
    return {
        "template": "SniperLevel" if sniper else "AssaultLevel", "name": name,
        "components": [controller],
        "children": [
            # The hunter stands on his ground, not at its height 0.
            {"name": "StartPoint", "position": [0, START_GROUND[index], 0]},
            {"name": "SpawnPoints", "children": points},
            {"name": "RunAwayPoint", "position": [rx, 0, rz]},
            {"name": "IndicatorCamera",
             "components": [{"type": "FollowTransform", "target": player + "/Camera", "followView": True}]},
            {"name": "ControlCanvas", "children": [
                {"name": "Clock", "components": [{"type": "Text", "text": str(clock)}]},
                {"name": "DeerCounter", "components": [{"type": "Text", "text": str(deer)}]}] + (
                # Below the kill score's corner (SCORE and BEST, 100 px from the top).
                [{"name": "DeerLabel", "components": [rect((0, 1), (110, -140), (180, 30))]},
                 {"name": "DeerCounter", "components": [rect((0, 1), (110, -176), (180, 50))]}]
                if index in WANDERER_LEVELS else [])},
            {"template": look, "name": "Look"},
            {"name": "Nodes", "children": nodes},
            {"name": "Civilians", "children": civilians},
        ] + list(extras),
    }


def level(name, deer, clock, reward, spawns, look, index):
    extras = plane() if index in PLANE_LEVELS else []
    return level_object("sniper", name, deer, clock, reward, spawns, look, index, extras)


# --- The intro: the aeroplane story of the first level, the parachute descent of every level,
# each level's landing site and the objective briefings. ---------------------------------------

# Height of the ground under each level's start point, where the sniper stands (measured from the
# looks' terrain; tests/story/hunt_intro_test.cpp checks them against the drawn ground).
START_GROUND = [0.0, 0.2, 0.91, 0.03, 0.2, 0.4, 0.68, 0.0]
HANG = 1.75  # metres from the parachute's harness down to the hunter's boots
ARRIVAL = 30.0  # the point mover reports arrival this far from its goal
# Where each level's descent starts, from above its start point: off to one side, high and
# behind, so the canopy glides in over the hunter's shoulder towards the meadow ahead.
DESCENT_FROM = [(-20, 105, -150), (15, 100, -150), (-10, 110, -155), (25, 100, -145),
                (-25, 105, -150), (10, 110, -150), (0, 100, -160), (20, 105, -150)]

# The story: the pilot speaks on the left, the hunter on the right (MessageNumber 1).
PILOT, HUNTER = "Pilot Ross", "Hunter"
STORY = [
    ("Brackenfell below. Two deer, %d seconds." % LEVELS[0][2], PILOT, 0),
    ("I see them, down by the tarn.", HUNTER, 1),
    ("Mind the clock. None may escape.", PILOT, 0),
    ("They won't. Ready to jump!", HUNTER, 1),
]

# Each level's landing site, beside the start point and clear of the view ahead: (kind, centre,
# count, radius, scale) scatters and (start, end) dry-stone walls, in metres from the start point.
LANDING_SITES = [
    {"scatter": [("rock", (-9, -3), 3, 1.6, 0.7), ("heather", (8, -2), 7, 3.0, 1.0)],
     "walls": [((5, -12), (15, -9))]},
    {"scatter": [("birch", (-11, -6), 2, 3.0, 0.9), ("bracken", (9, -3), 8, 3.5, 1.2)], "walls": []},
    {"scatter": [("rock", (10, -4), 4, 2.2, 0.8), ("heather", (-8, -5), 8, 3.0, 1.1)],
     "walls": [((-16, -10), (-6, -12))]},
    {"scatter": [("pine", (-13, -9), 2, 3.0, 0.8), ("rock", (9, -1), 2, 1.2, 0.6)],
     "walls": [((6, -10), (16, -14))]},
    {"scatter": [("bracken", (-9, -2), 9, 3.5, 1.2), ("birch", (12, -8), 1, 1.0, 1.0)], "walls": []},
    {"scatter": [("rock", (-10, -6), 5, 2.5, 0.9), ("heather", (9, -4), 6, 2.5, 1.0)],
     "walls": [((-4, -14), (6, -15))]},
    {"scatter": [("pine", (12, -10), 3, 4.0, 0.9), ("bracken", (-8, -3), 7, 3.0, 1.1)], "walls": []},
    {"scatter": [("rock", (-9, -1), 3, 1.5, 0.7), ("heather", (10, -5), 9, 3.5, 1.1)],
     "walls": [((-14, -12), (-2, -13)), ((4, -13), (14, -11))]},
]


def look_rotation(frm, to, turn=0.0):
    """Euler angles (degrees) that turn an object at frm to look at to, as the engine turns them,
    then turn degrees more to the right (a shot that keeps its subject off centre)."""
    d = [t - f for f, t in zip(frm, to)]
    n = math.sqrt(sum(c * c for c in d))
    yaw = math.degrees(math.atan2(d[0], d[2])) + turn
    pitch = -math.degrees(math.asin(max(-1.0, min(1.0, d[1] / n))))
    return [round(pitch, 2), round(yaw, 2), 0]


def descent_points(k):
    """Level k's start and goal: the goal lies ARRIVAL beyond the landing spot on the same line, so
    the mover reports arrival as the hunter's boots touch the ground at the start point."""
    land = (0.0, START_GROUND[k] + HANG, 0.0)
    dx, dy, dz = DESCENT_FROM[k]
    start = (land[0] + dx, land[1] + dy, land[2] + dz)
    d = [l - s for s, l in zip(start, land)]
    n = math.sqrt(sum(c * c for c in d))
    goal = [round(l + ARRIVAL * c / n, 3) for l, c in zip(land, d)]
    yaw = round(math.degrees(math.atan2(d[0], d[2])), 2)
    return ({"name": "Start%d" % (k + 1), "position": list(start), "rotation": [0, yaw, 0]},
            {"name": "Goal%d" % (k + 1), "position": goal})


def hidden(entry, extra=()):
    """An entry shown only when the intro shows it, with components added or overridden."""
    entry["active"] = False
    entry["components"] += list(extra)
    return entry


def letterbox(top=136, bottom=96):
    """Cinema bars over the hunt's own controls while the intro plays."""
    bar = {"type": "Image", "color": [0.02, 0.03, 0.03, 1]}
    return [{"name": "TopBar", "components": [rect((0, 1), (0, 0), (0, top), pivot=(0.5, 1), anchor_max=(1, 1)), bar]},
            {"name": "BottomBar", "components": [rect((0, 0), (0, 0), (0, bottom), pivot=(0.5, 0), anchor_max=(1, 0)),
                                                 bar]}]


STORY_LOOK = [-2.5, 1.5, 0.5]
# The aeroplane's loop over the first level's fell while the story plays, at a mile a minute, turning
# right so that the camera on its left looks in over the fell, never out past its edge.
SKY_ROUTE = [(-110, 125, 190), (110, 125, 190), (110, 125, -30), (-110, 125, -30)]


def aeroplane():
    hunter_at = [-1.75, 2.62, 1.4]
    eye = [-8.0, 8.5, 8.0]
    return {"name": "AeroPlane", "position": list(SKY_ROUTE[-1]), "children": [
        {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "aeroplane"}]},
        # The hunter on the wing root, facing out, ready to jump; the end of his jump calls
        # SceneFinish, which starts the descent.
        {"name": "ScenePlayer", "position": hunter_at, "rotation": [0, -90, 0], "components": [
            {"type": "Animator", "rig": "human", "parameters": ["bool complete"],
             "states": ["Stand = Idle", "Jump"], "transitions": ["Stand -> Jump when complete over 0.15"],
             "events": ["Jump at 1 call SceneFinish"]},
            {"type": "animResponserScriptPlayer", "GSM": "/Intro"}],
         "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "hunter_sniper"}]}]},
        {"name": "StoryCamera", "position": eye, "rotation": look_rotation(eye, STORY_LOOK, turn=-15),
         "components": [{"type": "Camera", "fieldOfView": 50, "depth": 10, "farClipPlane": 900}]},
        {"name": "Engine", "components": [{"type": "AudioSource", "clip": "Wind", "loop": True, "volume": 0.35}]},
        {"name": "StoryCanvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                                "sortingOrder": 5}],
         "children": letterbox() + [
             text("Title", "LEVEL 1", (0.5, 1), (0, -48), (600, 60), 44, (1, 0.85, 0.3, 1)),
             text("Subtitle", "Over Brackenfell", (0.5, 1), (0, -98), (600, 34), 24, (1, 1, 1, 0.8)),
             conversation_panel(),
             hidden(button("SkipButton", "SKIP", (-130, 48), "GameSceneManager.SkipButtonEvent", anchor=(1, 0),
                           size=(200, 60))),
             hidden(button("PlayButton", "JUMP", (0, 48), "GameSceneManager.PlayButtonEvent", anchor=(0.5, 0),
                           size=(280, 68)), [{"type": "Image", "color": [0.9, 0.45, 0.12, 1]},
                                             {"type": "Animation", "rig": "ui", "clips": ["Pulse"], "clip": "Pulse"}]),
         ]},
    ], "components": [{"type": "ObjectMoveToScript", "MoveToPoints": ["/IntroPoints/SkyRoute/Way%d" % i for i in range(len(SKY_ROUTE))]}]}


def conversation_panel():
    """The conversation player: a scrolling list on the left between the bars, a row a message."""
    return {"name": "Conversation", "components": [
        rect((0, 0), (340, -20), (600, -260), anchor_max=(0, 1)),
        {"type": "Image", "picture": "panel", "color": [0.04, 0.06, 0.05, 0.45]},
        {"type": "ScrollRect", "content": "./Content", "vertical": True, "followNewRows": True},
        {"type": "AudioSource", "playOnEnable": False, "volume": 0.8},
        {"type": "DialogCreatorObjSecript", "RightMessageObj": {"template": "MessageRowRight"},
         "LeftMessageObj": {"template": "MessageRowLeft"}, "contentToSetTo": "./Content",
         "char1": "circle", "char2": "circle", "Message": "Chime", "Text": "Tick"}],
        "children": [{"name": "Content", "components": [
            {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
            {"type": "VerticalLayoutGroup", "spacing": 10, "padding": [14, 14, 14, 14], "stretchWidth": True}]}]}


def parachute():
    eye = [0, 5.5, -15]
    return {"name": "Parashoot", "active": False, "components": [
        {"type": "movetoApointScript"},
        {"type": "AudioSource", "clip": "Wind", "loop": True, "volume": 0.5}],
        "children": [
            {"name": "Canopy", "components": [{"type": "MeshRenderer", "mesh": "parachute"}]},
            {"name": "Hunter", "position": [0, -HANG, 0],
             "components": [{"type": "MeshRenderer", "mesh": "hunter_sniper"}]},
            {"name": "DescentCamera", "position": eye, "rotation": look_rotation(eye, [0, 0.5, 6]),
             "components": [{"type": "Camera", "fieldOfView": 55, "depth": 10, "farClipPlane": 900}]},
            {"name": "DescentCanvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                                      "sortingOrder": 5}],
             "children": letterbox() + [
                 text("LevelText", "LEVEL", (0.5, 1), (0, -66), (600, 70), 52, (1, 0.85, 0.3, 1))]},
        ]}


def briefing(k, deer, clock):
    """The objective of level k typed out over a view of the landing site as the hunter comes in."""
    # From low beside the landing site, looking up the glide path: the canopy comes in from the
    # upper left and lands to the right of the middle, with the fell behind; the objective sits in
    # the sky at the upper right, clear of it.
    land = [0, START_GROUND[k] + HANG, 0]
    dx, dy, dz = DESCENT_FROM[k]
    eye = [land[0] + 40, land[1] + 9, land[2] + 40]
    aim = [land[0] + dx * 0.25, land[1] + 22, land[2] + dz * 0.25]
    path = "/IntroScenery/Level%d/Briefing" % (k + 1)
    objective = "Hunt %d deer in %d seconds." % (deer, clock)
    return {"name": "Briefing", "components": [
        {"type": "AudioSource", "playOnEnable": False, "volume": 0.7},
        {"type": "Level1ManagerScript", "ObjectiveMenu": "./BriefingCamera/ObjectiveCanvas",
         "ObjectiveText": "./BriefingCamera/ObjectiveCanvas/Panel/Objective", "ObjectiveTextString": objective,
         "GameSounds": ".", "clickSound": "Tick", "extracamera": "./BriefingCamera"}],
        "children": [{"name": "BriefingCamera", "position": eye, "rotation": look_rotation(eye, aim, turn=6),
                      "components": [{"type": "Camera", "fieldOfView": 55, "depth": 11, "farClipPlane": 900}],
                      "children": [{"name": "ObjectiveCanvas", "active": False, "components": [
                          {"type": "Canvas", "referenceResolution": [1280, 720], "sortingOrder": 6}], "children": [
                          {"name": "Panel", "components": [
                              rect((1, 1), (-370, -220), (660, 140)),
                              {"type": "Image", "picture": "panel", "color": [0.04, 0.06, 0.05, 0.82]}],
                           "children": [
                               text("Heading", "OBJECTIVE", (0.5, 1), (0, -24), (600, 30), 22, (1, 0.85, 0.3, 1)),
                               {"name": "Objective", "components": [
                                   rect((0.5, 0.5), (-60, -14), (500, 60)),
                                   {"type": "Text", "text": "", "fontSize": 28, "alignment": "left"}]},
                               button("SkipButton", "SKIP", (-80, 0), path + ":Level1ManagerScript.SkipEverything",
                                      anchor=(1, 0.5), size=(120, 52))]}]}]}]}


def landing_site(k, deer, clock):
    site = LANDING_SITES[k]
    children = []
    for i, (kind, (cx, cz), count, radius, scale) in enumerate(site["scatter"]):
        children.append({"name": "%s%d" % (kind.capitalize(), i), "components": [
            {"type": "PropScatter", "kind": kind, "count": count, "seed": 40 + 10 * k + i, "center": [cx, cz],
             "radius": radius, "minScale": scale * 0.85, "maxScale": scale * 1.15}]})
    for i, (a, b) in enumerate(site["walls"]):
        children.append({"name": "Wall%d" % i, "components": [
            {"type": "PropScatter", "kind": "wall", "layout": "line", "lineStart": list(a), "lineEnd": list(b)}]})
    if k > 0:  # the first level's story is its briefing
        children.append(briefing(k, deer, clock))
    return {"name": "Level%d" % (k + 1), "active": False, "children": children}


def intro_objects():
    points = [p for k in range(len(LEVELS)) for p in descent_points(k)]
    starts = ["/IntroPoints/Start%d" % (k + 1) for k in range(len(LEVELS))]
    goals = ["/IntroPoints/Goal%d" % (k + 1) for k in range(len(LEVELS))]
    story = [{"name": "Message%d" % i, "components": [
        {"type": "MessageClass", "Message": said, "name": who, "MessageNumber": side}]}
        for i, (said, who, side) in enumerate(STORY)]
    return [
        {"name": "Intro", "components": [{
            "type": "GameSceneManager", "parashoot": "/Parashoot", "AeroPlane": "/AeroPlane",
            "gameSpawners": starts, "gameGoals": goals,
            "SkipButton": "/AeroPlane/StoryCanvas/SkipButton", "PlayButton": "/AeroPlane/StoryCanvas/PlayButton",
            "ScenePlayer": "/AeroPlane/ScenePlayer",
            "LevelObjects": ["/IntroScenery/Level%d" % (k + 1) for k in range(len(LEVELS))],
            "MC1": ["/Story/Conversation1"], "DCOS": "/AeroPlane/StoryCanvas/Conversation",
            "GLMS": "/GameManager", "LevelText": "/Parashoot/DescentCanvas/LevelText"}]},
        {"name": "IntroPoints", "children": points + [{"name": "SkyRoute", "children": [
            {"name": "Way%d" % i, "position": list(p)} for i, p in enumerate(SKY_ROUTE)]}]},
        {"name": "Story", "children": [{"name": "Conversation1", "components": [
            {"type": "MessageClassList", "MC1": ["./Message%d" % i for i in range(len(STORY))]}],
            "children": story}]},
        {"name": "IntroScenery", "children": [landing_site(k, l[1], l[2]) for k, l in enumerate(LEVELS)]},
        aeroplane(),
        parachute(),
    ]


# --- Assault mode: the walking hunter, his eight levels, and the attackers of both modes. ---------

# name, deer, clock (s), reward (coins); the spawn points and walking-node chains are those of the
# sniper level of the same number, laid on the same ground.
ASSAULT_LEVELS = [
    ("Assault1", 2, 115, 200),
    ("Assault2", 3, 130, 250),
    ("Assault3", 3, 110, 300),
    ("Assault4", 4, 140, 350),
    ("Assault5", 4, 140, 400),
    ("Assault6", 5, 120, 450),
    ("Assault7", 5, 105, 500),
    ("Assault8", 6, 150, 600),
]

# Levels (index from 0) where attackers close in on the hunter, and where they come from: (x, z)
# from the start point, and how hard they strike. The sniper's come from far off, to be shot on the
# way; the walker's are nearer and meet him in the grass.
SNIPER_ATTACKERS = {2: [(40, 70)], 4: [(70, 80)], 6: [(-80, 60), (75, 90)]}
ASSAULT_ATTACKERS = {1: [(-30, 45)], 3: [(35, 50)], 5: [(-40, 55)], 7: [(-45, 50), (40, 60)]}
SNIPER_STRIKE, ASSAULT_STRIKE = 4, 5

PLAYER_HUD_GREEN = (0.35, 0.8, 0.35, 1)


def attacker(template, name, at, target, damage):
    behaviour = "EnemyAIScript" if template == "Bear" else "EnemyAiAssaultScript"
    x, z = at
    return {"template": template, "name": name, "position": [x, 0, z], "rotation": [0, 180, 0],
            "components": [{"type": behaviour, "target": target, "damageAmount": damage}]}


# Where the read-outs of both hunters sit: the top of the screen, where no ad ever goes (the game
# banner takes the bottom-left corner while hunting, the big banners both bottom corners on the
# pause and end panels), and under the intro's letterbox.
HEALTH_AT = ((0.5, 1), (0, -104))   # under the clock
AMMO_AT = ((1, 1), (-110, -150))    # under the pause button
AMMO_LABEL_AT = ((1, 1), (-110, -116))


def health_bar(anchor=HEALTH_AT[0], pos=HEALTH_AT[1]):
    """A bar whose fill the health checks set: a dark back and a green fill cut from the left,
    its label on its right, in line with it, so that the intro's letterbox hides both."""
    return {"name": "Health", "components": [rect(anchor, pos, (240, 16)),
                                            {"type": "Image", "color": [0.05, 0.05, 0.05, 0.6]}],
            "children": [{"name": "Fill", "components": [stretch(), {"type": "Image", "color": list(PLAYER_HUD_GREEN),
                                                                     "fillMethod": "horizontal"}]},
                         text("Label", "HEALTH", (1, 0.5), (46, 0), (80, 20), 16, (1, 1, 1, 0.8))]}


def assault_nodes(nodes):
    """The sniper chains' nodes, as nodes that talk to assault deer."""
    for n in nodes:
        for c in n["components"]:
            if c["type"] == "CivilianWalkingNodeScript":
                c["type"] = "civilianwalkingNodeAssaultScript"
    return nodes


def assault_level(name, deer, clock, reward, spawns, look, index):
    bears = [attacker("AssaultBear", "Bear%d" % i, at, "/AssaultPlayer", ASSAULT_STRIKE)
             for i, at in enumerate(ASSAULT_ATTACKERS.get(index, []))]
    return level_object("assault", name, deer, clock, reward, spawns, look, index,
                        [{"name": "Attackers", "children": bears}])


def assault_gun(i):
    """Assault gun i of the weapon tables, held at the hip, fired from the camera."""
    return {"name": "Gun%d" % i, "active": i == 0, "position": [0.22, -0.25, 0.5], "scale": [0.8, 0.8, 0.8],
            "components": [{"type": "MeshRenderer", "mesh": "assault_rifle"},
                           {"type": "AudioSource", "playOnEnable": False},
                           {"type": "Gun", "statsKind": 1, "gunIndex": i, "reserve": 90, "muzzleSpeed": 420,
                            "range": 400, "useActionCamera": False}]}


def ammo_popup():
    """Offered once a level when the spare rounds run low: a rewarded video refills them."""
    return {"name": "AmmoPopup", "active": False,
            "components": [rect((0.5, 0.5), (0, 0), (560, 300)),
                           {"type": "Image", "picture": "panel", "color": [0.05, 0.07, 0.06, 0.97]}],
            "children": [
                text("Title", "LOW ON AMMUNITION", (0.5, 0.5), (0, 100), (520, 50), 34, (1, 0.85, 0.3, 1)),
                text("Offer", "Watch a video for a full magazine and 15 rounds", (0.5, 0.5), (0, 45), (520, 40), 22),
                button("VideoButton", "Watch video", (0, -30), "PlayerBulletAddScript.getRewardedVideo",
                       size=(280, 60)),
                {"template": "UiButton", "name": "CloseButton",
                 "components": [rect((0.5, 0.5), (0, -105), (200, 52)),
                                {"type": "Button", "onClick": [
                                    {"call": "PlayerGunCheckPlayerScript.ResetTimeScale"},
                                    {"call": "/AssaultPlayer/HUD/AmmoPopup.SetActive", "args": [False]}]}],
                 "children": [{"name": "Label", "components": [{"type": "Text", "text": "Close"}]}]}]}


def assault_player():
    """The walking hunter: the first-person framework on his root, the camera with the equipped
    assault gun, the crosshair and the blood filter, and his read-outs."""
    guns = ["./Camera/WeaponHolder/Gun%d" % i for i in range(5)]
    return {"name": "AssaultPlayer", "active": False, "tag": "Player", "components": [
        {"type": "FPPlayerEventHandler", "startMessages": ["OnAwake"]},
        {"type": "FPPlayerInventory", "unitTypes": ["Bullet"], "unitCounts": [0]},
        {"type": "playerDamageHandlerAssaultScript", "MaxHealth": 100, "GLMS": "/GameManager",
         "EffectBlood": "./Camera", "HealthSlider": "./HUD/Health/Fill"},
        {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "FPController", "walkSpeed": 4, "runMultiplier": 1.5},
        {"type": "FPInput", "pitchObject": "./Camera"},
        {"type": "PlayerBulletAddScript", "enabled": False, "AmmoAmountText": "./HUD/Ammo",
         "AmmoPopup": "./HUD/AmmoPopup"},
        {"type": "PlayerGunCheckPlayerScript", "GunsUsed": guns},
        {"type": "PlayerComponentHandlerScript", "PauseMenu": "/Canvas/LevelPause"}],
        "children": [
            {"name": "Camera", "position": [0, 1.6, 0], "tag": "MainCamera",
             "components": [{"type": "Camera", "fieldOfView": 65, "depth": 0, "nearClipPlane": 0.1,
                             "farClipPlane": 600},
                            {"type": "Crosshair", "size": 28},
                            {"type": "BloodHitFilter"}],
             "children": [{"name": "WeaponHolder",
                           "components": [{"type": "WeaponHolder", "equippedKind": 1,
                                           "guns": ["./Gun%d" % i for i in range(5)]}],
                           "children": [assault_gun(i) for i in range(5)]}]},
            {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortingOrder": 1}],
             "children": [
                 text("AmmoLabel", "AMMO", AMMO_LABEL_AT[0], AMMO_LABEL_AT[1], (200, 24), 18, (1, 1, 1, 0.8)),
                 text("Ammo", "", AMMO_AT[0], AMMO_AT[1], (200, 44), 36, (1, 0.85, 0.3, 1)),
                 health_bar(),
                 ammo_popup()]}]}


def sniper_player_additions(rig):
    """What the sniper rig needs of the player: the view turned by the input layer, his health, and
    its bar."""
    rig.setdefault("components", [])
    rig["components"] += [
        {"type": "ShooterInput", "pitchObject": "./Camera"},
        {"type": "playerDamageHandlerScript", "GLMS": "/GameManager", "EffectBlood": "./Camera",
         "health": 100, "HealthSlider": "./Camera/HUD/Health/Fill"}]
    camera = next(c for c in rig["children"] if c["name"] == "Camera")
    camera.setdefault("children", []).append(
        {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortingOrder": 1}],
         "children": [health_bar()]})


def key_shortcuts():
    """Escape (back) and Pause press the on-screen control for them: the popup's close, the pause
    panel's resume, or a mode's pause button, whichever is showing."""
    return {"name": "KeyShortcuts", "components": [
        {"type": "KeyShortcut", "keys": ["back", "pause"],
         "buttons": ["/AssaultPlayer/HUD/AmmoPopup/CloseButton", "/Canvas/LevelPause/ResumeButton",
                     "/Canvas/SniperController/PauseButton", "/Canvas/AssaultController/PauseButton"],
         # A finished hunt is not paused: the end panels take no shortcut.
         "blockedBy": ["/Canvas/LevelComplete", "/Canvas/LevelFail"]},
        # The app sent behind another: the hunt pauses, and stays so until the player resumes.
        {"type": "KeyShortcut", "keys": ["focus"],
         "buttons": ["/Canvas/SniperController/PauseButton", "/Canvas/AssaultController/PauseButton"],
         "blockedBy": ["/Canvas/LevelComplete", "/Canvas/LevelFail"]}]}


def add_assault_and_player(scene):
    """Puts the assault levels, both hunters' player parts and the attackers into the scene."""
    objects = {o["name"]: o for o in scene["objects"]}
    paths = ["/Levels/AssaultLevels/" + l[0] for l in ASSAULT_LEVELS]
    for c in objects["GameManager"]["components"]:
        if c["type"] == "gameLevelManagerScript":
            c["leveObjAssault"] = paths
        if c["type"] == "GameplayManager":
            c["AssaultLevels"] = paths
    sniper_player_additions(objects["SniperPlayer"])
    groups = {g["name"]: g for g in objects["Levels"]["children"]}
    groups["AssaultLevels"]["children"] = [assault_level(*l, LEVELS[i][4], look="Look%d" % (i + 1), index=i)
                                           for i, l in enumerate(ASSAULT_LEVELS)]
    for i, level_entry in enumerate(groups["SniperLevels"]["children"]):
        bears = [attacker("Bear", "Bear%d" % k, at, "/SniperPlayer", SNIPER_STRIKE)
                 for k, at in enumerate(SNIPER_ATTACKERS.get(i, []))]
        if bears:
            level_entry["children"].append({"name": "Attackers", "children": bears})
    at = scene["objects"].index(objects["SniperPlayer"]) + 1
    scene["objects"][at:at] = [assault_player()]
    scene["objects"].append(key_shortcuts())


# --- What the player is told on screen: the controls on each mode's first level, and the sniper's
# centre mark. -------------------------------------------------------------------------------------

HUNT_PANELS = ["/Canvas/LevelPause", "/Canvas/LevelComplete", "/Canvas/LevelFail"]
# The hints of each mode's first level: its level, its hunter's camera and what he can do there.
HINTED = [("Sniper", "/Levels/SniperLevels/Sniper1", "/SniperPlayer/Camera",
           ["look", "scope", "zoom", "fire", "pause"]),
          ("Assault", "/Levels/AssaultLevels/Assault1", "/AssaultPlayer/Camera", ["look", "walk", "fire", "pause"])]


def control_hints():
    """A box on the left of the view, a row a control, each row gone once the player has used it;
    the component writes the rows' words for the device in use."""
    def hints(name, level, camera, actions):
        rows = [{"name": a.capitalize(), "components": [rect((0, 1), (0, 0), (300, 30)),
                                                         {"type": "Text", "text": "", "fontSize": 21,
                                                          "alignment": "left"}]} for a in actions]
        heading = {"name": "Heading", "components": [rect((0, 1), (0, 0), (300, 24)),
                                                     {"type": "Text", "text": "CONTROLS", "fontSize": 16,
                                                      "color": [1, 0.85, 0.3, 1], "alignment": "left"}]}
        box = {"name": "Box", "active": False, "components": [
            rect((0, 0), (24, 64), (320, 0), pivot=(0, 0)),
            {"type": "Image", "picture": "panel", "color": [0.04, 0.06, 0.05, 0.6]},
            {"type": "VerticalLayoutGroup", "spacing": 2, "padding": [16, 12, 10, 12], "stretchWidth": True}],
            "children": [heading] + rows}
        return {"name": name, "components": [{
            "type": "ControlHints", "actions": actions,
            "rows": ["./Box/%s:Text" % a.capitalize() for a in actions], "box": "./Box",
            "view": camera + ":Camera", "showWhile": [level + "/ControlCanvas"],
            "hideWhile": HUNT_PANELS + ["/AssaultPlayer/HUD/AmmoPopup"], "pausePanel": "/Canvas/LevelPause"}],
            "children": [box]}
    return {"name": "ControlHints", "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                                    "sortingOrder": 1}],
            "children": [hints(*h) for h in HINTED]}


def centre_mark():
    """A small dot where an unscoped shot goes, dark-edged to read on sky and snow alike."""
    return {"name": "CentreMark", "components": [
        {"type": "CentreMark", "mark": "./Mark", "view": "/SniperPlayer/Camera:Camera",
         "scope": "/SniperPlayer/Camera:SniperScope", "hideWhile": HUNT_PANELS}],
        "children": [{"name": "Mark", "active": False,
                      "components": [rect((0.5, 0.5), (0, 0), (9, 9)),
                                     {"type": "Image", "picture": "circle", "color": [0, 0, 0, 0.55]}],
                      "children": [{"name": "Dot", "components": [rect((0.5, 0.5), (0, 0), (5, 5)),
                                                                  {"type": "Image", "picture": "circle",
                                                                   "color": [1, 1, 1, 0.9]}]}]}]}


# --- Touch: each mode's controls, drawn under the deer markers (their canvas comes first), thumb
# sized and half transparent, in the corners of the screen. -------------------------------------

TOUCH_TINT = [1, 1, 1, 0.28]
TOUCH_HIDE_WHILE = HUNT_PANELS + ["/AssaultPlayer/HUD/AmmoPopup"]


def touch_button(name, kind, label, anchor, pos, size):
    return {"name": name, "components": [rect(anchor, pos, (size, size)),
                                         {"type": "Image", "picture": "circle", "color": TOUCH_TINT},
                                         {"type": "TouchControl", "kind": kind}],
            "children": [{"name": "Label", "components": [stretch(), {"type": "Text", "text": label,
                                                                    "fontSize": 24, "color": [1, 1, 1, 0.85]}]}]}


def touch_zoom():
    """The scope's levels on a track by the right edge: the finger's height picks the level."""
    return {"name": "TouchZoom", "active": False, "components": [
        rect((1, 0.5), (-70, 70), (84, 260)),
        {"type": "Image", "color": [1, 1, 1, 0.16]},
        {"type": "TouchControl", "kind": "zoom", "knob": "./Knob", "scopedOnly": True}],
        "children": [{"name": "Knob", "components": [rect((0.5, 0), (0, 0), (80, 80)),
                                                     {"type": "Image", "picture": "circle", "color": TOUCH_TINT}]},
                     {"name": "Label", "components": [rect((0.5, 1), (0, 20), (90, 28)),
                                                      {"type": "Text", "text": "ZOOM", "fontSize": 18,
                                                       "color": [1, 1, 1, 0.8]}]}]}


def touch_stick():
    """The left half is where the thumb may come down; the ring rests clear of the hints box and
    the banner until then."""
    return {"name": "TouchStick", "components": [
        rect((0, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(0.5, 0.78)),
        {"type": "TouchControl", "kind": "stick", "base": "./Base", "knob": "./Knob", "radius": 80}],
        "children": [{"name": "Base", "components": [rect((0, 0), (460, 160), (180, 180)),
                                                     {"type": "Image", "picture": "ring", "color": TOUCH_TINT}]},
                     {"name": "Knob", "components": [rect((0, 0), (460, 160), (84, 84)),
                                                     {"type": "Image", "picture": "circle", "color": TOUCH_TINT}]}]}


def touch_look(anchor_min):
    return {"name": "TouchLook", "components": [
        rect(anchor_min, (0, 0), (0, 0), anchor_max=(1, 1)), {"type": "TouchControl", "kind": "look"}]}


def touch_controls():
    sniper = {"name": "Sniper", "components": [
        stretch(), {"type": "TouchControls", "player": "/SniperPlayer", "hideWhile": TOUCH_HIDE_WHILE}],
        "children": [touch_look((0, 0)),
                     touch_button("TouchFire", "fire", "FIRE", (1, 0), (-120, 120), 150),
                     touch_button("TouchScope", "scope", "SCOPE", (1, 0), (-280, 90), 110),
                     touch_zoom()]}
    assault = {"name": "Assault", "components": [
        stretch(), {"type": "TouchControls", "player": "/AssaultPlayer", "hideWhile": TOUCH_HIDE_WHILE}],
        "children": [touch_look((0.5, 0)), touch_stick(),
                     touch_button("TouchFire", "fire", "FIRE", (1, 0), (-120, 120), 150)]}
    return {"name": "TouchControls", "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                                      "sortingOrder": -1}],
            "children": [sniper, assault]}


def add_touch(scene):
    objects = {o["name"]: o for o in scene["objects"]}
    at = scene["objects"].index(objects["Levels"])
    scene["objects"].insert(at, touch_controls())
    # The ammunition read-out reloads at a tap.
    hud = next(c for c in objects["AssaultPlayer"]["children"] if c["name"] == "HUD")
    ammo = next(c for c in hud["children"] if c["name"] == "Ammo")
    ammo["components"].append({"type": "TouchControl", "kind": "reload"})


def add_hints_and_mark(scene):
    objects = {o["name"]: o for o in scene["objects"]}
    camera = next(c for c in objects["SniperPlayer"]["children"] if c["name"] == "Camera")
    hud = next(c for c in camera["children"] if c["name"] == "HUD")
    hud["children"].append(centre_mark())
    scene["objects"].append(control_hints())


def follow_sound_setting(objects):
    """Every sound of the hunt follows the player's sound switch (the hunt has no music)."""
    for o in objects:
        types = [c["type"] for c in o.get("components", [])]
        if "AudioSource" in types and "VolumeAdjustmentScript" not in types:
            o["components"].append({"type": "VolumeAdjustmentScript", "ASSS": ".", "SoundCheck": False})
        follow_sound_setting(o.get("children", []))


def main():
    level_paths = ["/Levels/SniperLevels/" + l[0] for l in LEVELS]
    panels_black = (0.04, 0.06, 0.05, 0.78)
    scene = {
        "name": "GamePlay Brackenfell",
        "objects": [
            {"name": "GameManager", "components": [
                {"type": "gameLevelManagerScript",
                 "leveObjSniper": level_paths, "leveObjAssault": [], "levelObjectActivate": [],
                 "LevelCompleteObjectiveText": "/Canvas/LevelComplete/Objective:Text",
                 "LevelCompleteResultText": "/Canvas/LevelComplete/Result:Text",
                 "LevelCompleteCoinsText": "/Canvas/LevelComplete/Coins:Text",
                 "LevelFailObjectiveText": "/Canvas/LevelFail/Objective:Text",
                 "LevelFailReasonText": "/Canvas/LevelFail/Reason:Text",
                 "LevelComplete": "/Canvas/LevelComplete", "LevelFail": "/Canvas/LevelFail",
                 "LevelPause": "/Canvas/LevelPause", "ActionCamera": "/ActionCamera",
                 "LoadingScreen": "/Canvas/LoadingScreen", "AssaultController": "/Canvas/AssaultController",
                 "SniperController": "/Canvas/SniperController"},
                {"type": "GameplayManager", "LevelText": "/Canvas/LevelCaption",
                 "LevelTypes": ["/Levels/SniperLevels", "/Levels/AssaultLevels"],
                 "SniperLevels": level_paths, "AssaultLevels": []}]},
            {"name": "OverviewCamera", "position": [0, 14, -24], "rotation": [16, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 60, "depth": -1}]},
            # The camera that shows a sniper shot: each bullet draws one of the two presets, the
            # bullet-follow chase or the close-up on the target.
            {"name": "ActionCamera", "active": False,
             "components": [{"type": "Camera", "enabled": False, "fieldOfView": 40, "depth": 20,
                             "nearClipPlane": 0.05, "farClipPlane": 600},
                            {"type": "ActionCamera", "presets": ["./BulletFollow", "./CloseUp"],
                             "presetIndex": 0, "randomPreset": True, "followLength": 12}],
             "children": [{"name": "BulletFollow",
                           "components": [{"type": "AP_BulletFollowPresetnew", "ActionCam": "..", "ZoomMulti": 1}]},
                          {"name": "CloseUp",
                           "components": [{"type": "NewCameraEffectScript", "ActionCam": "..", "ZoomMulti": 1}]}]},
            # The sniper rig: the equipped sniper gun with its stats from the weapon tables, a scope
            # that zooms the view, and the blood-hit filter over it.
            {"name": "SniperPlayer", "active": False, "tag": "Player", "children": [
                {"name": "Camera", "position": [0, 1.6, 0], "tag": "MainCamera",
                 "components": [{"type": "Camera", "fieldOfView": 60, "depth": 0, "farClipPlane": 600},
                                {"type": "SniperScope", "zoomLevels": [30, 15, 8], "weaponHolder": "./WeaponHolder"},
                                {"type": "BloodHitFilter"}],
                 "children": [{"name": "WeaponHolder",
                               "components": [{"type": "WeaponHolder", "equippedKind": 0,
                                               "guns": ["./Gun%d" % i for i in range(5)]}],
                               "children": [{"name": "Gun%d" % i, "active": i == 0,
                                             "position": [0.26, -0.27, 0.7], "scale": [0.8, 0.8, 0.8],
                                             "components": [{"type": "MeshRenderer", "mesh": "rifle"},
                                                            {"type": "AudioSource", "playOnEnable": False},
                                                            {"type": "Gun", "statsKind": 0, "gunIndex": i,
                                                             "reserve": 30, "muzzleSpeed": 320,
                                                             "actionCamera": "/ActionCamera"}]}
                                            for i in range(5)]}]}]},
            {"name": "Levels", "children": [
                {"name": "SniperLevels", "active": False,
                 "children": [level(*l, look="Look%d" % (i + 1), index=i) for i, l in enumerate(LEVELS)]},
                {"name": "AssaultLevels", "active": False}]},
            {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
                # Beside the pause button: the top-left corner is the kill score's in levels with roe.
                {"name": "LevelCaption", "components": [rect((1, 1), (-270, -56), (320, 44)),
                                                        {"type": "Text", "text": "", "fontSize": 26,
                                                         "alignment": "right"}]},
                {"name": "SniperController", "components": [stretch(), GAME_BANNER], "children": [
                    button("PauseButton", "II", (-56, -56), "gameLevelManagerScript.ActivatePause",
                           anchor=(1, 1), size=(72, 72))]},
                {"name": "AssaultController", "active": False, "components": [stretch(), GAME_BANNER], "children": [
                    button("PauseButton", "II", (-56, -56), "gameLevelManagerScript.ActivatePause",
                           anchor=(1, 1), size=(72, 72))]},
                # The pause panel's big banners take both bottom corners, so the game banner goes
                # while it shows (the controls bring it back on resume); its controls stand in the
                # column between the banners.
                panel("LevelPause", "PAUSED", [
                    button("ResumeButton", "Resume", (0, 40), "gameLevelManagerScript.DeActivatePause"),
                    button("RestartButton", "Restart", (0, -40), "gameLevelManagerScript.LevelRestart"),
                    button("HomeButton", "Home", (0, -120), "gameLevelManagerScript.HomeJump"),
                    # A break the player asks for: an interstitial behind its loading overlay. It
                    # pays nothing, and says so.
                    button("AdBreakButton", "Ad break", (0, -200), "gameLevelManagerScript.InGameInterstitialCall",
                           size=(240, 52)),
                    text("AdBreakNote", "An advert, no reward", (0.5, 0.5), (0, -242), (320, 26), 18,
                         (1, 1, 1, 0.7))], panels_black, ads=[NO_GAME_BANNER, BIG_LEFT, BIG_RIGHT]),
                panel("LevelComplete", "LEVEL COMPLETE", [
                    text("Objective", "Deer Hunted 0", (0.5, 0.5), (0, 110), (700, 50), 36),
                    # The reward as a caption over its figure: the caption's words, then the coins
                    # themselves, large, beside a coin.
                    text("Result", "Coins Earned 0", (0.5, 0.5), (0, 58), (500, 32), 22, (1, 1, 1, 0.75)),
                    {"name": "Coins", "components": [rect((0.5, 0.5), (66, 8), (220, 64)),
                                                      {"type": "Text", "text": "0", "fontSize": 56,
                                                       "color": [1, 0.85, 0.3, 1], "alignment": "left"}],
                     "children": [{"name": "Coin", "components": [
                         rect((0, 0.5), (-30, 0), (40, 40)),
                         {"type": "Image", "picture": "circle", "color": [0.95, 0.72, 0.2, 1]}],
                         "children": [{"name": "Rim", "components": [
                             stretch(), {"type": "Image", "picture": "ring", "color": [0.75, 0.5, 0.1, 1]}]}]}]},
                    button("RestartButton", "Play Again", (-125, -120), "gameLevelManagerScript.LevelRestart",
                           size=(220, 64)),
                    button("HomeButton", "Home", (125, -120), "gameLevelManagerScript.HomeJump", size=(220, 64))],
                    (0.05, 0.12, 0.06, 0.8), ads=[NO_GAME_BANNER, BIG_LEFT, BIG_RIGHT, END_INTERSTITIAL]),
                panel("LevelFail", "LEVEL FAILED", [
                    text("Objective", " HUNT TARGET 0", (0.5, 0.5), (0, 80), (700, 50), 36),
                    # Why: the level manager writes it as the level fails.
                    text("Reason", "", (0.5, 0.5), (0, 28), (700, 40), 28, (1, 0.8, 0.65, 1)),
                    button("RestartButton", "Try Again", (-125, -120), "gameLevelManagerScript.LevelRestart",
                           size=(220, 64)),
                    button("HomeButton", "Home", (125, -120), "gameLevelManagerScript.HomeJump", size=(220, 64))],
                    (0.16, 0.05, 0.04, 0.8), ads=[NO_GAME_BANNER, BIG_LEFT, BIG_RIGHT, END_INTERSTITIAL]),
                {"name": "LoadingScreen", "active": False,
                 "components": [stretch(), {"type": "Image", "color": [0.05, 0.07, 0.06, 1]}],
                 "children": [text("Label", "Loading...", (0.5, 0.5), (0, 0), (600, 80), 48)]},
            ]},
        ],
    }
    scene["objects"] += intro_objects()
    add_assault_and_player(scene)
    add_hints_and_mark(scene)
    add_touch(scene)
    follow_sound_setting(scene["objects"])
    with open(OUT, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
