// The quick-look sheet of `tezconv plot`: one small panel per channel, each the minimum/maximum
// envelope of the channel's counts under every pixel column, as a self-contained SVG document.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/channel_stats.h"
#include "core/log_start.h"

// A panel's plot area in pixels: kPlotColumns columns over the log's samples, and kPlotRows rows
// for the engineering range 0-500 (counts 0-4,095), 500 at the top.
inline constexpr int kPlotColumns = 240;
inline constexpr int kPlotRows = 120;
// The blank pixels between the plot area and the panel's frame, so that a line on the first or
// last row is not lost in the frame.
inline constexpr int kPlotInset = 5;

struct PlotPanel {
  std::uint32_t module = 0;         // the module's own number
  int channel = 0;                  // 0-11
  std::vector<CountRange> columns;  // kPlotColumns ranges, each over its share of the samples
  int aboveTwelveBits = 0;          // samples with a count above 4,095
  bool constant = false;            // every sample holds constantCount (as info's `constant`)
  std::uint16_t constantCount = 0;
};

struct PlotSheet {
  std::string name;  // the log's name, any bytes
  std::optional<LogStart> start;
  int samples = 0;             // whole samples drawn, at most kSampleCount
  std::uint64_t bytes = 0;     // the log's size: a longer one than a full log's says so
  std::optional<double> rate;  // samples per second: an x axis in seconds instead of samples
  std::vector<PlotPanel> panels;
};

// Adds to `sheet` a panel for each of `picks` over the sheet's samples of `log`, a log whose first
// module is `firstModule`. The samples are spread over the panel's width whatever their number; a
// log of fewer samples than columns draws each sample over several columns.
void AddPlotPanels(PlotSheet& sheet, std::span<const std::uint8_t> log,
                   std::span<const ChannelPick> picks, std::uint16_t firstModule);

// Where a panel's plot area lies on the sheet: its top-left pixel.
struct PlotBox {
  int x = 0;
  int y = 0;
};

// Returns the row (0 at the top, kPlotRows - 1 at the bottom) where a count is drawn; counts above
// 4,095 on the top row.
int PlotRow(std::uint16_t count);

// Returns the plot area of each panel of `sheet`, in its order: rows of up to four panels, a new
// row for each module.
std::vector<PlotBox> PlotLayout(const PlotSheet& sheet);

// Returns the step between the labels of an x axis `length` long (samples or seconds): 1, 2 or 5
// times a power of ten, so that the axis has two to five steps; at least `least`.
double AxisStep(double length, double least);

// Returns the SVG document of `sheet`: a title with the log's name, start time and samples (and a
// note when the log is short, or long as LengthFlag says it, "drawn"), then each panel labelled
// "module M ch C", with grid lines labelled 0-500 and an x axis labelled in samples (in seconds
// with a rate), the envelope of each column drawn from its lowest to its highest row (widened to
// the previous column's last count, so that the strokes join), a mark of its own colour above the
// columns holding counts above 4,095, and for a constant channel its value written in the panel in
// a colour of its own. The name is escaped for XML and made valid UTF-8; one too long for the
// sheet's width is cut short with an ellipsis in the title, whole in the document's <title>; the
// document has no script and refers to nothing outside itself.
std::string PlotSheetSvg(const PlotSheet& sheet);
