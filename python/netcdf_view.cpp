/*
 * Describes a held log through the same calls that describe a NetCDF file, then copies the
 * description into plain strings, variants and bytes that outlive the writer's structures. The
 * log's facts and picks go into DescribeNetcdfLog, whose dataset is walked variable by variable.
 * Values are computed for the variables asked for and no others, one at a time, through room that
 * `columns` owns and the dataset's variables point into.
 */
#include "python/netcdf_view.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <type_traits>

#include "formats/netcdf/netcdf_log.h"
#include "platform/native_text.h"
#include "text/utf8_text.h"

namespace {

std::vector<NetcdfViewAttribute> ViewAttributes(const std::vector<NetcdfAttribute>& attributes) {
  std::vector<NetcdfViewAttribute> view;
  for (const NetcdfAttribute& attribute : attributes) {
    NetcdfViewAttribute& made = view.emplace_back();
    made.name = attribute.name;
    // The visit hands over the alternative held, so that text stays text and a number keeps its
    // type in the view's variant.
    std::visit([&made](const auto& value) { made.value = value; }, attribute.value);
  }
  return view;
}

template <typename T>
const char* TypeName() {
  if constexpr (std::is_same_v<T, std::int32_t>) {
    return "<i4";
  } else if constexpr (std::is_same_v<T, double>) {
    return "<f8";
  } else if constexpr (std::is_same_v<T, float>) {
    return "<f4";
  } else {
    // Whatever is not one of the three types above is named as 16-bit counts, so a new value type
    // needs a branch of its own.
    return "<u2";
  }
}

}  // namespace

bool ViewLogAsNetcdf(const HeldLog& held, const NetcdfViewChoice& choice,
                     const std::vector<std::string>& valuesOf, NetcdfView& view, std::string&) {
  // convert's facts of a log, as its NetCDF format gathers them.
  NetcdfLogFacts facts;
  facts.logName = Utf8Replaced(NameBytes(held.name));
  facts.firstModule = held.firstModule;
  facts.start = held.start;
  facts.samples = held.log.samples;
  facts.complete = held.fileBytes == kLogBytes;
  facts.raw = choice.raw;
  facts.rate = choice.rate;
  facts.source = "tezconv " TEZCONV_VERSION;
  facts.names = choice.naming;
  const auto asked = [&valuesOf](const std::string& name) {
    return std::find(valuesOf.begin(), valuesOf.end(), name) != valuesOf.end();
  };
  // Only the channels asked for need their values: the description of theirs alone.
  std::vector<ChannelPick> picks = choice.picks;
  // With no names given every pick stays, so the view describes all chosen channels. With names
  // given, a channel not among them is missing from the view altogether, its description included.
  if (!valuesOf.empty()) {
    std::erase_if(picks, [&](const ChannelPick& pick) {
      const std::uint32_t module =
          std::uint32_t{held.firstModule} + static_cast<std::uint32_t>(pick.position);
      return !asked(ChannelName(choice.naming, module, pick.position, pick.channel));
    });
  }
  // Declared before `dataset`, so that the room its variables point into is destroyed after it.
  NetcdfColumns columns;
  NetcdfDataset dataset;
  if (!PrepareNetcdfColumns(choice.raw, choice.rate > 0.0, columns)) {
    throw std::bad_alloc();
  }
  DescribeNetcdfLog(picks, facts, columns, dataset);
  view = NetcdfView{};
  view.dimension = dataset.dimension;
  view.length = dataset.length;
  view.attributes = ViewAttributes(dataset.attributes);
  for (std::size_t i = 0; i < dataset.variables.size(); ++i) {
    const NetcdfVariable& variable = dataset.variables[i];
    NetcdfViewVariable& made = view.variables.emplace_back();
    made.name = variable.name;
    made.attributes = ViewAttributes(variable.attributes);
    std::visit(
        [&](const auto& values) {
          using Value = typename std::remove_cvref_t<decltype(values)>::value_type;
          made.type = TypeName<std::remove_cv_t<Value>>();
          if (asked(variable.name)) {
            // The channels take their turns in one channel's room.
            FillNetcdfVariable(held.buffer.data(), picks, facts, i, columns);
            // Copied at once, since filling the next channel overwrites the same room.
            made.values.resize(values.size_bytes());
            std::memcpy(made.values.data(), values.data(), values.size_bytes());
          }
        },
        variable.values);
  }
  return true;
}
