#!/usr/bin/python3
"""The NetCDF files of `tezconv convert -f netcdf` as readers that no one here wrote see them:
ncdump (netcdf-bin), netCDF4-python, xarray, h5py and h5dump (hdf5-tools). For logs of every kind
(complete, short with --partial, counts above 4,095, every count 0-65,535, --raw, --rate with and
without a start time, one channel and all 24, each --compression) each reader must find every
value equal to the expected float or count, and the types, attributes, chunks and filters that
the program promises; the decoded time is the instant of the start time plus the sample's seconds
in the proleptic Gregorian calendar (numpy's, and so Parquet's), years 0001 and 1582 among them,
and the files of a call concatenate into one dataset.

Usage: netcdf_readers_check.py TEZCONV
Exits 77 (skipped) when a reader is missing, unless CI is "true": then it fails."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SAMPLES = 60000
VALUES = 24
SKIP = 77


def missing_readers():
    missing = [tool for tool in ("ncdump", "h5dump") if shutil.which(tool) is None]
    for module in ("numpy", "netCDF4", "xarray", "h5py", "dask"):
        try:
            __import__(module)
        except ImportError:
            missing.append("python3 " + module)
    return missing


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


class Log:
    """A log written for the check: its name, its counts (samples x 24) and its bytes' count."""

    def __init__(self, directory, name, counts, extra_bytes=0):
        import numpy as np
        self.name = name
        # What the file says of its name: UTF-8, U+FFFD for each ill-formed part of its bytes.
        self.text = os.fsencode(name).decode("utf-8", "replace")
        self.counts = counts
        self.path = os.path.join(directory, name)
        data = counts.astype("<u2").tobytes() + b"\x07" * extra_bytes
        with open(self.path, "wb") as out:
            out.write(data)
        self.complete = len(data) == SAMPLES * VALUES * 2
        match = re.match(r"vemo(\d\d)_(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)", name)
        self.id = int(name[4:6])
        self.start = None
        if match and match.group(2) != "0000":
            y, mo, d, h, mi, s = match.groups()[1:]
            self.start = f"{y}-{mo}-{d}T{h}:{mi}:{s}"
        self.np = np


class Call:
    """One call of the program: its options, logs and what each file must hold."""

    def __init__(self, what, logs, raw=False, rate=None, module="both", channels="all",
                 compression="zlib", given_compression=True, partial=False):
        self.what = what
        self.logs = logs
        self.raw = raw
        self.rate = rate
        self.module = module
        self.channels = channels
        self.compression = compression
        self.given_compression = given_compression
        self.partial = partial

    def arguments(self):
        arguments = ["-f", "netcdf", "-q", "-m", self.module, "-c", self.channels]
        if self.raw:
            arguments.append("--raw")
        if self.rate is not None:
            arguments += ["--rate", self.rate]
        if self.given_compression:
            arguments += ["--compression", self.compression]
        if self.partial:
            arguments.append("--partial")
        return arguments

    def picks(self):
        positions = [0, 1] if self.module == "both" else [int(self.module)]
        channels = list(range(12)) if self.channels == "all" else [int(self.channels)]
        return [(p, c) for p in positions for c in channels]


def expected_variables(call, log):
    """The variables of the log's file in order: name, numpy dtype, values, attributes."""
    np = log.np
    samples = log.counts.shape[0]
    variables = [("sample", np.dtype("int32"), np.arange(samples, dtype=np.int32), {})]
    if call.rate is not None:
        times = np.arange(samples, dtype=np.float64) / float(call.rate)
        if log.start:
            attributes = {"units": "seconds since " + log.start.replace("T", " "),
                          "standard_name": "time", "calendar": "proleptic_gregorian"}
        else:
            attributes = {"units": "s", "long_name": "time since the log's start"}
        variables.append(("time", np.dtype("float64"), times, attributes))
    for position, channel in call.picks():
        counts = log.counts[:, 12 * position + channel]
        module = log.id + position
        if call.raw:
            values = counts.astype(np.uint16)
            dtype = np.dtype("uint16")
        else:
            # The scaling in double, count x 500 / 4,095, then its nearest float.
            values = (counts.astype(np.float64) * 500.0 / 4095.0).astype(np.float32)
            dtype = np.dtype("float32")
        variables.append((f"module{module}_ch{channel}", dtype, values,
                          {"long_name": f"module {module} channel {channel}"}))
    return variables


