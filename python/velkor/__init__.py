"""Quake III Arena .map files: load, save, mirror, rotate, team-convert and merge them.

The names are the library's own: MapFile, MirrorTools, Entities, Entity, Keys, Key, Brushes, Brush,
PatchDef2, BrushDef, the records (vec3_t, face_t, ...), ConversionProperties, SubstitutionTable and
MergeMaps; velkor.geometry has the polygons and bounds. Collections count from 1 in Item(), as in every caller
of the library, and from 0 in Python's [i]. Errors are velkor.Error (number, source, description), some also
the builtin exception for their fault (OSError, IndexError, KeyError).
"""

import collections.abc as _abc
import io as _io
import os as _os
import sys as _sys
import tempfile as _tempfile

from velkor._velkor import *  # noqa: F401,F403
from velkor._velkor import __version__  # noqa: F401
from velkor._velkor import Keys, MapFile, SubstitutionTable, vec3_t
from velkor._velkor import _system_error  # noqa: F401 (pickled system errors are made again by it)
from velkor._velkor import geometry as geometry

# import velkor.geometry finds the compiled submodule.
_sys.modules[__name__ + ".geometry"] = geometry

# Keys is a mutable mapping of names to values, with the mapping's own methods.
for _name in ("keys", "items", "values", "get", "pop", "popitem", "setdefault", "update"):
    setattr(Keys, _name, getattr(_abc.MutableMapping, _name))
Keys.clear = lambda self: self.Clear()
Keys._MutableMapping__marker = _abc.MutableMapping._MutableMapping__marker  # pop's "no default" mark
_abc.MutableMapping.register(Keys)
# vec3_t is a sequence of three floats.
_abc.Sequence.register(vec3_t)
del _name

# Map text and the list files are 8-bit; bytes that are not UTF-8 survive as escaped surrogates.
_ENCODING = {"encoding": "utf-8", "errors": "surrogateescape"}


def _loads(cls, text, ExtendedReading=False):
    """A document read from map text (str or bytes), as LoadFile reads a file."""
    data = text if isinstance(text, bytes) else text.encode(**_ENCODING)
    with _tempfile.TemporaryDirectory(prefix="velkor-") as folder:
        path = _os.path.join(folder, "text.map")
        with open(path, "wb") as file:
            file.write(data)
        return cls(path, ExtendedReading=ExtendedReading)


def _load(cls, stream, ExtendedReading=False):
    """A document read from a text or binary stream, to its end."""
    return cls.loads(stream.read(), ExtendedReading=ExtendedReading)


def _dumps(self):
    """The document as map text, as SaveFile writes it."""
    with _tempfile.TemporaryDirectory(prefix="velkor-") as folder:
        path = _os.path.join(folder, "text.map")
        self.copy().SaveFile(path)  # a copy, so that the document keeps its own file name
        with open(path, "rb") as file:
            return file.read().decode(**_ENCODING)


def _dump(self, stream):
    """Writes the document as map text to a text stream (or bytes to a binary one)."""
    text = self.dumps()
    stream.write(text.encode(**_ENCODING) if isinstance(stream, (_io.RawIOBase, _io.BufferedIOBase)) else text)


MapFile.loads = classmethod(_loads)
MapFile.load = classmethod(_load)
MapFile.dumps = _dumps
MapFile.dump = _dump


def _read(cls, source):
    """A substitution list ("textures.txt", "models.txt") read from a path or a text stream.

    Per line the text from "//" on is dropped and blanks at both ends trimmed; a line then empty or without a
    TAB is skipped. The name before the first TAB and the rest are a pair, both in lower case. Without pairs
    the table is one row of two empty names, as the conversion reads a list."""
    if isinstance(source, (str, bytes, _os.PathLike)):
        with open(source, "r", newline="", **_ENCODING) as file:
            text = file.read()
    else:
        text = source.read()
        if isinstance(text, bytes):
            text = text.decode(**_ENCODING)
    table = cls()
    for line in text.replace("\r\n", "\n").replace("\r", "\n").split("\n"):
        line = line.split("//", 1)[0].strip(" ")
        a, tab, b = line.partition("\t")
        if line and tab:
            table.AddRow(_lower(a), _lower(b))
    if not table.Rows():
        table.AddRow("", "")
    return table


def _lower(name):
    # ASCII letters only, as the conversion compares names.
    return name.translate(_LOWER)


_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")

SubstitutionTable.read = classmethod(_read)
