#!/usr/bin/env python3
"""Plays sniper level 1 from the first launch to its win in the real game window, through the real
mouse: X events from xdotool on an Xvfb display. Every button on the way is clicked where the game
draws it (its `screenRect`, read through the drive protocol), the whole aeroplane story is watched
and JUMP clicked, every turn of the view is a mouse motion, every shot a left click, the scope the
right button and the wheel. Drive mode (--drive --window) only moves the frames on, reads where
things are and takes the pictures, so the run lands on the same frames each time (seed 1).

The view is laid on a deer as a player's hand does it: move the mouse, look where the view went,
move again, until the cross sits on the deer's chest where it will be when the bullet arrives.

  tools/window_play.py OUT_DIR     (BUILD_DIR: where brackenfell is, default build)

Needs Xvfb and xdotool. Ends 0 when the level is won with the whole clock at the landing and the
coins paid, else 1.
"""
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
W, H = 1280, 720


class Game:
    def __init__(self, exe, work):
        self.display = ":%d" % (90 + random.randrange(400))
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "%dx%dx24" % (W, H), "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, DISPLAY=self.display)
        for _ in range(50):
            if subprocess.run(["xdotool", "getmouselocation"], env=self.env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        env = dict(self.env, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", SDL_MOUSE_RELATIVE_MODE_WARP="1")
        self.err = open(os.path.join(work, "err"), "w")
        self.proc = subprocess.Popen([exe, "--drive", "--window", "--data-dir", os.path.join(work, "data"), "--seed", "1"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err, text=True, env=env)

    def d(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if not answer:
            raise SystemExit("the game ended at: " + line)
        return answer

    def value(self, expr):
        a = self.d("get " + expr)
        if not a.startswith("ok "):
            raise SystemExit("get %s: %s" % (expr, a))
        return json.loads(a[3:])

    def x(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True)

    def click(self, path, button=1):
        """A click where the game draws the control (screenRect is from the lower left)."""
        x, y, w, h = self.value(path + ".screenRect")
        self.x("mousemove", round(x + w / 2), round(H - (y + h / 2)), "click", button)
        self.d("step 2")

    def close(self):
        try:
            self.d("quit")
        except (SystemExit, BrokenPipeError):
            pass
        for p in (self.proc, self.xvfb):
            p.kill()


def aim_angles(eye, point):
    dx, dy, dz = (p - e for p, e in zip(point, eye))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))  # positive looks down
    return yaw, pitch


def wrap(a):
    return (a + 180.0) % 360.0 - 180.0


def lay_on(g, deer, shots):
    """Turns the view with the mouse until the cross sits where the deer's chest will be."""
    view = "/SniperPlayer:ShooterInput"
    per_pixel = 0.12  # the default look sensitivity, corrected as the view answers
    for _ in range(14):
        chest = g.value(deer + ".object.position")
        chest[1] += 1.0
        g.d("step 1")
        later = g.value(deer + ".object.position")
        later[1] += 1.0
        eye = g.value("/SniperPlayer/Camera.position")
        dist = math.dist(eye, later)
        lead = dist / 320.0 + 0.05  # the first rifle's bullet, and the frame the click lands in
        at = [l + (l - c) * 60.0 * lead for c, l in zip(chest, later)]
        want_yaw, want_pitch = aim_angles(eye, at)
        yaw, pitch = g.value(view + ".yaw"), g.value(view + ".pitch")
        off_yaw, off_pitch = wrap(want_yaw - yaw), want_pitch - pitch
        # Close enough: a tenth of the deer's body at this distance.
        if abs(off_yaw) < math.degrees(0.12 / dist) and abs(off_pitch) < math.degrees(0.12 / dist):
            return True
        scale = g.value("/SniperPlayer/Camera:SniperScope.sensitivityScale") if g.value(
            "/SniperPlayer/Camera:SniperScope.zoomLevel") > 0 else 1.0
        dx, dy = off_yaw / (per_pixel * scale), off_pitch / (per_pixel * scale)
        step = max(abs(dx), abs(dy))
        if step > 400:
            dx, dy = dx * 400 / step, dy * 400 / step
        g.x("mousemove_relative", "--", round(dx), round(dy))
        g.d("step 1")
    return False


def shoot_deer(g, out, n):
    deer = "DearAiScript#0"
    g.d("until %s.object.activeInHierarchy true 30" % deer)
    g.x("click", 3)  # the scope
    g.d("step 2")
    g.x("click", 4)  # a level closer
    g.d("run 0.4")
    if not lay_on(g, deer, n):
        print("could not lay the cross on the deer", file=sys.stderr)
    g.d("screenshot %s/%02d-scope-deer-%d.png" % (out, 2 * n + 3, n + 1))
    g.x("click", 1)
    g.d("step 2")
    g.d("run 0.6")
    g.d("screenshot %s/%02d-bullet-camera-%d.png" % (out, 2 * n + 4, n + 1))
    g.d("until ActionCamera.inAction false 20")
    g.x("click", 3)  # out of the scope
    g.d("run 2.5")


def main():
    if len(sys.argv) != 2:
        print("usage: tools/window_play.py OUT_DIR", file=sys.stderr)
        return 2
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    exe = os.path.join(ROOT, os.environ.get("BUILD_DIR", "build"), "brackenfell")
    if not os.access(exe, os.X_OK):
        print("tools/window_play.py: no %s (build first, or set BUILD_DIR)" % exe, file=sys.stderr)
        return 1
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("tools/window_play.py: needs %s" % tool, file=sys.stderr)
            return 1
    work = tempfile.mkdtemp()
    g = Game(exe, work)
    try:
        # First launch: the privacy question ("No, thanks"), then the menus to sniper level 1.
        g.d("sync")
        g.click("/Canvas/TermsPanel/NoButton")
        for _ in range(12):
            if "MainMenu" in g.d("scene"):
                break
            g.d("run 1")
        g.d("sync")
        g.click("/Canvas/MainPanel/PlayButton")
        g.d("run 0.5")
        g.click("/Canvas/ModeMenu/SniperButton")
        g.d("run 0.5")
        g.d("screenshot %s/01-level-select.png" % out)
        g.click("/Canvas/LevelsMenu/HuntButton")
        g.d("run 1")
        g.d("until /AeroPlane/StoryCanvas/PlayButton.activeInHierarchy true 120")
        g.d("run 1")
        g.d("screenshot %s/02-jump.png" % out)
        level = "/Levels/SniperLevels/Sniper1:sniperLevelScript"
        full = g.value(level + ".LevelTimer")
        g.click("/AeroPlane/StoryCanvas/PlayButton")
        g.d("until /Parashoot.activeInHierarchy true 10")
        g.d("until /Parashoot.activeInHierarchy false 60")
        landed = g.value(level + ".LevelTimer")
        # The hunt has the pointer now: the window takes the keyboard (a window manager would give
        # it focus), and SDL swallows the first motion after capturing.
        ids = subprocess.run(["xdotool", "search", "--name", "Brackenfell"], env=g.env, capture_output=True,
                             text=True).stdout.split()
        if ids:
            g.x("windowfocus", ids[0])
        g.d("step 2")
        g.x("mousemove", W // 2, H // 2)
        g.d("step 1")
        g.x("mousemove_relative", "--", 1, 0)
        g.d("step 1")
        for n in range(2):
            shoot_deer(g, out, n)
        won = g.d("until gameLevelManagerScript.LevelComplete.active true 30")
        cash = g.d("pref get Cash")
        opened = g.d("pref get SniperLevel")
        g.d("sync")
        g.d("run 2")
        g.x("mousemove", W - 40, 40, "click", 1)  # the level-end interstitial's close
        g.d("run 1")
        g.d("screenshot %s/09-level-complete.png" % out)
        print("clock at the landing: %s of %s; level complete: %s; coins: %s (300 at the start); "
              "sniper levels open: %s" % (landed, full, won, cash, opened))
        ok = landed == full and won.startswith("ok") and cash == "ok 500"
        return 0 if ok else 1
    finally:
        g.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
