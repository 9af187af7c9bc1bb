#!/usr/bin/env python3
"""Plays a hunt as a player holds a device, closing the loop through the drive protocol: from the
first launch through the menus to the level, then each deer is found by its marker's `screenRect`
(the off-screen marker says which way to turn), the view is steered until the deer sits under the
centre of the screen, and only then is the shot fired. Nothing is aimed by the protocol's `input`
commands: every look, walk, scope, zoom and shot goes through the device's own rows.

  tools/device_play.py DEVICE MODE [--window] [--seed N] [--game PROGRAM]
      DEVICE  controller
      MODE    sniper or assault (level 1 of that mode)

BUILD_DIR says where brackenfell is (default build), unless --game names it. DEVICE_PLAY_VERBOSE=1
writes each frame of the steering to standard error. Ends 0 when the level is won and its coins
are paid, else 1 with what went wrong on standard error.
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
W, H = 1280, 720
FPS = 60


class Failed(Exception):
    pass


def note(text):
    if os.environ.get("DEVICE_PLAY_VERBOSE"):
        print(text, file=sys.stderr)


class Game:
    """The game in drive mode: one command a line in, one answer out."""

    def __init__(self, exe, work, window, seed):
        args = [exe, "--drive", "--data-dir", os.path.join(work, "data"), "--seed", str(seed)]
        if window:
            args.insert(2, "--window")
        env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "offscreen"),
                   SDL_AUDIODRIVER="dummy")
        self.err = open(os.path.join(work, "stderr"), "w")
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err,
                                     text=True, env=env)

    def d(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if not answer:
            raise Failed("the game ended at: " + line)
        return answer

    def ok(self, line):
        a = self.d(line)
        if not a.startswith("ok"):
            raise Failed("%s: %s" % (line, a))
        return a[3:] if len(a) > 2 else ""

    def value(self, expr):
        return json.loads(self.ok("get " + expr))

    def close(self):
        try:
            self.d("quit")
        except (Failed, BrokenPipeError):
            pass
        self.proc.kill()
        self.proc.wait()


def centre_of(rect):
    x, y, w, h = rect
    return x + w / 2.0, y + h / 2.0


class Controller:
    """A game controller: the d-pad and A in the menus, the sticks, triggers and shoulders in the
    hunt. The look is the right stick's rate: the stick is set each frame from how far the view has
    still to turn, through the inverse of the game's dead zone and curve."""

    name = "controller"
    DEAD_ZONE = 0.15
    CURVE = 2.0

    def __init__(self, game):
        self.g = game
        self.rate = 120.0  # degrees a second at the rim: the shipped input.controllerSensitivity

    def plug_in(self):
        self.g.ok("controller connect")

    def button(self, name):
        self.g.ok("controller button %s down" % name)
        self.g.ok("controller button %s up" % name)

    def axis(self, name, value):
        self.g.ok("controller axis %s %.4f" % (name, value))

    def press(self, path, tries=24):
        """Moves the focus to the control with the d-pad, then presses A."""
        target = centre_of(self.g.value(path + ".screenRect"))
        for _ in range(tries):
            focus = json.loads(self.g.ok("controller focus"))
            if focus is None:
                self.button("a")  # the first press only shows the focus
                self.g.ok("step")
                continue
            if focus == path:
                self.button("a")
                self.g.ok("step 2")
                return
            fx, fy = centre_of(self.g.value(json.dumps(focus) + ".screenRect"))
            dx, dy = target[0] - fx, target[1] - fy
            if abs(dx) > abs(dy):
                self.button("dpright" if dx > 0 else "dpleft")
            else:
                self.button("dpup" if dy > 0 else "dpdown")
            self.g.ok("step")
        raise Failed("the d-pad did not reach %s (the focus is on %s)" % (path, focus))

    def look(self, yaw_rate, pitch_rate, scale):
        """Turns at these degrees a second (right, down), `scale` the scope's finer look."""
        r = (yaw_rate / (self.rate * scale), pitch_rate / (self.rate * scale))
        size = math.hypot(*r)
        if size < 1e-6:
            self.axis("rightx", 0)
            self.axis("righty", 0)
            return
        size_c = min(size, 1.0)
        tilt = self.DEAD_ZONE + (1.0 - self.DEAD_ZONE) * size_c ** (1.0 / self.CURVE)
        self.axis("rightx", r[0] / size * tilt)
        self.axis("righty", r[1] / size * tilt)

    def walk(self, forward):
        self.axis("lefty", -forward)

    def scope(self, on):
        self.axis("lefttrigger", 1 if on else 0)

    def zoom_closer(self):
        self.button("rightshoulder")

    def trigger(self, held):
        self.axis("righttrigger", 1 if held else 0)


