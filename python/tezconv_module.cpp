// The Python module: read() and its Log objects over the core, numpy views of the log's own
// memory, DataFrames made by pandas from arrays filled here. The module keeps no state: every Log
// owns what it read, and the GIL is let go while a log is read or its figures are made.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "batch/log_options.h"
#include "core/channel_names.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "core/log_start.h"
#include "core/sample_time.h"
#include "log/value_choice.h"
#include "platform/native_text.h"
#include "python/folder_frame.h"
#include "python/frame_columns.h"
#include "python/held_log.h"
#include "python/netcdf_view.h"

namespace py = pybind11;

namespace {

// A Log: the log read and the path as given, after os.fspath (str or bytes).
struct PyLog {
  // The arrays that .counts and .values return point into this object's buffer and values, and
  // hold the Python Log as their base. The memory must therefore stay in place for as long as the
  // Log lives.
  HeldLog held;
  // Kept beside held.path because its Python type matters later: NameOf returns bytes for a path
  // given as bytes and str otherwise.
  py::object path;
};

// Begins with a space because LogErrorReason appends it directly to the reason.
constexpr const char* kPartialHint = " (partial=True converts its whole samples)";

// Run first in PYBIND11_MODULE. Handing both arguments to super().__init__ puts them in `args`,
// from which pickle rebuilds an exception, so a LogError raised in a worker process arrives whole.
// fsdecode in __str__ takes a str or bytes path alike.
constexpr const char* kLogErrorSource = R"(
import os as _os

class LogError(Exception):
    """A log that tezconv convert would refuse, or one that cannot be read.

    Attributes:
        path: the path as given to read() (str or bytes).
        reason: why, in the words tezconv convert prints after the log's name.
    """

    def __init__(self, path, reason):
        super().__init__(path, reason)
        self.path = path
        self.reason = reason

    def __str__(self):
        return f"{_os.fsdecode(self.path)}: {self.reason}"
)";

// Run at the end of PYBIND11_MODULE, in the scope that by then holds _read, _read_folder,
// _list_folder, Log and LogError: the functions look these up as globals when they are called.
// to_dask lists the logs, then calls _read_folder with no sources and with `like` set, which gives
// an empty frame of the full columns and categories for dask's `meta`. Each partition gets the
// same `like`, so that its columns agree with `meta`. Five paths with logs_per_partition=2 make
// partitions of 2, 2 and 1 logs.
constexpr const char* kReadSource = R"(
def read(source: "str | bytes | os.PathLike | Buffer | BinaryIO", partial: bool = False,
         name: "str | bytes | os.PathLike | None" = None) -> "Log":
    """Reads a log with the checks of `tezconv convert` and returns a Log.

    source: the log's path (str, bytes or os.PathLike; give bytes for a name that is not
        UTF-8), or its content: a bytes-like object (bytes when `name` is given, bytearray,
        memoryview, a numpy array) or a binary file object (open(p, "rb"), io.BytesIO, an
        archive's member), read to its end.
    partial: accept a log of another size, as convert's --partial: its whole samples
        (at most 60,000) are read.
    name: for a content, the log's name (or a path ending in it), which gives its first
        module and start time and is its .path; required when the object has no `name` of
        its own.

    Raises LogError (with .path and .reason, the reason convert prints) for a log convert
    would refuse: missing, unreadable, not a regular file (a FIFO or a device is refused at
    once, never waited for), not 2,880,000 bytes without partial, or less than one sample.
    The GIL is released while a path is read, so threads read logs at once.
    """
    return _read(source, partial, name)


def read_folder(*sources, include=None, exclude=None, partial=False, errors="raise",
                names="position", module="both", channels="all", raw=False, rate=None):
    """Reads every log that `tezconv convert` would take from `sources` into one DataFrame.

    sources: paths of logs and folders, as convert's LOG arguments: a folder stands for its
        files whose names begin with "vemo" (not convert's own outputs), in name order.
    include, exclude: shell patterns (a text or a list of them) for the names of a folder's
        files, as convert's --include and --exclude; the includes are tried first, then the
        excludes, and the first that matches decides.
    partial: as read().
    errors: "raise" raises the LogError of the first log that failed, in the list's order,
        once all are read; "skip" leaves the failed logs out and lists them as (path, reason)
        in frame.attrs["failed"].
    names: "position" names the channels m0_ch0 ... m1_ch11 by the module's place in the
        log, the same for every device; "module" as to_pandas() names them (module<M>_ch<C>),
        a device's columns NaN in the rows of another's.
    module, channels, raw, rate: as Log.to_pandas().

    The columns: "log" (categorical: the log's name), "device" (its first module), "sample",
    with a rate "time_s" and "time", then the channels. The logs are read on threads with
    the GIL released, straight into the frame's columns.
    """
    return _read_folder(sources, include, exclude, partial, errors, names, module, channels,
                        raw, rate)


def to_dask(*sources, include=None, exclude=None, partial=False, errors="raise",
            names="position", module="both", channels="all", raw=False, rate=None,
            logs_per_partition=1):
    """The frame of read_folder() as a dask.dataframe.DataFrame of one partition per log.

    The arguments are read_folder()'s; logs_per_partition puts that many logs (in the list's
    order) in each partition. The logs are listed here, and each partition read where it is
    computed: on a distributed cluster, by its worker, so only results travel. Relative paths
    are made absolute here. A log that fails raises its LogError where it is computed, or with
    errors="skip" is left out. Each partition's index counts its own rows.
    """
    import os as _os

    import dask.dataframe as _dd

    if isinstance(logs_per_partition, bool) or not isinstance(logs_per_partition, int) \
            or logs_per_partition < 1:
        raise ValueError("logs_per_partition must be a whole number above 0")
    paths, columns, categories, failed = _list_folder(sources, include, exclude, names, module,
                                                      channels, raw)
    if failed and errors != "skip":
        raise LogError(*failed[0])
    options = dict(partial=partial, errors=errors, names=names, module=module,
                   channels=channels, raw=raw, rate=rate)
    like = (columns, categories)
    meta = _read_folder((), None, None, like=like, **options)
    parts = [tuple(_os.path.abspath(path) for path in paths[at:at + logs_per_partition])
             for at in range(0, len(paths), logs_per_partition)]
    if not parts:
        return _dd.from_pandas(meta, npartitions=1)
    return _dd.from_map(_folder_part, parts, like=like, options=options, meta=meta,
                        enforce_metadata=False, label="tezconv-logs")


def _folder_part(paths, like, options):
    """A partition of to_dask(): its logs, with the columns and categories of all."""
    return _read_folder(paths, None, None, like=like, **options)


def _log_from_state(state):
    """Rebuilds a pickled Log from Log.__getstate__()."""
    log = Log.__new__(Log)
    log.__setstate__(state)
    return log
)";

