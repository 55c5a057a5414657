#!/usr/bin/env python3
"""Reference of a walking player on open floor, written from the rules alone.

"jump IMPULSE FRAME240" as the only line prints the highest the feet reach
in a jump from standing on open floor at that frame length.

Otherwise reads a script on standard input, one frame per line:
    lvupdate240 forward back left right speedtheta
(forward/back/left/right are the movedata step requests, speedtheta the
turn rate -1..1) and prints, per frame, "x z theta" of the player who starts
at the first line's position "start x z theta".

The head model is the test fixture's: walk cycle (43) and run cycle (41)
stepping a constant WALK_STEP / RUN_STEP stored units along z per frame at
model scale 0.1, played at the speed the pace gives (play speed 1),
advancing frames by speed / 4 per 240th.
"""
import math
import sys

WALK_STEP = 40
RUN_STEP = 80
DEG2RAD = 0.017450513
FULLTURN = 6.282185

# walk, run: loopframe, endframe, maxspeed
CYCLES = [(9.5, 27.0, 1.5, WALK_STEP), (7.5, 17.0, 100.0, RUN_STEP)]


def tpf(cycle):
    loop, end, _, step = cycle
    frames = int(end) - int(loop)
    return frames * step * 0.10000001 / (end - loop)


TPF = [tpf(c) for c in CYCLES]


def ramp(value, target, step):
    if value < target:
        return min(value + step, target)
    if value > target:
        return max(value - step, target)
    return value


class Player:
    def __init__(self, x, z, theta):
        self.x, self.z, self.theta = x, z, theta
        self.speedgo = self.speedstrafe = 0.0
        self.possum = None  # seeded on the first update
        self.headanim = 0
        self.frame_ = CYCLES[0][0]  # the walk cycle at its loop frame after the reset

    def frame(self, upd240, fwd, back, left, right, speedtheta):
        upd60 = upd240 // 4
        fr = upd240 / 4.0

        # Turn: 3.5 degrees per 60th at full input, through the collision move's radian circle.
        rot = fr * speedtheta * DEG2RAD * 3.5
        self.theta += rot * 360 / FULLTURN
        self.theta %= 360.0

        cost = math.cos(self.theta * DEG2RAD)
        sint = math.sin(self.theta * DEG2RAD)
        Fx, Fz = -sint, cost

        # Input ramps.
        if left:
            self.speedstrafe = ramp(self.speedstrafe, -1, 0.2 * left)
        elif right:
            self.speedstrafe = ramp(self.speedstrafe, 1, 0.2 * right)
        else:
            self.speedstrafe = ramp(self.speedstrafe, 0, 0.2 * upd60)
        sideways = self.speedstrafe
        if fwd:
            self.speedgo = ramp(self.speedgo, 1, fr)
        elif back:
            self.speedgo = ramp(self.speedgo, -1, fr)
        else:
            self.speedgo = ramp(self.speedgo, 0, fr)
        forwards = max(-1.0, min(1.0, self.speedgo)) * 1.08
        sideways = max(-1.0, min(1.0, sideways))

        # Intensity (no knock-back, no lean).
        g = max(abs(0.8 * sideways), abs(forwards), abs(0.8 * speedtheta))
        head_fwd = forwards
        head_side = sideways * fr * 0.5 * TPF[1]

        # Cycle choice and play speed.
        a = TPF[1]
        chosen = None
        for i, c in enumerate(CYCLES):
            if g * a <= TPF[i] * c[2]:
                chosen = i
                break
        if chosen is not None:
            if chosen != self.headanim:
                # The new cycle starts at the old one's phase.
                old, new = CYCLES[self.headanim], CYCLES[chosen]
                self.frame_ = new[0] + (self.frame_ - old[0]) / (old[1] - old[0]) * (new[1] - new[0])
                self.headanim = chosen
            playspeed = g * a / TPF[chosen] * 0.5
        loop, end, _, step = CYCLES[self.headanim]

        # Head frame: the root step of the frames advanced this frame; a wrap
        # to the loop frame counts only the part after it.
        adv = upd240 * playspeed / 4
        newframe = self.frame_ + adv
        if newframe >= end:
            newframe -= end - loop
            frames = newframe - loop
        else:
            frames = adv
        self.frame_ = newframe
        s = abs(playspeed)
        if self.headanim == 0:
            amp = 1.0 if s > 0.7 else ((s - 0.1) * 0.6 / 0.59999996 + 0.4 if s > 0.1 else 0.4)
        else:
            amp = 0.9
        zdisp = frames * step * 0.1 if s > 0 else 0
        fwdfactor = head_fwd / g if g != 0 else 0
        hx = (0 + head_side)
        hz = zdisp * fwdfactor
        if upd240 > 0:
            hx /= fr
            hz /= fr
        px, pz = amp * hx, amp * hz

        # Position integrator, once per 240th.
        if self.possum is None:
            self.possum = [0.0, 0.0]
        for _ in range(upd240):
            self.possum[0] = 0.982 * self.possum[0] + px
            self.possum[1] = 0.982 * self.possum[1] + pz
        Hx = 0.018000007 * self.possum[0]
        Hz = 0.018000007 * self.possum[1]

        self.x += (Fx * Hz - Fz * Hx) * fr
        self.z += (Fz * Hz + Fx * Hx) * fr


GRAVITY = 0.2777778


def jump_peak(impulse, upd240):
    """The feet's highest point: raised 3 off the ground, then gravity per frame (trapezoid step)."""
    fr = upd240 / 4.0
    feet, v, peak = 3.0, impulse, 3.0
    while True:
        v2 = v - GRAVITY * fr
        new = feet + (v + v2) / 2 * fr
        if new <= 0:
            return peak
        feet, v = new, v2
        peak = max(peak, feet)


def main():
    lines = [l.split() for l in sys.stdin.read().splitlines() if l.strip()]
    if lines and lines[0][0] == "jump":
        print("%.6f" % jump_peak(float(lines[0][1]), int(lines[0][2])))
        return
    _, x, z, theta = lines[0]
    p = Player(float(x), float(z), float(theta))
    for l in lines[1:]:
        upd, fwd, back, left, right = (int(v) for v in l[:5])
        p.frame(upd, fwd, back, left, right, float(l[5]))
        print("%.6f %.6f %.6f" % (p.x, p.z, p.theta))


if __name__ == "__main__":
    main()
