"""read_folder() against what exists: the logs' own frames concatenated, the list convert takes
(files, folders, patterns, failed logs), and the times of convert's Parquet file."""

import os
import pathlib
import shutil
import subprocess

import numpy as np
import pytest

import tezconv
from conftest import every_count, need, run_tezconv, write_log

pd = need("pandas")


def log_frames(paths, names="position", partial=True, **kwargs):
    """What read_folder() must give: each log's to_pandas(), with its log, device and sample,
    its channels renamed, one after another."""
    frames = []
    for path in paths:
        log = tezconv.read(path, partial=partial)
        frame = log.to_pandas(**kwargs).reset_index()
        if names == "position":
            frame = frame.rename(columns=lambda name: name if not name.startswith("module") else
                                 f"m{int(name[6:].split('_')[0]) - log.first_module}_ch"
                                 + name.split("_ch")[1])
        frame.insert(0, "log", log.name)
        frame.insert(1, "device", np.uint16(log.first_module))
        frames.append(frame)
    expected = pd.concat(frames, ignore_index=True)
    expected["log"] = pd.Categorical(expected["log"],
                                     categories=list(dict.fromkeys(expected["log"])))
    if "time_s" in expected:
        expected.insert(3, "time_s", expected.pop("time_s"))
        expected.insert(4, "time", expected.pop("time"))
    return expected


@pytest.fixture
def devices(scratch):
    """Logs of three devices, of several sizes, in a folder with files that are not logs."""
    folder = scratch / "logs"
    folder.mkdir()
    for k, (device, samples) in enumerate([(0, 60000), (10, 1000), (20, 60000), (10, 7)]):
        counts = ((every_count()[:samples].astype(np.int64) + 977 * k) % 65536).astype("<u2")
        write_log(folder / f"vemo{device:02d}_2014030{k + 1}103951.txt", counts)
    (folder / "vemo00_20140301103951.csv").write_text("sample\n")  # convert's own output
    (folder / "notes.txt").write_text("not a log")
    return folder


def logs_in(folder):
    return sorted(str(path) for path in folder.glob("vemo*.txt"))


@pytest.mark.parametrize("kwargs", [
    {"rate": 1000},
    {"module": 1, "channels": [0, 11], "raw": True, "rate": 3},
    {"channels": "2-5,9"},
])
def test_the_logs_own_frames_concatenated(devices, kwargs):
    paths = logs_in(devices)
    frame = tezconv.read_folder(devices, partial=True, **kwargs)
    pd.testing.assert_frame_equal(frame, log_frames(paths, **kwargs))
    assert list(frame.columns[:3]) == ["log", "device", "sample"]
    assert isinstance(frame.index, pd.RangeIndex)


def test_names_by_module_leave_another_devices_rows_empty(devices):
    paths = logs_in(devices)
    frame = tezconv.read_folder(devices, partial=True, names="module", channels=[3])
    expected = log_frames(paths, names="module", channels=[3])
    assert list(frame.columns) == ["log", "device", "sample", "module0_ch3", "module1_ch3",
                                   "module10_ch3", "module11_ch3", "module20_ch3", "module21_ch3"]
    pd.testing.assert_frame_equal(frame, expected[frame.columns])
    assert frame.loc[frame["device"] == 10, "module0_ch3"].isna().all()
    # Counts have no NaN: logs of several devices need the same columns.
    with pytest.raises(ValueError, match="position"):
        tezconv.read_folder(devices, partial=True, names="module", raw=True)
    one = tezconv.read_folder(paths[0], names="module", raw=True)
    assert list(one.columns[3:5]) == ["module0_ch0", "module0_ch1"]


def test_the_frame_holds_its_arrays_once(devices):
    frame = tezconv.read_folder(devices, partial=True)
    # One block a column, none copied into another: the frame's memory is its columns'.
    assert frame._mgr.nblocks == len(frame.columns)
    # The logs' codes made in the integers pandas keeps them in, which it would copy others into.
    assert frame["log"].array.codes.dtype == np.int8
    assert frame.memory_usage(index=False, deep=False).sum() < len(frame) * (4 + 2 + 8 + 24 * 4 + 8)