// Must be called with the GIL held, so callers leave their gil_scoped_release block first. The
// class is looked up in the imported module at each call, as nothing is kept in a static.
[[noreturn]] void RaiseLogError(const py::object& path, const std::string& reason) {
  const py::object type = py::module_::import("tezconv").attr("LogError");
  const py::object error = type(path, reason);
  // This only sets Python's error indicator; error_already_set then carries the error through the
  // C++ frames, and pybind11 restores it on the way back to Python.
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

// The Log that `self` holds. Log.__new__ alone (what unpickling calls before __setstate__) makes an
// object that holds none yet, and its memory must not be read.
PyLog& Made(const py::handle& self) {
  // Comes before the cast below, which reads the object's memory as a pybind11 instance and has no
  // meaning for an object of another type.
  if (!py::isinstance<PyLog>(self)) {
    throw py::type_error("not a tezconv.Log");
  }
  auto* instance = reinterpret_cast<py::detail::instance*>(self.ptr());
  if (!instance->get_value_and_holder().holder_constructed()) {
    throw py::type_error("a tezconv.Log is made by tezconv.read()");
  }
  return self.cast<PyLog&>();
}

// A numpy array over memory that `owner` keeps alive, never written through.
py::array ReadOnlyView(const py::dtype& type, std::vector<py::ssize_t> shape,
                       std::vector<py::ssize_t> strides, const void* data,
                       const py::object& owner) {
  // Given a base object, numpy refers to `data` without copying it and keeps a reference to
  // `owner`, so the memory lives as long as any view of it.
  py::array view(type, std::move(shape), std::move(strides), data, owner);
  // pybind11 marks an array whose base is not itself an array as writeable, so the flag is cleared
  // before Python gets the view.
  py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return view;
}

// The bytes of a path or a name, after os.fspath, checked for a zero byte.
std::string PathBytes(const py::object& given) {
  // Bytes are taken as they are. A str goes through os.fsencode, which turns the surrogates that
  // stand for undecodable bytes back into those bytes, so a name that is not UTF-8 survives the
  // trip.
  std::string bytes = py::isinstance<py::bytes>(given)
                          ? given.cast<std::string>()
                          : py::module_::import("os").attr("fsencode")(given).cast<std::string>();
  // A C string ends at its first zero byte, so a path "a\0b" would otherwise name the file "a".
  if (bytes.find('\0') != std::string::npos) {
    throw py::value_error("embedded null byte in the path");
  }
  return bytes;
}

// The hint is added only when the checks found that partial=True would have read the log, so no
// one is sent to an option that would not help.
std::string LogErrorReason(const LogRefusal& refusal) {
  return refusal.reason + (refusal.partialWouldRead ? kPartialHint : "");
}

std::unique_ptr<PyLog> ReadPath(const py::object& path, bool partial) {
  // Called once and kept: the result is both what gets encoded and what the Log or its LogError
  // shows as the path. It raises TypeError for an object that is no path.
  py::object given = py::module_::import("os").attr("fspath")(path);
  const TezString native = NativeName(PathBytes(given));
  auto log = std::make_unique<PyLog>();
  LogRefusal refusal;
  bool read = false;
  {
    // No Python object is touched inside this block, just the native path, the new HeldLog and the
    // refusal. Should the read throw, the destructor takes the GIL back before the exception
    // reaches pybind11.
    const py::gil_scoped_release released;
    read = ReadHeldLog(native, partial, log->held, refusal);
  }
  if (!read) {
    RaiseLogError(given, LogErrorReason(refusal));
  }
  // Moved only after the failure branch, which still needs `given` for the error.
  log->path = std::move(given);
  return log;
}

// The content of a binary file object: its first bytes, a full log's at most, and its size.
std::string ReadFileObject(const py::object& file, std::uint64_t& size) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::string first;
  size = 0;
  // Reads to the stream's end even when `first` is full, because the size check needs the whole
  // length. A stream of 3,000,000 bytes gives size 3,000,000 and the first 2,880,000 bytes, so
  // memory stays bounded by one log and one chunk.
  while (true) {
    const py::object chunk = file.attr("read")(kChunk);
    // A raw non-blocking stream returns None when no data is ready yet. That is not its end, and
    // taking it for one would cut the log short.
    if (chunk.is_none()) {
      throw py::value_error("the file object has no bytes ready (a non-blocking stream)");
    }
    // Catches objects whose read() returns str without deriving from TextIOBase, which ReadContent
    // has already turned away.
    if (!py::isinstance<py::bytes>(chunk)) {
      throw py::type_error("a log is read from a binary file object (open(path, \"rb\"))");
    }
    const std::string_view bytes =
        PyBytes_AsString(chunk.ptr()) == nullptr
            ? std::string_view()
            : std::string_view(PyBytes_AsString(chunk.ptr()),
                               static_cast<std::size_t>(PyBytes_Size(chunk.ptr())));
    // Only an empty chunk means the end: a pipe or a socket may return fewer bytes than asked for
    // in mid-stream.
    if (bytes.empty()) {
      return first;
    }
    // Counted before the cut below, so that bytes past a full log still show in the size.
    size += bytes.size();
    if (first.size() < kLogBytes) {
      first.append(bytes.substr(0, kLogBytes - first.size()));
    }
  }
}

std::unique_ptr<PyLog> ReadContent(const py::object& source, bool partial, py::object name) {
  // A file from open(path, "rb") carries its path as `name`, so name= may be left out for it. One
  // opened on a descriptor has a number there, which the type test refuses, as it does the None of
  // an object without the attribute.
  if (name.is_none()) {
    name = py::getattr(source, "name", py::none());
    if (!py::isinstance<py::str>(name) && !py::isinstance<py::bytes>(name)) {
      throw py::type_error("read() of a log's content needs name=, the log's name");
    }
  }
  py::object given = py::module_::import("os").attr("fspath")(name);
  const TezString native = NativeName(PathBytes(given));
  auto log = std::make_unique<PyLog>();
  LogRefusal refusal;
  bool held = false;
  if (PyObject_CheckBuffer(source.ptr()) != 0) {
    // `content` keeps the buffer exported until this block ends, which spans the copy in
    // HoldLogBytes; while exported, a bytearray refuses to be resized.
    const py::buffer_info content = py::buffer(source).request();
    // HoldLogBytes takes one run of bytes. A slice such as a[::2] of a byte array has stride 2
    // with item size 1 and is refused, and so is an array of two or more dimensions. A
    // 0-dimensional buffer has no stride to compare, hence the test on ndim first.
    const bool contiguous =
        content.ndim <= 1 && (content.ndim == 0 || content.strides[0] == content.itemsize);
    if (!contiguous) {
      throw py::value_error("a log's content must be contiguous bytes");
    }
    // In bytes, not items: a uint16 array of 1,440,000 items is a full log of 2,880,000 bytes.
    const auto size = static_cast<std::uint64_t>(content.size * content.itemsize);
    const auto* bytes = static_cast<const std::uint8_t*>(content.ptr);
    held = HoldLogBytes(native, std::span(bytes, static_cast<std::size_t>(size)), size, partial,
                        log->held, refusal);
  } else if (py::hasattr(source, "read")) {
    // Tested before anything is read, so that a text file is refused with its position unchanged.
    if (py::isinstance(source, py::module_::import("io").attr("TextIOBase"))) {
      throw py::type_error("a log is read from a binary file object (open(path, \"rb\"))");
    }
    std::uint64_t size = 0;
    const std::string first = ReadFileObject(source, size);
    // `first` ends at a full log's length while `size` is the stream's whole length, so the checks
    // can tell a longer log from a full one.
    held = HoldLogBytes(
        native, std::span(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()), size,
        partial, log->held, refusal);
  } else {
    throw py::type_error("read() takes a path, a log's bytes or a binary file object");
  }
  if (!held) {
    RaiseLogError(given, LogErrorReason(refusal));
  }
  log->path = std::move(given);
  return log;
}

