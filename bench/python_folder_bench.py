#!/usr/bin/python3
"""A folder of logs into one frame: tezconv.read_folder() against the script a user writes with
numpy (np.fromfile and the scaling over a process pool, then pandas.concat) and against the floor
of reading the same bytes into one preallocated numpy array on as many threads; and
tezconv.to_dask() on a LocalCluster of 4 worker processes against dask.dataframe.read_csv of the
logs' CSVs on the same cluster. Prints medians; fails only when a measure cannot run or the ways
disagree, never on a time.

Usage: bench/python_folder_bench.py [--build build/default] [--repetitions N] [--logs N]
       [--dask-logs N] [--small]
Needs the module built (the README's build) and Debian's python3-numpy, python3-pandas,
python3-dask and python3-distributed; the CSVs of --dask-logs logs take 10 MB each.
"""

import argparse
import concurrent.futures
import glob
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from python_bench import median_seconds

LOG_BYTES = 2880000
DEVICES = (0, 10, 20)


def make_logs(folder, count, np):
    """Logs of random 12-bit counts of three devices, the same bytes for each (a copy in the page
    cache each), named as the device names them."""
    folder.mkdir()
    counts = np.random.default_rng(1).integers(0, 4096, size=LOG_BYTES // 2, dtype="<u2")
    for i in range(count):
        device = DEVICES[i % len(DEVICES)]
        counts[0] = i  # each log its own
        counts.tofile(folder / f"vemo{device:02d}_2014030{1 + i // 1440 % 9}"
                               f"{i // 60 % 24:02d}{i % 60:02d}00.txt")
    return sorted(glob.glob(str(folder / "vemo*.txt")))


# The user's script: a log into a frame with numpy, the logs over a process pool, pandas.concat.
def user_log_frame(path):
    import numpy as np
    import pandas as pd
    name = os.path.basename(path)
    counts = np.fromfile(path, dtype="<u2")
    if counts.size != LOG_BYTES // 2:
        return None
    values = np.multiply(counts.reshape(-1, 24), np.float32(500 / 4095), dtype=np.float32)
    frame = pd.DataFrame(values, columns=[f"m{m}_ch{c}" for m in (0, 1) for c in range(12)])
    frame.insert(0, "log", name)
    frame.insert(1, "device", np.uint16(int(name[4:6])))
    frame.insert(2, "sample", np.arange(len(frame), dtype=np.int64))
    return frame


def user_script(paths, pool):
    import pandas as pd
    frames = [frame for frame in pool.map(user_log_frame, paths, chunksize=4)
              if frame is not None]
    frame = pd.concat(frames, ignore_index=True)
    frame["log"] = frame["log"].astype("category")
    return frame


def floor(paths, np, threads):
    """The same bytes read into one array made beforehand, a log's place each, on threads."""
    into = np.empty(len(paths) * LOG_BYTES, dtype=np.uint8)

    def read(k):
        with open(paths[k], "rb", buffering=0) as file:
            view = memoryview(into)[k * LOG_BYTES:(k + 1) * LOG_BYTES]
            while view:
                got = file.readinto(view)
                if not got:
                    break
                view = view[got:]

    with concurrent.futures.ThreadPoolExecutor(threads) as pool:
        list(pool.map(read, range(len(paths))))
    return into


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default", help="the build folder")
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--logs", type=int, default=300, help="logs of the folder")
    parser.add_argument("--dask-logs", type=int, default=500, help="logs of the Dask measure")
    parser.add_argument("--small", action="store_true",
                        help="12 logs, 12 for Dask and 2 repetitions, as CI runs it")
    arguments = parser.parse_args()
    build = pathlib.Path(arguments.build).resolve()
    sys.path.insert(0, str(build / "python"))
    import numpy as np
    import pandas as pd
    import tezconv
    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    repetitions = 2 if arguments.small else arguments.repetitions
    count = 12 if arguments.small else arguments.logs
    dask_count = 12 if arguments.small else arguments.dask_logs
    threads = os.cpu_count() or 1
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="tezconv-folder-bench-"))
    rows = []
    try:
        paths = make_logs(scratch / "logs", count, np)
        bytes_read = len(paths) * LOG_BYTES

        # The three ways read the same logs: the user's frame is read_folder's, value for value.
        mine = tezconv.read_folder(scratch / "logs")
        with concurrent.futures.ProcessPoolExecutor(threads) as pool:
            theirs = user_script(paths, pool)
            pd.testing.assert_frame_equal(mine, theirs, check_categorical=False)
            del mine, theirs
            user = median_seconds(lambda: user_script(paths, pool), repetitions)
        folder = median_seconds(lambda: tezconv.read_folder(scratch / "logs"), repetitions)
        floor_time = median_seconds(lambda: floor(paths, np, threads), repetitions)
        frame_bytes = tezconv.read_folder(scratch / "logs").memory_usage(deep=False).sum()
        rows.append((f"{count} logs into one DataFrame: tezconv.read_folder()", folder,
                     f"{frame_bytes / 1e9:.2f} GB frame"))
        rows.append((f"the user's script ({threads} processes, pandas.concat)", user,
                     f"script / read_folder = {user / folder:.1f} (target >= 3)"))
        rows.append((f"floor: the {bytes_read / 1e9:.2f} GB into one array, {threads} threads",
                     floor_time, f"read_folder / floor = {folder / floor_time:.2f} "
                                 "(target <= 1.5)"))

        dask_logs = scratch / "dask-logs"
        dask_paths = make_logs(dask_logs, dask_count, np)
        csvs = scratch / "csv"
        subprocess.run([str(build / "tezconv"), "convert", "-q", "--names", "position", "-o",
                        str(csvs), str(dask_logs)], check=True)
        csv_paths = sorted(glob.glob(str(csvs / "*.csv")))
        assert len(csv_paths) == len(dask_paths)
        with LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                          dashboard_address=None,
                          local_directory=str(scratch / "dask")) as cluster, \
                Client(cluster) as client:
            def with_tezconv():
                return client.compute(tezconv.to_dask(dask_logs)["m0_ch3"].mean()).result()

            def with_read_csv():
                frame = dd.read_csv(csv_paths, blocksize=None)
                return client.compute(frame["m0_ch3"].mean()).result()

            client.run(lambda: None)  # the workers started
            assert abs(with_tezconv() - with_read_csv()) < 0.01
            dask_tezconv = median_seconds(with_tezconv, repetitions)
            dask_csv = median_seconds(with_read_csv, repetitions)
        rows.append((f"{dask_count} logs, tezconv.to_dask() on 4 worker processes, a mean",
                     dask_tezconv, ""))
        rows.append(("dask.dataframe.read_csv of their CSVs, the same", dask_csv,
                     f"read_csv / to_dask = {dask_csv / dask_tezconv:.1f} (target >= 2)"))

        print(f"medians of {repetitions} repetitions, logs of random 12-bit counts, "
              f"load average {os.getloadavg()[0]:.1f} on {threads} hardware threads")
        for name, seconds, note in rows:
            print(f"{name:<72} {seconds * 1e3:9.1f} ms  {note}")
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
