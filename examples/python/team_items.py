#!/usr/bin/env python3
"""List every red and blue item of a map pack: team_items.py MAP|FOLDER...

One line per team entity: the map, the team, the classname and the origin; a total per map and team.
"""

import collections
import pathlib
import sys

import velkor


def team_of(classname):
    name = classname.lower()
    return "red" if "red" in name else "blue" if "blue" in name else None


def maps_in(paths):
    for path in map(pathlib.Path, paths):
        yield from sorted(path.rglob("*.map")) if path.is_dir() else [path]


failed = False
for path in maps_in(sys.argv[1:]):
    try:
        m = velkor.MapFile(path, ExtendedReading=True)
    except velkor.Error as e:
        print(f"{path}: {e}", file=sys.stderr)
        failed = True
        continue
    totals = collections.Counter()
    for entity in m.Entities:
        team = team_of(entity.Classname)
        if team:
            print(f"{path}\t{team}\t{entity.Classname}\t{entity.Keys.get('origin', '-')}")
            totals[team] += 1
    print(f"{path}: {totals['red']} red, {totals['blue']} blue")
sys.exit(1 if failed else 0)
