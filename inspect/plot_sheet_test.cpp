/*
 * Checks the sheet's drawing, its wording and its agreement with the channel statistics. The
 * drawing checks ask PlotLayout where a panel's plot area lies, render the SVG to pixels and
 * compare the colours found there with rows worked out from the counts. The wording checks search
 * the SVG text for exact pieces. Panels are either built by hand with chosen column ranges or,
 * where the path from a log's bytes matters, made by AddPlotPanels. Pixel positions are relative
 * to a PlotBox, so a layout that disagrees with the document fails the drawing checks too.
 */
#include "inspect/plot_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/log_fixture.h"
#include "tests/support/svg_render.h"
#include "text/grouped_decimal.h"

namespace {

// A panel whose every column of 250 samples holds counts `low(x)`-`high(x)`, the last one low.
PlotPanel Panel(std::uint32_t module, int channel, const std::function<std::uint16_t(int)>& low,
                const std::function<std::uint16_t(int)>& high) {
  PlotPanel panel;
  panel.module = module;
  panel.channel = channel;
  for (int x = 0; x < kPlotColumns; ++x) {
    const std::uint16_t h = high(x);
    // 250 samples in each of the 240 columns make the 60,000 of a full log. Ending on the low
    // count matters to the drawing: a spike in one column then doesn't widen the stroke of the
    // next.
    panel.columns.push_back({250, low(x), h, low(x), h > 4095 ? 1 : 0});
    // One sample per column is counted, however many of the 250 might be that high, so the total
    // agrees with the 1 or 0 stored in the column.
    panel.aboveTwelveBits += h > 4095 ? 1 : 0;
  }
  return panel;
}

// Panel leaves `constant` false even when low and high agree, so the flag and the value are set
// here by hand; the value written in the panel depends on them and not on the columns looking
// flat.
PlotPanel Flat(std::uint32_t module, int channel, std::uint16_t count) {
  PlotPanel panel = Panel(
      module, channel, [=](int) { return count; }, [=](int) { return count; });
  panel.constant = true;
  panel.constantCount = count;
  return panel;
}

std::string GroupedText(int n) {
  return GroupedDecimal(static_cast<unsigned long long>(n));
}

// Pixels are 0xRRGGBB, with nothing above the red byte. Requiring blue to exceed red by more than
// 50 leaves out white and the greys of the frame, where the two are equal, and the red limit
// leaves out strokes blended far into white.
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
  // Rows count from the top of the plot area, as PlotRow's do, so the result can be compared
  // directly with PlotRow's figures. Being a set, it also shows a gap in a stroke, which a mere
  // top and bottom would hide.
  std::set<int> rows;
  for (int y = 0; y < kPlotRows; ++y) {
    if (IsInk(image.At(box.x + x, box.y + y))) {
      rows.insert(y);
    }
  }
  return rows;
}

// Both ends are included: Span(90, 90) is one row, and a first row below the last gives an empty
// set.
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
  // For example 819 gives 119 x 3276 / 4095 = 95.2, row 95, and 4000 gives 119 x 95 / 4095 = 2.76,
  // row 3. The last two cases lie above 4,095 and must stay on row 0 instead of going negative.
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
    // Count 1,000 is row 90 and 4,000 is row 3. Column 121 is back to row 90 alone because column
    // 120 ends on its low count.
    EXPECT_EQ(InkRows(*image, boxes[0], x), x == 120 ? Span(3, 90) : Span(90, 90)) << x;
    EXPECT_EQ(InkRows(*image, boxes[1], x), Span(95, 95)) << x;
    EXPECT_EQ(InkRows(*image, boxes[2], x), Span(x % 10 == 0 ? 0 : 59, 119)) << x;
    // The first column has no previous one to join, so it shows count 0 on row 119 alone. From
    // then on each column is widened to the opposite level its neighbour ended on, and fills all
    // 120 rows.
    EXPECT_EQ(InkRows(*image, boxes[3], x), x == 0 ? Span(119, 119) : Span(0, 119)) << x;
    // The band above the frame marks exactly the columns with counts above 4,095.
    EXPECT_EQ(IsRed(image->At(boxes[2].x + x, boxes[2].y - kPlotInset - 5)), x % 10 == 0) << x;
    EXPECT_FALSE(IsRed(image->At(boxes[0].x + x, boxes[0].y - kPlotInset - 5))) << x;
  }
}

bool IsWhite(std::uint32_t pixel) {
  return pixel == 0xFFFFFFU;
}

