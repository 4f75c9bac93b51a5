"""The shipped type stubs name what the module has, no more and no less, with the members of each class, and
mypy's stubtest finds them consistent with the module (signatures, properties, classes that cannot be made)."""

import ast
import collections.abc
import inspect
import os
import pathlib
import subprocess
import sys

import pytest
import velkor

PACKAGE = pathlib.Path(velkor.__file__).parent
STUBS = {name: ast.parse((PACKAGE / f"{name}.pyi").read_text()) for name in ("__init__", "geometry")}


def stub_names(body):
    names = set()
    for node in body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.add(node.target.id)
        elif isinstance(node, ast.Assign):
            names.update(t.id for t in node.targets if isinstance(t, ast.Name))
        elif isinstance(node, ast.ImportFrom):
            names.update(a.asname for a in node.names if a.asname == a.name)  # re-exported
    return {n for n in names if not n.startswith("_")}


def public(obj):
    return {n for n in dir(obj) if not n.startswith("_")}


@pytest.mark.parametrize("stub, module", [("__init__", velkor), ("geometry", velkor.geometry)])
def test_module_names(stub, module):
    assert stub_names(STUBS[stub].body) == public(module)


def classes(body, prefix=""):
    for node in body:
        if isinstance(node, ast.ClassDef) and not node.name.startswith("_"):
            yield prefix + node.name, node
            yield from classes(node.body, prefix + node.name + ".")


@pytest.mark.parametrize("stub, module", [("__init__", velkor), ("geometry", velkor.geometry)])
def test_class_members(stub, module):
    for name, node in classes(STUBS[stub].body):
        cls = module
        for part in name.split("."):
            cls = getattr(cls, part)
        if issubclass(cls, BaseException):
            continue
        stubbed = stub_names(node.body)
        actual = public(cls)
        if issubclass(cls, int):  # IntEnum: its members only
            actual = set(cls.__members__)
        # What the stub inherits from the collections.abc class that the class is registered with.
        for base in (collections.abc.MutableMapping, collections.abc.Sequence):
            if issubclass(cls, base):
                actual -= public(base) - stubbed
        assert stubbed == actual, name


def test_stubtest_finds_the_stubs_consistent(tmp_path):
    pytest.importorskip("mypy")
    if os.environ.get("VELKOR_SANITIZED"):
        pytest.skip("mypy's compiled modules do not run under the sanitizers' runtime")
    env = dict(os.environ, PYTHONPATH=str(PACKAGE.parent), MYPY_CACHE_DIR=str(tmp_path / "cache"))
    for module in ("velkor", "velkor.geometry"):  # one at a time: together mypy finds geometry twice
        result = subprocess.run([sys.executable, "-m", "mypy.stubtest", module], cwd=tmp_path, env=env,
                                capture_output=True, text=True)
        assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize("function, expected", [
    (velkor.MapFile.LoadFile, "(self, /, filename)"),
    (velkor.MapFile, "(filename=None, ExtendedReading=False)"),
    (velkor.MapFile.FaceArrays, "(self, /, polygons=True)"),
    (velkor.MirrorTools.FlipMap, "(self, /, map, axis, TextureLock=False, Origin=(0.0, 0.0, 0.0))"),
    (velkor.MergeMaps, "(maps, options=None)"),
    (velkor.geometry.ReadOrigin, "(text)"),
    (velkor.Keys.Item, "(self, /, *args, **kwargs)"),  # overloaded
    (velkor.Keys.get, "(self, key, default=None)"),
])
def test_inspect_reads_signatures(function, expected):
    assert str(inspect.signature(function)) == expected


def test_bound_methods_drop_self():
    assert str(inspect.signature(velkor.MapFile().SaveFile)) == "(filename)"


@pytest.mark.parametrize("function", [velkor.MapFile.LoadFile, velkor.MirrorTools.FlipMap, velkor.MergeMaps,
                                      velkor.Keys.Add, velkor.geometry.BrushWindings])
def test_signatures_name_the_package_and_its_types(function):
    doc = function.__doc__
    assert "velkor." in doc and "_velkor" not in doc and "handle" not in doc, doc


def every_class(scope, seen=None):
    for name in dir(scope):
        value = getattr(scope, name)
        if inspect.isclass(value) and value.__module__.startswith("velkor") and value not in (seen or ()):
            yield value
            yield from every_class(value, {value})


@pytest.mark.parametrize("cls", sorted({c for m in (velkor, velkor.geometry) for c in every_class(m)},
                                       key=lambda c: c.__qualname__), ids=lambda c: c.__qualname__)
def test_every_class_is_named_by_the_package_shows_itself_and_documents_its_read_only_properties(cls):
    assert cls.__module__ in ("velkor", "velkor.geometry"), cls.__module__
    if not issubclass(cls, (BaseException, int)):  # exceptions and IntEnums have Python's own
        shown_by = next(k for k in cls.__mro__ if "__repr__" in vars(k))
        assert shown_by.__module__.startswith("velkor"), f"{cls.__qualname__} shows an address"
    for name, value in vars(cls).items():
        if isinstance(value, property) and value.fset is None and not name.startswith("_"):
            assert value.__doc__, f"{cls.__qualname__}.{name}"
