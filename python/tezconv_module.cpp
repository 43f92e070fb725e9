// The Python module: read() and its Log objects over the core, numpy views of the log's own
// memory, DataFrames made by pandas from arrays filled here. The module keeps no state: every Log
// owns what it read, and the GIL is let go while a log is read or its figures are made.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "batch/log_options.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "core/log_start.h"
#include "platform/native_text.h"
#include "python/frame_columns.h"
#include "python/held_log.h"

namespace py = pybind11;

namespace {

// A Log: the log read and the path as given, after os.fspath (str or bytes).
struct PyLog {
  HeldLog held;
  py::object path;
};

constexpr const char* kPartialHint = " (partial=True converts its whole samples)";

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

constexpr const char* kReadSource = R"(
def read(path: "str | bytes | os.PathLike", partial: bool = False) -> "Log":
    """Reads the log at `path` with the checks of `tezconv convert` and returns a Log.

    path: str, bytes or os.PathLike; give bytes for a name that is not UTF-8.
    partial: accept a log of another size, as convert's --partial: its whole samples
        (at most 60,000) are read.

    Raises LogError (with .path and .reason, the reason convert prints) for a log convert
    would refuse: missing, unreadable, not a regular file (a FIFO or a device is refused at
    once, never waited for), not 2,880,000 bytes without partial, or less than one sample.
    The GIL is released while the log is read, so threads read logs at once.
    """
    return _read(path, partial)


def _log_from_state(state):
    """Rebuilds a pickled Log from Log.__getstate__()."""
    log = Log.__new__(Log)
    log.__setstate__(state)
    return log
)";

[[noreturn]] void RaiseLogError(const py::object& path, const std::string& reason) {
  const py::object type = py::module_::import("tezconv").attr("LogError");
  const py::object error = type(path, reason);
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

// The Log that `self` holds. Log.__new__ alone (what unpickling calls before __setstate__) makes an
// object that holds none yet, and its memory must not be read.
PyLog& Made(const py::handle& self) {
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
  py::array view(type, std::move(shape), std::move(strides), data, owner);
  py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return view;
}

std::unique_ptr<PyLog> Read(const py::object& path, bool partial) {
  const py::module_ os = py::module_::import("os");
  py::object given = os.attr("fspath")(path);
  const std::string bytes = py::isinstance<py::bytes>(given)
                                ? given.cast<std::string>()
                                : os.attr("fsencode")(given).cast<std::string>();
  if (bytes.find('\0') != std::string::npos) {
    throw py::value_error("embedded null byte in the path");
  }
  const TezString native = NativeName(bytes);
  auto log = std::make_unique<PyLog>();
  LogRefusal refusal;
  bool read = false;
  {
    const py::gil_scoped_release released;
    read = ReadHeldLog(native, partial, log->held, refusal);
  }
  if (!read) {
    RaiseLogError(given, refusal.reason + (refusal.partialWouldRead ? kPartialHint : ""));
  }
  log->path = std::move(given);
  return log;
}

// The log's name in the type of its path.
py::object NameOf(const PyLog& log) {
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
  return ReadOnlyView(py::dtype("<u2"), {log.held.log.samples, kModulesPerLog, kChannelsPerModule},
                      {kSampleBytes, 2 * static_cast<py::ssize_t>(kChannelsPerModule), 2},
                      log.held.buffer.data(), self);
}

py::array ValuesOf(const py::object& self) {
  PyLog& log = Made(self);
  const float* values = nullptr;
  {
    const py::gil_scoped_release released;
    values = HeldLogValues(log.held);
  }
  constexpr py::ssize_t kFloat = sizeof(float);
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
  return py::module_::import("json").attr("loads")(py::str(line));
}

// The text of a whole number as Python takes one for an index (int, numpy's integers); "" for
// anything else, bools among them.
std::string WholeNumberText(const py::handle& item) {
  if (py::isinstance<py::bool_>(item) ||
      py::isinstance(item, py::module_::import("numpy").attr("bool_")) ||
      PyIndex_Check(item.ptr()) == 0) {
    return "";
  }
  const auto number = py::reinterpret_steal<py::object>(PyNumber_Index(item.ptr()));
  if (!number) {
    throw py::error_already_set();
  }
  return py::str(number).cast<std::string>();
}

// The text of the module choice, as convert's -m takes it: 0, 1 or "both".
std::string ModuleText(const py::object& module) {
  if (py::isinstance<py::str>(module)) {
    return module.cast<std::string>();
  }
  std::string text = WholeNumberText(module);
  if (text.empty()) {
    throw py::type_error("module must be 0, 1 or \"both\"");
  }
  return text;
}

// The text of the channel choice, as convert's -c takes it: "all", "2-5,9", a number or numbers.
std::string ChannelsText(const py::object& channels) {
  if (py::isinstance<py::str>(channels)) {
    return channels.cast<std::string>();
  }
  const auto number = [](const py::handle& item) {
    std::string text = WholeNumberText(item);
    if (text.empty()) {
      throw py::type_error("channels must be \"all\", a channel 0-11 or channels 0-11");
    }
    return text;
  };
  if (!py::isinstance<py::iterable>(channels)) {
    return number(channels);
  }
  std::string text;
  for (const py::handle item : channels) {
    if (!text.empty()) {
      text += ',';
    }
    text += number(item);
  }
  return text;
}

py::object ToPandas(const py::object& self, const py::object& module, const py::object& channels,
                    bool raw, std::optional<double> rate) {
  const PyLog& log = Made(self);
  LogOptions options;
  options.modules = ModuleText(module);
  options.channels = ChannelsText(channels);
  ValueChoice choice;
  if (const std::string reason = ParseModules(options.modules, choice.positions); !reason.empty()) {
    throw py::value_error("module: " + reason);
  }
  if (const std::string reason = ParseChannels(options.channels, choice.channels);
      !reason.empty()) {
    throw py::value_error("channels: " + reason);
  }
  if (rate) {
    if (const std::string reason = CheckRate(*rate); !reason.empty()) {
      throw py::value_error(reason);
    }
  }
  const FrameColumns frame = ChooseFrameColumns(ChosenPicks(options), log.held.firstModule);
  const int samples = log.held.log.samples;
  const auto columns = static_cast<py::ssize_t>(frame.columns.size());
  // Column after column, so that each of the frame's columns is contiguous.
  py::array data;
  if (raw) {
    py::array_t<std::uint16_t> counts({columns, py::ssize_t{samples}});
    std::uint16_t* out = counts.mutable_data();
    {
      const py::gil_scoped_release released;
      FillCountColumns(log.held.buffer.data(), samples, frame.columns, out);
    }
    data = std::move(counts);
  } else {
    py::array_t<float> values({columns, py::ssize_t{samples}});
    float* out = values.mutable_data();
    {
      const py::gil_scoped_release released;
      FillValueColumns(log.held.buffer.data(), samples, frame.columns, out);
    }
    data = std::move(values);
  }
  const py::module_ pandas = py::module_::import("pandas");
  const py::object index = pandas.attr("RangeIndex")(samples, py::arg("name") = "sample");
  py::object table =
      pandas.attr("DataFrame")(data.attr("T"), py::arg("index") = index,
                               py::arg("columns") = frame.names, py::arg("copy") = false);
  if (!rate) {
    return table;
  }
  py::array_t<double> seconds(samples);
  FillSeconds(samples, *rate, seconds.mutable_data());
  table.attr("insert")(0, "time_s", seconds);
  const std::optional<LogStart>& start = log.held.start;
  if (start && start->year >= 1) {
    py::array_t<std::int64_t> nanoseconds(samples);
    const std::int64_t startSeconds = SecondsSinceEpoch(start->year, start->month, start->day,
                                                        start->hour, start->minute, start->second);
    if (!FillNanoseconds(samples, *rate, startSeconds, nanoseconds.mutable_data())) {
      throw py::value_error("the samples' times lie outside what datetime64[ns] holds");
    }
    table.attr("insert")(1, "time", nanoseconds.attr("view")("datetime64[ns]"));
  }
  return table;
}

std::string ReprOf(const py::object& self) {
  const PyLog& log = Made(self);
  const py::object name = NameOf(log);
  return "<tezconv.Log " + py::repr(name).cast<std::string>() + ": " +
         std::to_string(log.held.log.samples) +
         (log.held.log.samples == 1 ? " sample" : " samples") +
         (log.held.complete ? ", complete>" : ", incomplete>");
}

// A Log travels between processes (a Dask cluster's workers) as its path and the bytes read.
py::tuple StateOf(const py::object& self) {
  const PyLog& log = Made(self);
  const auto held = static_cast<std::size_t>(log.held.log.samples) * kSampleBytes;
  return py::make_tuple(log.path, log.held.fileBytes, log.held.complete,
                        py::bytes(reinterpret_cast<const char*>(log.held.buffer.data()), held));
}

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
  if (bytes.size() > kLogBytes || bytes.empty() || bytes.size() % kSampleBytes != 0) {
    throw py::value_error("not the state of a tezconv.Log");
  }
  HeldLog& held = log->held;
  held.path = NativeName(path);
  held.name = std::filesystem::path(held.path).filename().native();
  held.buffer.assign(kLogBytes, 0);
  std::copy(bytes.begin(), bytes.end(), held.buffer.begin());
  held.log.samples = static_cast<int>(bytes.size() / kSampleBytes);
  held.log.bytes = bytes.size();
  held.log.complete = bytes.size() == kLogBytes;
  held.fileBytes = state[1].cast<std::uint64_t>();
  held.complete = state[2].cast<bool>();
  held.firstModule = LogIdFromName(held.name);
  held.start = LogStartFromName(held.name);
  return log;
}

}  // namespace