// A path is str, bytes (without name=) or os.PathLike; anything else is a log's content.
std::unique_ptr<PyLog> Read(const py::object& source, bool partial, const py::object& name) {
  // Bytes are the one ambiguous type: without a name they are a path, with one they are content. A
  // str or a path object stays a path even when name= is given, so that the mistake is reported
  // below.
  const bool path = py::isinstance<py::str>(source) ||
                    (py::isinstance<py::bytes>(source) && name.is_none()) ||
                    py::hasattr(source, "__fspath__");
  if (path) {
    if (!name.is_none()) {
      throw py::type_error("name= is for a log's content, not a path");
    }
    // A log's bytes given without their name would otherwise read as a path of zero bytes.
    if (py::isinstance<py::bytes>(source) &&
        source.cast<std::string_view>().find('\0') != std::string_view::npos) {
      throw py::value_error(
          "bytes without name= are a path, and a path holds no zero byte: a log's content "
          "needs name=, the log's name");
    }
    return ReadPath(source, partial);
  }
  return ReadContent(source, partial, name);
}

// The log's name in the type of its path.
py::object NameOf(const PyLog& log) {
  // Goes by the name's bytes in both cases, so that a str result comes from os.fsdecode and can be
  // encoded back to the same file name.
  py::bytes name(NameBytes(log.held.name));
  if (py::isinstance<py::bytes>(log.path)) {
    return name;
  }
  return py::module_::import("os").attr("fsdecode")(name);
}

py::object StartOf(const py::object& self) {
  const PyLog& log = Made(self);
  const std::optional<LogStart>& start = log.held.start;
  // A year 0 is a date of the name's but not one that datetime holds.
  if (!start || start->year < 1) {
    return py::none();
  }
  return py::module_::import("datetime")
      .attr("datetime")(start->year, start->month, start->day, start->hour, start->minute,
                        start->second);
}

py::array CountsOf(const py::object& self) {
  const PyLog& log = Made(self);
  // The steps in bytes are 48 for a sample, 24 for a module and 2 for a channel: sample 1, module
  // 1, channel 3 lies at 48 + 24 + 6 = 78. "<u2" fixes the byte order to the log's, whatever the
  // host's is. Passing `self` as owner keeps the buffer alive.
  return ReadOnlyView(py::dtype("<u2"), {log.held.log.samples, kModulesPerLog, kChannelsPerModule},
                      {kSampleBytes, 2 * static_cast<py::ssize_t>(kChannelsPerModule), 2},
                      log.held.buffer.data(), self);
}

py::array ValuesOf(const py::object& self) {
  PyLog& log = Made(self);
  const float* values = nullptr;
  {
    // The first call scales every count, and other callers wait for it in call_once. With the GIL
    // held, either would stop all Python threads for that time.
    const py::gil_scoped_release released;
    values = HeldLogValues(log.held);
  }
  constexpr py::ssize_t kFloat = sizeof(float);
  // The same shape as the counts with 4-byte items, so the steps are 96, 48 and 4 bytes.
  return ReadOnlyView(
      py::dtype::of<float>(), {log.held.log.samples, kModulesPerLog, kChannelsPerModule},
      {kFloat * kValuesPerSample, kFloat * kChannelsPerModule, kFloat}, values, self);
}

py::object InfoOf(const py::object& self) {
  const PyLog& log = Made(self);
  std::string line;
  {
    const py::gil_scoped_release released;
    line = HeldLogInfoJson(log.held);
  }
  // Parsing the very line that the info command prints keeps the dict's keys, order and numbers
  // the same as the command's without a second description here.
  return py::module_::import("json").attr("loads")(py::str(line));
}

// A whole number as Python takes one for an index (int, numpy's integers), or none for anything
// else, bools among them.
std::optional<long long> WholeNumber(const py::handle& item) {
  // A bool is an int to Python and would pass PyIndex_Check, so module=True would silently choose
  // module 1. numpy's bool is a type apart and is tested by name.
  if (py::isinstance<py::bool_>(item) ||
      py::isinstance(item, py::module_::import("numpy").attr("bool_")) ||
      PyIndex_Check(item.ptr()) == 0) {
    return std::nullopt;
  }
  // PyNumber_Index returns a new reference, which is taken over here. Null means that the object's
  // own __index__ raised, and that error is passed on.
  const auto number = py::reinterpret_steal<py::object>(PyNumber_Index(item.ptr()));
  if (!number) {
    throw py::error_already_set();
  }
  int overflow = 0;
  // Reports a number outside 64 bits through `overflow` instead of raising, so the callers' range
  // checks can answer it with their own message.
  const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  // Beyond 64 bits a number is as far out of range as the 64-bit limit.
  if (overflow != 0) {
    // 10**30 becomes the largest long long, which ModulesOf and ChannelsOf refuse as out of range,
    // and which RateOf takes as the sign to read the number as a double instead.
    return overflow > 0 ? std::numeric_limits<long long>::max()
                        : std::numeric_limits<long long>::min();
  }
  return value;
}

// A parser's reason, led by the argument's name unless the reason begins with it already.
std::string NamedReason(const std::string& argument, const std::string& reason) {
  // "module must be 0" stays as it is, while a reason "no such value" becomes "module: no such
  // value".
  return reason.starts_with(argument) ? reason : argument + ": " + reason;
}

// The modules chosen as convert's -m chooses them: 0, 1 or "both".
std::array<bool, kModulesPerLog> ModulesOf(const py::object& module) {
  std::array<bool, kModulesPerLog> positions{};
  if (py::isinstance<py::str>(module)) {
    // ParseModules returns an empty text on success, so a reason that is not empty is the failure.
    if (const std::string reason = ParseModules(module.cast<std::string>(), positions);
        !reason.empty()) {
      throw py::value_error(NamedReason("module", reason));
    }
    return positions;
  }
  // Reached for anything but a str. WholeNumber gives none for bools and floats, so 1.0 and True
  // are type errors here, not module 1.
  const std::optional<long long> number = WholeNumber(module);
  if (!number) {
    throw py::type_error("module must be 0, 1 or \"both\"");
  }
  // Comes before the cast to size_t, where -1 would turn into a huge index.
  if (*number != 0 && *number != 1) {
    throw py::value_error("module must be 0, 1 or both, not " + std::to_string(*number));
  }
  positions[static_cast<std::size_t>(*number)] = true;
  return positions;
}

// The channels chosen as convert's -c chooses them: "all", a text such as "2-5,9", a number or
// numbers.
std::array<bool, kChannelsPerModule> ChannelsOf(const py::object& channels) {
  // One flag per channel, so order and repeats in the argument are lost: [9, 2, 2] chooses
  // channels 2 and 9 once each.
  std::array<bool, kChannelsPerModule> chosen{};
  if (py::isinstance<py::str>(channels)) {
    if (const std::string reason = ParseChannels(channels.cast<std::string>(), chosen);
        !reason.empty()) {
      throw py::value_error(NamedReason("channels", reason));
    }
    return chosen;
  }
  const auto choose = [&chosen](const py::handle& item) {
    const std::optional<long long> number = WholeNumber(item);
    if (!number) {
      throw py::type_error("channels must be \"all\", a channel 0-11 or channels 0-11");
    }
    // The flag is written by index, so a number outside 0-11 must stop here. Negative numbers do
    // not count from the end as they do in Python.
    if (*number < 0 || *number >= kChannelsPerModule) {
      throw py::value_error("channels: a channel must be 0-11, not " + std::to_string(*number));
    }
    chosen[static_cast<std::size_t>(*number)] = true;
  };
  // A plain number is not iterable and is taken as a single channel. Text was handled above,
  // though it is iterable too.
  if (!py::isinstance<py::iterable>(channels)) {
    choose(channels);
    return chosen;
  }
  bool any = false;
  for (const py::handle item : channels) {
    choose(item);
    any = true;
  }
  // Catches an empty list, which would otherwise give a frame without any channel column. The flag
  // is used because a generator has no length to ask for.
  if (!any) {
    throw py::value_error("channels: no channel is chosen");
  }
  return chosen;
}

