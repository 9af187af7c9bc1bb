#!/usr/bin/env python3
"""Writes scenes/menu.json, the main-menu scene (build index 1), from the tables below.

The menu's panels, their controls and the bindings of every control to its operation are laid
out here; the level buttons follow the level lists of scenes/hunt.json, so that the menu offers
exactly the levels the hunt holds. Run it again after changing the hunt's levels or a table here,
then review the diff. Never edit scenes/menu.json by hand.

The interface is laid out on a 1280 x 720 reference canvas that matches the screen's height, so
every screen from 16:9 to 20:9 shows the same height and gains width at the sides; things that
belong to an edge are anchored to it.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "scenes")
OUT = os.path.join(SCENES, "menu.json")
HUNT = os.path.join(SCENES, "hunt.json")

LEVELS_PER_MODE = 8

# Prices of the guns, by gun index. Gun 0 of each kind is owned from the first run.
SNIPER_PRICES = [0, 400, 1200, 2400, 4000]
ASSAULT_PRICES = [0, 350, 1000, 2000, 3500]
SNIPER_NAMES = ["Fell Hunter", "Ridge Walker", "Crag Master", "Long Watch", "Pike Royal"]
ASSAULT_NAMES = ["Bracken", "Heather", "Gorse", "Bramble", "Thorn"]
# Tints and lengths of the ten models: each gun its own finish.
SNIPER_LOOKS = [((1.0, 1.0, 1.0, 1), 1.00), ((0.62, 0.70, 0.48, 1), 1.05), ((0.80, 0.72, 0.60, 1), 1.10),
                ((0.45, 0.47, 0.52, 1), 1.15), ((1.15, 0.95, 0.55, 1), 1.20)]
ASSAULT_LOOKS = [((0.55, 0.55, 0.58, 1), 0.80), ((0.62, 0.66, 0.45, 1), 0.82), ((0.85, 0.74, 0.55, 1), 0.84),
                 ((0.40, 0.40, 0.44, 1), 0.86), ((0.70, 0.45, 0.35, 1), 0.88)]

# Colours of the menu.
INK = (0.96, 0.92, 0.82, 1)         # light text
DIM = (0.78, 0.76, 0.68, 1)
GOLD = (1.0, 0.82, 0.32, 1)
PANEL = (0.06, 0.09, 0.07, 0.82)    # dark glass over the fell
CARD = (0.12, 0.18, 0.13, 0.96)
LIT = (0.26, 0.42, 0.27, 1)         # the card being looked at
ORANGE = (0.88, 0.56, 0.20, 1)      # the main action
GREEN = (0.30, 0.56, 0.32, 1)
SLATE = (0.30, 0.36, 0.40, 1)       # secondary actions
RED = (0.70, 0.28, 0.22, 1)
DIMMER = (0, 0, 0, 0.68)        # behind a dialog

CLICK = {"call": "/Audio/Click:AudioSource.Play"}
MENU = "MainMenu"
WEAPONS = "WeaponsMenuController"
UPGRADES = "UpgradeMenuController"
LEVELS = "LevelSelectController"

# Web pages the link texts open. The game has none of its own yet: these reserved addresses
# stand in until it has.
LINKS = [("privacy", "https://brackenfell.example/privacy"), ("terms", "https://brackenfell.example/terms")]


# --- building blocks ------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    r = {"type": "UiRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def stretch(inset=0):
    return {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-2 * inset, -2 * inset]}


def image(color, picture="panel", enabled=True):
    c = {"type": "Image", "picture": picture, "color": list(color)}
    if not enabled:
        c["enabled"] = False
    return c


def text(name, content, pos=(0, 0), size=(400, 50), font=30, color=INK, anchor=(0.5, 0.5), align="center",
         active=True):
    o = {"name": name, "components": [rect(anchor, pos, size),
                                      {"type": "Text", "text": content, "fontSize": font, "color": list(color),
                                       "alignment": align}]}
    if not active:
        o["active"] = False
    return o


def call(target, *args):
    c = {"call": target}
    if args:
        c["args"] = list(args)
    return c


def set_active(path, on):
    return call(path + ".SetActive", on)


def button(name, label, pos, calls, size=(260, 68), color=ORANGE, anchor=(0.5, 0.5), font=30, active=True,
           children=(), extra=(), label_shift=0):
    """A control from the MenuButton template: every press clicks, then runs its calls."""
    label_comps = [{"type": "Text", "text": label, "fontSize": font}]
    if label_shift:
        label_comps.append({"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                            "anchoredPosition": [label_shift, 0], "sizeDelta": [0, 0]})
    o = {"template": "MenuButton", "name": name,
         "components": [rect(anchor, pos, size), image(color, "button"),
                        {"type": "Button", "onClick": [CLICK] + list(calls)}] + list(extra),
         "children": [{"name": "Label", "components": label_comps}] + list(children)}
    if not active:
        o["active"] = False
    return o


def panel(name, children, active=False, components=(), backdrop=None):
    comps = [stretch()]
    if backdrop:
        comps.append(image(backdrop, "panel"))
    o = {"name": name, "components": comps + list(components), "children": children}
    if not active:
        o["active"] = False
    return o


def box(name, pos, size, color=PANEL, children=(), anchor=(0.5, 0.5), active=True, components=()):
    o = {"name": name, "components": [rect(anchor, pos, size), image(color)] + list(components),
         "children": list(children)}
    if not active:
        o["active"] = False
    return o


def coin(name, pos, size=30, anchor=(0.5, 0.5)):
    """A gold coin drawn from two circles."""
    return {"name": name, "components": [rect(anchor, pos, (size, size)), image(GOLD, "circle")],
            "children": [{"name": "Rim", "components": [stretch(), image((0.72, 0.52, 0.12, 1), "ring")]}]}


# Every screen's Back in one place: top left, below the row of the plain banner, which the main
# panel and the level select put up there.
BACK_ANCHOR = (0, 1)
BACK_POS = (110, -90)


def back_button(path_calls):
    return button("BackButton", "Back", BACK_POS, path_calls, size=(170, 60), color=SLATE, anchor=BACK_ANCHOR,
                  font=28)


# The line that says what a press could not do (a locked level, no video yet), and the dialogs.
NOTICE = "/Canvas/Notice:MenuNotice"
NO_VIDEO = "No video ready yet: try again soon."
WEAPONS_ALERT = "/Canvas/WeaponsAlert"
UPGRADE_ALERT = "/Canvas/UpgradeAlert"


def watch_video():
    """What a press asking for a rewarded video runs: a word on screen when none has loaded."""
    return [call(NOTICE + ".ShowIfNoVideo", NO_VIDEO), call(MENU + ".getRewardedVideo")]


# Ad placements on the panels: the ad manager decides whether anything shows.
TOP_BANNER = {"type": "BannerEnableAndDisableScript", "ShowBanner": True}
NO_TOP_BANNER = {"type": "BannerEnableAndDisableScript", "ShowBanner": False}
BIG_LEFT = {"type": "ExtraBigBannerLeftEnableAndDisableScript", "ShowExtraBigBanner": True}
BIG_RIGHT = {"type": "ExtraBigBannerRightEnableAndDisableScript", "ShowExtraBigBanner": True}
NO_BIG_BANNERS = {"type": "AdsActivatorDeActovatorScript"}


# --- the hunt's levels ----------------------------------------------------------------------

def hunt_levels():
    """The level objects of each mode in the hunt scene, with what the level select shows of them."""
    with open(HUNT) as f:
        hunt = json.load(f)
    objects = {}

    def walk(o, parent):
        path = parent + "/" + o["name"]
        objects[path] = o
        for c in o.get("children", []):
            walk(c, path)
    for root in hunt["objects"]:
        walk(root, "")
    manager = None
    for o in objects.values():
        for c in o.get("components", []):
            if c["type"] == "gameLevelManagerScript":
                manager = c
    if manager is None:
        sys.exit("make_menu_scene: scenes/hunt.json has no gameLevelManagerScript")
    modes = []
    for key in ("leveObjSniper", "leveObjAssault"):
        facts = []
        for path in manager.get(key, []):
            o = objects.get(path)
            if o is None:
                sys.exit("make_menu_scene: %s of the hunt names %s, which the hunt does not hold" % (key, path))
            level = {}
            for c in o.get("components", []):
                if c["type"] in ("sniperLevelScript", "assaultLevelPlayerScript"):
                    level = c
            facts.append((level.get("enemycount"), level.get("LevelTimer"), level.get("LevelCompleteCoins")))
        if facts and len(facts) != LEVELS_PER_MODE:
            sys.exit("make_menu_scene: the hunt has %d levels in %s; the level select is laid out for %d"
                     % (len(facts), key, LEVELS_PER_MODE))
        modes.append(facts)
    return modes


# --- the panels -----------------------------------------------------------------------------

def header():
    """The coin balance and the settings control, over every panel."""
    return {"name": "Header", "components": [stretch(), {"type": "HeaderCashFollower",
                                                          "HeaderCash": "./Coins/Cash:Text"}],
            "children": [
                box("Coins", (-330, -44), (220, 56), PANEL, anchor=(1, 1), children=[
                    coin("Coin", (-78, 0)),
                    text("Cash", "0", (26, 0), (150, 50), 32, GOLD, align="left")]),
                button("SettingsButton", "Settings", (-120, -44), [set_active("/Canvas/Settings", True)],
                       size=(190, 56), color=SLATE, anchor=(1, 1), font=26)]}


def main_panel():
    return panel("MainPanel", [
        box("TitleBand", (0, 190), (760, 170), (0.05, 0.08, 0.06, 0.55), children=[
            text("Title", "BRACKENFELL", (0, 22), (740, 110), 84, INK),
            text("Subtitle", "hunting on the fells", (0, -50), (700, 44), 30, DIM)]),
        button("PlayButton", "PLAY", (0, 50), [call(MENU + ".PlayButton")], size=(380, 100), font=48),
        button("WeaponsButton", "Weapons", (-160, -70), [call(MENU + ".WeaponsButton")] + show_list("Sniper"),
               size=(300, 72), color=GREEN),
        button("UpgradesButton", "Upgrades", (160, -70), [call(MENU + ".UpgradesButton")], size=(300, 72),
               color=GREEN),
        button("FreeCoinsButton", "Watch a video: +200", (0, -170), watch_video(),
               size=(420, 66), color=(0.80, 0.62, 0.18, 1), font=28,
               children=[coin("Coin", (-175, 0), 32)]),
        button("LikeButton", "Rate us", (110, 52), [call(MENU + ".LikeGameFun")], size=(170, 56), color=SLATE,
               anchor=(0, 0), font=24),
        button("MoreGamesButton", "More games", (300, 52), [call(MENU + ".MoreGameFun")], size=(190, 56),
               color=SLATE, anchor=(0, 0), font=24),
        button("ExitButton", "Exit", (-110, 52), [set_active("/Canvas/ExitConfirm", True)], size=(170, 56),
               color=RED, anchor=(1, 0), font=26),
    ], active=True, components=[TOP_BANNER])


def mode_card(name, title, lines, pos, op):
    return button(name, "", pos, [call(MENU + "." + op)], size=(290, 300), color=CARD, font=20,
                  children=[text("Title", title, (0, 95), (260, 60), 46, GOLD),
                            text("Line1", lines[0], (0, 10), (270, 36), 24, INK),
                            text("Line2", lines[1], (0, -26), (270, 36), 24, INK),
                            text("Go", "Choose", (0, -105), (200, 40), 28, DIM)])


def mode_menu():
    return panel("ModeMenu", [
        text("Title", "Choose your hunt", (0, 250), (800, 70), 54),
        mode_card("SniperButton", "SNIPER", ("Long shots across", "the open fell"), (-160, 10), "SniperLevels"),
        mode_card("AssaultButton", "ASSAULT", ("Close in on foot", "through the bracken"), (160, 10),
                  "AssaultLevels"),
        back_button([call(MENU + ".Back")]),
    ], components=[BIG_LEFT, BIG_RIGHT])


LEVEL_GRID = [(-270, 75), (-90, 75), (90, 75), (270, 75), (-270, -85), (-90, -85), (90, -85), (270, -85)]


def level_button(i, facts):
    deer, clock, coins = facts if facts else (None, None, None)
    details = []
    if deer is not None and clock is not None:
        details.append(text("Details", "%d deer, %d s" % (deer, clock), (0, -20), (160, 30), 20, INK))
    if coins is not None:
        details.append(text("Reward", "%d" % coins, (8, -46), (120, 30), 22, GOLD))
        details.append(coin("Coin", (-34, -46), 22))
    # The closed marker covers a closed tile and takes its presses: it says what opens the level.
    closed = {"name": "Closed", "components": [
        {"type": "Button", "onClick": [CLICK, call(NOTICE + ".Show", "Finish level %d to open level %d." % (i, i + 1))]}]}
    return {"template": "LevelButton", "name": "Level%d" % (i + 1),
            "components": [rect((0.5, 0.5), LEVEL_GRID[i], (164, 142)),
                           {"type": "Button", "onClick": [CLICK, call(LEVELS + ".SelectLevel", i)]}],
            "children": ([closed] if i > 0 else [])
            + [{"name": "Number", "components": [{"type": "Text", "text": str(i + 1)}]
                + ([] if details else [rect((0.5, 0.5), (0, 0), (150, 80))])}] + details}


def level_group(name, title, facts):
    return {"name": name, "active": False, "components": [stretch()], "children": [
        text("Title", title, (0, 232), (800, 70), 52)] + [level_button(i, facts[i] if facts else None)
                                                          for i in range(LEVELS_PER_MODE)]}


def levels_menu(modes):
    return panel("LevelsMenu", [
        level_group("SniperSelect", "Sniper levels", modes[0]),
        level_group("AssaultSelect", "Assault levels", modes[1]),
        button("HuntButton", "HUNT", (0, -235), [call(LEVELS + ".GoHunt")], size=(320, 86), font=44),
        back_button([call(MENU + ".Back")]),
    ], components=[
        {"type": LEVELS, "SniperSelect": "./SniperSelect", "AssaultSelect": "./AssaultSelect",
         "SniperLevels": ["./SniperSelect/Level%d" % (i + 1) for i in range(LEVELS_PER_MODE)],
         "AssaultLevels": ["./AssaultSelect/Level%d" % (i + 1) for i in range(LEVELS_PER_MODE)],
         "LoadingScreen": "/Canvas/LoadingScreen"},
        TOP_BANNER])


# Label, the field of the shops that shows it, and the row's object.
STAT_ROWS = [("Power", "SniperPower", "PowerLine"), ("Recoil time", "SniperRecoilTimeText", "RecoilLine"),
             ("Stability", "SniperStabilityText", "StabilityLine"),
             ("Reload time", "SniperReloadTimeText", "ReloadLine"), ("Capacity", "SniperCapacityText", "CapacityLine"),
             ("Max zoom", "SniperMaxZoomText", "MaxZoomLine")]


def stats_box(header=()):
    """The stat lines of a gun, under an optional header row. The max-zoom line, an object of its
    own that only sniper guns show, comes last, so an assault gun's box just ends sooner."""
    rows = list(header)
    y = 100 if header else 105
    for label, field, row in STAT_ROWS:
        rows.append({"name": row, "components": [rect((0.5, 0.5), (0, y), (380, 40))],
                     "children": [text("Label", label, (-85, 0), (200, 38), 26, DIM, align="left"),
                                  text("Value", "", (110, 0), (140, 38), 28, INK, align="right")]})
        y -= 42
    height = 370 if header else 290
    return box("Stats", (-250, 50 if header else 70), (420, height), PANEL, anchor=(1, 0.5), children=rows)


