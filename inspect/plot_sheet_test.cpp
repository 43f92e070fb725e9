#include "plot_sheet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "svg_render.h"

namespace {

// A panel whose every column of 250 samples holds counts `low(x)`-`high(x)`, the last one low.
PlotPanel Panel(std::uint32_t module, int channel, const std::function<std::uint16_t(int)>& low,
                const std::function<std::uint16_t(int)>& high) {
  PlotPanel panel;
  panel.module = module;
  panel.channel = channel;
  for (int x = 0; x < kPlotColumns; ++x) {
    const std::uint16_t h = high(x);
    panel.columns.push_back({250, low(x), h, low(x), h > 4095});
    panel.aboveTwelveBits += h > 4095 ? 1 : 0;
  }
  return panel;
}

PlotPanel Flat(std::uint32_t module, int channel, std::uint16_t count) {
  return Panel(
      module, channel, [=](int) { return count; }, [=](int) { return count; });
}

bool IsInk(std::uint32_t pixel) {
  const unsigned r = pixel >> 16;
  const unsigned b = pixel & 0xFFU;
  return r < 128 && b > r + 50;
}

bool IsRed(std::uint32_t pixel) {
  const unsigned r = pixel >> 16;
  const unsigned g = pixel >> 8 & 0xFFU;
  return r > 150 && g < 100;
}

// The rows of column `x` of a plot area that hold ink.
std::set<int> InkRows(const RgbImage& image, PlotBox box, int x) {
  std::set<int> rows;
  for (int y = 0; y < kPlotRows; ++y) {
    if (IsInk(image.At(box.x + x, box.y + y))) {
      rows.insert(y);
    }
  }
  return rows;
}

std::set<int> Span(int first, int last) {
  std::set<int> rows;
  for (int y = first; y <= last; ++y) {
    rows.insert(y);
  }
  return rows;
}

TEST(PlotRow, ZeroAtTheBottomFiveHundredAtTheTop) {
  // Row = round(119 x (4095 - count) / 4095), worked by hand.
  const std::pair<int, int> cases[] = {{0, 119},  {1, 119},  {819, 95}, {1000, 90}, {2048, 59},
                                       {4000, 3}, {4095, 0}, {4096, 0}, {65535, 0}};
  for (const auto& [count, row] : cases) {
    EXPECT_EQ(PlotRow(static_cast<std::uint16_t>(count)), row) << count;
  }
}

TEST(PlotSheet, RenderedTheSpikeShowsAndTheConstantIsFlat) {
  PlotSheet sheet;
  sheet.name = "vemo00_20140302103951.txt";
  sheet.samples = 60000;
  // A single sample at 4,000 in column 120 over 1,000 elsewhere; a constant 100.00; a channel
  // that leaves 12 bits in every tenth column.
  sheet.panels.push_back(Panel(
      0, 0, [](int) { return 1000; }, [](int x) { return x == 120 ? 4000 : 1000; }));
  sheet.panels.push_back(Flat(0, 6, 819));
  sheet.panels.push_back(Panel(
      0, 9, [](int) { return 0; }, [](int x) { return x % 10 == 0 ? 5000 : 2048; }));
  // A square wave whose edges fall on the columns' edges: the strokes join the two levels.
  const auto square = [](int x) { return static_cast<std::uint16_t>(x % 2 == 0 ? 0 : 4095); };
  sheet.panels.push_back(Panel(1, 4, square, square));
  const std::vector<PlotBox> boxes = PlotLayout(sheet);
  std::string problem;
  const std::optional<RgbImage> image = RenderSvg(PlotSheetSvg(sheet), &problem);
  ASSERT_TRUE(image) << problem;
  for (int x = 0; x < kPlotColumns; ++x) {
    EXPECT_EQ(InkRows(*image, boxes[0], x), x == 120 ? Span(3, 90) : Span(90, 90)) << x;
    EXPECT_EQ(InkRows(*image, boxes[1], x), Span(95, 95)) << x;
    EXPECT_EQ(InkRows(*image, boxes[2], x), Span(x % 10 == 0 ? 0 : 59, 119)) << x;
    EXPECT_EQ(InkRows(*image, boxes[3], x), x == 0 ? Span(119, 119) : Span(0, 119)) << x;
    // The band above the plot area marks exactly the columns with counts above 4,095.
    EXPECT_EQ(IsRed(image->At(boxes[2].x + x, boxes[2].y - 3)), x % 10 == 0) << x;
    EXPECT_FALSE(IsRed(image->At(boxes[0].x + x, boxes[0].y - 3))) << x;
  }
}

TEST(PlotSheet, ColumnsPastTheEndOfAShortLogHoldNoInk) {
  PlotSheet sheet;
  sheet.name = "vemo00_short.txt";
  sheet.samples = 1000;  // columns 0-3
  PlotPanel panel = Flat(1, 2, 2048);
  for (int x = 4; x < kPlotColumns; ++x) {
    panel.columns[static_cast<std::size_t>(x)] = {};
  }
  sheet.panels.push_back(panel);
  std::string problem;
  const std::optional<RgbImage> image = RenderSvg(PlotSheetSvg(sheet), &problem);
  ASSERT_TRUE(image) << problem;
  const PlotBox box = PlotLayout(sheet)[0];
  for (int x = 0; x < kPlotColumns; ++x) {
    EXPECT_EQ(InkRows(*image, box, x), x < 4 ? Span(59, 59) : std::set<int>()) << x;
  }
}

TEST(PlotSheet, PanelsByModuleInRowsOfFour) {
  PlotSheet sheet;
  for (int position = 0; position < 2; ++position) {
    for (int channel = 0; channel < 12; ++channel) {
      sheet.panels.push_back(Flat(static_cast<std::uint32_t>(7 + position), channel, 0));
    }
  }
  const std::vector<PlotBox> all = PlotLayout(sheet);
  ASSERT_EQ(all.size(), 24U);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Channels 0-3, 4-7, 8-11 of each module in a row each, the second module below the first.
    EXPECT_EQ(all[i].x, all[i % 4].x) << i;
    EXPECT_EQ(all[i].y, all[i - i % 4].y) << i;
    if (i % 4 == 0 && i > 0) {
      EXPECT_GE(all[i].y, all[i - 4].y + kPlotRows + 20) << i;
    }
    if (i % 4 != 0) {
      EXPECT_GE(all[i].x, all[i - 1].x + kPlotColumns + 20) << i;
    }
  }
  // A module's first chosen channel starts a row of its own.
  PlotSheet some;
  some.panels = {Flat(7, 1, 0), Flat(7, 2, 0), Flat(8, 5, 0)};
  const std::vector<PlotBox> boxes = PlotLayout(some);
  EXPECT_EQ(boxes[2].x, boxes[0].x);
  EXPECT_GT(boxes[2].y, boxes[1].y);
}