// `module` is parsed first, so when both arguments are wrong the error is about it. Used by
// to_pandas, read_folder and the NetCDF view alike, so that all three accept the same choices.
std::vector<ChannelPick> PicksOfChoice(const py::object& module, const py::object& channels) {
  ValueChoice choice;
  choice.positions = ModulesOf(module);
  choice.channels = ChannelsOf(channels);
  return PicksOf(choice);
}

// The rate of samples per second: an int or a float (numpy's too), never a bool; none for None.
std::optional<FrameRate> RateOf(const py::object& rate) {
  if (rate.is_none()) {
    return std::nullopt;
  }
  if (py::isinstance<py::bool_>(rate) ||
      py::isinstance(rate, py::module_::import("numpy").attr("bool_"))) {
    throw py::type_error("rate must be a number of samples per second, not a bool");
  }
  FrameRate frame;
  // A float skips WholeNumber, and a numpy float gets none from it, as it has no __index__; both
  // go on to the branch that reads a double.
  const std::optional<long long> whole =
      py::isinstance<py::float_>(rate) ? std::nullopt : WholeNumber(rate);
  // The largest long long is left out because WholeNumber also returns it for numbers beyond 64
  // bits, whose digits are lost.
  if (whole && *whole > 0 && *whole < std::numeric_limits<long long>::max()) {
    // A whole rate is its own decimal, however many digits past a double's.
    frame.perSecond = static_cast<double>(*whole);
    frame.decimal = SampleRate{static_cast<RateDigits>(*whole), 0, frame.perSecond};
    // Moves trailing zeros into the exponent: 1000 becomes digits 1 and exponent 3, the form that
    // a rate read from text has. The loop ends because the digits are above 0 here; zero would
    // divide forever.
    while (frame.decimal.digits % 10 == 0) {
      frame.decimal.digits /= 10;
      ++frame.decimal.exponent;
    }
  } else if (whole || PyFloat_Check(rate.ptr()) != 0 || py::hasattr(rate, "__float__")) {
    // Also reached by whole numbers that are zero, negative or too large for the branch above;
    // CheckRate refuses the first two. An int beyond a double's range raises OverflowError here.
    const double value = PyFloat_AsDouble(rate.ptr());
    // -1.0 is both the error return and a possible value, so only a set Python error tells them
    // apart.
    if (value == -1.0 && PyErr_Occurred() != nullptr) {
      throw py::error_already_set();
    }
    // Must come before FrameRateOf, which requires a rate that passes.
    if (const std::string reason = CheckRate(value); !reason.empty()) {
      throw py::value_error(reason);
    }
    frame = FrameRateOf(value);
  } else {
    throw py::type_error("rate must be a number of samples per second");
  }
  // For whole rates this is the first check; a rate read as a double has passed it already and
  // passes again.
  if (const std::string reason = CheckRate(frame.perSecond); !reason.empty()) {
    throw py::value_error(reason);
  }
  return frame;
}

py::object ToPandas(const py::object& self, const py::object& module, const py::object& channels,
                    bool raw, const py::object& rateObject) {
  // The arguments are parsed before any array is made, so a wrong one costs no work. `log` stays
  // valid while the GIL is released, as `self` holds a reference to it.
  const PyLog& log = Made(self);
  const std::vector<ChannelPick> picks = PicksOfChoice(module, channels);
  const std::optional<FrameRate> rate = RateOf(rateObject);
  const FrameColumns frame =
      ChooseFrameColumns(picks, log.held.firstModule, ChannelNaming::kModule);
  const int samples = log.held.log.samples;
  const auto columns = static_cast<py::ssize_t>(frame.columns.size());
  const auto stride = static_cast<std::size_t>(samples);
  // Column after column, so that each of the frame's columns is contiguous.
  py::array data;
  if (raw) {
    // One row of the array per channel: with 60,000 samples channel column 2 begins at element
    // 120,000, which is why the stride passed to the fillers is the number of samples.
    py::array_t<std::uint16_t> counts({columns, py::ssize_t{samples}});
    // Taken while the GIL is held, since mutable_data looks at the array object's flags; the
    // filling then needs nothing but the pointer.
    std::uint16_t* out = counts.mutable_data();
    {
      const py::gil_scoped_release released;
      FillCountColumns(log.held.buffer.data(), samples, frame.columns, out, stride);
    }
    data = std::move(counts);
  } else {
    // The same layout as for the counts, with the engineering values as floats.
    py::array_t<float> values({columns, py::ssize_t{samples}});
    float* out = values.mutable_data();
    {
      const py::gil_scoped_release released;
      FillValueColumns(log.held.buffer.data(), samples, frame.columns, out, stride);
    }
    data = std::move(values);
  }
  const py::module_ pandas = py::module_::import("pandas");
  const py::object index = pandas.attr("RangeIndex")(samples, py::arg("name") = "sample");
  // The transpose is a view that swaps the strides, so samples become the frame's rows without
  // moving data, and copy=False lets pandas keep these arrays as they are.
  py::object table =
      pandas.attr("DataFrame")(data.attr("T"), py::arg("index") = index,
                               py::arg("columns") = frame.names, py::arg("copy") = false);
  if (!rate) {
    return table;
  }
  py::array_t<double> seconds(samples);
  // Uses the double rate, as a float64 column cannot hold more, whereas the nanoseconds below are
  // computed from the decimal one.
  FillSeconds(samples, rate->perSecond, seconds.mutable_data());
  table.attr("insert")(0, "time_s", seconds);
  // Without a start in the name there is no moment to count from, so the "time" column is left out
  // rather than filled with missing values.
  if (log.held.start) {
    py::array_t<std::int64_t> nanoseconds(samples);
    std::vector<std::uint8_t> present(static_cast<std::size_t>(samples));
    FillNanoseconds(samples, rate->decimal, StartSeconds(*log.held.start),
                    nanoseconds.mutable_data(), present);
    // Reinterprets the 64-bit integers in place. The smallest one, kNoTime, is numpy's NaT, so
    // times out of range appear as missing.
    table.attr("insert")(1, "time", nanoseconds.attr("view")("datetime64[ns]"));
  }
  return table;
}

// The patterns of include= or exclude=: a text, bytes, or a list of them.
void AddNameFilters(const py::object& patterns, bool include, std::vector<NameFilter>& filters) {
  if (patterns.is_none()) {
    return;
  }
  const auto add = [&](const py::handle& pattern) {
    if (!py::isinstance<py::str>(pattern) && !py::isinstance<py::bytes>(pattern)) {
      throw py::type_error(std::string(include ? "include" : "exclude") +
                           " must be a shell pattern or a list of them");
    }
    // Appended in the order given, which counts: the first pattern that matches a name decides
    // whether it is taken.
    filters.push_back({include, PathBytes(py::reinterpret_borrow<py::object>(pattern))});
  };
  // Tested before the loop, because a str is iterable itself and "vemo*" would be split into five
  // one-letter patterns.
  if (py::isinstance<py::str>(patterns) || py::isinstance<py::bytes>(patterns)) {
    add(patterns);
    return;
  }
  for (const py::handle pattern : patterns) {
    add(pattern);
  }
}

// For names and paths held as raw bytes: fsdecode keeps bytes that are not valid text as
// surrogates, so Python can open the file by the result.
py::object NameText(const std::string& bytes) {
  return py::module_::import("os").attr("fsdecode")(py::bytes(bytes));
}

