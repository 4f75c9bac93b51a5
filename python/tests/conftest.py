"""Where the tests find the sources, the command line and the maps; set by CTest, guessed otherwise."""

import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("VELKOR_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
REAL_MAPS = SOURCE / "tests" / "data" / "maps" / "real"
HALF = SOURCE / "examples" / "ctf_half.map"


@pytest.fixture(scope="session")
def cli():
    """duvra-cli of the same build, for the byte-for-byte comparisons."""
    path = os.environ.get("VELKOR_CLI")
    if not path or not os.path.exists(path):
        pytest.skip("duvra-cli is not built")
    return path


def call_cli(cli, *args):
    # The sanitizers' runtime preloaded for the interpreter must not go into a program that carries its own.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    return subprocess.run([cli, *map(str, args)], capture_output=True, text=True, env=env)


def run_cli(cli, *args):
    result = call_cli(cli, *args)
    assert result.returncode == 0, result.stderr
    return result.stdout


def load(path, extended=True):
    import velkor

    m = velkor.MapFile()
    m.ExtendedReading = extended  # as duvra-cli reads by default
    m.LoadFile(path)
    return m


BRUSH = (b"{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base_wall/redmet 0 0 0 0.5 0.5 0 0 0\n"
         b"( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base_wall/redmet 0 0 0 0.5 0.5 0 0 0\n"
         b"( 0 0 0 ) ( 64 0 0 ) ( 0 0 64 ) base_wall/redmet 0 0 0 0.5 0.5 0 0 0\n"
         b"( 0 64 0 ) ( 0 64 64 ) ( 64 64 0 ) base_wall/redmet 0 0 0 0.5 0.5 0 0 0\n}\n")


@pytest.fixture(scope="session")
def big_map(tmp_path_factory):
    """A world of 60,000 brushes: a load long enough for progress events and for other threads to run."""
    path = tmp_path_factory.mktemp("maps") / "big.map"
    path.write_bytes(b'{\n"classname" "worldspawn"\n' + BRUSH * 60000 + b"}\n")
    return path