def expected_globals(call, log, version):
    attributes = {"Conventions": "CF-1.8", "title": log.text, "source": "tezconv " + version,
                  "log": log.text, "first_module": log.id}
    if log.start:
        attributes["start_time"] = log.start
    attributes.update({"samples": log.counts.shape[0],
                       "complete": "true" if log.complete else "false",
                       "scale": "value = count * 500 / 4095"})
    if call.rate is not None:
        attributes["rate"] = float(call.rate)
    return attributes


def same_values(np, got, expected):
    return got.dtype == expected.dtype and got.shape == expected.shape and \
        np.array_equal(got, expected)


def check_netcdf4(call, log, path, version):
    import netCDF4
    np = log.np
    with netCDF4.Dataset(path) as dataset:
        # The default fill of ushort is a count like any other.
        dataset.set_auto_mask(False)
        if dataset.file_format != "NETCDF4":
            fail(f"{path}: netCDF4 sees the format {dataset.file_format}")
        if list(dataset.dimensions) != ["sample"] or \
                len(dataset.dimensions["sample"]) != log.counts.shape[0]:
            fail(f"{path}: netCDF4 sees the dimensions {dataset.dimensions}")
        expected = expected_variables(call, log)
        if list(dataset.variables) != [v[0] for v in expected]:
            fail(f"{path}: netCDF4 sees the variables {list(dataset.variables)}")
        for name, dtype, values, attributes in expected:
            variable = dataset.variables[name]
            got = variable[:]
            if not same_values(np, got, values):
                fail(f"{path}: netCDF4 reads {name} as {got.dtype} {got[:5]}..., "
                     f"not {values.dtype} {values[:5]}...")
            if variable.dimensions != ("sample",):
                fail(f"{path}: {name} over {variable.dimensions}")
            got_attributes = {a: variable.getncattr(a) for a in variable.ncattrs()}
            if got_attributes != attributes:
                fail(f"{path}: {name}'s attributes {got_attributes}, not {attributes}")
            filters = variable.filters()
            zlib = call.compression == "zlib"
            if filters["zlib"] != zlib or filters["shuffle"] != zlib or \
                    (zlib and filters["complevel"] < 1):
                fail(f"{path}: {name}'s filters {filters} for --compression {call.compression}")
            if variable.chunking() != [log.counts.shape[0]]:
                fail(f"{path}: {name}'s chunks {variable.chunking()}")
        if call.rate is not None and log.start:
            time = dataset.variables["time"]
            dates = netCDF4.num2date(time[:], time.units, time.calendar,
                                     only_use_cftime_datetimes=True)
            check_early_times(call, log, path, list(dates), "netCDF4")
        got_globals = {a: dataset.getncattr(a) for a in dataset.ncattrs()}
        want = expected_globals(call, log, version)
        if list(got_globals) != list(want) or \
                any(not np.array_equal(got_globals[k], want[k]) for k in want):
            fail(f"{path}: the global attributes {got_globals}, not {want}")