// The frame's columns as numpy arrays, with the pointers the threads fill them through.
struct FolderArrays {
  // The place of each row's log name among the categories, in 8, 16 or 32 bits as MakeFolderArrays
  // chooses.
  py::array logs;
  py::array_t<std::uint16_t> devices;
  py::array_t<std::int64_t> samples;
  py::array_t<double> seconds;
  py::array_t<std::int64_t> times;
  py::array channels;  // channel columns x rows
  // Raw pointers into the arrays above, usable without the GIL. They hold only while these arrays
  // are neither replaced nor destroyed, so MakeFolderArrays sets both together.
  FolderColumns columns;
};

// The codes of a categorical of `categories` in the integers pandas keeps them in.
template <typename Code>
Code* MakeCodes(py::ssize_t length, py::array& codes) {
  py::array_t<Code> made(length);
  Code* data = made.mutable_data();
  // Moving hands over the reference to the same numpy array, so `data` still points into it
  // afterwards.
  codes = std::move(made);
  return data;
}

// Called with the GIL held, as it makes numpy arrays. ReadFolder calls it a second time when the
// planned rows were too few; the new arrays then replace the old ones and everything written to
// them.
void MakeFolderArrays(std::size_t rows, std::size_t channels, std::size_t categories,
                      const FolderChoice& choice, FolderArrays& arrays) {
  const auto length = static_cast<py::ssize_t>(rows);
  arrays.devices = py::array_t<std::uint16_t>(length);
  arrays.samples = py::array_t<std::int64_t>(length);
  FolderColumns& columns = arrays.columns;
  // Cleared first because the channel pointers are appended below: on a second call the pointers
  // into the dropped arrays would otherwise stay in front.
  columns = FolderColumns{};
  columns.rows = rows;
  // pandas picks the width by the same limits, so from_codes can take the array as it is: 126
  // names use int8, 127 names already use int16.
  if (categories < std::numeric_limits<std::int8_t>::max()) {
    columns.logs = MakeCodes<std::int8_t>(length, arrays.logs);
  } else if (categories < std::numeric_limits<std::int16_t>::max()) {
    columns.logs = MakeCodes<std::int16_t>(length, arrays.logs);
  } else {
    columns.logs = MakeCodes<std::int32_t>(length, arrays.logs);
  }
  columns.devices = arrays.devices.mutable_data();
  columns.samples = arrays.samples.mutable_data();
  // Without a rate both arrays stay empty and the pointers stay as FolderColumns{} leaves them.
  if (choice.rate) {
    arrays.seconds = py::array_t<double>(length);
    arrays.times = py::array_t<std::int64_t>(length);
    columns.seconds = arrays.seconds.mutable_data();
    columns.times = arrays.times.mutable_data();
  }
  const auto shape = std::vector<py::ssize_t>{static_cast<py::ssize_t>(channels), length};
  if (choice.raw) {
    py::array_t<std::uint16_t> counts(shape);
    // Channel k begins k x rows elements in: with 1,000 rows the third channel starts at element
    // 2,000. Threads can so write a log's rows into every channel without meeting another log's.
    for (std::size_t k = 0; k < channels; ++k) {
      columns.counts.push_back(counts.mutable_data() + k * rows);
    }
    arrays.channels = std::move(counts);
  } else {
    py::array_t<float> values(shape);
    for (std::size_t k = 0; k < channels; ++k) {
      columns.values.push_back(values.mutable_data() + k * rows);
    }
    arrays.channels = std::move(values);
  }
}

// What read_folder's arguments choose.
struct FolderCall {
  FolderChoice choice;
  LogOptions options;
  bool skip = false;  // errors="skip"
};

FolderCall FolderCallOf(const py::tuple& sources, const py::object& include,
                        const py::object& exclude, bool partial, const std::string& errors,
                        const std::string& names, const py::object& module,
                        const py::object& channels, bool raw, const py::object& rate) {
  // The plain texts are checked first, then the choice, the rate, the sources and the patterns, so
  // every wrong argument is reported before a folder is listed.
  if (errors != "raise" && errors != "skip") {
    throw py::value_error("errors must be \"raise\" or \"skip\", not '" + errors + "'");
  }
  const std::optional<ChannelNaming> naming = ChannelNamingNamed(names);
  if (!naming) {
    throw py::value_error("names must be \"position\" or \"module\", not '" + names + "'");
  }
  FolderCall call;
  call.skip = errors == "skip";
  call.choice.picks = PicksOfChoice(module, channels);
  call.choice.naming = *naming;
  call.choice.partial = partial;
  call.choice.raw = raw;
  call.choice.rate = RateOf(rate);
  const py::module_ os = py::module_::import("os");
  // Sources go through os.fspath, so path objects are accepted and anything else raises TypeError.
  // A single str is wrapped by the *sources of the Python functions and arrives here as one item.
  for (const py::handle source : sources) {
    call.options.logs.push_back(PathBytes(os.attr("fspath")(source)));
  }
  // Includes go in before excludes, and the first match decides: a name that fits both is taken.
  AddNameFilters(include, true, call.options.nameFilters);
  AddNameFilters(exclude, false, call.options.nameFilters);
  return call;
}

// The logs listed, the frame's channel columns and what could not be listed.
struct FolderList {
  std::vector<FolderLog> logs;
  // In the order of the frame's columns; each log's placeOf holds indexes into this list.
  std::vector<std::string> columnNames;
  // Only what went wrong while listing. A log that fails when it is read is marked in its own
  // FolderLog, and Failed joins the two.
  std::vector<FolderFailure> failures;
};

FolderList ListFolder(const FolderCall& call) {
  FolderList list;
  {
    // Listing reads directories and may be slow, so other Python threads run meanwhile. The lists
    // filled are plain C++ values.
    const py::gil_scoped_release released;
    list.logs = ListFolderLogs(call.options, call.choice, list.columnNames, list.failures);
  }
  // Logs of one device give as many columns as there are picks. Named by module, ids 7 and 20 with
  // all 24 channels give 48 columns, so each row would lack half of its counts, and uint16 has no
  // NaN to show that. An empty list has nothing to compare and passes.
  if (call.choice.raw && !list.logs.empty() &&
      list.columnNames.size() != call.choice.picks.size()) {
    throw py::value_error(
        "the logs are of several devices, whose counts named by module leave rows without a "
        "count: names=\"position\" gives them the same columns");
  }
  return list;
}

// Gives the frame the channel columns `names` (those of a longer list of logs, which hold these
// logs' own).
void TakeColumnNames(const py::list& names, FolderList& list) {
  std::map<std::string, std::size_t> placeOfName;
  std::vector<std::string> columnNames;
  for (const py::handle name : names) {
    // The size before the push_back is this name's own place, so this line must stay ahead of the
    // next one.
    placeOfName.emplace(name.cast<std::string>(), columnNames.size());
    columnNames.push_back(name.cast<std::string>());
  }
  for (FolderLog& log : list.logs) {
    for (std::size_t& place : log.placeOf) {
      // Looks up the name behind the old place, then stores its new one: a place 0 that meant
      // "module8_ch0" becomes 24 if that name is the 25th of the longer list.
      const auto found = placeOfName.find(list.columnNames[place]);
      if (found == placeOfName.end()) {
        throw py::value_error("the frame's columns lack " + list.columnNames[place]);
      }
      place = found->second;
    }
  }
  // Replaced only after the loop, which still reads the old names through the old places.
  list.columnNames = std::move(columnNames);
}

