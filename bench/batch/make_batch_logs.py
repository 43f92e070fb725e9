#!/usr/bin/python3
"""Writes COUNT full-size logs of random 12-bit counts into DIR, named as the device names them
(vemoNN_YYYYMMDDhhmmss.txt, one minute apart, NN running through 00-99), all of one length.

Random counts make fields of every length, as a busy channel does, and no two logs alike.
Usage: make_batch_logs.py DIR COUNT [SEED]"""
import datetime
import os
import sys

import numpy as np

SAMPLES = 60000
VALUES_PER_SAMPLE = 24


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    directory, count = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) == 4 else 20140302
    os.makedirs(directory, exist_ok=True)
    rng = np.random.default_rng(seed)
    start = datetime.datetime(2014, 3, 2, 10, 0, 0)
    for i in range(count):
        when = start + datetime.timedelta(minutes=i)
        name = f"vemo{i % 100:02d}_{when:%Y%m%d%H%M%S}.txt"
        counts = rng.integers(0, 4096, size=SAMPLES * VALUES_PER_SAMPLE, dtype=np.uint16)
        counts.astype("<u2").tofile(os.path.join(directory, name))


if __name__ == "__main__":
    main()