bool IsNotice(std::uint32_t pixel) {
  // Signed values, unlike in IsInk, but the same idea: the gaps between the channels are tested,
  // not the channels themselves, since blending into white raises all three and narrows the gaps.
  // White and grey have no gap and are not counted.
  const int r = static_cast<int>(pixel >> 16);
  const int g = static_cast<int>(pixel >> 8 & 0xFFU);
  const int b = static_cast<int>(pixel & 0xFFU);
  return r > g + 40 && g > b + 40;  // orange, however the text's edges blend into white
}

// Pixels of the notice colour in the plot area at `box`.
int NoticePixels(const RgbImage& image, PlotBox box) {
  int found = 0;
  for (int y = 0; y < kPlotRows; ++y) {
    for (int x = 0; x < kPlotColumns; ++x) {
      found += IsNotice(image.At(box.x + x, box.y + y)) ? 1 : 0;
    }
  }
  return found;
}

TEST(PlotSheet, LinesAtZeroAndFiveHundredStandClearOfTheFrame) {
  PlotSheet sheet;
  sheet.name = "vemo00_20140302103951.txt";
  sheet.samples = 60000;
  // Counts 4,095 and 5,000 share the top row, so only the written value tells them apart: 5,000 x
  // 500 / 4,095 = 610.50.
  sheet.panels = {Flat(0, 0, 0), Flat(0, 1, 4095), Flat(0, 2, 5000)};
  // A channel that is not constant though its columns look flat: two counts in one column.
  sheet.panels.push_back(Panel(
      0, 3, [](int) { return 0; }, [](int) { return 1; }));
  const std::vector<PlotBox> boxes = PlotLayout(sheet);
  std::string problem;
  const std::optional<RgbImage> image = RenderSvg(PlotSheetSvg(sheet), &problem);
  ASSERT_TRUE(image) << problem;
  for (std::size_t p = 0; p < 3; ++p) {
    const PlotBox box = boxes[p];
    // Count 0 is drawn on the last row and its nearest frame line lies below it; the other two are
    // on row 0 with the frame above, hence the opposite sign of `away`.
    const int line = p == 0 ? kPlotRows - 1 : 0;
    // Between the line and the frame, on the side of the frame it is nearest, blank pixels; then
    // the frame, grey.
    const int away = p == 0 ? 1 : -1;
    for (int x = 0; x < kPlotColumns; ++x) {
      EXPECT_TRUE(IsInk(image->At(box.x + x, box.y + line))) << p << " " << x;
      // Gaps 1 to 4 must be blank; the frame itself lies kPlotInset, 5 pixels, from the line.
      for (int gap = 1; gap < kPlotInset; ++gap) {
        EXPECT_TRUE(IsWhite(image->At(box.x + x, box.y + line + away * gap))) << p << " " << x;
      }
      const std::uint32_t frame = image->At(box.x + x, box.y + line + away * kPlotInset);
      EXPECT_FALSE(IsWhite(frame) || IsInk(frame)) << p << " " << x;
    }
    // The constant's value written inside the plot area, in the colour of notices.
    EXPECT_GT(NoticePixels(*image, box), 30) << p;
  }
  // Counts 0 and 1 both fall on row 119, so this panel looks just like a constant one. The missing
  // value is what tells the reader that it isn't.
  EXPECT_EQ(NoticePixels(*image, boxes[3]), 0);
  const std::string svg = PlotSheetSvg(sheet);
  for (const char* note : {">constant 0.00 (count 0)<", ">constant 500.00 (count 4,095)<",
                           ">constant 610.50 (count 5,000)<"}) {
    EXPECT_NE(svg.find(note), std::string::npos) << note;
  }
}

// A log of `samples` whose value v of sample j is count(j, v), as the program holds it.
std::vector<std::uint8_t> LogBytes(int samples,
                                   const std::function<std::uint16_t(int, int)>& count) {
  const std::string log = MakeLog(samples, count);
  return {log.begin(), log.end()};
}