// Failures of listing come first, then those of reading in the list's order. ReadFolder raises the
// first entry, so this order decides which log an error names.
py::list Failed(const FolderList& list) {
  py::list failed;
  for (const FolderFailure& failure : list.failures) {
    failed.append(py::make_tuple(NameText(failure.nameBytes), failure.reason));
  }
  for (const FolderLog& log : list.logs) {
    if (log.failed) {
      // Rebuilt as a refusal so that the reason gets the same hint about partial=True as one from
      // read().
      const LogRefusal refusal{log.reason, log.partialWouldRead};
      failed.append(py::make_tuple(NameText(NameBytes(log.path)), LogErrorReason(refusal)));
    }
  }
  return failed;
}

// The names of the logs, once each in the list's order: the frame's categories of "log".
py::list LogNames(const std::vector<FolderLog>& logs) {
  py::list names;
  std::set<TezString> seen;
  for (const FolderLog& log : logs) {
    // Categories must be unique to pandas. Logs of the same name in two folders share one
    // category, so the "log" column does not tell them apart.
    if (seen.insert(log.name).second) {
      names.append(NameText(NameBytes(log.name)));
    }
  }
  return names;
}

// Lists the logs, settles columns and codes, plans where each log's rows go, and lets threads fill
// the arrays in place. Only when a log outgrew its planned rows is the filling done again.
// CloseFolderRows then tells how many rows the frame keeps, and pandas is given slices of the
// arrays. Python objects are made and read only while the GIL is held; the listing, filling and
// closing run without it.
py::object ReadFolder(const py::tuple& sources, const py::object& include,
                      const py::object& exclude, bool partial, const std::string& errors,
                      const std::string& names, const py::object& module,
                      const py::object& channels, bool raw, const py::object& rate,
                      const py::object& like) {
  const FolderCall call =
      FolderCallOf(sources, include, exclude, partial, errors, names, module, channels, raw, rate);
  const FolderChoice& choice = call.choice;
  FolderList list = ListFolder(call);
  // to_dask's partitions are frames of a longer list: its columns and categories.
  py::list categories;
  if (like.is_none()) {
    categories = LogNames(list.logs);
  } else {
    // `like` is the pair (columns, categories) that _list_folder returned for the whole list, in
    // that order.
    TakeColumnNames(like[py::int_(0)], list);
    categories = like[py::int_(1)];
  }
  std::vector<FolderLog>& logs = list.logs;
  // Each log's code: the place of its name among the categories.
  std::map<TezString, std::int32_t> codeOfName;
  // Each new name gets the map's size before its insertion, so the codes run 0, 1, 2 in the order
  // of the categories. Names are turned back to their native form to compare with log.name.
  for (const py::handle name : categories) {
    codeOfName.emplace(NativeName(PathBytes(py::reinterpret_borrow<py::object>(name))),
                       static_cast<std::int32_t>(codeOfName.size()));
  }
  for (FolderLog& log : logs) {
    const auto found = codeOfName.find(log.name);
    // -1 is pandas' code for a missing category.
    log.code = found == codeOfName.end() ? -1 : found->second;
  }
  const std::size_t codes = codeOfName.size();
  // hardware_concurrency may return 0 when the count is unknown, and at least one thread is
  // needed.
  const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  FolderArrays arrays;
  // The rows are planned from the listed sizes before any log is read, which is what lets the
  // threads write straight into the final arrays.
  MakeFolderArrays(PlanFolderRows(logs, partial), list.columnNames.size(), codes, choice, arrays);
  // Ctrl+C stops a long read: only the main thread sees signals, and it takes the lock to look
  // at most every 50 ms, so that the interpreter's other threads barely wait for it.
  std::function<bool()> interrupted;
  const py::module_ threading = py::module_::import("threading");
  // On any other thread `interrupted` stays empty, since Python runs its signal handlers on the
  // main thread alone.
  if (threading.attr("current_thread")().is(threading.attr("main_thread")())) {
    // `looked` lives in the lambda and changes at each look, hence `mutable`. It starts at the
    // present time, so a read shorter than 50 ms never takes the GIL back for this.
    interrupted = [looked = std::chrono::steady_clock::now()]() mutable {
      const auto now = std::chrono::steady_clock::now();
      if (now - looked < std::chrono::milliseconds(50)) {
        return false;
      }
      looked = now;
      const py::gil_scoped_acquire held;
      // A nonzero result means that a handler raised, for Ctrl+C a KeyboardInterrupt. The error
      // stays set and is thrown after the filling has returned.
      return PyErr_CheckSignals() != 0;
    };
  }
  bool filled = false;
  {
    const py::gil_scoped_release released;
    filled = FillFolderColumns(logs, choice, arrays.columns, threads, interrupted);
  }
  // Looked at before `filled`, so that an interrupted read ends here and does not start the second
  // round.
  if (PyErr_Occurred() != nullptr) {
    throw py::error_already_set();
  }
  if (!filled) {
    // A log held more than its listed size told (a file of /proc, or one that grew): again,
    // with the rows that each read.
    MakeFolderArrays(ReplanFolderRows(logs), list.columnNames.size(), codes, choice, arrays);
    // Released only now, after the arrays for the second round were made. There is no third round:
    // a log that has outgrown its new rows too is left to FailOverfilledLogs.
    const py::gil_scoped_release released;
    FillFolderColumns(logs, choice, arrays.columns, threads);
    FailOverfilledLogs(logs);
  }
  std::size_t rows = 0;
  {
    const py::gil_scoped_release released;
    rows = CloseFolderRows(logs, arrays.columns);
  }
  // Collected after the last filling, when the marks on the logs are final.
  const py::list failed = Failed(list);
  // Raised only once every log has been tried, so the error is that of the first failure in the
  // list, whichever thread met one first.
  if (!call.skip && !failed.empty()) {
    const py::tuple first = failed[0];
    RaiseLogError(first[0], first[1].cast<std::string>());
  }
  const py::module_ pandas = py::module_::import("pandas");
  // The arrays have the planned length, which can exceed the rows kept. Slices from 0 to `rows`
  // cut them as views, without a copy.
  const py::slice kept(0, static_cast<py::ssize_t>(rows), 1);
  py::dict columns;
  // from_codes checks that the codes lie between -1 and the number of categories less one, which
  // the map above ensures.
  columns["log"] = pandas.attr("Categorical").attr("from_codes")(arrays.logs[kept], categories);
  columns["device"] = arrays.devices[kept];
  columns["sample"] = arrays.samples[kept];
  if (choice.rate) {
    columns["time_s"] = arrays.seconds[kept];
    columns["time"] = arrays.times[kept].attr("view")("datetime64[ns]");
  }
  for (std::size_t k = 0; k < list.columnNames.size(); ++k) {
    // Row k of the channel array, cut to the rows kept: one contiguous run of memory, as the array
    // is stored row by row.
    columns[py::str(list.columnNames[k])] =
        arrays.channels[py::make_tuple(static_cast<py::ssize_t>(k), kept)];
  }
  // Given as columns and not copied, the arrays are the frame's own: no block is consolidated.
  py::object frame = pandas.attr("DataFrame")(columns, py::arg("copy") = false);
  // Set even when nothing failed, so a caller with errors="skip" can look at the key without
  // testing for it.
  if (call.skip) {
    frame.attr("attrs")["failed"] = failed;
  }
  return frame;
}

