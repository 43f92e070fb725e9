#!/usr/bin/python3
"""A NetCDF dataset of `tezconv sync -f netcdf` over logs of three devices as xarray and Dask see
it: the files of every device have the same variables, so that open_mfdataset takes the folder as
one Dataset of the logs side by side, each value the log's own; and the Python recipes of
docs/dataset.md print what the files hold.

Usage: dataset_netcdf_check.py TEZCONV DOCS_DATASET_MD
Exits 77 (skipped) when a reader is missing, unless CI is "true": then it fails."""
import contextlib
import io
import os
import re
import subprocess
import sys
import tempfile

SKIP = 77


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def main():
    program, page = sys.argv[1:3]
    try:
        import dask  # noqa: F401  (the chunked recipe's)
        import netCDF4
        import numpy as np
        import xarray as xr
    except ImportError as missing:
        print(f"missing: python3 {missing.name}")
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)
    scratch = tempfile.mkdtemp(prefix="tezconv-ncset-")
    logs = os.path.join(scratch, "logs")
    os.mkdir(logs)
    random = np.random.default_rng(20270102)
    made = {}
    for device, name in ((10, "vemo10_20140302103951.txt"), (20, "vemo20_20140302120000.txt"),
                         (30, "vemo30_20140303080000.txt")):
        counts = random.integers(0, 4096, size=(60000, 24), dtype="<u2")
        with open(os.path.join(logs, name), "wb") as out:
            out.write(counts.tobytes())
        made[name] = counts
    dataset = os.path.join(scratch, "ncset")
    run = subprocess.run([program, "sync", "-q", "-f", "netcdf", "--rate", "1000", "-o", dataset,
                          logs], capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"sync exited {run.returncode}: {run.stderr}")

    files = sorted(os.path.join(root, f) for root, _, names in os.walk(os.path.join(dataset, "data"))
                   for f in names)
    if [os.path.basename(f) for f in files] != [n.replace(".txt", ".nc") for n in sorted(made)]:
        fail(f"the files: {files}")
    names = [f"m{m}_ch{c}" for m in (0, 1) for c in range(12)]
    for path in files:
        with netCDF4.Dataset(path) as nc:
            if sorted(v for v in nc.variables if v.startswith("m")) != sorted(names):
                fail(f"{path}: variables {list(nc.variables)}")
            if (nc.getncattr("complete"), nc.getncattr("samples")) != ("true", 60000):
                fail(f"{path}: complete {nc.getncattr('complete')}, {nc.getncattr('samples')} "
                     "samples of a whole log")
    ds = xr.open_mfdataset(files, combine="nested", concat_dim="log")
    if dict(ds["m0_ch0"].sizes) != {"log": 3, "sample": 60000}:
        fail(f"the dataset's sizes: {dict(ds['m0_ch0'].sizes)}")
    for k, name in enumerate(sorted(made)):
        for c, variable in enumerate(names):
            expected = made[name][:, c].astype(np.float64) * 500 / 4095
            got = ds[variable].isel(log=k).values
            if not np.allclose(got, expected, atol=1e-4):
                fail(f"{name} {variable}: values differ (first {got[0]} vs {expected[0]})")

    # The page's recipes, /data the scratch folder: what they print against the counts.
    text = open(page, encoding="utf-8").read()
    recipes = dict(re.findall(r"<!-- begin dataset-python ([\w-]+) -->\n```python\n(.*?)```", text,
                              re.S))
    if set(recipes) != {"xarray", "dask"}:
        fail(f"docs/dataset.md's Python recipes: {sorted(recipes)}")
    for name, code in recipes.items():
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            exec(re.sub(r"(^|[\s'\"])/data/", lambda m: m.group(1) + scratch + "/", code), {})
        lines = printed.getvalue().split("\n")
        if name == "xarray":
            mean = np.mean([made[n][:, 3].astype(np.float64) * 500 / 4095 for n in sorted(made)])
            if lines[0] != "3 60000" or abs(float(lines[1]) - mean) > 1e-3:
                fail(f"the xarray recipe printed {lines[:2]}, not 3 60000 and {mean}")
        else:
            means = [round(float(np.mean(made[n][:, 12].astype(np.float64) * 500 / 4095)), 3)
                     for n in sorted(made)]
            got = [float(x) for x in lines[0].strip("[]").split(",")]
            if not np.allclose(got, means, atol=2e-3):
                fail(f"the Dask recipe printed {lines[0]}, not {means}")
    print("xarray and Dask read the NetCDF dataset of three devices as one")


if __name__ == "__main__":
    main()
