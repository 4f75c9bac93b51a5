#!/usr/bin/env python3
"""Mirror a map with texture lock: mirror_map.py IN OUT [--axis x|y|z] [--origin "X Y Z"]."""

import argparse

import velkor

parser = argparse.ArgumentParser(description=__doc__)
parser.add_argument("source")
parser.add_argument("target")
parser.add_argument("--axis", choices="xyz", default="x")
parser.add_argument("--origin", default="0 0 0", help='the mirror plane passes through it, "X Y Z"')
args = parser.parse_args()

m = velkor.MapFile(args.source, ExtendedReading=True)  # brushDef items and Valve 220 axes too
tools = velkor.MirrorTools()
locked = []
tools.on_notification = lambda text, percent, kind: locked.append(text) if kind == velkor.ntTextureNotLocked else None
origin = velkor.geometry.ReadOrigin(args.origin)
if origin is None:
    parser.error(f'--origin takes "X Y Z", not {args.origin!r}')
tools.FlipMap(m, velkor.AxisConstants("xyz".index(args.axis)), TextureLock=True, Origin=origin)
m.SaveFile(args.target)
print(f"mirrored {args.source} on {args.axis} into {args.target}: {m.Entities.Count} entities, "
      f"{m.TotalBrushCount} brush items; {len(locked)} faces kept their texture values")