def _failing(folder):
    (folder / "vemo30_short.txt").write_bytes(bytes(47))
    (folder / "vemo31_empty.txt").write_bytes(b"")
    return folder


SOURCES = [
    # (case, the sources below the scratch folder, kwargs, the logs taken in order, failed)
    ("a folder", ["logs"], {}, ["vemo00_20140301", "vemo10_20140302", "vemo10_20140304",
                                "vemo20_20140303"], []),
    ("files in the order given, taken whatever their names",
     ["logs/vemo20_20140303103951.txt", "logs/notes.txt", "logs/vemo00_20140301103951.txt"],
     {"errors": "skip"}, ["vemo20_20140303", "vemo00_20140301"], ["notes.txt"]),
    ("a folder and a file of it, once", ["logs", "logs/vemo20_20140303103951.txt"], {},
     ["vemo00_20140301", "vemo10_20140302", "vemo10_20140304", "vemo20_20140303"], []),
    ("include then exclude", ["logs"], {"include": "vemo1*", "exclude": ["*"]},
     ["vemo10_20140302", "vemo10_20140304"], []),
    ("exclude", ["logs"], {"exclude": "vemo1*"}, ["vemo00_20140301", "vemo20_20140303"], []),
    ("failed logs skipped", ["logs", "bad"], {"errors": "skip"},
     ["vemo00_20140301", "vemo10_20140302", "vemo10_20140304", "vemo20_20140303"],
     ["vemo30_short.txt", "vemo31_empty.txt"]),
    ("a missing path skipped", ["gone", "logs/vemo10_20140304103951.txt"], {"errors": "skip"},
     ["vemo10_20140304"], ["gone"]),
]


@pytest.mark.parametrize("case, sources, kwargs, taken, failed", SOURCES,
                         ids=[case[0] for case in SOURCES])
def test_sources_as_convert_takes_them(devices, scratch, case, sources, kwargs, taken, failed):
    (scratch / "bad").mkdir()
    _failing(scratch / "bad")
    frame = tezconv.read_folder(*[scratch / source for source in sources], partial=True,
                                **kwargs)
    assert [name[:15] for name in frame["log"].unique()] == taken
    reasons = frame.attrs.get("failed", [])
    assert [os.path.basename(path) for path, _ in reasons] == failed
    for path, reason in reasons:
        # The reason read() gives, with its hint.
        with pytest.raises(tezconv.LogError) as error:
            tezconv.read(path, partial=True)
        assert reason == error.value.reason
    if "errors" not in kwargs:
        assert "failed" not in frame.attrs


def test_errors_raise_the_first_failed_log_after_reading(devices, scratch):
    _failing(devices)
    with pytest.raises(tezconv.LogError) as error:
        tezconv.read_folder(devices, partial=True)
    assert error.value.path == str(devices / "vemo30_short.txt")
    assert error.value.reason == "its size is 47 bytes, less than one sample (48 bytes)"
    with pytest.raises(tezconv.LogError) as error:
        tezconv.read_folder(devices)
    # Without partial the first log of another size fails, in the list's order.
    assert error.value.path == str(devices / "vemo10_20140302103951.txt")
    assert error.value.reason.endswith("(partial=True converts its whole samples)")


def test_a_file_of_proc_is_read_at_the_bytes_it_reads(scratch):
    # Its size is 0 to the system: it is read again with the rows it filled.
    if not os.path.exists("/proc/version"):
        pytest.skip("no /proc")
    log = write_log(scratch / "vemo05_20140302103951.txt", every_count()[:10])
    frame = tezconv.read_folder(log, "/proc/version", partial=True)
    expected = log_frames([log, "/proc/version"])
    pd.testing.assert_frame_equal(frame, expected)


def test_no_logs_give_the_columns_all_the_same(scratch):
    frame = tezconv.read_folder(scratch, rate=1000, channels=[4])
    assert list(frame.columns) == ["log", "device", "sample", "time_s", "time", "m0_ch4", "m1_ch4"]
    assert len(frame) == 0 and frame["log"].dtype == "category"
    assert list(tezconv.read_folder(scratch, names="module").columns) == ["log", "device", "sample"]


