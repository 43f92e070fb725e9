#include "inspect/plot_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "core/log_layout.h"
#include "core/slots.h"
#include "core/two_decimals.h"
#include "inspect/log_length.h"
#include "inspect/markup_text.h"
#include "text/grouped_decimal.h"
#include "text/utf8_text.h"

namespace {

constexpr int kMargin = 16;
constexpr int kTitleHeight = 46;  // the name, and a line of facts under it
constexpr int kNoteHeight = 18;   // the line that says a log is short
constexpr int kPanelsPerRow = 4;
constexpr int kPanelLeft = kPlotInset + 30;   // room for the grid labels
constexpr int kPanelRight = kPlotInset + 14;  // between a panel and the next
constexpr int kPanelTop =
    kPlotInset + 27;  // the label and the band of marks for counts above 4,095
constexpr int kPanelBottom = kPlotInset + 22;  // the x axis's labels
constexpr int kModuleGap = 12;
constexpr int kPanelsWideMin = 2;  // room for the title
constexpr int kPanelWidth = kPanelLeft + kPlotColumns + kPanelRight;
constexpr int kPanelHeight = kPanelTop + kPlotRows + kPanelBottom;
constexpr int kAboveBandTop = -kPlotInset - 8;  // the marks' rows, above the frame
constexpr int kAboveBandEnd = -kPlotInset - 2;

constexpr std::string_view kEnvelopeColour = "#1f5fa8";
constexpr std::string_view kAboveColour = "#d62728";
constexpr std::string_view kNoticeColour = "#b36b00";  // a constant channel, a short log

std::string Number(int value) {
  return std::to_string(value);
}

// `value` with at most `decimals` decimals, trailing zeros dropped; in exponent form when large.
std::string Decimal(double value, int decimals) {
  char text[64];
  if (std::fabs(value) >= 1e7) {
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
  }
  if (decimals == 0) {
    return GroupedDecimal(static_cast<unsigned long long>(std::llround(value)));
  }
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string shown = text;
  while (shown.back() == '0') {
    shown.pop_back();
  }
  if (shown.back() == '.') {
    shown.pop_back();
  }
  return shown;
}

// A length in seconds: to the millisecond, or to three figures when under a second, so that no
// short log reads as lasting 0 s.
std::string Seconds(double value) {
  if (value >= 1 || value <= 0) {
    return Decimal(value, 3);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

constexpr int kTitleFontSize = 18;

// The most of an em a character of the title takes in the common sans-serif fonts: digits, lower
// case letters but m and w, and a few marks are narrow; anything else may be as wide as an em.
double MostEms(unsigned char first) {
  const bool narrow =
      (first >= '0' && first <= '9') ||
      (first >= 'a' && first <= 'z' && first != 'm' && first != 'w') ||
      std::string_view(" ._-,;:!'()[]").find(static_cast<char>(first)) != std::string_view::npos;
  return narrow ? 0.65 : 1.0;
}

// `text` (valid UTF-8) as the title shows it within `ems`: whole, or its start and an ellipsis,
// so that no name runs past the sheet's right edge.
std::string ShownTitle(const std::string& text, double ems) {
  const auto next = [&text](std::size_t at) {
    do {
      ++at;
    } while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return at;
  };
  double whole = 0;
  for (std::size_t at = 0; at < text.size(); at = next(at)) {
    whole += MostEms(static_cast<unsigned char>(text[at]));
  }
  if (whole <= ems) {
    return text;
  }
  double used = 1.0;  // the ellipsis
  std::size_t end = 0;
  while (end < text.size() && used + MostEms(static_cast<unsigned char>(text[end])) <= ems) {
    used += MostEms(static_cast<unsigned char>(text[end]));
    end = next(end);
  }
  return text.substr(0, end) + "\xE2\x80\xA6";  // U+2026
}

// The decimals that the multiples of `step` (1, 2 or 5 times a power of ten) need.
int StepDecimals(double step) {
  return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

// A panel's place on the sheet: its row and its place in that row. The one rule for rows: a new
// row for each module, and after every four panels.
struct PanelPlace {
  int row = 0;
  int inRow = 0;
  int moduleGaps = 0;  // the module gaps above its row
};

std::vector<PanelPlace> PanelPlaces(const PlotSheet& sheet) {
  std::vector<PanelPlace> places;
  PanelPlace place;
  for (std::size_t i = 0; i < sheet.panels.size(); ++i) {
    const bool newModule = i > 0 && sheet.panels[i].module != sheet.panels[i - 1].module;
    if (i > 0 && (newModule || place.inRow == kPanelsPerRow - 1)) {
      ++place.row;
      place.inRow = 0;
      place.moduleGaps += newModule ? 1 : 0;
    } else if (i > 0) {
      ++place.inRow;
    }
    places.push_back(place);
  }
  return places;
}

int TitleHeight(const PlotSheet& sheet) {
  return kTitleHeight + (sheet.samples < kSampleCount || sheet.bytes > kLogBytes ? kNoteHeight : 0);
}

// The x axis under the frame: ticks and labels in samples, or seconds with a rate.
std::string XAxis(const PlotSheet& sheet) {
  const double length = sheet.rate ? sheet.samples / *sheet.rate : sheet.samples;
  const double step = AxisStep(length, sheet.rate ? 0 : 1);
  const int decimals = StepDecimals(step);
  const int top = kPlotRows + kPlotInset + 1;
  std::string ticks;
  std::string labels;
  // At most five steps, however odd the length (a rate that makes it infinite).
  for (int k = 0; k <= 5 && k * step <= length * (1 + 1e-12); ++k) {
    const double value = k * step;
    const int x = length > 0 ? static_cast<int>(std::lround(value / length * kPlotColumns)) : 0;
    ticks += 'M';
    ticks += Number(x) + ".5 " + Number(top) + "v3";
    // The first and last labels stay within the panel's width.
    const char* anchor = x == 0 ? "start" : x >= kPlotColumns - 10 ? "end" : "middle";
    labels += "<text x=\"" + Number(x) + "\" y=\"" + Number(top + 12) + "\" text-anchor=\"" +
              anchor + "\">" + Decimal(value, decimals) + "</text>";
  }
  return "<path d=\"" + ticks + "\" stroke=\"#999999\" stroke-width=\"1\"/>\n" +
         "<g font-size=\"9\" fill=\"#555555\">" + labels + "</g>\n";
}

// The constant's value written in the panel, clear of its line.
std::string ConstantNote(const PlotPanel& panel) {
  char value[kTwoDecimalsMax];
  const std::size_t length = FormatTwoDecimals(ScaleToEngineering(panel.constantCount), value);
  const int row = PlotRow(panel.constantCount);
  const int baseline = row >= kPlotRows / 2 ? row - 6 : row + 15;
  return "<text x=\"" + Number(kPlotColumns / 2) + "\" y=\"" + Number(baseline) +
         "\" font-size=\"11\" text-anchor=\"middle\" fill=\"" + std::string(kNoticeColour) +
         "\">constant " + std::string(value, length) + " (count " +
         GroupedDecimal(panel.constantCount) + ")</text>\n";
}

void AppendPanel(std::string& svg, const PlotSheet& sheet, const PlotPanel& panel, PlotBox box) {
  svg += "<g transform=\"translate(" + Number(box.x) + "," + Number(box.y) + ")\">\n";
  svg += "<text x=\"" + Number(-kPlotInset) + "\" y=\"" + Number(kAboveBandTop - 5) +
         "\" font-size=\"12\">module " + Number(static_cast<int>(panel.module)) + " ch " +
         Number(panel.channel) + "</text>\n";
  if (panel.aboveTwelveBits > 0) {
    svg += "<text x=\"" + Number(kPlotColumns + kPlotInset) + "\" y=\"" +
           Number(kAboveBandTop - 5) + "\" font-size=\"10\" fill=\"" + std::string(kAboveColour) +
           "\" text-anchor=\"end\">" + GroupedDecimal(panel.aboveTwelveBits) +
           " above 4,095</text>\n";
  }
  // Grid lines every 100, from count 819 x k, through the middle of their row.
  std::string grid;
  std::string labels;
  for (int k = 0; k <= 5; ++k) {
    const int row = PlotRow(static_cast<std::uint16_t>(k * kLargestCount / 5));
    grid += "M0 " + Number(row) + ".5H" + Number(kPlotColumns);
    labels += "<text x=\"" + Number(-kPlotInset - 4) + "\" y=\"" + Number(row + 3) + "\">" +
              Number(k * 100) + "</text>";
  }
  svg += "<path d=\"" + grid + "\" stroke=\"#dddddd\" stroke-width=\"1\"/>\n";
  svg += "<g font-size=\"9\" text-anchor=\"end\" fill=\"#555555\">" + labels + "</g>\n";
  // The frame's strokes on the pixels kPlotInset beyond the plot area.
  char frame[160];
  std::snprintf(frame, sizeof frame,
                "<rect x=\"%.1f\" y=\"%.1f\" width=\"%d\" height=\"%d\" fill=\"none\" "
                "stroke=\"#999999\" stroke-width=\"1\"/>\n",
                0.5 - kPlotInset, 0.5 - kPlotInset, kPlotColumns + 2 * kPlotInset - 1,
                kPlotRows + 2 * kPlotInset - 1);
  svg += frame;
  svg += XAxis(sheet);
  // Each column a vertical stroke through the middle of its pixels, from the highest count's row to
  // the lowest's, both rows included. It reaches to the previous column's last count as well, as a
  // line through the samples would: a jump at a column's edge shows as one, not as a gap.
  std::string envelope;
  std::string above;
  const CountRange* previous = nullptr;
  // A run of columns on one row is one horizontal stroke (the same pixels, a fraction of the
  // bytes): its row and first column, -1 for none.
  int flatRow = -1;
  int flatStart = 0;
  const auto endFlat = [&](int end) {
    if (flatRow >= 0) {
      envelope += 'M';
      envelope += Number(flatStart) + " " + Number(flatRow) + ".5H" + Number(end);
    }
    flatRow = -1;
  };
  for (std::size_t x = 0; x < panel.columns.size(); ++x) {
    const CountRange& range = panel.columns[x];
    const int column = static_cast<int>(x);
    if (range.samples == 0) {
      endFlat(column);
      previous = nullptr;
      continue;
    }
    std::uint16_t low = range.low;
    std::uint16_t high = range.high;
    if (previous != nullptr) {
      low = std::min(previous->last, low);
      high = std::max(previous->last, high);
    }
    previous = &range;
    const int top = PlotRow(high);
    const int bottom = PlotRow(low);
    if (top == bottom && top == flatRow) {
      // The run goes on.
    } else if (top == bottom) {
      endFlat(column);
      flatRow = top;
      flatStart = column;
    } else {
      endFlat(column);
      envelope += 'M';
      envelope += Number(column) + ".5 " + Number(top) + "V" + Number(bottom + 1);
    }
    if (range.aboveTwelveBits > 0) {
      above += 'M';
      above += Number(column) + ".5 " + Number(kAboveBandTop) + "V" + Number(kAboveBandEnd);
    }
  }
  endFlat(static_cast<int>(panel.columns.size()));
  svg += "<path d=\"" + envelope + "\" stroke=\"" + std::string(kEnvelopeColour) +
         "\" stroke-width=\"1\" fill=\"none\"/>\n";
  if (!above.empty()) {
    svg += "<path d=\"" + above + "\" stroke=\"" + std::string(kAboveColour) +
           "\" stroke-width=\"1\" fill=\"none\"/>\n";
  }
  if (panel.constant) {
    svg += ConstantNote(panel);
  }
  svg += "</g>\n";
}

}  // namespace

void AddPlotPanels(PlotSheet& sheet, std::span<const std::uint8_t> log,
                   std::span<const ChannelPick> picks, std::uint16_t firstModule) {
  const int columns = std::clamp(sheet.samples, 1, kPlotColumns);
  for (const ChannelPick& pick : picks) {
    PlotPanel panel;
    panel.module = std::uint32_t{firstModule} + static_cast<std::uint32_t>(pick.position);
    panel.channel = pick.channel;
    const std::vector<CountRange> ranges =
        CountEnvelope(log, sheet.samples, pick.position, pick.channel, sheet.samples, columns);
    // The panel's figures from the one pass over its samples: info's `constant` and counts above
    // 4,095 are these.
    bool seen = false;
    panel.constant = sheet.samples > 0;
    for (const CountRange& range : ranges) {
      panel.aboveTwelveBits += range.aboveTwelveBits;
      if (range.samples == 0) {
        continue;
      }
      if (!seen) {
        panel.constantCount = range.low;
        seen = true;
      }
      panel.constant =
          panel.constant && range.low == range.high && range.low == panel.constantCount;
    }
    // Fewer samples than columns: each sample over the columns that fall on it.
    panel.columns.resize(kPlotColumns);
    for (int x = 0; x < kPlotColumns; ++x) {
      panel.columns[static_cast<std::size_t>(x)] =
          ranges[static_cast<std::size_t>(std::int64_t{x} * columns / kPlotColumns)];
    }
    sheet.panels.push_back(std::move(panel));
  }
}

int PlotRow(std::uint16_t count) {
  const int clipped = count > kLargestCount ? kLargestCount : count;
  // Rounded to the nearest row: 4,095 on row 0, 0 on the last.
  return ((kLargestCount - clipped) * (kPlotRows - 1) * 2 + kLargestCount) / (2 * kLargestCount);
}

std::vector<PlotBox> PlotLayout(const PlotSheet& sheet) {
  std::vector<PlotBox> boxes;
  const int top = kMargin + TitleHeight(sheet);
  for (const PanelPlace& place : PanelPlaces(sheet)) {
    boxes.push_back({kMargin + place.inRow * kPanelWidth + kPanelLeft,
                     top + place.row * kPanelHeight + place.moduleGaps * kModuleGap + kPanelTop});
  }
  return boxes;
}

double AxisStep(double length, double least) {
  if (!(length > 0) || !std::isfinite(length)) {
    return std::max(least, 1.0);
  }
  double power = std::pow(10.0, std::floor(std::log10(length / 5)));
  for (;; power *= 10) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      const double step = factor * power;
      if (step >= least && length / step <= 5 * (1 + 1e-12)) {
        return step;
      }
    }
  }
}

std::string PlotSheetSvg(const PlotSheet& sheet) {
  const std::vector<PlotBox> boxes = PlotLayout(sheet);
  int panelsWide = kPanelsWideMin;
  for (const PanelPlace& place : PanelPlaces(sheet)) {
    panelsWide = std::max(panelsWide, place.inRow + 1);
  }
  const int width = 2 * kMargin + panelsWide * kPanelWidth;
  const int height =
      (boxes.empty() ? kMargin + TitleHeight(sheet) : boxes.back().y - kPanelTop + kPanelHeight) +
      kMargin;
  const std::string wholeName = Utf8Text(sheet.name);
  const std::string name = MarkupEscaped(wholeName);
  const std::string shownName = MarkupEscaped(
      ShownTitle(wholeName, static_cast<double>(width - 2 * kMargin) / kTitleFontSize));
  std::string facts = sheet.start ? "start " + FormatLogStart(*sheet.start, ' ') : "start unknown";
  facts += ", " + GroupedDecimal(static_cast<unsigned long long>(sheet.samples)) +
           (sheet.samples == 1 ? " sample" : " samples");
  if (sheet.rate) {
    // The rate as given, to a double's figures.
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.15g", *sheet.rate);
    facts += std::string(" at ") + rate + " Hz (" + Seconds(sheet.samples / *sheet.rate) +
             " s), values 0-500 against seconds from the start";
  } else {
    facts += ", values 0-500 against the sample number";
  }
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" +
         Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) +
         "\" font-family=\"sans-serif\">\n";
  svg += "<title>" + name + "</title>\n";
  svg += "<rect width=\"" + Number(width) + "\" height=\"" + Number(height) +
         "\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Number(kMargin) + "\" y=\"" + Number(kMargin + 16) + "\" font-size=\"" +
         Number(kTitleFontSize) + "\">" + shownName + "</text>\n";
  svg += "<text x=\"" + Number(kMargin) + "\" y=\"" + Number(kMargin + 34) +
         "\" font-size=\"13\" fill=\"#555555\">" + facts + "</text>\n";
  if (sheet.samples < kSampleCount) {
    svg += "<text x=\"" + Number(kMargin) + "\" y=\"" + Number(kMargin + 52) +
           "\" font-size=\"13\" fill=\"" + std::string(kNoticeColour) +
           "\">a short log: " + GroupedDecimal(static_cast<unsigned long long>(sheet.samples)) +
           " of " + GroupedDecimal(kSampleCount) + " samples, spread over the width</text>\n";
  } else if (sheet.bytes > kLogBytes) {
    svg += "<text x=\"" + Number(kMargin) + "\" y=\"" + Number(kMargin + 52) +
           "\" font-size=\"13\" fill=\"" + std::string(kNoticeColour) + "\">" +
           LengthFlag(sheet.bytes, "drawn") + "</text>\n";
  }
  for (std::size_t i = 0; i < sheet.panels.size(); ++i) {
    AppendPanel(svg, sheet, sheet.panels[i], boxes[i]);
  }
  svg += "</svg>\n";
  return svg;
}
