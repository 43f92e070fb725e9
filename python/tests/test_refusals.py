"""Logs that convert refuses raise LogError with convert's own reason: each case is run through
the built tezconv and the module, and the two reasons compared."""

import os
import threading

import pytest

import tezconv
from conftest import convert_reason

CONVERT_HINT = " (--partial converts its whole samples)"
MODULE_HINT = " (partial=True converts its whole samples)"


def _file(size):
    def make(folder):
        path = folder / "vemo00_20140302103951.txt"
        path.write_bytes(bytes(size))
        return str(path)
    return make


def _missing(folder):
    return str(folder / "vemo00_missing.txt")


def _directory(folder):
    (folder / "vemo00_dir").mkdir()
    return str(folder / "vemo00_dir")


def _fifo(folder):
    os.mkfifo(folder / "vemo00_fifo")
    return str(folder / "vemo00_fifo")


def _dangling_link(folder):
    os.symlink(folder / "nowhere", folder / "vemo00_link")
    return str(folder / "vemo00_link")


def _through_a_file(folder):
    (folder / "plain").write_bytes(b"")
    return str(folder / "plain" / "vemo00.txt")


def _too_long(folder):
    return str(folder / ("v" * 300))


CASES = [
    # (case, make the path, with partial)
    ("empty", _file(0), False),
    ("empty, partial", _file(0), True),
    ("one byte short of a sample, partial", _file(47), True),
    ("a thousand samples", _file(48 * 1000), False),
    ("one byte short", _file(2880000 - 1), False),
    ("one byte long", _file(2880000 + 1), False),
    ("missing", _missing, False),
    ("a FIFO without a writer", _fifo, False),
    ("a device", lambda folder: "/dev/null", True),
    ("a dangling link", _dangling_link, False),
    ("a path through a file", _through_a_file, False),
    ("a name too long", _too_long, False),
]


def _read_reason(path, partial):
    """The module's reason, from a thread that must not be kept waiting by the file."""
    outcome = {}

    def attempt():
        try:
            tezconv.read(path, partial=partial)
            outcome["reason"] = None
        except tezconv.LogError as error:
            outcome["error"] = error

    reader = threading.Thread(target=attempt, daemon=True)
    reader.start()
    reader.join(timeout=10)
    assert not reader.is_alive(), "read() waited on the file"
    return outcome.get("error")


@pytest.mark.parametrize("case, make, partial", CASES, ids=[case[0] for case in CASES])
def test_reason_is_converts(scratch, case, make, partial):
    out = scratch / "out"
    out.mkdir()
    path = make(scratch)
    expected = convert_reason(path, out, partial)
    assert expected is not None, f"convert took {case}"
    error = _read_reason(path, partial)
    assert error is not None, f"read() took {case}"
    assert error.path == path
    assert error.reason == expected.replace(CONVERT_HINT, MODULE_HINT)
    assert str(error) == f"{path}: {error.reason}"
    assert os.listdir(out) == []


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads a file of mode 000")
def test_unreadable_is_converts(scratch):
    path = _file(2880000)(scratch)
    os.chmod(path, 0)
    out = scratch / "out"
    out.mkdir()
    assert _read_reason(path, False).reason == convert_reason(path, out)


def test_a_directory_is_no_log(scratch):
    # convert lists a directory's logs; read() takes one log, and says what the path is.
    with pytest.raises(tezconv.LogError) as error:
        tezconv.read(_directory(scratch))
    assert error.value.reason == "a directory"


def test_the_hint_comes_only_where_partial_helps(scratch):
    path = _file(100)(scratch)
    with pytest.raises(tezconv.LogError) as error:
        tezconv.read(path)
    assert error.value.reason == "its size is 100 bytes, not 2,880,000" + MODULE_HINT
    assert tezconv.read(path, partial=True).samples == 2
    with pytest.raises(tezconv.LogError) as error:
        tezconv.read(_file(47)(scratch), partial=True)
    assert "partial" not in error.value.reason


@pytest.mark.skipif(not os.path.exists("/proc/version"), reason="no /proc")
def test_a_file_of_proc_is_taken_at_the_bytes_it_reads(scratch):
    # Its size is 0 to the system, yet it has bytes to read: the size told is what is read.
    path = "/proc/version"
    with open(path, "rb") as file:
        size = len(file.read())
    with pytest.raises(tezconv.LogError) as error:
        tezconv.read(path)
    assert error.value.reason == f"its size is {size:,} bytes, not 2,880,000" + MODULE_HINT
    log = tezconv.read(path, partial=True)
    assert log.samples == size // 48
    assert log.info()["bytes"] == size


def test_log_error_pickles_with_its_attributes():
    import pickle
    error = pickle.loads(pickle.dumps(tezconv.LogError(b"a\xff", "why")))
    assert (error.path, error.reason) == (b"a\xff", "why")
    assert isinstance(error, Exception)