@pytest.mark.parametrize("kwargs, error", [
    ({"errors": "ignore"}, ValueError),
    ({"names": "channel"}, ValueError),
    ({"rate": True}, TypeError),
    ({"rate": 0}, ValueError),
    ({"channels": 12}, ValueError),
    ({"module": True}, TypeError),
    ({"include": 3}, TypeError),
])
def test_refused_arguments(devices, kwargs, error):
    with pytest.raises(error):
        tezconv.read_folder(devices, **kwargs)


def parquet_times(path):
    """The time column of a Parquet file as hyparquet, a reader no one here wrote, reads it."""
    readers = pathlib.Path(os.environ.get("TEZCONV_SOURCE_DIR", ".")) / "tests" / "readers"
    if shutil.which("node") is None or not (readers / "node_modules" / "hyparquet").is_dir():
        if os.environ.get("CI") == "true":
            pytest.fail("node and the readers of tests/readers are needed on CI")
        pytest.skip("node or hyparquet missing (npm ci --prefix tests/readers)")
    script = """
import { asyncBufferFromFile, parquetRead } from 'hyparquet'
import { compressors } from 'hyparquet-compressors'
const file = await asyncBufferFromFile(process.argv[1])
await parquetRead({ file, compressors, columns: ['time'],
  parsers: { timestampFromNanoseconds: n => n },
  onComplete: rows => process.stdout.write(rows.map(r => String(r[0])).join('\\n')) })
"""
    result = subprocess.run(["node", "--input-type=module", "-e", script, str(path)],
                            cwd=readers, capture_output=True, text=True, timeout=60, check=True)
    return [None if text == "null" else int(text) for text in result.stdout.split("\n")]


@pytest.mark.parametrize("rate", [3, 1000, 4e8, 1e-9])
def test_times_are_the_parquet_files(every_count_log, scratch, rate):
    out = scratch / "out"
    result = run_tezconv("convert", "-q", "-f", "parquet", "--rate", repr(rate), "--time-unit", "ns",
                         "-o", str(out), str(every_count_log))
    assert result.returncode == 0, result.stderr
    expected = parquet_times(out / (every_count_log.stem + ".parquet"))
    time = tezconv.read(every_count_log).to_pandas(rate=rate)["time"]
    nanoseconds = [None if pd.isna(t) else t.value for t in time]
    assert nanoseconds == expected
    folder = tezconv.read_folder(every_count_log, rate=rate)["time"]
    assert folder.equals(time.reset_index(drop=True))
    if rate == 4e8:
        # The exact 149,992.5 ns cut, where a double's sample / rate x 10^9 falls short of it.
        assert nanoseconds[59997] - nanoseconds[0] == 149992


def test_more_logs_than_eight_bit_codes_hold(scratch):
    for k in range(130):
        write_log(scratch / f"vemo{k % 100:02d}_{k:03d}.txt", every_count()[k:k + 2])
    frame = tezconv.read_folder(scratch, partial=True, channels=0)
    assert frame["log"].array.codes.dtype == np.int16
    pd.testing.assert_frame_equal(frame, log_frames(logs_in(scratch), channels=0))


def test_an_interruption_while_reading_raises_and_leaves_nothing_behind(scratch):
    import signal
    log = write_log(scratch / "vemo00_20140302103951.txt", every_count())
    for k in range(1, 64):
        os.link(log, scratch / f"vemo00_201403021{k:05d}.txt")

    class Interrupted(Exception):
        pass  # as KeyboardInterrupt, which would stop pytest itself

    def interrupt(signum, frame):
        raise Interrupted

    before = signal.signal(signal.SIGALRM, interrupt)
    try:
        with pytest.raises(Interrupted):
            signal.setitimer(signal.ITIMER_REAL, 0.002)  # one signal, most likely while reading
            while True:
                tezconv.read_folder(scratch, channels=0)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, before)
    frame = tezconv.read_folder(scratch, channels=0)
    assert len(frame) == 64 * 60000 and frame["log"].nunique() == 64
