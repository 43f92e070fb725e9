#!/usr/bin/python3
"""The Python module against what a user does without it: a log into pandas (tezconv.read(p)
.to_pandas() against pandas.read_csv of the log's CSV), a log's values (tezconv.read(p).values
against the floor np.fromfile(p, '<u2').reshape(-1, 2, 12) scaled to float32 by numpy), and a
folder of 48 logs into one Dask DataFrame on a distributed.LocalCluster (against
dask.dataframe.read_csv of their CSVs on the same cluster). Prints medians; fails only when a
measure cannot run, never on a time.

Usage: bench/python_bench.py [--build build/default] [--repetitions N] [--small]
Needs the module built (the README's build) and Debian's python3-numpy, python3-pandas,
python3-dask and python3-distributed.
"""

import argparse
import glob
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def median_seconds(function, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def make_logs(folder, count, np):
    """Logs of random 12-bit counts, each a log of its own, and their CSVs by tezconv convert."""
    rng = np.random.default_rng(1)
    paths = []
    for i in range(count):
        path = folder / f"vemo00_201403021{i // 60 % 10}{i % 60:02d}00.txt"
        rng.integers(0, 4096, size=60000 * 24, dtype="<u2").tofile(path)
        paths.append(str(path))
    return paths


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default", help="the build folder")
    parser.add_argument("--repetitions", type=int, default=11)
    parser.add_argument("--small", action="store_true",
                        help="8 logs and 3 repetitions, as CI runs it")
    arguments = parser.parse_args()
    build = pathlib.Path(arguments.build).resolve()
    sys.path.insert(0, str(build / "python"))
    import numpy as np
    import pandas as pd
    import tezconv
    import dask
    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    repetitions = 3 if arguments.small else arguments.repetitions
    folder_count = 8 if arguments.small else 48
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="tezconv-python-bench-"))
    try:
        logs = scratch / "logs"
        csvs = scratch / "csv"
        logs.mkdir()
        paths = make_logs(logs, folder_count, np)
        subprocess.run([str(build / "tezconv"), "convert", "-q", "-o", str(csvs), str(logs)],
                       check=True)
        csv_paths = sorted(glob.glob(str(csvs / "*.csv")))
        assert len(csv_paths) == folder_count
        one, one_csv = paths[0], csv_paths[0]

        # The two ways give the same frame, up to read_csv's parsing of the texts into float64.
        mine = tezconv.read(one).to_pandas()
        theirs = pd.read_csv(one_csv, index_col="sample")
        assert list(mine.columns) == list(theirs.columns)
        assert np.allclose(mine.to_numpy(), theirs.to_numpy(), atol=0.005)

        rows = []
        to_pandas = median_seconds(lambda: tezconv.read(one).to_pandas(), repetitions * 3)
        read_csv = median_seconds(lambda: pd.read_csv(one_csv, index_col="sample"), repetitions)
        rows.append(("one log into pandas: tezconv.read(p).to_pandas()", to_pandas, ""))
        rows.append(("pandas.read_csv of its CSV", read_csv,
                     f"read_csv / to_pandas = {read_csv / to_pandas:.1f} (target >= 30)"))

        scale = np.float32(500 / 4095)

        def floor():
            counts = np.fromfile(one, "<u2").reshape(-1, 2, 12)
            return np.multiply(counts, scale, dtype=np.float32)

        values = median_seconds(lambda: tezconv.read(one).values, repetitions * 5)
        floor_time = median_seconds(floor, repetitions * 5)
        rows.append(("one log's values: tezconv.read(p).values", values, ""))
        rows.append(("floor: np.fromfile + numpy's float32 scaling", floor_time,
                     f"values / floor = {values / floor_time:.2f} (target <= 1.5)"))
        counts = median_seconds(lambda: tezconv.read(one).counts, repetitions * 5)
        counts_floor = median_seconds(lambda: np.fromfile(one, "<u2").reshape(-1, 2, 12),
                                      repetitions * 5)
        rows.append(("one log's counts: tezconv.read(p).counts", counts,
                     f"np.fromfile alone: {counts_floor * 1e3:.2f} ms"))

        def log_frame(path):
            log = tezconv.read(path)
            return log.to_pandas().assign(log=log.name)

        workers = min(8, os.cpu_count() or 1)
        with LocalCluster(n_workers=workers, threads_per_worker=1,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            meta = log_frame(paths[0]).iloc[:0]

            def with_tezconv():
                frame = dd.from_delayed([dask.delayed(log_frame)(p) for p in paths], meta=meta)
                return frame["module0_ch0"].mean().compute()

            def with_read_csv():
                frame = dd.read_csv(csv_paths, blocksize=None)
                return frame["module0_ch0"].mean().compute()

            client.run(lambda: None)  # the workers started
            assert abs(with_tezconv() - with_read_csv()) < 0.01
            cluster_tezconv = median_seconds(with_tezconv, repetitions)
            cluster_csv = median_seconds(with_read_csv, repetitions)
        serial = median_seconds(lambda: pd.concat([log_frame(p) for p in paths])["module0_ch0"].mean(),
                                repetitions)
        rows.append((f"{folder_count} logs into one pandas DataFrame, one thread, a column's mean",
                     serial, ""))
        rows.append((f"{folder_count} logs into one Dask DataFrame ({workers} workers), "
                     "a column's mean", cluster_tezconv, ""))
        rows.append(("dask.dataframe.read_csv of their CSVs, the same", cluster_csv,
                     f"read_csv / tezconv = {cluster_csv / cluster_tezconv:.1f}"))

        print(f"medians of {repetitions} repetitions or more, logs of random 12-bit counts")
        for name, seconds, note in rows:
            print(f"{name:<72} {seconds * 1e3:9.2f} ms  {note}")
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