def check_xarray(call, log, path):
    import xarray
    np = log.np
    # Before pandas' range xarray decodes to cftime's dates, with a warning unless asked to.
    early = log.start is not None and log.start < "1678"
    with xarray.open_dataset(path, use_cftime=True if early else None) as dataset:
        expected = expected_variables(call, log)
        for name, dtype, values, attributes in expected:
            if name == "time":
                continue
            got = dataset[name].values
            if not same_values(np, got, values):
                fail(f"{path}: xarray reads {name} as {got.dtype} {got[:5]}...")
        if call.rate is not None:
            time = dataset["time"].values
            seconds = np.arange(log.counts.shape[0], dtype=np.float64) / float(call.rate)
            if log.start and not early:
                # Decoded from the start time: within a microsecond of start + sample / rate
                # (pandas truncates to whole nanoseconds).
                start = np.datetime64(log.start, "ns")
                wanted = start + np.round(seconds * 1e9).astype("timedelta64[ns]")
                if time.dtype != np.dtype("datetime64[ns]") or time[0] != start or \
                        np.abs((time - wanted).astype(np.int64)).max() > 1000:
                    fail(f"{path}: xarray decodes time as {time.dtype} {time[:3]}")
            elif early:
                check_early_times(call, log, path, list(time), "xarray")
            elif not same_values(np, time, seconds):
                fail(f"{path}: xarray reads an undated time as {time.dtype} {time[:3]}")


def check_early_times(call, log, path, dates, reader):
    """Dates decoded by `reader` for a start before 1678, where pandas has no nanoseconds: each
    the proleptic Gregorian instant of numpy's datetime64, start + sample / rate, to the
    microsecond."""
    np = log.np
    start = np.datetime64(log.start, "us")
    for sample in (0, 1, 999, log.counts.shape[0] - 1):
        microseconds = round(sample * 1e6 / float(call.rate))
        wanted = str(start + np.timedelta64(microseconds, "us"))
        date = dates[sample]
        if type(date).__name__ != "DatetimeProlepticGregorian":
            fail(f"{path}: {reader} decodes {log.start} + sample {sample} as {date!r}")
        got = date.strftime("%Y-%m-%dT%H:%M:%S") + f".{date.microsecond:06d}"
        if got != wanted:
            fail(f"{path}: {reader} decodes sample {sample} as {got}, not {wanted}")


def check_h5py(call, log, path, version):
    import h5py
    np = log.np
    with h5py.File(path, "r") as file:
        for name, dtype, values, attributes in expected_variables(call, log):
            dataset = file[name]
            got = dataset[()]
            if not same_values(np, got, values):
                fail(f"{path}: h5py reads {name} as {got.dtype} {got[:5]}...")
            zlib = call.compression == "zlib"
            if (dataset.compression == "gzip") != zlib or dataset.shuffle != zlib:
                fail(f"{path}: h5py sees {name} compressed {dataset.compression}, "
                     f"shuffled {dataset.shuffle}")
            for key, value in attributes.items():
                got_value = dataset.attrs[key]
                got_value = got_value.decode() if isinstance(got_value, bytes) else got_value
                if got_value != value:
                    fail(f"{path}: h5py reads {name}'s {key} as {got_value!r}")
        for key, value in expected_globals(call, log, version).items():
            got_value = file.attrs[key]
            got_value = got_value.decode() if isinstance(got_value, bytes) else got_value
            if not np.array_equal(np.atleast_1d(got_value), np.atleast_1d(value)):
                fail(f"{path}: h5py reads the attribute {key} as {got_value!r}, not {value!r}")


def check_h5dump(call, log, path):
    header = subprocess.run(["h5dump", "-p", "-H", path], capture_output=True, text=True,
                            check=True).stdout
    types = {"int32": "H5T_STD_I32LE", "float64": "H5T_IEEE_F64LE", "float32": "H5T_IEEE_F32LE",
             "uint16": "H5T_STD_U16LE"}
    for name, dtype, values, attributes in expected_variables(call, log):
        block = re.search(r'DATASET "' + name + r'" \{(.*?)\n   \}', header, re.S)
        if block is None:
            fail(f"{path}: h5dump shows no dataset {name}")
        text = block.group(1)
        if types[str(dtype)] not in text.split("DATASPACE")[0]:
            fail(f"{path}: h5dump shows {name} not as {types[str(dtype)]}")
        deflated = "COMPRESSION DEFLATE" in text and "PREPROCESSING SHUFFLE" in text
        if deflated != (call.compression == "zlib"):
            fail(f"{path}: h5dump shows {name}'s filters otherwise: {text}")
        if f"CHUNKED ( {log.counts.shape[0]} )" not in text:
            fail(f"{path}: h5dump shows {name} not as one chunk")