PYBIND11_MODULE(tezconv, m) {
  // The signatures are written into the docstrings, with the types that editors show.
  py::options options;
  options.disable_function_signatures();
  m.doc() = R"(Sample logs of the 24-channel measuring device, read as tezconv reads them.

read(path) checks a log as `tezconv convert` does and returns a Log: its counts and
engineering values as numpy arrays, the figures of `tezconv info --json`, and a pandas
DataFrame with the columns of convert's CSV. A log convert would refuse raises LogError.
)";

  py::dict scope;
  scope["__builtins__"] = py::module_::import("builtins");
  scope["__name__"] = "tezconv";
  py::exec(kLogErrorSource, scope);
  m.attr("LogError") = scope["LogError"];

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
      .def("__repr__", &ReprOf)
      .def(py::pickle(&StateOf, &LogFromState))
      // Every protocol rebuilds a Log through _log_from_state: protocols 0 and 1 would otherwise
      // call object.__new__, which pybind11 aborts the interpreter on.
      .def("__reduce__", [](const py::object& self) {
        return py::make_tuple(py::module_::import("tezconv").attr("_log_from_state"),
                              py::make_tuple(StateOf(self)));
      });

  // read() is a Python function over _read, so that it pickles by its name: pools and clusters
  // send it to their workers.
  m.def("_read", &Read, py::arg("path"), py::arg("partial") = false,
        "_read(path, partial) -> Log\n\nThe reading of read(), which see.");
  scope["_read"] = m.attr("_read");
  scope["Log"] = m.attr("Log");
  py::exec(kReadSource, scope);
  m.attr("read") = scope["read"];
  m.attr("_log_from_state") = scope["_log_from_state"];
}