// What to_dask needs before any log is read: the logs' paths, the frame's channel columns, the
// categories of "log", and what could not be listed.
py::tuple ListFolderForDask(const py::tuple& sources, const py::object& include,
                            const py::object& exclude, const std::string& names,
                            const py::object& module, const py::object& channels, bool raw) {
  // The fixed arguments stand for options that to_dask passes to each partition's own read. A
  // wrong `errors` or `rate` is refused when to_dask makes its empty `meta` frame.
  const FolderCall call = FolderCallOf(sources, include, exclude, false, "raise", names, module,
                                       channels, raw, py::none());
  const FolderList list = ListFolder(call);
  py::list paths;
  for (const FolderLog& log : list.logs) {
    paths.append(NameText(NameBytes(log.path)));
  }
  py::list columnNames;
  for (const std::string& name : list.columnNames) {
    columnNames.append(py::str(name));
  }
  // The order is that of the unpacking in to_dask, which passes the second and third items on as
  // `like`.
  return py::make_tuple(paths, columnNames, LogNames(list.logs), Failed(list));
}

py::object ViewAttributes(const std::vector<NetcdfViewAttribute>& attributes) {
  const py::module_ numpy = py::module_::import("numpy");
  py::dict made;
  for (const NetcdfViewAttribute& attribute : attributes) {
    // In the types a reader of the file (netCDF4) gives them.
    made[py::str(attribute.name)] = std::visit(
        [&numpy](const auto& value) -> py::object {
          using Value = std::remove_cvref_t<decltype(value)>;
          if constexpr (std::is_same_v<Value, std::string>) {
            // A name that is not UTF-8 (the log's) decoded as netCDF4 decodes the file's text.
            PyObject* text = PyUnicode_DecodeUTF8(
                value.data(), static_cast<py::ssize_t>(value.size()), "replace");
            // Bytes that are not UTF-8 are replaced and cause no error, so null means a failure
            // such as lack of memory.
            if (text == nullptr) {
              throw py::error_already_set();
            }
            return py::reinterpret_steal<py::str>(text);
          } else if constexpr (std::is_same_v<Value, int>) {
            return numpy.attr("int32")(value);
          } else {
            return numpy.attr("float64")(value);
          }
        },
        attribute.value);
  }
  return made;
}

// The log as its NetCDF file: (dimension, length, [(name, type, attributes, values or None)],
// attributes), with the values of the variables named in `valuesOf` only.
py::tuple NetcdfOf(const py::object& self, const py::object& module, const py::object& channels,
                   bool raw, const py::object& rateObject, const std::string& names,
                   const std::vector<std::string>& valuesOf) {
  const PyLog& log = Made(self);
  const std::optional<ChannelNaming> naming = ChannelNamingNamed(names);
  if (!naming) {
    throw py::value_error("names must be \"module\" or \"position\", not '" + names + "'");
  }
  NetcdfViewChoice choice;
  choice.picks = PicksOfChoice(module, channels);
  choice.naming = *naming;
  choice.raw = raw;
  const std::optional<FrameRate> rate = RateOf(rateObject);
  // The view takes 0 for no time variable. It cannot be mistaken for a rate, since RateOf lets
  // none through that is not above 0.
  choice.rate = rate ? rate->perSecond : 0.0;
  NetcdfView view;
  std::string reason;
  bool made = false;
  {
    // `valuesOf` and the choice are C++ copies of the arguments, so they can be read without the
    // GIL.
    const py::gil_scoped_release released;
    made = ViewLogAsNetcdf(log.held, choice, valuesOf, view, reason);
  }
  // Becomes a RuntimeError in Python, for example in a build without the NetCDF writer.
  if (!made) {
    throw std::runtime_error(reason);
  }
  py::list variables;
  for (const NetcdfViewVariable& described : view.variables) {
    py::object values = py::none();
    // Goes by the name and not by the bytes: a variable that was not asked for gets None, so it is
    // not mistaken for one without values.
    if (std::find(valuesOf.begin(), valuesOf.end(), described.name) != valuesOf.end()) {
      // frombuffer gives a read-only array over the bytes object; the copy makes one that owns its
      // memory and can be written to.
      values =
          py::module_::import("numpy")
              .attr("frombuffer")(py::bytes(reinterpret_cast<const char*>(described.values.data()),
                                            described.values.size()),
                                  py::str(described.type))
              .attr("copy")();
    }
    variables.append(py::make_tuple(described.name, described.type,
                                    ViewAttributes(described.attributes), values));
  }
  return py::make_tuple(view.dimension, view.length, variables, ViewAttributes(view.attributes));
}

std::string ReprOf(const py::object& self) {
  const PyLog& log = Made(self);
  const py::object name = NameOf(log);
  // Gives for instance <tezconv.Log 'vemo07_20140302103951.txt': 10 samples, incomplete>.
  // "complete" goes by the file's size: a longer file read with partial=True shows 60000 samples
  // and still "incomplete".
  return "<tezconv.Log " + py::repr(name).cast<std::string>() + ": " +
         std::to_string(log.held.log.samples) +
         (log.held.log.samples == 1 ? " sample" : " samples") +
         (log.held.complete ? ", complete>" : ", incomplete>");
}

// A Log travels between processes (a Dask cluster's workers) as its path and the bytes read.
py::tuple StateOf(const py::object& self) {
  const PyLog& log = Made(self);
  // Only whole samples travel: of a 500-byte log the first 480 bytes, its 10 samples. The file's
  // size and completeness go along on their own, as they cannot be told from these bytes.
  const auto held = static_cast<std::size_t>(log.held.log.samples) * kSampleBytes;
  return py::make_tuple(log.path, log.held.fileBytes, log.held.complete,
                        py::bytes(reinterpret_cast<const char*>(log.held.buffer.data()), held));
}

// Takes the four items by their place in StateOf's tuple, so the two must change together. The
// values are not part of the state, and are made again when first asked for.
std::unique_ptr<PyLog> LogFromState(const py::tuple& state) {
  if (state.size() != 4) {
    throw py::value_error("not the state of a tezconv.Log");
  }
  auto log = std::make_unique<PyLog>();
  log->path = state[0];
  const py::object os = py::module_::import("os");
  const std::string path = py::isinstance<py::bytes>(log->path)
                               ? log->path.cast<std::string>()
                               : os.attr("fsencode")(log->path).cast<std::string>();
  const std::string bytes = state[3].cast<std::string>();
  // The upper bound keeps the copy below inside the buffer, and the remainder test keeps `samples`
  // whole: 480 bytes pass as 10 samples, 500 are refused.
  if (bytes.size() > kLogBytes || bytes.empty() || bytes.size() % kSampleBytes != 0) {
    throw py::value_error("not the state of a tezconv.Log");
  }
  HeldLog& held = log->held;
  held.path = NativeName(path);
  // Reads held.path, so it must follow the line that sets it; id and start come from the name
  // again and need no place in the state.
  NameHeldLog(held);
  // A full log's size, with zeros after the bytes copied in, as ReadHeldLog leaves it.
  held.buffer.assign(kLogBytes, 0);
  std::copy(bytes.begin(), bytes.end(), held.buffer.begin());
  held.log.samples = static_cast<int>(bytes.size() / kSampleBytes);
  held.log.bytes = bytes.size();
  held.log.complete = bytes.size() == kLogBytes;
  // From the state, not from `bytes`, so that info() reports the same size after the trip as
  // before it.
  held.fileBytes = state[1].cast<std::uint64_t>();
  held.complete = state[2].cast<bool>();
  return log;
}

}  // namespace