def ncdump_values(text, name):
    """The values of `name` in ncdump's data section, as texts ("_" for a fill value)."""
    match = re.search(r"\n " + name + r" =(.*?);", text, re.S)
    return match.group(1).replace("\n", " ").replace(",", " ").split()


def cdl(text):
    """`text` as ncdump writes it between double quotes."""
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("'", "\\'")


def check_ncdump(call, log, path, version):
    np = log.np
    kind = subprocess.run(["ncdump", "-k", path], capture_output=True, text=True, check=True)
    if kind.stdout.strip() != "netCDF-4":
        fail(f"{path}: ncdump -k says {kind.stdout.strip()}")
    # 9 significant digits tell every float apart, 17 every double.
    dump = subprocess.run(["ncdump", "-p", "9,17", path], capture_output=True, text=True,
                          check=True).stdout
    header = dump.split("\ndata:")[0]
    for name, dtype, values, attributes in expected_variables(call, log):
        declared = {"int32": "int", "float64": "double", "float32": "float", "uint16": "ushort"}
        if f"\t{declared[str(dtype)]} {name}(sample) ;" not in header:
            fail(f"{path}: ncdump declares no {declared[str(dtype)]} {name}(sample)")
        for key, value in attributes.items():
            if f'\t\t{name}:{key} = "{cdl(value)}" ;' not in header:
                fail(f"{path}: ncdump shows no {name}:{key} = \"{value}\"")
        texts = ncdump_values(dump, name)
        # ncdump shows a value equal to its type's default fill as "_": for ushort, 65,535.
        fill = {"uint16": "65535", "float32": "9.96921e+36", "int32": "-2147483647",
                "float64": "9.969209968386869e+36"}[str(dtype)]
        got = np.array([fill if t == "_" else t for t in texts], dtype=np.float64).astype(dtype)
        if not same_values(np, got, values):
            fail(f"{path}: ncdump shows {name} as {texts[:5]}...")
    for key, value in expected_globals(call, log, version).items():
        shown = f'"{cdl(value)}"' if isinstance(value, str) else \
            (repr(value).rstrip("0") if isinstance(value, float) else str(value))
        if f"\t\t:{key} = {shown} ;" not in header:
            fail(f"{path}: ncdump shows no :{key} = {shown}")


def check_call(tezconv, call, work, version):
    output = os.path.join(work, "out-" + str(abs(hash(call.what))))
    command = [tezconv, "convert", *call.arguments(), "-o", output, *[log.path for log in call.logs]]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"{call.what}: {' '.join(command)} exited {run.returncode}: {run.stderr}")
    files = []
    for log in call.logs:
        path = os.path.join(output, os.path.splitext(log.name)[0] + ".nc")
        if not os.path.exists(path):
            fail(f"{call.what}: no {path}")
        try:
            path.encode("utf-8")
        except UnicodeEncodeError:
            # The readers open UTF-8 paths only: the same file under another name.
            readable = os.path.join(output, f"readable-{len(files)}.nc")
            os.link(path, readable)
            path = readable
        check_netcdf4(call, log, path, version)
        check_xarray(call, log, path)
        check_h5py(call, log, path, version)
        check_h5dump(call, log, path)
        check_ncdump(call, log, path, version)
        files.append(path)
    # Variables are named by the module's own number: the files of logs of one first module
    # stack into one dataset.
    for log_id in sorted({log.id for log in call.logs}):
        group = [f for f, log in zip(files, call.logs) if log.id == log_id]
        if len(group) > 1:
            check_concatenation(call, group)
    print(f"ok: {call.what} ({len(files)} file(s))")
    return files


