"""info() is the object that `tezconv info --json` prints for the same log."""

import json

import numpy as np
import pytest

import tezconv
from conftest import every_count, run_tezconv, write_log


def info_json(path):
    result = run_tezconv("info", "--json", path)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def test_info_is_info_json(sample_log, every_count_log):
    for path in (str(sample_log), str(every_count_log)):
        assert tezconv.read(path).info() == info_json(path)


@pytest.mark.parametrize("size", [48, 1000, 2880000 + 100])
def test_info_of_partial_logs(scratch, size):
    path = scratch / "vemo05_20140302103951.txt"
    path.write_bytes((every_count().tobytes() + bytes(100))[:size])
    info = tezconv.read(str(path), partial=True).info()
    assert info == info_json(str(path))
    assert info["bytes"] == size and not info["complete"]


def test_info_of_a_bytes_path(scratch):
    raw = bytes(scratch) + b"/vemo01_20140302103951\xfe.txt"
    write_log(raw, np.full((60000, 2, 12), 4095))
    info = tezconv.read(raw).info()
    assert info == info_json(raw)
    assert info["log"] == "vemo01_20140302103951\ufffd.txt"
    assert info["channels"][0]["max"] == 500.0