// The order of the steps matters. LogError is made first, then the Log class and the C++ functions
// are bound, and these are put into `scope` before the Python source that calls them runs. Its
// functions are copied to the module last.
PYBIND11_MODULE(tezconv, m) {
  // The signatures are written into the docstrings, with the types that editors show.
  py::options options;
  options.disable_function_signatures();
  m.doc() = R"(Sample logs of the 24-channel measuring device, read as tezconv reads them.

read(path) checks a log as `tezconv convert` does and returns a Log: its counts and
engineering values as numpy arrays, the figures of `tezconv info --json`, and a pandas
DataFrame with the columns of convert's CSV. A log convert would refuse raises LogError.
read_folder(*sources) reads every log convert would take from files and folders into one
DataFrame, on threads; to_dask(*sources) gives the same frame as a Dask DataFrame of one
partition a log. xarray.open_dataset(path, engine="tezconv") gives a log as the Dataset of
its NetCDF file (the module tezconv_xarray).
)";

  // Serves as the globals of both Python sources. Its __name__ becomes the __module__ of what they
  // define, by which pickle finds LogError and read() again in another process.
  py::dict scope;
  scope["__builtins__"] = py::module_::import("builtins");
  scope["__name__"] = "tezconv";
  py::exec(kLogErrorSource, scope);
  m.attr("LogError") = scope["LogError"];

  // No constructor is bound, so a Log comes from _read or from a pickled state. The properties
  // take the bare object and go through Made, which turns away one that holds no log yet.
  py::class_<PyLog>(m, "Log", R"(A log read by tezconv.read(); it owns the bytes read.

Made only by read(). Its arrays are views of the Log's own memory, which they keep alive.
)")
      .def_property_readonly(
          "path", [](const py::object& self) { return Made(self).path; },
          "The path as given to read(), after os.fspath: str, or bytes when given as bytes.")
      .def_property_readonly(
          "name", [](const py::object& self) { return NameOf(Made(self)); },
          "The path's last component, in the type of .path.")
      .def_property_readonly(
          "first_module", [](const py::object& self) { return Made(self).held.firstModule; },
          "The number of the log's first module (id), from its name \"vemo<id>_...\"; 0 when\n"
          "the name gives none. The second module is id + 1.")
      .def_property_readonly(
          "modules",
          [](const py::object& self) {
            const PyLog& log = Made(self);
            // The second number is computed in 32 bits, so id 65535 gives (65535, 65536).
            return py::make_tuple(log.held.firstModule, std::uint32_t{log.held.firstModule} + 1);
          },
          "(id, id + 1): the numbers of the two modules, in the order of the counts.")
      .def_property_readonly(
          "start", &StartOf,
          "The time the log began, from its name, as a naive datetime.datetime;\n"
          "None when the name gives none.")
      .def_property_readonly(
          "samples", [](const py::object& self) { return Made(self).held.log.samples; },
          "The whole samples read: 60,000 for a complete log, fewer with partial=True.")
      .def_property_readonly(
          "complete", [](const py::object& self) { return Made(self).held.complete; },
          "True when the log is exactly 2,880,000 bytes.")
      .def_property_readonly(
          "counts", &CountsOf,
          "The raw counts, numpy uint16 of shape (samples, 2, 12): sample, module position\n"
          "(0: first module, 1: second), channel 0-11. A read-only view of the log's bytes, no\n"
          "copy.")
      .def_property_readonly(
          "values", &ValuesOf,
          "The engineering values, numpy float32 of the shape of .counts: exactly the floats\n"
          "tezconv writes as text (count x 500 / 4095, rounded once). Made on first use and\n"
          "kept; read-only.")
      .def("info", &InfoOf, R"(info() -> dict

The object that `tezconv info --json` prints for this log: log, path, bytes, samples,
complete, first_module, start ("YYYY-MM-DDThh:mm:ss" or None) and channels, a list of 24
dicts {module, channel, min, max, mean, std, above_12_bits, constant}.
)")
      .def(
          "to_pandas", &ToPandas, py::arg("module") = "both", py::arg("channels") = "all",
          py::arg("raw") = false, py::arg("rate") = py::none(),
          R"(to_pandas(module: int | str = "both", channels: int | str | Iterable[int] = "all", raw: bool = False, rate: float | None = None) -> pandas.DataFrame

The log as a DataFrame indexed by "sample", one column per channel, named as in the
header of convert's CSV: "module<M>_ch<C>" (M the module's own number), the first
module's columns before the second's, channels ascending.

module: 0 (the first module), 1 (the second) or "both", as convert's -m.
channels: "all", a channel 0-11, channels as a list, or a text as convert's -c ("2-5,9");
    a number may be an int or one of numpy's integers, never a bool.
raw: the counts (uint16) instead of the engineering values (float32).
rate: samples per second; adds a column "time_s" (sample / rate, float64) first and,
    when the name gives the start, "time" (datetime64[ns]: start + time_s) after it.

Raises ValueError for a choice convert would refuse.
)")
      .def("_netcdf", &NetcdfOf, py::arg("module") = "both", py::arg("channels") = "all",
           py::arg("raw") = false, py::arg("rate") = py::none(), py::arg("names") = "module",
           py::arg("values_of") = std::vector<std::string>{},
           "_netcdf(module, channels, raw, rate, names, values_of) -> (dimension, length, "
           "variables, attributes)\n\nThe log as `tezconv convert -f netcdf` would write it, "
           "for the xarray backend; the values of the variables named in values_of only.")
      .def("__repr__", &ReprOf)
      .def(py::pickle(&StateOf, &LogFromState))
      // Every protocol rebuilds a Log through _log_from_state: protocols 0 and 1 would otherwise
      // call object.__new__, which pybind11 aborts the interpreter on.
      .def("__reduce__", [](const py::object& self) {
        // Looked up by name on the module, so that a pickle stores just a reference to the
        // function, which the unpickling process resolves by importing tezconv.
        return py::make_tuple(py::module_::import("tezconv").attr("_log_from_state"),
                              py::make_tuple(StateOf(self)));
      });

  // read() is a Python function over _read, so that it pickles by its name: pools and clusters
  // send it to their workers.
  m.def("_read", &Read, py::arg("source"), py::arg("partial") = false, py::arg("name") = py::none(),
        "_read(source, partial, name) -> Log\n\nThe reading of read(), which see.");
  m.def("_read_folder", &ReadFolder, py::arg("sources"), py::arg("include"), py::arg("exclude"),
        py::arg("partial"), py::arg("errors"), py::arg("names"), py::arg("module"),
        py::arg("channels"), py::arg("raw"), py::arg("rate"), py::arg("like") = py::none(),
        "_read_folder(sources, include, exclude, partial, errors, names, module, channels, raw, "
        "rate, like) -> pandas.DataFrame\n\nThe reading of read_folder(), which see; `like` "
        "gives the columns and categories of a longer list's frame.");
  m.def("_list_folder", &ListFolderForDask,
        "_list_folder(sources, include, exclude, names, module, channels, raw) -> (paths, "
        "columns, categories, failed)\n\nThe listing of to_dask(), which see.");
  // The Python functions find these names in their globals when they run, so what matters is that
  // they are here before the first call.
  scope["_read"] = m.attr("_read");
  scope["_read_folder"] = m.attr("_read_folder");
  scope["_list_folder"] = m.attr("_list_folder");
  scope["Log"] = m.attr("Log");
  py::exec(kReadSource, scope);
  m.attr("read") = scope["read"];
  m.attr("read_folder") = scope["read_folder"];
  m.attr("to_dask") = scope["to_dask"];
  // Private, but they must be attributes of the module: pickle stores functions by module and
  // name, and a worker looks them up there for a partition or a Log.
  m.attr("_folder_part") = scope["_folder_part"];
  m.attr("_log_from_state") = scope["_log_from_state"];
}