DEVICES = {"controller": Controller}


class Hunt:
    """The level's state as the player sees it, and the loop that lays the view on a deer."""

    def __init__(self, game, device, mode):
        self.g = game
        self.dev = device
        self.mode = mode
        self.tracked, self.last, self.drift, self.steady = None, None, (0.0, 0.0), 0
        if mode == "sniper":
            self.deer_type = "DearAiScript"
            self.camera = "/SniperPlayer/Camera"
            self.view = "/SniperPlayer:ShooterInput"
            self.scope = "/SniperPlayer/Camera:SniperScope"
            self.muzzle_speed = 320.0
        else:
            self.deer_type = "DearAiAssaultScript"
            self.camera = "/AssaultPlayer/Camera"
            self.view = "/AssaultPlayer:FPInput"
            self.scope = None
            self.muzzle_speed = 400.0

    def living_deer(self):
        """The first deer of the level that is shown and alive, or None."""
        for k in range(8):
            deer = "%s#%d" % (self.deer_type, k)
            a = self.g.d("get %s.object.activeInHierarchy" % deer)
            if not a.startswith("ok"):
                return None
            if a == "ok true" and not self.g.value(deer + ".GDM.dead"):
                return deer
        return None

    def alive(self, deer):
        """Whether the deer is still there, shown and not dead (a removed deer's index may now
        name another, or none)."""
        a = self.g.d("get %s.object.activeInHierarchy" % deer)
        return a == "ok true" and self.g.d("get %s.GDM.dead" % deer) == "ok false"

    def marker(self, deer):
        """Where the deer's marker is: ("on", x, y) over the deer, ("off", x, y) at the edge
        towards it, or None when neither shows."""
        nav = deer + ".object:enemyNaviagtorScript"
        for kind, field in (("on", "OnScreenSprite"), ("off", "OffScreenSprite")):
            image = "%s.%s.object" % (nav, field)
            if self.g.value(image + ".visible"):
                x, y = centre_of(self.g.value(image + ".screenRect"))
                return kind, x, y
        return None

    def look_scale(self):
        if self.scope and self.g.value(self.scope + ".zoomLevel") > 0:
            return self.g.value(self.scope + ".sensitivityScale")
        return 1.0

    def pixels_per_degree(self):
        fov = self.g.value(self.camera + ":Camera.fieldOfView")
        return (H / 2.0) / math.tan(math.radians(fov) / 2.0) * math.pi / 180.0

    def distance(self, deer):
        return math.dist(self.g.value(self.camera + ".position"), self.g.value(deer + ".object.position"))

    def track(self, deer):
        """One frame of steering towards the deer's chest (below its marker, which floats over its
        back), led for the bullet's flight: sets the look and advances nothing. Answers "on" once
        the aim has held on it two frames, "near" while closing in, "off" while the marker sits at
        the screen's edge, None when no marker shows."""
        m = self.marker(deer)
        if m is None:
            note("%s: no marker shows" % deer)
            return None
        if deer != self.tracked:
            self.tracked, self.last, self.drift, self.steady = deer, None, (0.0, 0.0), 0
        kind, x, y = m
        ppd = self.pixels_per_degree()
        dist = max(self.distance(deer), 1.0)
        if kind == "off":
            # Off screen: turn hard towards the side the marker sits on.
            dx, dy = x - W / 2.0, y - H / 2.0
            n = max(abs(dx), abs(dy), 1.0)
            self.dev.look(360.0 * dx / n, -180.0 * dy / n, self.look_scale())
            self.last, self.steady = None, 0
            return "off"
        # The marker point is 2.3 m up, the chest about 1.1 m: 1.2 m lower on screen.
        below = math.degrees(math.atan2(1.2, dist)) * ppd
        # The lead: how fast the deer's bearing from the eye turns (its own walk, not the view's
        # turning), times the bullet's flight.
        eye = self.g.value(self.camera + ".position")
        body = self.g.value(deer + ".object.position")
        flat = math.hypot(body[0] - eye[0], body[2] - eye[2])
        bearing = (math.degrees(math.atan2(body[0] - eye[0], body[2] - eye[2])),
                   -math.degrees(math.atan2(body[1] + 1.1 - eye[1], flat)))
        if self.last is not None:
            turned = ((bearing[0] - self.last[0] + 180.0) % 360.0 - 180.0, bearing[1] - self.last[1])
            self.drift = (0.6 * self.drift[0] + 0.4 * turned[0], 0.6 * self.drift[1] + 0.4 * turned[1])
        self.last = bearing
        flight = (dist / self.muzzle_speed) * FPS + 2
        yaw_err = (x - W / 2.0) / ppd + self.drift[0] * flight  # degrees to turn right
        pitch_err = -(y - below - H / 2.0) / ppd + self.drift[1] * flight  # degrees to turn down
        tolerance = math.degrees(math.atan2(0.15, dist))
        note("%s at %.0f,%.0f dist %.0f err %.2f,%.2f deg (tol %.2f)" %
             (deer, x, y, dist, yaw_err, pitch_err, tolerance))
        on = abs(yaw_err) < tolerance and abs(pitch_err) < tolerance
        self.steady = self.steady + 1 if on else 0
        # Close the gap over a few frames, and follow the deer's own turn rate.
        gain = 8.0
        self.dev.look(yaw_err * gain + self.drift[0] * FPS, pitch_err * gain + self.drift[1] * FPS,
                      self.look_scale())
        return "on" if self.steady >= 2 else "near"

    def lay_on(self, deer, frames=600):
        """Steers until the aim holds on the deer; the look is let go then. True once it holds."""
        for _ in range(frames):
            state = self.track(deer)
            if state is None:
                break
            if state == "on":
                self.dev.look(0, 0, 1)
                return True
            self.g.ok("step")
        self.dev.look(0, 0, 1)
        return False


