"""A long script leaks nothing: a million keys made, read, changed and dropped leave the process' size as it was."""

import gc
import os

import pytest
import velkor
from conftest import HALF, load

# The sanitizers hold freed memory back for a while to catch late uses: the process' size says nothing there.
pytestmark = pytest.mark.skipif(os.environ.get("VELKOR_SANITIZED") == "1", reason="sizes under the sanitizers")


def rss_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def churn(keys, entities, n):
    for i in range(n):
        key = keys.Add("k", "value")
        key.Value = key.Name + str(i & 7)
        assert keys["K"] == key.Value and keys.Item("K") is key
        keys.Remove("k")
        entity = entities[i % (len(entities) - 1)]  # a wrapper made and dropped each time (not the new one)
        assert entity.Keys.Item(1) is not None


def test_million_key_loop_does_not_grow():
    m = load(HALF)
    keys = m.Entities.Add().Keys
    entities = m.Entities
    churn(keys, entities, 100_000)  # allocators settle
    gc.collect()
    before = rss_bytes()
    churn(keys, entities, 1_000_000)
    gc.collect()
    grown = rss_bytes() - before
    assert grown < 4 * 1024 * 1024, f"grew by {grown} bytes"
    assert keys.Count == 0


def test_callbacks_and_maps_are_released():
    before = None
    for round_ in range(2):
        for _ in range(2000):
            m = velkor.MapFile()
            m.on_loading = lambda percent, payload=bytearray(4096): None  # the callable keeps 4 KB alive
            m.LoadFile(HALF)
        gc.collect()
        if round_ == 0:
            before = rss_bytes()
    assert rss_bytes() - before < 4 * 1024 * 1024
