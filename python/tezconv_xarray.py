"""xarray's backend for tezconv's logs: xarray.open_dataset(path, engine="tezconv", rate=1000)
gives the Dataset that opening the file of `tezconv convert -f netcdf --rate 1000` gives, read
lazily: a variable's values are read from the log when they are first used.

Options, as convert's: module (0, 1 or "both"), channels ("all", a channel, a list, "2-5,9"),
raw (the counts), rate (samples per second: the time variable), partial (--partial), names
("module", as the file names the channels, or "position": m0_ch0 ... m1_ch11, the same names
for every device, for open_mfdataset over logs of several devices).
"""

import os
import threading

import numpy as np
from xarray import Variable
from xarray.backends import BackendArray, BackendEntrypoint
from xarray.backends.common import AbstractDataStore
from xarray.backends.store import StoreBackendEntrypoint
from xarray.core import indexing
from xarray.core.utils import FrozenDict

import tezconv


class _LogSource:
    """Where a Dataset's values come from: the log's path, read again when values are wanted,
    and checked to be the log that was opened."""

    def __init__(self, path, partial, choice):
        self.path = path
        self.partial = partial
        self.choice = choice
        self.lock = threading.Lock()
        log = tezconv.read(path, partial=partial)
        self.facts = (log.samples, log.complete, log.info()["bytes"])
        # The coordinate and the times, which decoding reads at once, come with the description.
        self.description = log._netcdf(**choice)
        self.kept = {name: values for name, _, _, values in
                     log._netcdf(**choice, values_of=["sample", "time"])[2]
                     if values is not None}

    def values(self, name):
        if name in self.kept:
            return self.kept[name]
        with self.lock:
            log = tezconv.read(self.path, partial=self.partial)
        if (log.samples, log.complete, log.info()["bytes"]) != self.facts:
            raise tezconv.LogError(self.path, "it changed after it was opened")
        variables = log._netcdf(**self.choice, values_of=[name])[2]
        return next(values for found, _, _, values in variables if found == name)


class _LogArray(BackendArray):
    def __init__(self, source, name, length, dtype):
        self.source = source
        self.name = name
        self.shape = (length,)
        self.dtype = np.dtype(dtype)

    def __getitem__(self, key):
        return indexing.explicit_indexing_adapter(key, self.shape,
                                                  indexing.IndexingSupport.BASIC, self._get)

    def _get(self, key):
        return self.source.values(self.name)[key]


class _LogStore(AbstractDataStore):
    """The log as a store of encoded variables, decoded by xarray as a file's are."""

    def __init__(self, source):
        self.source = source

    def get_dimensions(self):
        dimension, length, _, _ = self.source.description
        return FrozenDict({dimension: length})

    def get_attrs(self):
        return FrozenDict(self.source.description[3])

    def get_variables(self):
        dimension, length, variables, _ = self.source.description
        return FrozenDict(
            (name, Variable((dimension,), indexing.LazilyIndexedArray(
                _LogArray(self.source, name, length, dtype)), attributes))
            for name, dtype, attributes, _ in variables)

    def get_encoding(self):
        return {}

    def close(self):
        pass


class TezconvBackendEntrypoint(BackendEntrypoint):
    description = "Sample logs of the 24-channel measuring device, as tezconv's NetCDF files"
    open_dataset_parameters = ("filename_or_obj", "drop_variables", "module", "channels", "raw",
                               "rate", "partial", "names", "mask_and_scale", "decode_times",
                               "concat_characters", "decode_coords", "use_cftime",
                               "decode_timedelta")

    def open_dataset(self, filename_or_obj, *, drop_variables=None, module="both",
                     channels="all", raw=False, rate=None, partial=False, names="module",
                     mask_and_scale=True, decode_times=True, concat_characters=True,
                     decode_coords=True, use_cftime=None, decode_timedelta=None):
        choice = dict(module=module, channels=channels, raw=raw, rate=rate, names=names)
        store = _LogStore(_LogSource(filename_or_obj, partial, choice))
        return StoreBackendEntrypoint().open_dataset(
            store, mask_and_scale=mask_and_scale, decode_times=decode_times,
            concat_characters=concat_characters, decode_coords=decode_coords,
            drop_variables=drop_variables, use_cftime=use_cftime,
            decode_timedelta=decode_timedelta)

    def guess_can_open(self, filename_or_obj):
        # A log's name as the device writes it; convert's own outputs are other formats.
        try:
            name = os.path.basename(os.fsdecode(os.fspath(filename_or_obj)))
        except TypeError:
            return False
        return name.startswith("vemo") and name.endswith(".txt")
