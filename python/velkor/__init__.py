"""Quake III Arena .map files: load, save, mirror, rotate, team-convert and merge them.

The names are the library's own: MapFile, MirrorTools, Entities, Entity, Keys, Key, Brushes, Brush,
PatchDef2, BrushDef, the records (vec3_t, face_t, ...), ConversionProperties, SubstitutionTable and
MergeMaps. Collections count from 1 in Item(), as in every caller of the library, and from 0 in Python's
[i]. Errors are velkor.Error (number, source, description).
"""

from velkor._velkor import *  # noqa: F401,F403
from velkor._velkor import __version__  # noqa: F401