def stat_fields(stats_path):
    """The shops' six stat-text fields, each at the value of its row."""
    return {field: "%s/%s/Value:Text" % (stats_path, row) for _, field, row in STAT_ROWS}


def plinth():
    """The stone the guns turn over."""
    return {"name": "Plinth", "position": [0, -1.0, 0], "scale": [0.2, 0.64, 0.2],
            "components": [{"type": "MeshRenderer", "mesh": "rock", "color": [0.95, 0.95, 0.9, 1]}]}


# Where the guns turn, in front of the menu's camera, between the gun list and the stats.
STAND = (-0.42, 1.32, 0.0)


def gun_models(kind, looks, shown=None):
    template = "SniperGunModel" if kind == "Sniper" else "AssaultGunModel"
    out = []
    for i, (tint, length) in enumerate(looks):
        out.append({"template": template, "name": "%s%d" % (kind, i), "active": shown == i,
                    "children": [{"name": "Gun", "scale": [1.3, 1.3, 1.3 * length],
                                  "components": [{"type": "MeshRenderer", "color": list(tint)}]}]})
    return out


def tiles(name, kind, names, active):
    """The list of one kind's guns, down the left side; each tile says whether the gun is in use,
    owned or what it costs, and the viewed one is lit."""
    op = WEAPONS + (".SelectSniperGun" if kind == "Sniper" else ".SelectAssaultGun")
    rows = [button("Gun%d" % i, "", (160, 160 - i * 76), [call(op, i)], size=(280, 64), color=CARD, font=24,
                   anchor=(0, 0.5), children=[
                       text("Name", names[i], (-34, 0), (180, 40), 24, INK, align="left"),
                       coin("Coin", (50, 0), 20),
                       text("State", "", (99, 0), (70, 34), 20, GOLD, align="left")])
            for i in range(5)]
    marks = {"type": "GunListMarks", "shop": "/Canvas/WeaponsMenu", "assault": kind == "Assault",
             "Tiles": ["./Gun%d" % i for i in range(5)], "States": ["./Gun%d/State" % i for i in range(5)],
             "Coins": ["./Gun%d/Coin" % i for i in range(5)], "tileColor": list(CARD), "viewedColor": list(LIT),
             "inUseColor": list(GOLD), "ownedColor": list(DIM)}
    return {"name": name, "active": active, "components": [stretch(), marks], "children": rows}