TEST(PlotSheet, ASelfContainedDocumentWithTheNameEscaped) {
  PlotSheet sheet;
  sheet.name = "vemo00_<b>&\"'\xE9\n.txt";
  sheet.start = LogStart{2014, 3, 2, 10, 39, 51};
  sheet.samples = 60000;
  sheet.panels.push_back(Flat(0, 3, 100));
  const std::string svg = PlotSheetSvg(sheet);
  EXPECT_EQ(XmlProblems(svg), "");
  const std::string shown = "vemo00_&lt;b&gt;&amp;&quot;&apos;\xEF\xBF\xBD\xEF\xBF\xBD.txt";
  EXPECT_NE(svg.find("<title>" + shown + "</title>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">" + shown + "</text>"), std::string::npos);
  EXPECT_NE(svg.find("start 2014-03-02 10:39:51"), std::string::npos);
  EXPECT_NE(svg.find(">module 0 ch 3<"), std::string::npos);
  for (const char* outside : {"<script", "href", "url(", "@import", "<image", "<foreignObject"}) {
    EXPECT_EQ(svg.find(outside), std::string::npos) << outside;
  }
  sheet.start.reset();
  EXPECT_NE(PlotSheetSvg(sheet).find("start unknown"), std::string::npos);
}

TEST(PlotSheet, TwentyFourBusyPanelsStayWithinAFewHundredKilobytes) {
  PlotSheet sheet;
  sheet.name = "vemo00_20140302103951.txt";
  sheet.samples = 60000;
  for (int v = 0; v < 24; ++v) {
    sheet.panels.push_back(Panel(
        static_cast<std::uint32_t>(v / 12), v % 12, [](int) { return 0; },
        [](int) { return 65535; }));
  }
  const std::string svg = PlotSheetSvg(sheet);
  EXPECT_LT(svg.size(), 300U * 1024) << svg.size();
  EXPECT_EQ(XmlProblems(svg), "");
}

}  // namespace
