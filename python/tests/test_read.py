"""read() and a Log's attributes and arrays: every count and its exact value, partial logs,
the kinds of paths, threads reading at once."""

import ast
import concurrent.futures
import datetime
import os
import pathlib
import pickle

import numpy as np
import pytest

import tezconv
from conftest import SAMPLES, every_count, write_log


def test_counts_and_values_of_every_count(every_count_log, expected_values, expected_texts):
    log = tezconv.read(every_count_log)
    counts = log.counts
    assert counts.dtype == np.dtype("<u2") and counts.shape == (SAMPLES, 2, 12)
    assert np.array_equal(counts, every_count())
    values = log.values
    assert values.dtype == np.float32 and values.shape == (SAMPLES, 2, 12)
    # Bit for bit the floats nearest to count x 500 / 4095.
    assert np.array_equal(values.view(np.uint32), expected_values[counts].view(np.uint32))
    # The texts of the extremes, as the dialogue's files show them.
    assert [expected_texts[c] for c in (0, 1, 4095, 4096, 65535)] == [
        "0.00", "0.12", "500.00", "500.12", "8001.83"]


def test_arrays_are_read_only_views_kept_alive_by_the_log(every_count_log):
    log = tezconv.read(every_count_log)
    counts, values = log.counts, log.values
    for array in (counts, values):
        assert not array.flags.writeable
        with pytest.raises(ValueError):
            array[0, 0, 0] = 1
    # No copy: the counts are the Log's own memory, the same for every access.
    assert counts.base is log and log.counts.ctypes.data == counts.ctypes.data
    assert log.values.ctypes.data == values.ctypes.data
    del log
    assert counts[SAMPLES - 1, 1, 11] == (SAMPLES * 24 - 1) % 65536
    assert values[0, 0, 1] == np.float32(500 / 4095)


def test_attributes_from_the_name(sample_log):
    log = tezconv.read(sample_log)
    assert log.path == str(sample_log) and log.name == "vemo00_20140302103951.txt"
    assert (log.first_module, log.modules) == (0, (0, 1))
    assert log.start == datetime.datetime(2014, 3, 2, 10, 39, 51)
    assert (log.samples, log.complete) == (SAMPLES, True)
    assert repr(log) == "<tezconv.Log 'vemo00_20140302103951.txt': 60000 samples, complete>"


@pytest.mark.parametrize("name, first_module, start", [
    ("vemo07_20140302103951.txt", 7, datetime.datetime(2014, 3, 2, 10, 39, 51)),
    ("vemo-5_20141301000000.txt", 65531, None),  # month 13: no start
    ("vemo99_19991231235959.txt", 99, datetime.datetime(1999, 12, 31, 23, 59, 59)),
    ("log.bin", 0, None),
])
def test_names(scratch, name, first_module, start):
    log = tezconv.read(write_log(scratch / name, every_count()))
    assert (log.first_module, log.modules, log.start) == (first_module,
                                                          (first_module, first_module + 1), start)


@pytest.mark.parametrize("size, samples", [(48, 1), (100, 2), (48 * 1000, 1000),
                                           (2880000 + 47, SAMPLES), (2880000 * 2, SAMPLES)])