def show_list(kind):
    """Shows one kind's list, and the gun viewed in it alone on the stand."""
    w = "/Canvas/WeaponsMenu"
    other = "Assault" if kind == "Sniper" else "Sniper"
    return [set_active(w + "/%sTiles" % kind, True), set_active(w + "/%sTiles" % other, False),
            call(WEAPONS + ".DeactivateAllGuns"), call(WEAPONS + ".ShowViewedGun", 0 if kind == "Sniper" else 1)]


def kind_tabs(calls):
    """The two kinds of gun, side by side over the stand: the same place in both shops."""
    return [button("SniperTab", "Sniper rifles", (-230, 290), calls["Sniper"], size=(250, 58), color=SLATE, font=26),
            button("AssaultTab", "Assault rifles", (30, 290), calls["Assault"], size=(250, 58), color=SLATE,
                   font=26)]


def weapons_menu():
    fields = stat_fields("./Stats")
    tab_calls = {
        "Sniper": [call(WEAPONS + ".SelectSniperGunMenu")] + show_list("Sniper"),
        "Assault": [call(WEAPONS + ".SelectAssaultGunMenu")] + show_list("Assault"),
    }
    stand = {"name": "AllWeapons", "position": list(STAND), "children":
             [plinth()] + gun_models("Sniper", SNIPER_LOOKS, shown=0) + gun_models("Assault", ASSAULT_LOOKS)}
    actions = [
        button("BuyButton", "Buy", (-250, -195), [call(WEAPONS + ".BuyGun")], size=(300, 72), anchor=(1, 0.5),
               active=False, label_shift=-80, children=[coin("Coin", (-5, 0), 30),
                                                         text("Price", "0", (82, 0), (110, 44), 30, GOLD,
                                                              align="left")]),
        button("SelectButton", "Select", (-250, -195), [call(WEAPONS + ".SelectGun")], size=(300, 72),
               anchor=(1, 0.5), color=GREEN, active=False),
        button("UpgradeButton", "Upgrade", (-250, -195), [call(WEAPONS + ".UpgradeGun")], size=(300, 72),
               anchor=(1, 0.5), color=GREEN),
    ]
    # The gun's upgrade level and the cost figure of that level, over its stats.
    stats_header = [text("Level", "Level 1", (-95, 150), (170, 44), 32, GOLD, align="left"),
                    text("CostLabel", "Level cost", (10, 150), (120, 30), 20, DIM, align="right"),
                    coin("Coin", (88, 150), 26),
                    text("Cost", "", (141, 150), (70, 40), 28, GOLD, align="left")]
    children = [stand] + kind_tabs(tab_calls) + [
        tiles("SniperTiles", "Sniper", SNIPER_NAMES, True),
        tiles("AssaultTiles", "Assault", ASSAULT_NAMES, False),
        stats_box(stats_header)] + actions + [back_button([call(MENU + ".Back")])]
    controller = {"type": WEAPONS, "HeaderCash": "/Canvas/Header/Coins/Cash:Text",
                  "sniperGunSelected": 0, "assaultGunSelected": 0, "MenuSelected": 0,
                  "AllWeapons": "./AllWeapons",
                  "AssaultRifles": ["./AllWeapons/Assault%d" % i for i in range(5)],
                  "SniperRifles": ["./AllWeapons/Sniper%d" % i for i in range(5)],
                  "AssaultPrices": ASSAULT_PRICES, "SniperPrices": SNIPER_PRICES,
                  "selectBtn": "./SelectButton", "buyBtn": "./BuyButton", "upgradeBtn": "./UpgradeButton",
                  "WeaponPrice": "./BuyButton/Price:Text", "AlertDialog": WEAPONS_ALERT,
                  "maxZoom": "./Stats/MaxZoomLine", "UpgradeMenu": "/Canvas/UpgradesMenu",
                  "updateCostText": "./Stats/Cost:Text", "LevelNumberText": "./Stats/Level:Text"}
    controller.update(fields)
    return panel("WeaponsMenu", children, components=[controller, NO_TOP_BANNER])


