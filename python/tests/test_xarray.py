"""The xarray backend against the NetCDF file that convert writes of the same log, read by
netCDF4: the same Dataset, values bit for bit; read lazily; found by xarray's entry point in the
build folder and where cmake --install puts the module."""

import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

import tezconv
from conftest import every_count, need, run_tezconv, write_log

xr = need("xarray")
need("netCDF4")


def converted(log, out, *options):
    result = run_tezconv("convert", "-q", "-f", "netcdf", "-o", str(out), *options, str(log))
    assert result.returncode == 0, result.stderr
    return out / (log.stem + ".nc")


def assert_same_dataset(ours, file):
    xr.testing.assert_identical(ours, file)
    for name, variable in file.variables.items():
        assert ours[name].dtype == variable.dtype, name
        assert ours[name].values.tobytes() == variable.values.tobytes(), name
        assert ours[name].attrs == variable.attrs and ours[name].dims == variable.dims, name
    # The attributes in the file's types too (int32, float64, text).
    assert {key: type(value) for key, value in ours.attrs.items()} == {
        key: type(value) for key, value in file.attrs.items()}


CASES = [
    # (case, convert's options, the backend's)
    ("values at 1 kHz", ["--rate", "1000"], {"rate": 1000}),
    ("no rate", [], {}),
    ("counts of some channels", ["--raw", "-m", "1", "-c", "2-5,9", "--rate", "4e8"],
     {"raw": True, "module": 1, "channels": "2-5,9", "rate": 4e8}),
    ("by position", ["--names", "position", "-c", "0,11", "--rate", "3"],
     {"names": "position", "channels": [0, 11], "rate": 3}),
    ("a short log", ["--partial", "--rate", "1000"], {"partial": True, "rate": 1000}),
]


@pytest.mark.parametrize("case, options, kwargs", CASES, ids=[case[0] for case in CASES])
def test_the_dataset_of_converts_netcdf_file(scratch, case, options, kwargs):
    counts = every_count()[:1000] if kwargs.get("partial") else every_count()
    log = write_log(scratch / "vemo07_20140302103951.txt", counts)
    with xr.open_dataset(converted(log, scratch / "out", *options), engine="netcdf4") as file, \
            xr.open_dataset(log, engine="tezconv", **kwargs) as ours:
        assert_same_dataset(ours, file)


def test_a_name_that_is_not_utf8(scratch):
    log = write_log(scratch / os.fsdecode(b"vemo07_20140302103951\xff.txt"), every_count())
    written = converted(log, scratch / "out", "--rate", "3")
    # netCDF4 opens no such name: the file under another.
    file_path = written.rename(scratch / "file.nc")
    with xr.open_dataset(file_path, engine="netcdf4") as file:
        for given in (log, os.fsencode(log)):
            with xr.open_dataset(given, engine="tezconv", rate=3) as ours:
                assert_same_dataset(ours, file)


def test_read_lazily(scratch, monkeypatch):
    log = write_log(scratch / "vemo07_20140302103951.txt", every_count())
    reads = []
    read = tezconv.read
    monkeypatch.setattr(tezconv, "read", lambda *args, **kwargs: reads.append(args) or read(
        *args, **kwargs))
    dataset = xr.open_dataset(log, engine="tezconv", rate=1000, partial=True)
    assert len(reads) == 1  # the checks
    assert dataset["module8_ch3"].variable._data is not None and len(reads) == 1
    part = dataset["module8_ch3"][10:13].values
    assert len(reads) == 2
    assert np.array_equal(part, read(log).values[10:13, 1, 3])
    # Values are read from the log as opened: one changed since raises.
    write_log(log, every_count()[:10])
    with pytest.raises(tezconv.LogError, match="changed"):
        dataset["module8_ch4"].values
    os.remove(log)
    with pytest.raises(tezconv.LogError):
        dataset["module8_ch5"].values
    with pytest.raises(tezconv.LogError):
        xr.open_dataset(log, engine="tezconv")


def test_logs_of_several_devices_in_one_dataset(scratch):
    need("dask")
    paths = []
    for device in (0, 10, 20):
        counts = ((every_count().astype(np.int64) + device) % 65536).astype("<u2")
        paths.append(write_log(scratch / f"vemo{device:02d}_201403021{device // 10}0000.txt",
                               counts))
    with xr.open_mfdataset(paths, engine="tezconv", combine="nested", concat_dim="log",
                           names="position", rate=1000) as dataset:
        assert dataset["m1_ch4"].dims == ("log", "sample")
        for k, path in enumerate(paths):
            with xr.open_dataset(path, engine="tezconv", names="position", rate=1000) as one:
                xr.testing.assert_equal(dataset.isel(log=k).drop_vars([]).load()["m1_ch4"],
                                        one["m1_ch4"])
                assert (dataset["time"][k].values == one["time"].values).all()


def test_found_by_the_entry_point_in_the_build_and_the_install(scratch):
    assert "tezconv" in xr.backends.list_engines()
    assert xr.backends.plugins.guess_engine(str(scratch / "vemo00_20140302103951.txt")) == \
        "tezconv"
    build = pathlib.Path(os.environ["TEZCONV"]).parent
    prefix = scratch / "prefix"
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix), "--component",
                    "python"], check=True, capture_output=True)
    installed = [path.parent for path in prefix.rglob("tezconv_xarray.py")]
    assert len(installed) == 1
    log = write_log(scratch / "vemo03_20140302103951.txt", every_count())
    check = ("import tezconv, xarray; assert tezconv.__file__.startswith(%r); "
             "assert 'tezconv' in xarray.backends.list_engines(); "
             "print(xarray.open_dataset(%r, engine='tezconv')['module4_ch11'].values[5])"
             % (str(installed[0]), str(log)))
    result = subprocess.run([sys.executable, "-c", check], capture_output=True, text=True,
                            cwd=scratch, env={**os.environ, "PYTHONPATH": str(installed[0])})
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == [str(tezconv.read(log).values[5, 1, 11])]