def test_partial_gives_whole_samples(scratch, size, samples):
    counts = (np.arange(size // 2 + 1) % 65536).astype("<u2").tobytes()[:size]
    path = scratch / "vemo03_20140302103951.txt"
    path.write_bytes(counts)
    with pytest.raises(tezconv.LogError):
        tezconv.read(path)
    log = tezconv.read(path, partial=True)
    assert (log.samples, log.complete) == (samples, False)
    expected = np.frombuffer(counts[:samples * 48], dtype="<u2").reshape(samples, 2, 12)
    assert np.array_equal(log.counts, expected)
    assert log.values.shape == (samples, 2, 12)


def test_paths_str_bytes_and_pathlike(scratch):
    # A name that is not UTF-8 works given as bytes, and as str through os.fsdecode.
    raw = os.fsencode(str(scratch)) + b"/vemo02_20140302103951\xff.txt"
    write_log(raw, every_count())
    by_bytes = tezconv.read(raw)
    assert by_bytes.path == raw and by_bytes.name == b"vemo02_20140302103951\xff.txt"
    assert by_bytes.first_module == 2 and by_bytes.start == datetime.datetime(2014, 3, 2, 10, 39, 51)
    by_str = tezconv.read(os.fsdecode(raw))
    assert by_str.name == os.fsdecode(b"vemo02_20140302103951\xff.txt")
    by_pathlike = tezconv.read(pathlib.Path(os.fsdecode(raw)))
    assert isinstance(by_pathlike.path, str)
    assert np.array_equal(by_bytes.counts, by_pathlike.counts)
    with pytest.raises(tezconv.LogError) as missing:
        tezconv.read(raw + b".gone")
    assert missing.value.path == raw + b".gone"
    for wrong in (42, None, ["a"]):
        with pytest.raises(TypeError):
            tezconv.read(wrong)
    with pytest.raises(ValueError):
        tezconv.read("a\0b")


def test_threads_read_at_once(scratch):
    paths = []
    for i in range(16):
        paths.append(write_log(scratch / f"vemo{i:02d}_20140302103951.txt",
                               (every_count() + i).astype("<u2")))
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        logs = list(pool.map(tezconv.read, paths * 4))
        values = list(pool.map(lambda log: log.values, logs))
    for i, (log, value) in enumerate(zip(logs, values)):
        shift = i % 16
        assert log.first_module == shift
        assert np.array_equal(log.counts, (every_count() + shift).astype("<u2"))
        assert value[0, 0, 0] == np.float32(shift * 500 / 4095)


def test_read_pickles_by_name():
    # So that process pools and clusters can send it to their workers.
    assert pickle.loads(pickle.dumps(tezconv.read)) is tezconv.read


def test_pickled_log_is_the_same_log(every_count_log):
    log = tezconv.read(every_count_log, partial=True)
    copy = pickle.loads(pickle.dumps(log))
    assert (copy.path, copy.name, copy.samples, copy.complete, copy.start) == (
        log.path, log.name, log.samples, log.complete, log.start)
    assert np.array_equal(copy.counts, log.counts)
    assert copy.info() == log.info()


def test_help_names_every_attribute():
    assert "partial" in tezconv.read.__doc__ and "LogError" in tezconv.read.__doc__
    for name in ("path", "name", "first_module", "modules", "start", "samples", "complete",
                 "counts", "values", "info", "to_pandas"):
        assert getattr(tezconv.Log, name).__doc__, name
    assert tezconv.LogError.__doc__
    # The stubs beside the module are Python, and name all it has.
    stubs = ast.parse((pathlib.Path(tezconv.__file__).parent / "tezconv.pyi").read_text())
    stubbed = {node.name for node in stubs.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert stubbed == {name for name in dir(tezconv) if not name.startswith("_")}
    log_stub = next(node for node in stubs.body if getattr(node, "name", "") == "Log")
    members = {node.name for node in log_stub.body if isinstance(node, ast.FunctionDef)}
    assert {name for name in dir(tezconv.Log) if not name.startswith("_")} <= members


def _zip_member(path, name):
    import zipfile
    archive = path.parent / "logs.zip"
    with zipfile.ZipFile(archive, "w") as out:
        out.write(path, "inner/" + name)
    return zipfile.ZipFile(archive).open("inner/" + name)


CONTENTS = [
    # (case, the content of the log at `path`, name=)
    ("bytes with a name", lambda path: path.read_bytes(), "vemo06_20140302103951.txt"),
    ("a bytearray", lambda path: bytearray(path.read_bytes()), "vemo06_20140302103951.txt"),
    ("a numpy array", lambda path: np.fromfile(path, dtype=np.uint8), "vemo06_20140302103951.txt"),
    ("a file", lambda path: open(path, "rb"), None),
    ("io.BytesIO", lambda path: __import__("io").BytesIO(path.read_bytes()),
     "dir/vemo06_20140302103951.txt"),
    ("an archive's member", lambda path: _zip_member(path, "vemo06_20140302103951.txt"), None),
]


@pytest.mark.parametrize("case, content, name", CONTENTS, ids=[case[0] for case in CONTENTS])
@pytest.mark.parametrize("size", [2880000, 48 * 1000 + 5, 2880000 + 48, 47])
def test_contents_read_as_their_paths(scratch, case, content, name, size):
    path = scratch / "vemo06_20140302103951.txt"
    path.write_bytes(every_count().tobytes()[:size] + bytes(max(0, size - 2880000)))
    for partial in (False, True):
        try:
            expected = tezconv.read(path, partial=partial)
        except tezconv.LogError as error:
            expected = error
        source = content(path)
        try:
            log = tezconv.read(source, partial=partial, name=name)
        except tezconv.LogError as error:
            # The same reason as for the path, under the name given or the object's own.
            assert isinstance(expected, tezconv.LogError), case
            assert error.reason == expected.reason
            assert os.fsdecode(error.path).endswith("vemo06_20140302103951.txt")
            continue
        assert not isinstance(expected, tezconv.LogError), case
        assert (log.name, log.first_module, log.start, log.samples, log.complete) == (
            "vemo06_20140302103951.txt", 6, expected.start, expected.samples, expected.complete)
        assert np.array_equal(log.counts, expected.counts)
        assert log.info()["bytes"] == expected.info()["bytes"]


def test_contents_need_a_name_and_bytes(scratch):
    import io
    data = every_count().tobytes()
    with pytest.raises(TypeError, match="name="):
        tezconv.read(io.BytesIO(data))
    with pytest.raises(TypeError, match="name="):
        tezconv.read(bytearray(data))
    # bytes without a name are a path, as ever; a log's bytes are told to give name=.
    with pytest.raises(tezconv.LogError):
        tezconv.read(b"/nowhere/vemo00.txt")
    with pytest.raises(ValueError, match="name="):
        tezconv.read(data)
    path = write_log(scratch / "vemo00_20140302103951.txt", every_count())
    with open(path) as text, pytest.raises(TypeError, match="binary"):
        tezconv.read(text)
    with pytest.raises(TypeError, match="name= is for"):
        tezconv.read(path, name="vemo01_x.txt")
    with pytest.raises(ValueError):
        tezconv.read(data, name="a\0b")