def alert_dialog(name, close_calls, watch=False):
    """A dialog over the whole screen: drawn after everything else, its dimmed backdrop takes every
    press until one of its buttons closes it."""
    buttons = [button("OkButton", "OK", (-130 if watch else 0, -80), close_calls, size=(220, 66), color=SLATE)]
    if watch:
        buttons.append(button("WatchButton", "Watch video", (130, -80), watch_video() + close_calls,
                              size=(240, 66)))
    return {"name": name, "active": False,
            "components": [stretch(), image(DIMMER, ""),
                           {"type": "AlertDialogController", "Text": "./Box/Message:Text"}],
            "children": [box("Box", (0, 0), (640, 300), CARD, children=[
                coin("Coin", (0, 92), 56),
                text("Message", "", (0, 20), (600, 80), 30)] + buttons)]}


def shop_alerts():
    return [alert_dialog("WeaponsAlert", [set_active(WEAPONS_ALERT, False),
                                          set_active("/Canvas/WeaponsMenu/AllWeapons", True)], watch=True),
            alert_dialog("UpgradeAlert", [set_active(UPGRADE_ALERT, False)], watch=True)]


def upgrades_menu():
    fields = stat_fields("./Stats")
    stand = {"name": "Guns", "position": list(STAND), "children": [
        plinth(),
        {"name": "Snipers", "children": gun_models("Sniper", SNIPER_LOOKS)},
        {"name": "AssaultRifles", "active": False, "children": gun_models("Assault", ASSAULT_LOOKS)}]}
    offer = button("UpdateButton", "", (-250, -195), [call("UpgradeAlertScript.NoteBalance"),
                                                       call(UPGRADES + ".setUpdateOfSniperPurchased"),
                                                       call("UpgradeAlertScript.AlertIfUnpaid")],
                   size=(360, 96), anchor=(1, 0.5), color=GREEN, children=[
                       text("To", "Upgrade to", (-60, 18), (200, 36), 26, INK),
                       text("Level", "Level 2", (-60, -18), (200, 40), 32, GOLD),
                       coin("Coin", (66, 0), 30),
                       text("Cost", "0", (142, 0), (110, 44), 30, GOLD, align="left")],
                   extra=[{"type": "UpgradeAlertScript", "AlertDialog": UPGRADE_ALERT}])
    # The gun on show, named, over its stats; the tabs switch the kind.
    stats_header = [text("Name", "", (-80, 150), (220, 44), 32, GOLD, align="left"),
                    text("Kind", "", (100, 150), (160, 34), 22, DIM, align="right")]
    tab_calls = {"Sniper": [call(UPGRADES + ".SelectGunType", 0)], "Assault": [call(UPGRADES + ".SelectGunType", 1)]}
    children = [stand] + kind_tabs(tab_calls) + [
        stats_box(stats_header),
        text("TopLevel", "Fully upgraded", (-250, -195), (360, 60), 32, GOLD, anchor=(1, 0.5)),
        offer,
        back_button([call(MENU + ".Back")]),
    ]
    controller = {"type": UPGRADES, "Snipers": "./Guns/Snipers", "AssaultRifles": "./Guns/AssaultRifles",
                  "SnipersArray": ["./Guns/Snipers/Sniper%d" % i for i in range(5)],
                  "AssaultRiflesArray": ["./Guns/AssaultRifles/Assault%d" % i for i in range(5)],
                  "UpdateButton": "./UpdateButton", "maxZoom": "./Stats/MaxZoomLine",
                  "updateCostText": "./UpdateButton/Cost:Text", "LevelNumberText": "./UpdateButton/Level:Text",
                  "GunName": "./Stats/Name:Text", "GunKind": "./Stats/Kind:Text",
                  "SniperGunNames": SNIPER_NAMES, "AssaultGunNames": ASSAULT_NAMES}
    controller.update(fields)
    return panel("UpgradesMenu", children, components=[controller, NO_TOP_BANNER])