TEST(PlotSheet, AShortLogIsSpreadOverTheWidthAndSaysSo) {
  // A ramp 0-4,095 over the log's samples, however many: rendered, it rises over every column.
  for (const int samples : {100, 1000, 59999}) {
    // The three lengths cover fewer samples than columns, several samples per column, and one
    // sample short of a full log.
    SCOPED_TRACE(samples);
    const std::vector<std::uint8_t> log = LogBytes(samples, [=](int j, int v) {
      // Dividing by samples - 1 makes the last sample exactly 4,095: with 100 samples, sample 50
      // is 2,068 and sample 99 is 4,095. The other 23 values stay at 0, so a panel reading the
      // wrong channel would not rise.
      return static_cast<std::uint16_t>(v == 0 ? std::int64_t{j} * 4095 / (samples - 1) : 0);
    });
    PlotSheet sheet;
    sheet.name = "vemo00_short.txt";
    sheet.samples = samples;
    const ChannelPick pick{0, 0};
    AddPlotPanels(sheet, log, std::span(&pick, 1), 0);
    const std::string svg = PlotSheetSvg(sheet);
    EXPECT_NE(svg.find("a short log: " + GroupedText(samples) + " of 60,000 samples, spread "),
              std::string::npos);
    std::string problem;
    const std::optional<RgbImage> image = RenderSvg(svg, &problem);
    ASSERT_TRUE(image) << problem;
    const PlotBox box = PlotLayout(sheet)[0];
    // One below the last row, so that the first column passes whatever its top is. Rows shrink
    // upwards, so "not greater than the previous top" means the ramp never falls; equal tops are
    // allowed, as a sample may span several columns.
    int previousTop = kPlotRows;
    for (int x = 0; x < kPlotColumns; ++x) {
      const std::set<int> rows = InkRows(*image, box, x);
      ASSERT_FALSE(rows.empty()) << x;
      EXPECT_LE(*rows.begin(), previousTop) << x;
      previousTop = *rows.begin();
    }
    // The ramp must also start and end at the edges: a flat line would pass the loop above.
    EXPECT_GE(*InkRows(*image, box, 0).rbegin(), kPlotRows - 3);
    EXPECT_LE(previousTop, 2);
  }
}

TEST(PlotSheet, APanelsFiguresAreInfos) {
  // The panel's counts above 4,095 and its constant come from its one pass, and say what info's
  // figures say.
  const std::function<std::uint16_t(int, int)> logs[] = {
      [](int j, int v) {
        // Value 5 is 500 but for a single 501 at sample 777, so it is constant in the logs of 1
        // and 100 samples and not in the full one. The next log straddles the 4,095 limit by one
        // count. In the third, the unsigned factor keeps 59,999 x 40,503 = 2,430,139,497 from
        // overflowing a signed int.
        return static_cast<std::uint16_t>(v * 100 + (j == 777 && v == 5 ? 1 : 0));
      },
      [](int j, int v) { return static_cast<std::uint16_t>(j % 7 == 0 && v == 3 ? 4096 : 4095); },
      [](int j, int v) { return static_cast<std::uint16_t>(v == 9 ? 65535 : j * 40503U % 5000); },
      [](int, int) { return std::uint16_t{0}; },
  };
  for (const int samples : {1, 100, 60000}) {
    for (const auto& count : logs) {
      const std::vector<std::uint8_t> log = LogBytes(samples, count);
      PlotSheet sheet;
      sheet.samples = samples;
      std::vector<ChannelPick> picks;
      picks.reserve(24);
      for (int v = 0; v < 24; ++v) {
        // Value 17, for example, is channel 5 of the second module, at position 1.
        picks.push_back({v / 12, v % 12});
      }
      AddPlotPanels(sheet, log, picks, 0);
      ASSERT_EQ(sheet.panels.size(), picks.size());
      for (std::size_t i = 0; i < picks.size(); ++i) {
        const ChannelStats stats =
            ComputeChannelStats(log, samples, picks[i].position, picks[i].channel);
        const PlotPanel& panel = sheet.panels[i];
        // Even a log of one sample yields the full number of columns.
        EXPECT_EQ(panel.columns.size(), static_cast<std::size_t>(kPlotColumns));
        EXPECT_EQ(panel.aboveTwelveBits, stats.aboveTwelveBits) << samples << " " << i;
        EXPECT_EQ(panel.constant, stats.constant) << samples << " " << i;
        // The smallest count equals the constant only when all samples agree; otherwise
        // constantCount has nothing to be compared with.
        if (stats.constant) {
          EXPECT_EQ(panel.constantCount, stats.minCount) << samples << " " << i;
        }
      }
    }
  }
}

