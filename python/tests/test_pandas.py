"""to_pandas() against pandas.read_csv of convert's CSV of the same log: the same columns, the
same index, and every value's two-decimal text the CSV's."""

import datetime

import numpy as np
import pytest

import tezconv
from conftest import need, run_tezconv, write_log

pd = need("pandas")


def convert_csv(path, out, *options):
    result = run_tezconv("convert", "-q", "-o", str(out), *options, str(path))
    assert result.returncode == 0, result.stderr
    return out / (path.stem + ".csv")


@pytest.mark.parametrize("options, kwargs", [
    ([], {}),
    (["-m", "1", "-c", "2-5,9"], {"module": 1, "channels": "2-5,9"}),
    (["-m", "0", "-c", "11"], {"module": "0", "channels": 11}),
    (["-c", "0,3,7"], {"channels": [0, 3, 7]}),
])
def test_values_match_converts_csv(every_count_log, scratch, expected_texts, options, kwargs):
    out = scratch / "out"
    out.mkdir()
    csv = convert_csv(every_count_log, out, *options)
    texts = pd.read_csv(csv, index_col="sample", dtype=str)
    log = tezconv.read(every_count_log)
    frame = log.to_pandas(**kwargs)
    assert list(frame.columns) == list(texts.columns)
    assert frame.index.name == "sample"
    assert np.array_equal(frame.index.to_numpy(), texts.index.to_numpy().astype(np.int64))
    assert set(frame.dtypes) == {np.dtype(np.float32)}
    for name in frame.columns:
        module, channel = (int(part) for part in name[len("module"):].split("_ch"))
        counts = log.counts[:, module - log.first_module, channel]
        # The frame holds exactly the log's values, whose texts are the CSV's.
        assert np.array_equal(frame[name].to_numpy(), log.values[:, module - log.first_module,
                                                                  channel])
        assert np.array_equal(expected_texts[counts], texts[name].to_numpy()), name
    # A frame of its own: changing it leaves the log as it was.
    frame.iloc[0, 0] = -1.0
    assert log.to_pandas(**kwargs).iloc[0, 0] != -1.0


def test_raw_counts_and_rate_match_converts_csv(every_count_log, scratch):
    out = scratch / "out"
    out.mkdir()
    csv = convert_csv(every_count_log, out, "--raw", "--rate", "3")
    expected = pd.read_csv(csv, index_col="sample", float_precision="round_trip")
    frame = tezconv.read(every_count_log).to_pandas(raw=True, rate=3)
    assert list(frame.columns) == list(expected.columns)
    assert list(expected.columns)[:2] == ["time_s", "time"]
    assert np.array_equal(frame["time_s"].to_numpy(), expected["time_s"].to_numpy())
    # The CSV's wall-clock time, nine digits at a rate of 3, is the frame's instant.
    assert expected["time"].iloc[1] == "2014-03-02T10:39:51.333333333"
    assert np.array_equal(pd.to_datetime(expected["time"]).to_numpy(), frame["time"].to_numpy())
    counts = frame.drop(columns=["time_s", "time"])
    assert set(counts.dtypes) == {np.dtype(np.uint16)}
    assert np.array_equal(counts.to_numpy(), expected.drop(columns=["time_s", "time"]).to_numpy())
    start = datetime.datetime(2014, 3, 2, 10, 39, 51)
    assert frame["time"].iloc[0] == pd.Timestamp(start)
    # The exact instant cut to the nanosecond.
    assert frame["time"].iloc[59999] == pd.Timestamp(start) + pd.Timedelta(19999666666666, "ns")
    assert frame["time"].dtype == np.dtype("datetime64[ns]")


def test_no_time_without_a_start(scratch):
    path = write_log(scratch / "log.bin", np.zeros((10, 2, 12)))
    frame = tezconv.read(path, partial=True).to_pandas(rate=1000.0, channels=[0])
    assert list(frame.columns) == ["time_s", "module0_ch0", "module1_ch0"]
    assert len(frame) == 10 and frame["time_s"].iloc[-1] == 9 / 1000.0


@pytest.mark.parametrize("kwargs, error", [
    ({"module": 2}, ValueError),
    ({"module": "first"}, ValueError),
    ({"module": 0.5}, TypeError),
    ({"module": True}, TypeError),
    ({"channels": 12}, ValueError),
    ({"channels": "5-2"}, ValueError),
    ({"channels": []}, ValueError),
    ({"channels": [1, "x"]}, TypeError),
    ({"channels": 3.0}, TypeError),
    ({"rate": 0}, ValueError),
    ({"rate": -5}, ValueError),
    ({"rate": float("nan")}, ValueError),
    ({"rate": 1e-320}, ValueError),
    ({"rate": "fast"}, TypeError),
    ({"rate": True}, TypeError),  # a bool is no rate, as it is no channel
])
def test_refused_choices(every_count_log, kwargs, error):
    with pytest.raises(error) as refused:
        tezconv.read(every_count_log).to_pandas(**kwargs)
    (argument,) = kwargs
    assert not str(refused.value).startswith(f"{argument}: {argument}")  # named once