def toggle_row(name, label, pos, on_calls, off_calls, sound_check):
    """A setting with its check box: ticked while on."""
    return {"name": name, "components": [rect((0.5, 0.5), pos, (420, 64))], "children": [
        text("Label", label, (-80, 0), (240, 50), 32, INK, align="left"),
        {"name": "Switch", "components": [
            rect((0.5, 0.5), (170, 0), (60, 60)),
            # The click after the switch, so that turning the sound off is itself silent.
            {"type": "Toggle", "onTurnedOn": on_calls + [CLICK], "onTurnedOff": off_calls + [CLICK]},
            {"type": "SettingToggleScript", "toggle": ".", "SoundCheck": sound_check}]}]}


def link_text(name, pos, size, markup):
    return {"name": name, "components": [
        rect((0.5, 0.5), pos, size),
        {"type": "RichText", "text": markup, "fontSize": 24, "color": list(DIM), "alignment": "center"},
        {"type": "HrefManager", "hyperLinkDetails": ["./%s" % n for n, _ in LINKS]}],
        "children": [{"name": n, "components": [{"type": "HyperLinkDetails", "hyperlinkName": n,
                                                   "hyperlinkURL": url}]} for n, url in LINKS]}


def settings_panel():
    s = "/Canvas/Settings"
    return {"name": "Settings", "active": False, "components": [stretch(), image(DIMMER, ""),
                                                                 NO_BIG_BANNERS],
            "children": [box("Box", (0, 0), (640, 480), CARD, children=[
                text("Title", "Settings", (0, 190), (500, 64), 48),
                toggle_row("MusicRow", "Music", (0, 100), [call(MENU + ".TurnOnMusic"), call(MENU + ".GameMusic", 1)],
                           [call(MENU + ".TurnOffMusic"), call(MENU + ".GameMusic", 0)], True),
                toggle_row("SoundRow", "Sound", (0, 20), [call(MENU + ".TurnOnSound"), call(MENU + ".GameSound", 1)],
                           [call(MENU + ".TurnOffSound"), call(MENU + ".GameSound", 0)], False),
                # Shown by the consent manager; it opens the consent question again.
                button("PrivacyButton", "Privacy choices", (0, -72), [set_active("/Canvas/TermsPanel", True)],
                       size=(320, 60), color=SLATE, font=26, active=False),
                link_text("Links", (0, -132), (580, 40),
                          'Read our <link="privacy">privacy notice</link> and <link="terms">terms of play</link>.'),
                button("ControlsButton", "Controls", (-125, -196), [set_active("/Canvas/ControlsSettings", True)],
                       size=(220, 56), color=SLATE),
                button("CloseButton", "Close", (125, -196), [set_active(s, False)], size=(220, 56), color=SLATE)])]}


