#include "plot_sheet.h"

#include <cstddef>
#include <string_view>

#include "grouped_decimal.h"
#include "log_layout.h"
#include "utf8_text.h"

namespace {

constexpr int kMargin = 16;
constexpr int kTitleHeight = 46;  // the name, and a line of facts under it
constexpr int kPanelsPerRow = 4;
constexpr int kPanelLeft = 34;   // room for the grid labels
constexpr int kPanelRight = 14;  // between a panel and the next
constexpr int kPanelTop = 26;    // the label and the band of marks for counts above 4,095
constexpr int kPanelBottom = 10;
constexpr int kModuleGap = 12;
constexpr int kPanelsWideMin = 2;  // room for the title
constexpr int kPanelWidth = kPanelLeft + kPlotColumns + kPanelRight;
constexpr int kPanelHeight = kPanelTop + kPlotRows + kPanelBottom;

constexpr std::string_view kEnvelopeColour = "#1f5fa8";
constexpr std::string_view kAboveColour = "#d62728";

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string Number(int value) {
  return std::to_string(value);
}

void AppendPanel(std::string& svg, const PlotPanel& panel, PlotBox box, int samples) {
  svg += "<g transform=\"translate(" + Number(box.x) + "," + Number(box.y) + ")\">\n";
  svg += "<text x=\"0\" y=\"-12\" font-size=\"12\">module " +
         Number(static_cast<int>(panel.module)) + " ch " + Number(panel.channel) + "</text>\n";
  if (panel.aboveTwelveBits > 0) {
    svg += "<text x=\"" + Number(kPlotColumns) + "\" y=\"-12\" font-size=\"10\" fill=\"" +
           std::string(kAboveColour) + "\" text-anchor=\"end\">" +
           GroupedDecimal(panel.aboveTwelveBits) + " above 4,095</text>\n";
  }
  // Columns past the end of a short log stand out as a grey area.
  const auto held = static_cast<int>(std::int64_t{samples} * kPlotColumns / kSampleCount);
  if (held < kPlotColumns) {
    svg += "<rect x=\"" + Number(held) + "\" y=\"0\" width=\"" + Number(kPlotColumns - held) +
           "\" height=\"" + Number(kPlotRows) + "\" fill=\"#eeeeee\"/>\n";
  }
  // Grid lines every 100, from count 819 x k, through the middle of their row.
  std::string grid;
  std::string labels;
  for (int k = 0; k <= 5; ++k) {
    const int row = PlotRow(static_cast<std::uint16_t>(k * kLargestCount / 5));
    grid += "M0 " + Number(row) + ".5H" + Number(kPlotColumns);
    labels += "<text x=\"-4\" y=\"" + Number(row + 3) + "\">" + Number(k * 100) + "</text>";
  }
  svg += "<path d=\"" + grid + "\" stroke=\"#dddddd\" stroke-width=\"1\"/>\n";
  svg += "<g font-size=\"9\" text-anchor=\"end\" fill=\"#555555\">" + labels + "</g>\n";
  svg += "<rect x=\"-0.5\" y=\"-0.5\" width=\"" + Number(kPlotColumns + 1) + "\" height=\"" +
         Number(kPlotRows + 1) + "\" fill=\"none\" stroke=\"#999999\" stroke-width=\"1\"/>\n";
  // Each column a vertical stroke through the middle of its pixels, from the highest count's row to
  // the lowest's, both rows included. It reaches to the previous column's last count as well, as a
  // line through the samples would: a jump at a column's edge shows as one, not as a gap.
  std::string envelope;
  std::string above;
  const CountRange* previous = nullptr;
  for (std::size_t x = 0; x < panel.columns.size(); ++x) {
    const CountRange& range = panel.columns[x];
    if (range.samples == 0) {
      previous = nullptr;
      continue;
    }
    std::uint16_t low = range.low;
    std::uint16_t high = range.high;
    if (previous != nullptr) {
      low = previous->last < low ? previous->last : low;
      high = previous->last > high ? previous->last : high;
    }
    previous = &range;
    const std::string middle = Number(static_cast<int>(x)) + ".5 ";
    envelope += "M" + middle + Number(PlotRow(high)) + "V" + Number(PlotRow(low) + 1);
    if (range.aboveTwelveBits) {
      above += "M" + middle + "-7V-1";
    }
  }
  svg += "<path d=\"" + envelope + "\" stroke=\"" + std::string(kEnvelopeColour) +
         "\" stroke-width=\"1\" fill=\"none\"/>\n";
  if (!above.empty()) {
    svg += "<path d=\"" + above + "\" stroke=\"" + std::string(kAboveColour) +
           "\" stroke-width=\"1\" fill=\"none\"/>\n";
  }
  svg += "</g>\n";
}

}  // namespace

