"""Sample logs of the 24-channel measuring device, read as tezconv reads them.

read(path) checks a log as `tezconv convert` does and returns a Log: its counts and engineering
values as numpy arrays, the figures of `tezconv info --json`, and a pandas DataFrame with the
columns of convert's CSV. A log convert would refuse raises LogError. read_folder() and to_dask()
read every log of files and folders into one pandas or Dask DataFrame; xarray.open_dataset(path,
engine="tezconv") gives a log as the Dataset of its NetCDF file.
"""

import datetime
import os
from typing import Any, BinaryIO, Iterable, Literal, SupportsIndex

import dask.dataframe

import numpy as np
import numpy.typing as npt
import pandas
from typing_extensions import Buffer

class LogError(Exception):
    """A log that tezconv convert would refuse, or one that cannot be read."""

    path: str | bytes
    """The path as given to read() (after os.fspath)."""
    reason: str
    """Why, in the words tezconv convert prints after the log's name."""
    def __init__(self, path: str | bytes, reason: str) -> None: ...

class Log:
    """A log read by tezconv.read(); it owns the bytes read. Made only by read()."""

    @property
    def path(self) -> str | bytes:
        """The path as given to read(), after os.fspath: str, or bytes when given as bytes."""
    @property
    def name(self) -> str | bytes:
        """The path's last component, in the type of .path."""
    @property
    def first_module(self) -> int:
        """The number of the first module (id), from the name "vemo<id>_..."; 0 when none."""
    @property
    def modules(self) -> tuple[int, int]:
        """(id, id + 1): the numbers of the two modules, in the order of the counts."""
    @property
    def start(self) -> datetime.datetime | None:
        """The time the log began, from its name (naive); None when the name gives none."""
    @property
    def samples(self) -> int:
        """The whole samples read: 60,000 for a complete log, fewer with partial=True."""
    @property
    def complete(self) -> bool:
        """True when the log is exactly 2,880,000 bytes."""
    @property
    def counts(self) -> npt.NDArray[np.uint16]:
        """Raw counts, shape (samples, 2, 12): sample, module position, channel.

        A read-only view of the log's bytes, no copy."""
    @property
    def values(self) -> npt.NDArray[np.float32]:
        """Engineering values, shape (samples, 2, 12): exactly the floats tezconv writes as text
        (count x 500 / 4095, rounded once). Made on first use and kept; read-only."""
    def info(self) -> dict[str, Any]:
        """The object that `tezconv info --json` prints for this log: log, path, bytes, samples,
        complete, first_module, start ("YYYY-MM-DDThh:mm:ss" or None) and channels, 24 dicts
        {module, channel, min, max, mean, std, above_12_bits, constant}."""
    def to_pandas(
        self,
        module: Literal[0, 1, "0", "1", "both"] | SupportsIndex = "both",
        channels: SupportsIndex | str | Iterable[SupportsIndex] = "all",
        raw: bool = False,
        rate: float | None = None,
    ) -> pandas.DataFrame:
        """The log as a DataFrame indexed by "sample", one column per channel named as the header
        of convert's CSV ("module<M>_ch<C>"), float32 values or, with raw=True, uint16 counts.

        module: 0, 1 or "both", as convert's -m. channels: "all", a channel 0-11, a list of
        channels or a text as convert's -c ("2-5,9"). rate: samples per second; adds "time_s"
        (float64) first and, when the name gives the start, "time" (datetime64[ns]) after it.
        Raises ValueError for a choice convert would refuse."""
    def __getstate__(self) -> tuple[str | bytes, int, bool, bytes]: ...
    def __setstate__(self, state: tuple[str | bytes, int, bool, bytes]) -> None: ...

def read(
    source: str | bytes | os.PathLike[str] | os.PathLike[bytes] | Buffer | BinaryIO,
    partial: bool = False,
    name: str | bytes | os.PathLike[str] | os.PathLike[bytes] | None = None,
) -> Log:
    """Reads a log with the checks of `tezconv convert` and returns a Log.

    source: the log's path (str, bytes or os.PathLike; give bytes for a name that is not UTF-8),
    or its content: a bytes-like object (bytes when `name` is given) or a binary file object,
    read to its end. partial: accept a log of another size, as convert's --partial: its whole
    samples are read. name: for a content, the log's name, which gives its first module and
    start time; required when the object has no `name` of its own.

    Raises LogError (with .path and .reason, the reason convert prints) for a log convert would
    refuse: missing, unreadable, not a regular file (a FIFO or a device is refused at once, never
    waited for), not 2,880,000 bytes without partial, or less than one sample. The GIL is released
    while a path is read, so threads read logs at once.
    """

def read_folder(
    *sources: str | bytes | os.PathLike[str] | os.PathLike[bytes],
    include: str | bytes | Iterable[str | bytes] | None = None,
    exclude: str | bytes | Iterable[str | bytes] | None = None,
    partial: bool = False,
    errors: Literal["raise", "skip"] = "raise",
    names: Literal["position", "module"] = "position",
    module: Literal[0, 1, "0", "1", "both"] | SupportsIndex = "both",
    channels: SupportsIndex | str | Iterable[SupportsIndex] = "all",
    raw: bool = False,
    rate: float | None = None,
) -> pandas.DataFrame:
    """Every log that `tezconv convert` would take from `sources` (files and folders, with
    --include / --exclude patterns, the includes first) in one DataFrame: "log" (categorical),
    "device", "sample", with a rate "time_s" and "time", then the channels, named by position
    (m0_ch0 ... m1_ch11) or by module. errors="raise" raises the first failed log's LogError;
    "skip" lists the failed as (path, reason) in frame.attrs["failed"]."""

def to_dask(
    *sources: str | bytes | os.PathLike[str] | os.PathLike[bytes],
    include: str | bytes | Iterable[str | bytes] | None = None,
    exclude: str | bytes | Iterable[str | bytes] | None = None,
    partial: bool = False,
    errors: Literal["raise", "skip"] = "raise",
    names: Literal["position", "module"] = "position",
    module: Literal[0, 1, "0", "1", "both"] | SupportsIndex = "both",
    channels: SupportsIndex | str | Iterable[SupportsIndex] = "all",
    raw: bool = False,
    rate: float | None = None,
    logs_per_partition: int = 1,
) -> dask.dataframe.DataFrame:
    """read_folder()'s frame as a Dask DataFrame of one partition per log (or per
    logs_per_partition), each read where it is computed."""