# --- The look's settings: a sensitivity a device, and the invert. ------------------------------

def look_slider_row(name, label, key, pos):
    """A device's look sensitivity, as a multiple of its default (the middle of the track)."""
    row = "/Canvas/ControlsSettings/Box/" + name
    return {"name": name, "components": [rect((0.5, 0.5), pos, (540, 64)),
                                         {"type": "LookSetting", "key": key, "slider": "./Track"}],
            "children": [
                text("Label", label, (-150, 0), (240, 50), 28, INK, align="left"),
                {"name": "Track", "components": [
                    rect((0.5, 0.5), (120, 0), (260, 44)), image((1, 1, 1, 0.12)),
                    {"type": "Slider", "minValue": 0.25, "maxValue": 2.5, "value": 1, "fill": "./Fill",
                     "handle": "./Handle", "onValueChanged": [{"call": row + ":LookSetting.Store"}]}],
                 "children": [
                     {"name": "Fill", "components": [stretch(), {"type": "Image", "picture": "panel",
                                                                 "color": list(SLATE), "fillMethod": "horizontal"}]},
                     {"name": "Handle", "components": [rect((0, 0.5), (0, 0), (44, 44)),
                                                       image(INK, "circle")]}]}]}


def controls_settings():
    c = "/Canvas/ControlsSettings"
    invert = c + "/Box/InvertRow"
    return {"name": "ControlsSettings", "active": False, "components": [stretch(), image(DIMMER, ""),
                                                                         NO_BIG_BANNERS],
            "children": [box("Box", (0, 0), (640, 480), CARD, children=[
                text("Title", "Controls", (0, 190), (500, 64), 48),
                look_slider_row("MouseRow", "Mouse look", "input.lookSensitivity", (0, 110)),
                look_slider_row("TouchRow", "Touch look", "input.touchSensitivity", (0, 40)),
                look_slider_row("ControllerRow", "Controller look", "input.controllerSensitivity", (0, -30)),
                {"name": "InvertRow", "components": [rect((0.5, 0.5), (0, -100), (540, 64)),
                                                     {"type": "LookSetting", "key": "input.invertLook",
                                                      "toggle": "./Switch"}],
                 "children": [
                     text("Label", "Invert look", (-150, 0), (240, 50), 28, INK, align="left"),
                     {"name": "Switch", "components": [
                         rect((0.5, 0.5), (220, 0), (60, 60)),
                         {"type": "Toggle", "isOn": False, "graphic": "./Tick",
                          "onTurnedOn": [call(invert + ":LookSetting.StoreOn"), CLICK],
                          "onTurnedOff": [call(invert + ":LookSetting.StoreOff"), CLICK]},
                         image((1, 1, 1, 0.16))],
                      "children": [{"name": "Tick", "components": [rect((0.5, 0.5), (0, 0), (40, 40)),
                                                                   image(INK, "circle")]}]}]},
                button("CloseButton", "Close", (0, -196), [set_active(c, False)], size=(220, 56), color=SLATE)])]}


