#!/usr/bin/python3
"""The script a careful numpy user writes to turn logs into the CSV of all 24 channels: the
same columns, header and texts as `tezconv convert`, a process per core.

The value is count x 500 / 4,095 rounded to a float, as the device's software has it; "%.2f" of
such a float never meets an exact tie, so Python's rounding gives the same two decimals.
Usage: numpy_convert.py JOBS OUTPUT_DIR LOG..."""
import multiprocessing
import os
import sys

import numpy as np


def convert(job):
    path, output_dir = job
    name = os.path.basename(path)
    first = int(name[4:6])  # vemoNN_...: the number of the log's first module
    counts = np.fromfile(path, dtype="<u2").reshape(-1, 24)
    values = (counts.astype(np.float64) * 500.0 / 4095.0).astype(np.float32)
    table = np.column_stack((np.arange(len(counts)), values))
    header = ",".join(
        ["sample"] + [f"module{first + m}_ch{c}" for m in (0, 1) for c in range(12)])
    np.savetxt(os.path.join(output_dir, os.path.splitext(name)[0] + ".csv"), table,
               fmt=["%d"] + ["%.2f"] * 24, delimiter=",", header=header, comments="")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    jobs, output_dir, logs = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    os.makedirs(output_dir, exist_ok=True)
    with multiprocessing.Pool(jobs) as pool:
        for _ in pool.imap_unordered(convert, [(log, output_dir) for log in logs]):
            pass


if __name__ == "__main__":
    main()
