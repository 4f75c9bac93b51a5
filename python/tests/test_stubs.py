"""The shipped type stubs name what the module has, no more and no less, with the members of each class."""

import ast
import inspect
import pathlib

import velkor

STUBS = ast.parse((pathlib.Path(velkor.__file__).parent / "__init__.pyi").read_text())


def stub_names(body):
    names = set()
    for node in body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.add(node.target.id)
        elif isinstance(node, ast.Assign):
            names.update(t.id for t in node.targets if isinstance(t, ast.Name))
    return {n for n in names if not n.startswith("_")}


def public(obj):
    return {n for n in dir(obj) if not n.startswith("_")}


def test_module_names():
    assert stub_names(STUBS.body) == public(velkor)


def test_class_members():
    classes = {node.name: node for node in STUBS.body if isinstance(node, ast.ClassDef)}
    for name, node in classes.items():
        cls = getattr(velkor, name)
        if issubclass(cls, BaseException):
            continue
        stubbed = stub_names(node.body)
        actual = public(cls)
        if issubclass(cls, int):  # IntEnum: its members only
            actual = set(cls.__members__)
        else:
            actual = {n for n in actual if not (inspect.isclass(getattr(cls, n)) and n.endswith("Iterator"))}
        assert stubbed == actual, name