def exit_confirm():
    e = "/Canvas/ExitConfirm"
    return {"name": "ExitConfirm", "active": False,
            "components": [stretch(), image(DIMMER, ""), BIG_LEFT, BIG_RIGHT],
            "children": [box("Box", (0, 60), (560, 260), CARD, children=[
                text("Title", "Leave Brackenfell?", (0, 60), (500, 60), 44),
                button("YesButton", "Leave", (-125, -55), [call(MENU + ".ExitYes")], size=(210, 66), color=RED),
                button("NoButton", "Stay", (125, -55), [set_active(e, False)], size=(210, 66), color=GREEN)])]}


def terms_panel():
    t = "/Canvas/TermsPanel"
    lines = ["Brackenfell is free to play because it shows ads.",
             "May our ad partners use data from this device",
             "to show you ads that suit you?",
             "Either way you see ads; you can change your answer under Privacy."]
    return {"name": "TermsPanel", "active": False,
            "components": [stretch(), image((0.04, 0.06, 0.05, 0.97), "panel"), NO_TOP_BANNER, NO_BIG_BANNERS],
            "children": [text("Heading", "Your privacy", (0, 200), (800, 70), 52),
                         # Here the question is asked again: leaving it keeps the answer given.
                         back_button([set_active(t, False)])]
            + [text("Line%d" % (i + 1), line, (0, 120 - 44 * i), (1000, 40), 28) for i, line in enumerate(lines)]
            + [link_text("Links", (0, -70), (900, 40), 'How ads use data: <link="privacy">our privacy notice</link>.'),
               button("YesButton", "Yes, personalise", (-170, -170), [call("UserConsentManager.OnClickYes")],
                      size=(300, 72), color=GREEN),
               button("NoButton", "No, thanks", (170, -170), [call("UserConsentManager.OnClickNo")], size=(300, 72),
                      color=SLATE)]}


def notice():
    """The line that says what a press could not do, low in the middle, clear of every screen's
    controls and banners."""
    return {"name": "Notice", "components": [stretch(), {"type": "MenuNotice", "Box": "./Box",
                                                          "Message": "./Box/Message:Text", "seconds": 3}],
            "children": [box("Box", (0, 55), (460, 46), CARD, anchor=(0.5, 0), active=False, children=[
                text("Message", "", (0, 0), (440, 40), 24, INK)])]}


# What the back key (Escape, a phone's back key) presses: the first of these that is on screen.
# An open dialog comes first and takes it; otherwise the open screen's Back (MainMenu.Back), and
# on the main panel the question whether to leave.
BACK_KEY_ORDER = ["/Canvas/TermsPanel/BackButton", "/Canvas/ExitConfirm/Box/NoButton", WEAPONS_ALERT + "/Box/OkButton",
                  UPGRADE_ALERT + "/Box/OkButton", "/Canvas/ControlsSettings/Box/CloseButton",
                  "/Canvas/Settings/Box/CloseButton",
                  "/Canvas/LevelsMenu/BackButton", "/Canvas/ModeMenu/BackButton", "/Canvas/WeaponsMenu/BackButton",
                  "/Canvas/UpgradesMenu/BackButton", "/Canvas/MainPanel/ExitButton"]


def key_shortcuts():
    return {"name": "KeyShortcuts", "components": [
        {"type": "KeyShortcut", "keys": ["back"], "buttons": BACK_KEY_ORDER, "blockedBy": ["/Canvas/LoadingScreen"]}]}


