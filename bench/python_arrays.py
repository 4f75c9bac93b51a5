#!/usr/bin/env python3
"""The face arrays of a map against its load, in the Python package: python_arrays.py [MAP].

Without MAP it asks the bench tool generated_map (beside this script's build, or on PATH) for the 50 MB
generated map the C++ benchmarks load. Prints the best of five runs of each step."""

import os
import pathlib
import shutil
import subprocess
import sys
import time

import velkor

try:
    import numpy
except ImportError:
    numpy = None


def best(step, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = step()
        times.append(time.perf_counter() - start)
    return min(times), result


def main():
    if len(sys.argv) > 1:
        path = sys.argv[1]
    else:
        tool = os.environ.get("GENERATED_MAP") or shutil.which("generated_map")
        path = subprocess.run([tool], check=True, capture_output=True, text=True).stdout.strip()
    size = pathlib.Path(path).stat().st_size
    load, m = best(lambda: velkor.MapFile(path))
    print(f"{path}: {size / 1e6:.1f} MB, {m.Entities.Count} entities, {m.TotalBrushCount} brush items")
    print(f"load                                  {load * 1000:8.1f} ms")
    planes, arrays = best(lambda: m.FaceArrays(polygons=False))
    print(f"FaceArrays(polygons=False)            {planes * 1000:8.1f} ms  {len(arrays)} faces "
          f"({planes / load:.2f} of the load)")
    full, arrays = best(lambda: m.FaceArrays())
    print(f"FaceArrays() with polygons            {full * 1000:8.1f} ms  {arrays.points.shape[0]} points "
          f"({full / load:.2f} of the load)")
    if numpy is not None:
        names = ("entity", "brush", "planepts", "normal", "dist", "texture", "texdef", "flags", "points", "ends")
        view, _ = best(lambda: [numpy.asarray(getattr(arrays, n)) for n in names])
        print(f"numpy.asarray of all ten arrays       {view * 1000:8.3f} ms")
    objects, count = best(lambda: per_face(m), runs=1)
    print(f"plane points and texdef per face      {objects * 1000:8.1f} ms  {count} faces "
          f"({objects / load:.2f} of the load)")


def per_face(m):
    """The plane points and texture values read as one Python object per face, the way before the arrays."""
    rows = []
    for entity in m.Entities:
        for item in entity.Brushes:
            if isinstance(item, (velkor.Brush, velkor.BrushDef)):
                for face in item.faces:
                    t = face.texdef
                    rows.append([c for p in face.planepts for c in p] + [t.hShift, t.vShift, t.Rotation, t.hScale,
                                                                         t.vScale])
    return len(rows)


if __name__ == "__main__":
    main()