def road_to_level(g, dev, mode):
    """From the first launch: the privacy question, the main menu, the mode, the level."""
    g.ok("sync")
    g.ok("step")
    dev.press("/Canvas/TermsPanel/NoButton")
    for _ in range(30):
        if "MainMenu" in g.ok("scene"):
            break
        g.ok("run 0.5")
    else:
        raise Failed("the main menu did not come")
    g.ok("sync")
    g.ok("run 0.5")
    dev.press("/Canvas/MainPanel/PlayButton")
    g.ok("run 0.5")
    dev.press("/Canvas/ModeMenu/SniperButton" if mode == "sniper" else "/Canvas/ModeMenu/AssaultButton")
    g.ok("run 0.5")
    dev.press("/Canvas/LevelsMenu/HuntButton")
    g.ok("run 1")
    g.ok("until /AeroPlane/StoryCanvas/SkipButton.activeInHierarchy true 60")
    g.ok("run 0.5")
    dev.press("/AeroPlane/StoryCanvas/SkipButton")
    g.ok("until gameLevelManagerScript.heldForLanding false 60")


def play_sniper(g, dev, hunt):
    level = "sniperLevelScript#0"
    for shot in range(12):
        if g.value("gameLevelManagerScript.LevelComplete.active"):
            return
        g.ok("until %s.counter 1 30" % level) if shot == 0 else None
        deer = None
        for _ in range(40 * FPS):
            deer = hunt.living_deer()
            if deer or g.value("gameLevelManagerScript.LevelComplete.active"):
                break
            g.ok("step")
        if not deer:
            if g.value("gameLevelManagerScript.LevelComplete.active"):
                return
            raise Failed("no deer came")
        g.ok("until /SniperPlayer/Camera/WeaponHolder/Gun0:Gun.ammo 1 20")
        dev.scope(True)
        g.ok("step 2")
        dev.zoom_closer()
        g.ok("run 0.4")
        if hunt.lay_on(deer):
            dev.trigger(True)
            g.ok("step")
            dev.trigger(False)
            g.d("until ActionCamera.inAction true 3")
            g.d("until ActionCamera.inAction false 30")
        dev.scope(False)
        g.ok("run 0.5")
    raise Failed("twelve shots and the level is not won")