def check_concatenation(call, files):
    """The files of one call as one dataset, along a new dimension `log`."""
    import xarray
    with xarray.open_mfdataset(files, combine="nested", concat_dim="log") as dataset:
        if dataset.sizes["log"] != len(files):
            fail(f"{call.what}: open_mfdataset makes {dict(dataset.sizes)} of {len(files)} files")
        for at, path in enumerate(files):
            one = dataset.isel(log=at).load()
            with xarray.open_dataset(path) as alone:
                for name in alone.data_vars:
                    if not (one[name].values == alone[name].values).all():
                        fail(f"{call.what}: open_mfdataset's log {at} differs in {name}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tezconv = sys.argv[1]
    missing = missing_readers()
    if missing:
        print("missing: " + ", ".join(missing) + " (apt-get install netcdf-bin hdf5-tools "
              "python3-netcdf4 python3-xarray python3-h5py python3-dask)")
        if os.environ.get("CI") == "true":
            fail("CI needs every reader")
        print("SKIPPED")
        return SKIP
    import numpy as np
    version = subprocess.run([tezconv, "--version"], capture_output=True, text=True,
                             check=True).stdout.split()[1]
    rng = np.random.default_rng(20140302)
    work = tempfile.mkdtemp(prefix="tezconv-netcdf-readers.")
    try:
        logs = os.path.join(work, "logs")
        os.makedirs(logs)
        twelve_bit = Log(logs, "vemo00_20140302103951.txt",
                         rng.integers(0, 4096, size=(SAMPLES, VALUES), dtype=np.uint16))
        above = Log(logs, "vemo00_20140302104951.txt",
                    rng.integers(0, 65536, size=(SAMPLES, VALUES), dtype=np.uint16))
        every = Log(logs, "vemo02_20140302105951.txt",
                    (np.arange(SAMPLES * VALUES) % 65536).astype(np.uint16).reshape(SAMPLES,
                                                                                  VALUES))
        short = Log(logs, "vemo03_20140302110951.txt",
                    rng.integers(0, 4096, size=(1000, VALUES), dtype=np.uint16), extra_bytes=25)
        undated = Log(logs, "vemo04_logbook.txt",
                      rng.integers(0, 4096, size=(SAMPLES, VALUES), dtype=np.uint16))
        year_one = Log(logs, "vemo05_00010101000000.txt",
                       rng.integers(0, 4096, size=(SAMPLES, VALUES), dtype=np.uint16))
        # A day of the Gregorian calendar that the Julian one, before 1582-10-15, had not.
        gregorian = Log(logs, "vemo06_15821010123456.txt",
                        rng.integers(0, 4096, size=(SAMPLES, VALUES), dtype=np.uint16))
        # A whole log's samples and a few bytes more: not complete, whatever --partial read.
        longer = Log(logs, "vemo07_20140302111951.txt",
                     rng.integers(0, 4096, size=(SAMPLES, VALUES), dtype=np.uint16),
                     extra_bytes=48)
        # A name whose bytes are not UTF-8 (os.fsencode makes them the bytes 0xff and 0xe2 0x82).
        odd_name = Log(logs, "vemo08_20140302112951_\udcff_\udce2\udc82.txt",
                       rng.integers(0, 4096, size=(SAMPLES, VALUES), dtype=np.uint16))
        calls = [
            Call("complete logs, all channels, the default compression",
                 [twelve_bit, above, every], given_compression=False),
            Call("a short log with --partial", [short, twelve_bit], partial=True),
            Call("--raw counts", [above, every], raw=True),
            Call("--rate with a start time and without", [twelve_bit, undated], rate="1000"),
            Call("--rate, logs of one module an hour apart", [twelve_bit, above], rate="1000"),
            Call("--rate, starts in the years 0001 and 1582", [year_one, gregorian], rate="1000"),
            Call("--raw --rate 3, a start in the year 0001", [year_one], raw=True, rate="3",
                 compression="none"),
            Call("a log longer than whole with --partial", [longer], partial=True),
            Call("--rate of a fraction, one channel of the second module", [every, above],
                 rate="3", module="1", channels="5"),
            Call("--compression none", [every, twelve_bit], compression="none"),
            Call("a name that is not UTF-8", [odd_name]),
            Call("--compression zlib, --raw, one channel", [every], raw=True, module="0",
                 channels="11", compression="zlib"),
        ]
        for call in calls:
            check_call(tezconv, call, work, version)
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
