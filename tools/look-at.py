#!/usr/bin/env python3
"""How far the player's view must turn to look at objects, read from a world snapshot.

Write a snapshot with `salvo play ... --snapshot SECONDS:FILE`, then:

    python3 tools/look-at.py FILE "Levels/Level 1/Soldier 1" [more paths...] [--height 1.2]
                             [--sensitivity 2] [--frames 20]

For each object path it prints the distance from the main camera, the yaw (left and right) and pitch (up
and down) turns from where the camera looks now to the object's position raised by --height metres, and
the `Mouse X` / `Mouse Y` values that make those turns when held for --frames frames at the stored look
sensitivity (degrees per unit of the look axes per frame). A value beyond -1 .. 1 needs more frames.
"""

import argparse
import json
import math
import sys


def find(objects, path):
    for obj in objects:
        if obj["path"] == path:
            return obj
    return None


def look_of(objects):
    for obj in objects:
        for component in obj.get("components", []):
            if component["type"] == "MouseLook":
                return component["fields"]
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("snapshot")
    parser.add_argument("targets", nargs="+", help="object paths to look at")
    parser.add_argument("--camera", default="Player/Lean Point/Look Pivot/Main Camera")
    parser.add_argument("--height", type=float, default=1.2, help="metres above the object's position")
    parser.add_argument("--sensitivity", type=float, default=2.0)
    parser.add_argument("--frames", type=int, default=20)
    args = parser.parse_args()

    with open(args.snapshot, encoding="utf-8") as file:
        snapshot = json.load(file)
    objects = snapshot["objects"]
    camera = find(objects, args.camera)
    if camera is None:
        sys.exit(f"{args.snapshot}: no object {args.camera}")
    cx, cy, cz = camera["position"]
    # The view the look control holds (its yaw and pitch, without the walk's bob and the guns' kick), or
    # else the camera's Euler angles: x is the pitch (+ down), y the yaw (+ toward +x from +z).
    look = look_of(objects)
    if look is not None:
        yaw_now, pitch_now = look["rotationX"], look["rotationY"]
    else:
        pitch_now = -camera["rotation"][0]
        yaw_now = camera["rotation"][1]
    print(f"time {snapshot['time']:.3f}  camera at ({cx:.2f}, {cy:.2f}, {cz:.2f}) "
          f"yaw {yaw_now:.2f} pitch {pitch_now:.2f}")
    for path in args.targets:
        target = find(objects, path)
        if target is None:
            print(f"{path}: not in the snapshot")
            continue
        tx, ty, tz = target["position"]
        dx, dy, dz = tx - cx, ty + args.height - cy, tz - cz
        flat = math.hypot(dx, dz)
        yaw = math.degrees(math.atan2(dx, dz))
        pitch = math.degrees(math.atan2(dy, flat))
        turn_yaw = (yaw - yaw_now + 180.0) % 360.0 - 180.0
        turn_pitch = pitch - pitch_now
        per_frame = args.sensitivity * args.frames
        state = "active" if target["active"] else "inactive"
        print(f"{path} ({state}): {math.hypot(flat, dy):.2f} m; turn yaw {turn_yaw:+.2f}, pitch {turn_pitch:+.2f}; "
              f"Mouse X {turn_yaw / per_frame:+.4f}, Mouse Y {turn_pitch / per_frame:+.4f} "
              f"for {args.frames} frames")


if __name__ == "__main__":
    main()