TEST(PlotSheet, TheXAxisInSamplesOrSeconds) {
  struct Case {
    double length;
    double least;
    double step;
  };
  const Case steps[] = {{60000, 1, 20000}, {1000, 1, 200}, {100, 1, 20},    {1, 1, 1},
                        {7, 1, 2},         {60, 0, 20},    {0.06, 0, 0.02}, {2.5, 0, 0.5}};
  // Each expected step is the smallest 1, 2 or 5 times a power of ten that gives at most five
  // steps: 60,000 takes 20,000, since 10,000 would give six. `least` matters for a length of 1,
  // where 0.2 would label fractions of a sample.
  for (const Case& c : steps) {
    EXPECT_DOUBLE_EQ(AxisStep(c.length, c.least), c.step) << c.length;
  }
  PlotSheet sheet;
  sheet.name = "vemo00_20140302103951.txt";
  sheet.start = LogStart{2014, 3, 2, 10, 39, 51};
  sheet.samples = 60000;
  sheet.panels = {Flat(0, 0, 100)};
  std::string svg = PlotSheetSvg(sheet);
  for (const char* label : {">0<", ">20,000<", ">40,000<", ">60,000<", "against the sample"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find("a short log"), std::string::npos);
  // A longer log draws the full log's samples, and says how many it holds.
  const struct {
    std::uint64_t bytes;
    const char* note;
  } lengths[] = {{2880000, nullptr}, {2937600, "long: 61,200 samples, 60,000 drawn"}};
  for (const auto& length : lengths) {
    // At 48 bytes a sample, 2,880,000 bytes are exactly 60,000 samples and need no note, while
    // 2,937,600 are 61,200.
    sheet.bytes = length.bytes;
    const std::string noted = PlotSheetSvg(sheet);
    EXPECT_EQ(noted.find("long:") != std::string::npos, length.note != nullptr) << length.bytes;
    if (length.note != nullptr) {
      EXPECT_NE(noted.find(length.note), std::string::npos);
    }
  }
  // 60,000 samples at 2,500 per second last 24 s, which takes a step of 5. The labels in samples
  // must then be gone, as checked at the end.
  sheet.rate = 2500;
  svg = PlotSheetSvg(sheet);
  for (const char* label :
       {">0<", ">5<", ">10<", ">20<", "start 2014-03-02 10:39:51, 60,000 samples at 2500 Hz (24 s)",
        "against seconds from the start"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find(">20,000<"), std::string::npos);
}

TEST(PlotSheet, TheTitleGivesTheRateAndTheLengthAsTheyAre) {
  struct Case {
    int samples;
    double rate;
    const char* facts;
  };
  const Case cases[] = {
      {60000, 2500, "60,000 samples at 2500 Hz (24 s)"},
      {60000, 7, "60,000 samples at 7 Hz (8571.429 s)"},
      {1, 1000, "1 sample at 1000 Hz (0.001 s)"},
      // Shorter than a millisecond: three figures, not 0 s.
      {1, 10000, "1 sample at 10000 Hz (0.0001 s)"},
      {3, 20000, "3 samples at 20000 Hz (0.00015 s)"},
      {60000, 123456789, "60,000 samples at 123456789 Hz (0.000486 s)"},
      {1000, 44100.5, "1,000 samples at 44100.5 Hz (0.0227 s)"},
  };
  for (const Case& c : cases) {
    PlotSheet sheet;
    sheet.name = "vemo00_20140302103951.txt";
    sheet.samples = c.samples;
    sheet.rate = c.rate;
    sheet.panels = {Flat(0, 0, 100)};
    const std::string svg = PlotSheetSvg(sheet);
    // The text on both sides of the facts pins them down: a longer number before "1 sample" or
    // anything more after the duration would not match.
    EXPECT_NE(svg.find(std::string("start unknown, ") + c.facts + ", values 0-500"),
              std::string::npos)
        << c.facts;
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
  // With twelve channels a module, rows of four end just where the module does, so this part can't
  // show that a new module forces a new row; the smaller sheet below does.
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
  // The first row still has room for two panels, yet module 8 must start below it, at the left
  // edge.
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
  // The lone byte E9 is not valid UTF-8 and the newline is a control character; each becomes
  // U+FFFD, the three bytes EF BF BD.
  const std::string shown = "vemo00_&lt;b&gt;&amp;&quot;&#39;\xEF\xBF\xBD\xEF\xBF\xBD.txt";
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

// Returns where the ink of `svg`'s title row ends, rendered on a canvas three times its width so
// that text past the sheet's right edge shows; `width` is the sheet's own width.
int TitleInkEnd(const std::string& svg, int& width) {
  // Relies on the document's first width attribute being the sheet's own, written as a whole
  // number; the 7 skips `width="`, and stoi stops at the closing quote.
  const std::size_t at = svg.find("width=\"");
  width = std::stoi(svg.substr(at + 7));
  std::string wide = svg;
  const std::string widthText = "width=\"" + std::to_string(width) + "\"";
  wide.replace(wide.find(widthText), widthText.size(),
               "width=\"" + std::to_string(3 * width) + "\"");
  const std::string box = "viewBox=\"0 0 " + std::to_string(width) + " ";
  // The viewBox grows by the same factor as the width, so that one unit stays one pixel and the
  // result can be compared with `width`. Widening only one of them would change the scale.
  wide.replace(wide.find(box), box.size(), "viewBox=\"0 0 " + std::to_string(3 * width) + " ");
  // The white background is the sheet's own width: past it the canvas is white too.
  std::string problem;
  const std::optional<RgbImage> image = RenderSvg(wide, &problem);
  // A fatal assertion can't be used in a function that returns a value, so after a failed
  // rendering the loop's own test of `image` keeps it from being read, and 0 is returned.
  EXPECT_TRUE(image) << problem;
  int end = 0;
  for (int y = 0; image && y < 40; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (image->At(x, y) != 0xFFFFFF) {
        // One past the last pixel that isn't white within the top 40 rows.
        end = std::max(end, x + 1);
      }
    }
  }
  return end;
}

TEST(PlotSheet, ANameTooLongForTheTitleIsCutShortWithAnEllipsisAndWholeInItsTitle) {
  struct Case {
    const char* label;
    std::string name;
    std::size_t panels;
    bool cut;
  };
  std::string letters;
  while (letters.size() < 200) {
    letters += "vemo00_20140302103951_abcdefghij";
  }
  // With ".txt" added the name is exactly 200 characters long.
  letters.resize(196);
  const Case cases[] = {
      {"a usual name", "vemo00_20140302103951.txt", 1, false},
      {"200 characters", letters + ".txt", 1, true},
      {"200 characters, a wide sheet", letters + ".txt", 4, true},
      {"wide letters", std::string(60, 'W'), 1, true},
      {"not Latin", std::string(std::size_t{40} * 3, '\0'), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PlotSheet sheet;
    sheet.name = c.name;
    // The name of zero bytes only marks this case; it is replaced by 40 characters of three bytes
    // each, for which a width judged by bytes and one judged by characters differ.
    if (c.name[0] == '\0') {
      sheet.name.clear();
      for (int i = 0; i < 40; ++i) {
        sheet.name += "\xE6\xBC\xA2";  // U+6F22
      }
    }
    sheet.samples = 60000;
    for (std::size_t i = 0; i < c.panels; ++i) {
      sheet.panels.push_back(Flat(0, static_cast<int>(i), 100));
    }
    const std::string svg = PlotSheetSvg(sheet);
    EXPECT_EQ(XmlProblems(svg), "");
    EXPECT_NE(svg.find("<title>" + sheet.name + "</title>"), std::string::npos);
    const std::size_t shown = svg.find("font-size=\"18\">");
    ASSERT_NE(shown, std::string::npos);
    // 15 is the length of the text searched for, so the title starts right after its tag.
    const std::string title = svg.substr(shown + 15, svg.find("</text>", shown) - shown - 15);
    if (c.cut) {
      EXPECT_TRUE(title.ends_with("\xE2\x80\xA6")) << title;
      // The ellipsis takes three bytes; what precedes it must be an unchanged beginning of the
      // name. Comparing bytes works because none of these names holds a character that XML
      // escapes.
      EXPECT_EQ(sheet.name.substr(0, title.size() - 3), title.substr(0, title.size() - 3));
      // Keeps the cut from being needlessly short: more than 20 bytes of the name must remain,
      // which is at least 7 of the three-byte characters.
      EXPECT_GT(title.size(), 3U + 20U) << title;
    } else {
      EXPECT_EQ(title, sheet.name);
    }
    int width = 0;
    const int inkEnd = TitleInkEnd(svg, width);
    EXPECT_LE(inkEnd, width - 8) << "the title runs to " << inkEnd << " of " << width;
  }
}

TEST(PlotSheet, TwentyFourBusyPanelsStayWithinAFewHundredKilobytes) {
  PlotSheet sheet;
  sheet.name = "vemo00_20140302103951.txt";
  sheet.samples = 60000;
  for (int v = 0; v < 24; ++v) {
    // Full-height strokes and a mark above each column make the panels busy. The limit of 307,200
    // bytes over 24 x 240 = 5,760 columns leaves about 53 bytes a column, labels and grid
    // included.
    sheet.panels.push_back(Panel(
        static_cast<std::uint32_t>(v / 12), v % 12, [](int) { return 0; },
        [](int) { return 65535; }));
  }
  const std::string svg = PlotSheetSvg(sheet);
  EXPECT_LT(svg.size(), 300U * 1024) << svg.size();
  EXPECT_EQ(XmlProblems(svg), "");
}

}  // namespace
