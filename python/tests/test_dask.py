"""A folder of logs into one Dask DataFrame on distributed.LocalCluster: the same frame as the
logs' frames concatenated, and Logs and LogErrors travelling between workers."""

import os

import numpy as np
import pytest

import tezconv
from conftest import every_count, need, write_log

dask = need("dask")
distributed = need("distributed")
dd = need("dask.dataframe")
pd = need("pandas")
bag = need("dask.bag")


def log_frame(path):
    log = tezconv.read(path, partial=True)
    return log.to_pandas(rate=100.0).assign(log=log.name)


@pytest.fixture(scope="module")
def client(tmp_path_factory):
    # Two workers of two threads, in this process but over TCP (the in-process transport of
    # distributed 2022.12 leaves a DataFrame reduction's tasks unreadable); closed at the end.
    # Their space is the test's own: the default, one folder in the system's temporary directory,
    # is shared with any other run at the same time, whose workers clean it up.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=False,
                                  protocol="tcp", host="127.0.0.1", dashboard_address=None,
                                  local_directory=str(tmp_path_factory.mktemp("dask"))) as cluster:
        with distributed.Client(cluster) as client:
            yield client


@pytest.fixture
def folder(scratch):
    for hour in range(6):
        counts = (every_count()[: 10000 * (hour + 1)] + hour).astype("<u2")
        write_log(scratch / f"vemo04_20140302{hour:02d}0000.txt", counts)
    return scratch


def test_logs_into_one_dask_dataframe(client, folder):
    paths = sorted(str(path) for path in folder.glob("vemo*.txt"))
    meta = log_frame(paths[0]).iloc[:0]
    frame = dd.from_delayed([dask.delayed(log_frame)(path) for path in paths], meta=meta)
    assert frame.npartitions == 6
    expected = pd.concat([log_frame(path) for path in paths])
    computed = frame.compute()
    pd.testing.assert_frame_equal(computed, expected)
    # Reductions run on the workers.
    sums = frame.groupby("log")["module5_ch11"].sum().compute()
    assert np.allclose(sums.sort_index().to_numpy(),
                       expected.groupby("log")["module5_ch11"].sum().sort_index().to_numpy())
    assert frame["time"].max().compute() == pd.Timestamp("2014-03-02 05:09:59.990")
    assert len(frame) == sum(10000 * (hour + 1) for hour in range(6))


def test_logs_and_errors_travel_between_workers(client, folder):
    paths = sorted(str(path) for path in folder.glob("vemo*.txt"))
    logs = client.map(lambda path: tezconv.read(path, partial=True), paths)
    infos = client.gather(client.map(lambda log: log.info(), logs))
    assert [info["samples"] for info in infos] == [10000 * (hour + 1) for hour in range(6)]
    assert bag.from_sequence(paths, npartitions=3).map(
        lambda path: tezconv.read(path, partial=True).first_module).compute() == [4] * 6
    refused = client.submit(tezconv.read, paths[0])
    with pytest.raises(tezconv.LogError) as error:
        refused.result()
    assert error.value.path == paths[0] and "partial=True" in error.value.reason


@pytest.fixture(scope="module")
def process_client(tmp_path_factory):
    # Worker processes, each reading its logs itself.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None,
                                  local_directory=str(tmp_path_factory.mktemp("dask-processes"))
                                  ) as cluster:
        with distributed.Client(cluster) as client:
            yield client


@pytest.mark.parametrize("kwargs", [
    {"rate": 100.0},
    {"names": "module", "channels": [2, 11], "logs_per_partition": 4},
    {"raw": True, "module": 1, "logs_per_partition": 2},
])
def test_to_dask_computes_read_folder_on_worker_processes(process_client, folder, kwargs):
    write_log(folder / "vemo09_20140302070000.txt", every_count()[:500])  # another device
    (folder / "vemo09_empty.txt").write_bytes(b"")
    per = kwargs.get("logs_per_partition", 1)
    options = {key: value for key, value in kwargs.items() if key != "logs_per_partition"}
    frame = tezconv.to_dask(folder, partial=True, errors="skip", **kwargs)
    assert frame.npartitions == -(-8 // per)
    expected = tezconv.read_folder(folder, partial=True, errors="skip", **options)
    # The meta is the frame's own, made from the names alone.
    pd.testing.assert_frame_equal(frame._meta, expected.iloc[:0])
    computed = process_client.compute(frame).result()
    pd.testing.assert_frame_equal(computed.reset_index(drop=True), expected)
    # Each partition is read where it is computed: by the workers' processes.
    workers = set(process_client.run(os.getpid).values())
    readers = frame.map_partitions(lambda part: pd.Series([os.getpid()] * len(part)),
                                   meta=(None, "int64"))
    assert set(process_client.compute(readers).result()) <= workers and os.getpid() not in workers


def test_to_dask_raises_the_failed_logs_error_where_computed(process_client, folder):
    (folder / "vemo09_empty.txt").write_bytes(b"")
    frame = tezconv.to_dask(folder, partial=True)
    with pytest.raises(tezconv.LogError) as error:
        process_client.compute(frame).result()
    assert error.value.path.endswith("vemo09_empty.txt")
    with pytest.raises(tezconv.LogError) as error:
        process_client.compute(tezconv.to_dask(folder / "gone")).result()
    assert error.value.reason == "No such file or directory"
    with pytest.raises(ValueError):
        tezconv.to_dask(folder, logs_per_partition=0)
