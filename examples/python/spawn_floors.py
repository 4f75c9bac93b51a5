#!/usr/bin/env python3
"""Every team spawn point of a map with the height of the floor below it: spawn_floors.py MAP.

The map's faces come as numpy arrays in one call (MapFile.FaceArrays): a floor is an upward face of the world
or a func_group whose polygon holds the spawn point seen from above, the highest one not above it."""

import sys

import numpy as np
import velkor

TEAM_SPAWNS = ("team_CTF_redspawn", "team_CTF_bluespawn", "team_CTF_redplayer", "team_CTF_blueplayer")

m = velkor.MapFile(sys.argv[1], ExtendedReading=True)
faces = m.FaceArrays()
normal, dist = np.asarray(faces.normal), np.asarray(faces.dist)
points, ends = np.asarray(faces.points), np.asarray(faces.ends)
starts = np.concatenate(([0], ends[:-1]))
solid = np.array([e.Classname in ("worldspawn", "func_group") for e in m.Entities])[np.asarray(faces.entity)]
floors = np.flatnonzero(solid & (normal[:, 2] > 0.7) & (ends > starts))  # walkable slopes, with a polygon

for classname in TEAM_SPAWNS:
    for spawn in m.Entities.by_classname(classname):
        origin = velkor.geometry.ReadOrigin(spawn.Keys.get("origin", ""))
        if origin is None:
            continue
        x, y, z = origin
        best = None
        for f in floors:
            polygon = points[starts[f]:ends[f], :2] - (x, y)
            edges = np.roll(polygon, -1, axis=0) - polygon
            turns = edges[:, 0] * -polygon[:, 1] - edges[:, 1] * -polygon[:, 0]
            if not (np.all(turns <= 1e-6) or np.all(turns >= -1e-6)):
                continue  # (x, y) is outside this polygon seen from above
            height = (dist[f] - normal[f, 0] * x - normal[f, 1] * y) / normal[f, 2]
            if height <= z and (best is None or height > best):
                best = height
        where = f"floor at {best:g}, {z - best:g} below" if best is not None else "no floor below"
        print(f"{classname} ({x:g} {y:g} {z:g}): {where}")