void AddPlotPanels(PlotSheet& sheet, std::span<const std::uint8_t> log,
                   std::span<const ChannelPick> picks, std::uint16_t firstModule) {
  for (const ChannelPick& pick : picks) {
    PlotPanel panel;
    panel.module = std::uint32_t{firstModule} + static_cast<std::uint32_t>(pick.position);
    panel.channel = pick.channel;
    panel.columns =
        CountEnvelope(log, sheet.samples, pick.position, pick.channel, kSampleCount, kPlotColumns);
    panel.aboveTwelveBits =
        ComputeChannelStats(log, sheet.samples, pick.position, pick.channel).aboveTwelveBits;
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
  int top = kMargin + kTitleHeight;
  int inRow = 0;
  for (std::size_t i = 0; i < sheet.panels.size(); ++i) {
    const bool newModule = i > 0 && sheet.panels[i].module != sheet.panels[i - 1].module;
    if (i > 0 && (newModule || inRow == kPanelsPerRow)) {
      top += kPanelHeight + (newModule ? kModuleGap : 0);
      inRow = 0;
    }
    boxes.push_back({kMargin + inRow * kPanelWidth + kPanelLeft, top + kPanelTop});
    ++inRow;
  }
  return boxes;
}

std::string PlotSheetSvg(const PlotSheet& sheet) {
  const std::vector<PlotBox> boxes = PlotLayout(sheet);
  int panelsWide = kPanelsWideMin;
  for (std::size_t i = 0, inRow = 0; i < sheet.panels.size(); ++i) {
    const bool newRow =
        i > 0 && (sheet.panels[i].module != sheet.panels[i - 1].module || inRow == kPanelsPerRow);
    inRow = newRow ? 1 : inRow + 1;
    panelsWide = static_cast<int>(inRow) > panelsWide ? static_cast<int>(inRow) : panelsWide;
  }
  const int width = 2 * kMargin + panelsWide * kPanelWidth;
  const int height =
      (boxes.empty() ? kMargin + kTitleHeight : boxes.back().y - kPanelTop + kPanelHeight) +
      kMargin;
  const std::string name = Escaped(Utf8Text(sheet.name));
  const std::string start =
      sheet.start ? "start " + FormatLogStart(*sheet.start, ' ') : "start unknown";
  std::string samples =
      GroupedDecimal(sheet.samples) + (sheet.samples == 1 ? " sample" : " samples");
  if (sheet.samples < kSampleCount) {
    samples += " of " + GroupedDecimal(kSampleCount);
  }
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" +
         Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) +
         "\" font-family=\"sans-serif\">\n";
  svg += "<title>" + name + "</title>\n";
  svg += "<rect width=\"" + Number(width) + "\" height=\"" + Number(height) +
         "\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Number(kMargin) + "\" y=\"" + Number(kMargin + 16) +
         "\" font-size=\"18\">" + name + "</text>\n";
  svg += "<text x=\"" + Number(kMargin) + "\" y=\"" + Number(kMargin + 34) +
         "\" font-size=\"13\" fill=\"#555555\">" + start + ", " + samples +
         ", values 0-500 over samples 0-59,999</text>\n";
  for (std::size_t i = 0; i < sheet.panels.size(); ++i) {
    AppendPanel(svg, sheet.panels[i], boxes[i], sheet.samples);
  }
  svg += "</svg>\n";
  return svg;
}
