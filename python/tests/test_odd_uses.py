"""Uses of the module that no example shows: a Log made without read(), and starts at the ends of
what datetime64[ns] holds."""

import datetime
import os
import subprocess
import sys

import numpy as np
import pytest

import tezconv
from conftest import need, write_log

ATTRIBUTES = ["path", "name", "first_module", "modules", "start", "samples", "complete",
              "counts", "values"]
CALLS = ["info()", "to_pandas()", "__repr__()", "__getstate__()"]


@pytest.mark.parametrize("use", ATTRIBUTES + CALLS)
def test_a_log_made_by_new_alone_raises(use):
    # Log.__new__ is what unpickling calls before __setstate__; on its own it gives a Log that
    # holds nothing, and each use of it must raise, not read memory that is not there. In a
    # process of its own, so that a crash fails this case alone.
    code = (
        "import tezconv\n"
        "log = tezconv.Log.__new__(tezconv.Log)\n"
        "try:\n"
        f"    log.{use}\n"
        "except TypeError as error:\n"
        "    print(error)\n"
        "else:\n"
        "    print('no error')\n")
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, timeout=60,
                            env=os.environ.copy())
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    assert result.stdout.decode() == "a tezconv.Log is made by tezconv.read()\n"


def test_a_log_method_given_another_object_raises():
    code = (
        "import tezconv\n"
        "uses = [tezconv.Log.info, tezconv.Log.to_pandas, tezconv.Log.__repr__,\n"
        "        tezconv.Log.__getstate__, tezconv.Log.counts.fget, tezconv.Log.values.fget,\n"
        "        tezconv.Log.path.fget, tezconv.Log.name.fget, tezconv.Log.samples.fget]\n"
        "for use in uses:\n"
        "    try:\n"
        "        use(42)\n"
        "    except TypeError as error:\n"
        "        print(error)\n")
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, timeout=60,
                            env=os.environ.copy())
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    assert result.stdout.decode() == "not a tezconv.Log\n" * 9


def test_a_log_made_by_new_takes_a_state(scratch):
    log = tezconv.read(write_log(scratch / "vemo04_20140302103951.txt",
                                 np.arange(48 * 3 // 2) % 4096), partial=True)
    fresh = tezconv.Log.__new__(tezconv.Log)
    fresh.__setstate__(log.__getstate__())
    assert (fresh.samples, fresh.first_module) == (3, 4)
    assert np.array_equal(fresh.counts, log.counts)


# datetime64[ns] holds 1677-09-21 00:12:43.145224192 to 2262-04-11 23:47:16.854775807.
@pytest.mark.parametrize("stamp, samples, rate, holds", [
    ("16770921001244", 1, 1000, True),
    ("16770921001243", 1, 1000, False),  # 0.145 s before the first
    ("16780101000000", 100, 1000, True),
    ("22620101000000", 100, 1000, True),
    ("22620411234716", 100, 1000, True),  # 0.099 s later is still held
    ("22620411234716", 1000, 1000, False),  # 0.999 s later is not
    ("22620411234717", 1, 1000, False),
])
def test_times_at_the_ends_of_datetime64(scratch, stamp, samples, rate, holds):
    pandas = need("pandas")
    log = tezconv.read(write_log(scratch / f"vemo00_{stamp}.txt", np.zeros((samples, 2, 12))),
                       partial=True)
    times = log.to_pandas(rate=rate)["time"]
    # A time that datetime64[ns] cannot hold is none (NaT), as the Parquet file's is null.
    assert bool(times.isna().iloc[-1]) != holds
    if not holds:
        return
    assert not times.isna().any()
    start = pandas.Timestamp(datetime.datetime.strptime(stamp, "%Y%m%d%H%M%S"))
    assert times.iloc[0] == start
    assert times.iloc[-1] == start + pandas.Timedelta(milliseconds=(samples - 1) * 1000 // rate)


def test_numpy_integers_choose_as_ints_do(scratch):
    # A channel from numpy (np.arange, a column of numbers) is a channel; a bool is none.
    need("pandas")
    log = tezconv.read(write_log(scratch / "vemo00_20140302103951.txt",
                                 np.arange(2 * 24) % 4096), partial=True)
    for module, channels in [(np.int64(1), np.int64(3)), (1, np.arange(3, 4)),
                             (np.uint8(1), [np.int32(3)])]:
        frame = log.to_pandas(module=module, channels=channels)
        assert list(frame.columns) == ["module1_ch3"]
        assert frame["module1_ch3"].tolist() == [np.float32(15 * 500 / 4095),
                                                  np.float32(39 * 500 / 4095)]
    assert list(log.to_pandas(channels=np.array([9, 2]), module=0).columns) == [
        "module0_ch2", "module0_ch9"]
    for wrong in [{"channels": True}, {"channels": np.True_}, {"channels": [np.False_]},
                  {"module": np.True_}, {"channels": 3.0}, {"channels": [np.float64(3)]}]:
        with pytest.raises(TypeError):
            log.to_pandas(**wrong)
    with pytest.raises(ValueError, match="channels"):
        log.to_pandas(channels=np.int64(12))


def test_a_log_pickles_with_every_protocol(scratch):
    # Protocols 0 and 1 rebuild an object through object.__new__, which a Log cannot take: it must
    # say how it is rebuilt itself. In a process of its own, as a failure here aborts it.
    path = write_log(scratch / "vemo05_20140302103951.txt", np.arange(48 * 2 // 2) % 4096)
    code = (
        "import pickle, sys, numpy as np, tezconv\n"
        "log = tezconv.read(sys.argv[1], partial=True)\n"
        "for protocol in range(pickle.HIGHEST_PROTOCOL + 1):\n"
        "    copy = pickle.loads(pickle.dumps(log, protocol=protocol))\n"
        "    same = (copy.path, copy.samples, copy.first_module) == (log.path, 2, 5)\n"
        "    print(protocol, same and np.array_equal(copy.counts, log.counts))\n")
    result = subprocess.run([sys.executable, "-c", code, str(path)], capture_output=True,
                            timeout=60, env=os.environ.copy())
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    assert result.stdout.decode().split() == [
        word for protocol in range(6) for word in (str(protocol), "True")]
