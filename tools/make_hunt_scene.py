#!/usr/bin/env python3
"""Writes scenes/hunt.json, the hunt scene, from the level table below.

The scene is data that level designers may edit by hand as well; this script is how its
repetitive parts (eight levels, panel buttons) were laid out. Run it again after changing the
table, then review the diff.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scenes", "hunt.json")

# name, deer, clock (s), reward (coins), spawn points (x, z)
LEVELS = [
    ("Sniper1", 2, 90, 200, [(-12, 38), (6, 46), (16, 34)]),
    ("Sniper2", 3, 100, 250, [(-14, 42), (4, 50), (18, 38)]),
    ("Sniper3", 3, 100, 300, [(-20, 45), (0, 55), (20, 45)]),
    ("Sniper4", 4, 110, 350, [(-18, 40), (-4, 60), (12, 52), (24, 36)]),
    ("Sniper5", 4, 110, 400, [(-22, 48), (-6, 62), (10, 58), (26, 44)]),
    ("Sniper6", 5, 120, 450, [(-25, 50), (-10, 66), (6, 70), (22, 56), (30, 40)]),
    ("Sniper7", 5, 120, 500, [(-28, 55), (-12, 70), (8, 75), (24, 60), (34, 44)]),
    ("Sniper8", 6, 130, 600, [(-30, 60), (-14, 78), (4, 85), (20, 72), (34, 54), (-36, 44)]),
]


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


def panel(name, title, children, tint):
    return {"name": name, "active": False,
            "components": [stretch(), {"type": "Image", "picture": "panel", "color": list(tint)}],
            "children": [text("Title", title, (0.5, 0.5), (0, 190), (800, 90), 64)] + children}


def level(name, deer, clock, reward, spawns, look):
    points = [{"name": "Spawn%d" % i, "position": [x, 0, z]} for i, (x, z) in enumerate(spawns)]
    return {
        "template": "SniperLevel", "name": name,
        "components": [{"type": "sniperLevelScript", "playersniper": "/SniperPlayer", "GLMS": "/GameManager",
                        "enemycount": deer, "LevelTimer": clock, "LevelCompleteCoins": reward,
                        "EnemySpawnpoint": ["./SpawnPoints/Spawn%d" % i for i in range(len(spawns))]}],
        "children": [
            {"name": "SpawnPoints", "children": points},
            {"name": "IndicatorCamera",
             "components": [{"type": "FollowTransform", "target": "/SniperPlayer/Camera"}]},
            {"name": "ControlCanvas", "children": [
                {"name": "Clock", "components": [{"type": "Text", "text": str(clock)}]},
                {"name": "DeerCounter", "components": [{"type": "Text", "text": str(deer)}]}]},
            {"template": look, "name": "Look"},
        ],
    }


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
                 "LevelComplete": "/Canvas/LevelComplete", "LevelFail": "/Canvas/LevelFail",
                 "LevelPause": "/Canvas/LevelPause", "ActionCamera": "/ActionCamera",
                 "LoadingScreen": "/Canvas/LoadingScreen", "AssaultController": "/Canvas/AssaultController",
                 "SniperController": "/Canvas/SniperController"},
                {"type": "GameplayManager", "LevelText": "/Canvas/LevelCaption",
                 "LevelTypes": ["/Levels/SniperLevels", "/Levels/AssaultLevels"],
                 "SniperLevels": level_paths, "AssaultLevels": []}]},
            {"name": "OverviewCamera", "position": [0, 14, -24], "rotation": [16, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 60, "depth": -1}]},
            {"name": "ActionCamera", "active": False,
             "components": [{"type": "Camera", "enabled": False, "fieldOfView": 40, "depth": 5}]},
            {"name": "SniperPlayer", "active": False, "tag": "Player", "children": [
                {"name": "Camera", "position": [0, 1.6, 0], "tag": "MainCamera",
                 "components": [{"type": "Camera", "fieldOfView": 60, "depth": 0, "farClipPlane": 600}],
                 "children": [{"name": "WeaponHolder",
                               "components": [{"type": "WeaponHolder",
                                               "guns": ["./Gun%d" % i for i in range(5)]}],
                               "children": [{"name": "Gun%d" % i, "active": i == 0,
                                             "position": [0.26, -0.27, 0.7], "scale": [0.8, 0.8, 0.8],
                                             "components": [{"type": "MeshRenderer", "mesh": "rifle"}]}
                                            for i in range(5)]}]}]},
            {"name": "Levels", "children": [
                {"name": "SniperLevels", "active": False,
                 "children": [level(*l, look="Look%d" % (i + 1)) for i, l in enumerate(LEVELS)]},
                {"name": "AssaultLevels", "active": False}]},
            {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
                text("LevelCaption", "", (0, 1), (170, -30), (320, 44), 26),
                {"name": "SniperController", "components": [stretch()], "children": [
                    button("PauseButton", "II", (-56, -56), "gameLevelManagerScript.ActivatePause",
                           anchor=(1, 1), size=(72, 72))]},
                {"name": "AssaultController", "active": False, "components": [stretch()], "children": [
                    button("PauseButton", "II", (-56, -56), "gameLevelManagerScript.ActivatePause",
                           anchor=(1, 1), size=(72, 72))]},
                panel("LevelPause", "PAUSED", [
                    button("ResumeButton", "Resume", (0, 40), "gameLevelManagerScript.DeActivatePause"),
                    button("RestartButton", "Restart", (0, -40), "gameLevelManagerScript.LevelRestart"),
                    button("HomeButton", "Home", (0, -120), "gameLevelManagerScript.HomeJump")], panels_black),
                panel("LevelComplete", "LEVEL COMPLETE", [
                    text("Objective", "Deer Hunted 0", (0.5, 0.5), (0, 100), (700, 50), 36),
                    text("Result", "Coins Earned 0", (0.5, 0.5), (0, 50), (700, 50), 36, (1, 0.85, 0.3, 1)),
                    text("Coins", "0", (0.5, 0.5), (0, 0), (300, 50), 30, (1, 0.85, 0.3, 1)),
                    button("RestartButton", "Play Again", (-140, -120), "gameLevelManagerScript.LevelRestart"),
                    button("HomeButton", "Home", (140, -120), "gameLevelManagerScript.HomeJump")],
                    (0.05, 0.12, 0.06, 0.8)),
                panel("LevelFail", "LEVEL FAILED", [
                    text("Objective", " HUNT TARGET 0", (0.5, 0.5), (0, 80), (700, 50), 36),
                    button("RestartButton", "Try Again", (-140, -120), "gameLevelManagerScript.LevelRestart"),
                    button("HomeButton", "Home", (140, -120), "gameLevelManagerScript.HomeJump")],
                    (0.16, 0.05, 0.04, 0.8)),
                {"name": "LoadingScreen", "active": False,
                 "components": [stretch(), {"type": "Image", "color": [0.05, 0.07, 0.06, 1]}],
                 "children": [text("Label", "Loading...", (0.5, 0.5), (0, 0), (600, 80), 48)]},
            ]},
        ],
    }
    with open(OUT, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