def play_assault(g, dev, hunt):
    """Walks at each deer with the view kept on it, and holds the trigger while the aim is on it
    and it is within the gun's reach."""
    level = "assaultLevelPlayerScript#0"
    g.ok("until %s.counter 1 30" % level)
    deer = None
    for _ in range(240 * FPS):
        if g.value("gameLevelManagerScript.LevelComplete.active"):
            break
        if deer is None or not hunt.alive(deer):
            dev.trigger(False)
            dev.walk(0)
            dev.look(0, 0, 1)
            deer = hunt.living_deer()
            if deer is None:
                g.ok("step")
                continue
        state = hunt.track(deer)
        far = hunt.distance(deer) > 30
        dev.walk(1 if far and state != "off" else 0)
        dev.trigger(state == "on" and not far)
        g.ok("step")
    dev.trigger(False)
    dev.walk(0)
    dev.look(0, 0, 1)
    if not g.value("gameLevelManagerScript.LevelComplete.active"):
        raise Failed("four minutes and the level is not won")


def main():
    ap = argparse.ArgumentParser(description="Plays level 1 of a mode with a device, closing the loop.")
    ap.add_argument("device", choices=sorted(DEVICES))
    ap.add_argument("mode", choices=["sniper", "assault"])
    ap.add_argument("--window", action="store_true", help="draw every frame (offscreen unless SDL_VIDEODRIVER says)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--game", help="the brackenfell program (default: BUILD_DIR/brackenfell, BUILD_DIR build)")
    args = ap.parse_args()
    exe = args.game or os.path.join(ROOT, os.environ.get("BUILD_DIR", "build"), "brackenfell")
    if not os.access(exe, os.X_OK):
        print("tools/device_play.py: no %s (build first, or set BUILD_DIR)" % exe, file=sys.stderr)
        return 1
    work = tempfile.mkdtemp(prefix="device_play-")
    g = Game(exe, work, args.window, args.seed)
    dev = DEVICES[args.device](g)
    try:
        dev.plug_in()
        road_to_level(g, dev, args.mode)
        hunt = Hunt(g, dev, args.mode)
        (play_sniper if args.mode == "sniper" else play_assault)(g, dev, hunt)
        g.ok("until gameLevelManagerScript.LevelComplete.active true 10")
        cash = int(g.ok("pref get Cash"))
        opened = int(g.ok("pref get %s" % ("SniperLevel" if args.mode == "sniper" else "AssaultLevel")))
        print("%s level 1 won with the %s: %d coins, %d levels open after it" % (args.mode, dev.name, cash, opened))
        return 0 if opened >= 1 else 1
    except Failed as e:
        print("tools/device_play.py: %s %s: %s" % (args.device, args.mode, e), file=sys.stderr)
        return 1
    finally:
        g.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