def loading_screen():
    return {"name": "LoadingScreen", "active": False,
            "components": [stretch(), image((0.05, 0.07, 0.06, 1), "")],
            "children": [text("Label", "Loading the fells...", (0, 20), (800, 80), 52),
                         text("Tip", "Deer that hear a shot run for the edge of the fell: make the first one count.",
                              (0, -50), (1100, 40), 26, DIM)]}


# --- the world behind the menu -----------------------------------------------------------------

def backdrop():
    return [
        {"name": "Camera", "position": [0, 1.7, -3.2], "rotation": [4, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.1, "farClipPlane": 800}]},
        {"name": "Fell", "components": [
            {"type": "SunLight", "direction": [0.45, -0.55, 0.7], "color": [1.0, 0.93, 0.78],
             "ambientColor": [0.46, 0.50, 0.58], "fogColor": [0.74, 0.82, 0.88], "fogStart": 60, "fogEnd": 380,
             "skyTop": [0.30, 0.52, 0.82], "skyHorizon": [0.80, 0.86, 0.90], "sunSize": 0.035, "clouds": 0.4,
             "cloudColor": [1.0, 1.0, 1.0], "sunColor": [1.0, 0.95, 0.8]}],
         "children": [
             {"name": "Ground", "position": [0, 0, 60], "components": [
                 {"type": "Terrain", "seed": 23, "size": 420, "heightScale": 6, "rimHeight": 40,
                  "flatCenter": [0, 0], "flatRadius": 80, "waterLevel": -60, "grassColor": [0.40, 0.56, 0.24],
                  "dryColor": [0.64, 0.46, 0.22], "heatherColor": [0.46, 0.32, 0.44]}]},
             {"name": "Pines", "components": [
                 {"type": "PropScatter", "kind": "pine", "count": 60, "seed": 4, "center": [-60, 150], "radius": 90,
                  "clearRadius": 20, "minScale": 0.8, "maxScale": 1.4}]},
             {"name": "Birches", "components": [
                 {"type": "PropScatter", "kind": "birch", "count": 20, "seed": 5, "center": [70, 110],
                  "radius": 60, "clearRadius": 20, "minScale": 0.8, "maxScale": 1.2}]},
             {"name": "Bracken", "components": [
                 {"type": "PropScatter", "kind": "bracken", "count": 160, "seed": 6, "center": [0, 90],
                  "radius": 110, "clearRadius": 6, "minScale": 0.8, "maxScale": 1.5}]},
             {"name": "Stag", "position": [16, 0, 40], "rotation": [0, -120, 0], "scale": [1.2, 1.2, 1.2],
              "components": [{"type": "Animation", "clips": ["Idle"], "clip": "Idle"},
                             {"type": "MeshRenderer", "mesh": "deer"}]}]},
    ]


def audio():
    return {"name": "Audio", "children": [
        {"name": "Music", "components": [
            {"type": "AudioSource", "clip": "Music", "loop": True, "music": True, "volume": 1},
            {"type": "VolumeAdjustmentScript", "ASSS": ".", "SoundCheck": True}]},
        {"name": "Click", "components": [
            {"type": "AudioSource", "clip": "Click", "playOnEnable": False, "volume": 1},
            {"type": "VolumeAdjustmentScript", "ASSS": ".", "SoundCheck": False}]}]}


def main():
    modes = hunt_levels()
    if not modes[1]:
        print("make_menu_scene: the hunt holds no assault levels yet; their buttons show no details",
              file=sys.stderr)
    canvas = {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
              # Drawn in this order: the screens, the header over them, the dialogs over everything.
              "children": [main_panel(), mode_menu(), levels_menu(modes), weapons_menu(), upgrades_menu(),
                           header()] + shop_alerts() + [settings_panel(), controls_settings(), exit_confirm(), terms_panel(), notice(),
                                                        loading_screen()]}
    scene = {
        "name": "MainMenu",
        "objects": [
            # First in the scene, so that the first run has given the volumes before the
            # followers read them.
            {"name": "MenuManager", "components": [
                {"type": MENU, "MainPanel": "/Canvas/MainPanel", "ModeMenu": "/Canvas/ModeMenu",
                 "WeaponsMenu": "/Canvas/WeaponsMenu", "UpgradesMenu": "/Canvas/UpgradesMenu",
                 "LevelsMenu": "/Canvas/LevelsMenu", "HeaderCash": "/Canvas/Header/Coins/Cash:Text",
                 "LoadingScreen": "/Canvas/LoadingScreen", "Sounds": ["/Audio/Click"], "Music": ["/Audio/Music"]}]},
            {"name": "PrivacyManager", "components": [
                {"type": "UserConsentManager", "TermsPanel": "/Canvas/TermsPanel",
                 "PrivacyButton": "/Canvas/Settings/Box/PrivacyButton", "Background": None}]},
            audio(),
        ] + backdrop() + [canvas, key_shortcuts()],
    }
    with open(OUT, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
