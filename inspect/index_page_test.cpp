#include "inspect/index_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/chromium_page.h"
#include "tests/support/program_run.h"

namespace {

PlotPanel Flat(std::uint32_t module, int channel, std::uint16_t count) {
  PlotPanel panel;
  panel.module = module;
  panel.channel = channel;
  panel.columns.assign(kPlotColumns, CountRange{250, count, count, count, 0});
  panel.constant = true;
  panel.constantCount = count;
  return panel;
}

// A panel of a ramp, with `above` samples above 4,095 at its start.
PlotPanel Ramp(std::uint32_t module, int channel, int above) {
  PlotPanel panel;
  panel.module = module;
  panel.channel = channel;
  for (int x = 0; x < kPlotColumns; ++x) {
    const auto low = static_cast<std::uint16_t>(x * 17);
    const auto high = static_cast<std::uint16_t>(x == 0 && above > 0 ? 5000 : low + 16);
    panel.columns.push_back({250, low, high, high, x == 0 ? above : 0});
  }
  panel.aboveTwelveBits = above;
  return panel;
}

PlotSheet Sheet(const std::string& name, int samples, std::vector<PlotPanel> panels) {
  PlotSheet sheet;
  sheet.name = name;
  sheet.start = LogStartFromName(TezString(name.begin(), name.end()));
  sheet.samples = samples;
  sheet.panels = std::move(panels);
  return sheet;
}

struct Folder {
  std::vector<PlotSheet> sheets;
  std::vector<IndexRow> rows;
};

// Five logs: one of each flag, one with none, one whose names need escaping.
Folder SmallFolder() {
  Folder folder;
  folder.sheets = {
      Sheet("vemo00_20140302103951.txt", 60000, {Ramp(0, 0, 0), Ramp(0, 1, 0)}),
      Sheet("vemo01_20140302110000.txt", 60000, {Flat(1, 0, 0), Ramp(1, 1, 0), Flat(2, 6, 819)}),
      Sheet("vemo02_20140302120000.txt", 60000, {Ramp(2, 0, 60), Ramp(2, 1, 1)}),
      Sheet("vemo03_short.txt", 1000, {Ramp(3, 0, 0)}),
      Sheet("vemo 04 <b>&\"'#?%\xE9.txt", 60000, {Ramp(4, 0, 0)}),
  };
  const std::string sheetNames[] = {"vemo00_20140302103951.svg", "vemo01_20140302110000.svg",
                                    "vemo02_20140302120000.svg", "vemo03_short.svg",
                                    "vemo 04 <b>&\"'#?%\xE9.svg"};
  for (std::size_t i = 0; i < folder.sheets.size(); ++i) {
    const std::uint64_t bytes = folder.sheets[i].samples == 60000 ? 2880000 : 48000;
    folder.rows.push_back(
        IndexRowOf("logs/" + folder.sheets[i].name, bytes, folder.sheets[i], sheetNames[i]));
  }
  folder.rows.push_back(
      FailedIndexRow("logs/vemo05_<i>.txt", "its size is 47 bytes, less than one sample"));
  return folder;
}

const char* const kNamesShown[] = {"logs/vemo00_20140302103951.txt",
                                   "logs/vemo01_20140302110000.txt",
                                   "logs/vemo02_20140302120000.txt",
                                   "logs/vemo03_short.txt",
                                   "logs/vemo 04 &lt;b&gt;&amp;&quot;&#39;#?%\xEF\xBF\xBD.txt",
                                   "logs/vemo05_&lt;i&gt;.txt"};

const char* const kFlagsShown[] = {
    "constant: module 1 ch 0 at 0.00, module 2 ch 6 at 100.00",
    "counts above 4,095: module 2 ch 0 (60 samples), module 2 ch 1 (1 sample)",
    "incomplete: 48,000 bytes, not 2,880,000",
    "failed: its size is 47 bytes, less than one sample",
    "start 2014-03-02 11:00:00",
    "start unknown",
    "2,880,000 bytes, 60,000 samples, complete",
    "48,000 bytes, 1,000 samples, incomplete",
    "no flags",
    "all (6)",
    "constant channels (1)",
    "counts above 4,095 (1)",
    "incomplete (1)",
    "failed (1)",
};

TEST(IndexPage, ARowALogWithItsFlagsAndNamesEscaped) {
  const Folder folder = SmallFolder();
  const std::string html = IndexPageHtml(folder.rows);
  for (const char* name : kNamesShown) {
    EXPECT_NE(html.find("<h2>" + std::string(name) + "</h2>"), std::string::npos) << name;
  }
  for (const char* flag : kFlagsShown) {
    EXPECT_NE(html.find(flag), std::string::npos) << flag;
  }
  // The rows' classes, which the filters select on.
  for (const char* classes :
       {"\"log\"", "\"log constant\"", "\"log above\"", "\"log incomplete\"", "\"log failed\""}) {
    EXPECT_NE(html.find("<section class=" + std::string(classes) + ">"), std::string::npos)
        << classes;
  }
  // Every byte of a sheet's name that could end or redirect its URL is escaped.
  EXPECT_NE(html.find("<a href=\"vemo%2004%20%3Cb%3E%26%22%27%23%3F%25%E9.svg\"><img "
                      "src=\"vemo%2004%20%3Cb%3E%26%22%27%23%3F%25%E9.svg\""),
            std::string::npos);
  for (const char* outside : {"<script", "<link", "://", "url(", "@import", "<iframe", "<object"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(html.find("content=\"default-src 'none'; img-src 'self';"), std::string::npos);
  EXPECT_NE(html.find("name=\"viewport\" content=\"width=device-width"), std::string::npos);
  EXPECT_NE(IndexPageHtml({}).find("<h1>0 logs</h1>"), std::string::npos);
}

// The envelopes' blue, however thin a scaled sheet draws them; no text of the page is blue.
bool IsInk(std::uint32_t pixel) {
  const unsigned r = pixel >> 16;
  const unsigned g = pixel >> 8 & 0xFFU;
  const unsigned b = pixel & 0xFFU;
  return b > r + 40 && b >= g;
}

struct Pixels {
  int ink = 0;
  int notWhite = 0;
};

Pixels Count(const RgbImage& image) {
  Pixels pixels;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t pixel = image.At(x, y);
      pixels.ink += IsInk(pixel) ? 1 : 0;
      pixels.notWhite += pixel != 0xFFFFFFU ? 1 : 0;
    }
  }
  return pixels;
}

// The values of every `attribute`="..." in `dom`.
std::vector<std::string> AttributeValues(const std::string& dom, const std::string& attribute) {
  std::vector<std::string> values;
  const std::string start = " " + attribute + "=\"";
  for (std::size_t at = dom.find(start); at != std::string::npos; at = dom.find(start, at + 1)) {
    const std::size_t begin = at + start.size();
    values.push_back(dom.substr(begin, dom.find('"', begin) - begin));
  }
  return values;
}

// Chromium writes text back with only & < > escaped.
std::string AsChromiumWritesIt(std::string text) {
  for (const auto& [reference, character] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}}) {
    for (std::size_t at = text.find(reference); at != std::string::npos;
         at = text.find(reference)) {
      text.replace(at, std::string_view(reference).size(), character);
    }
  }
  return text;
}

std::string PercentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

TEST(IndexPage, InChromiumEveryLogAndFlagShowsAndNothingOutsideIsAskedFor) {
  if (!ChromiumFound()) {
    if (ChromiumMissingMaySkip()) {
      GTEST_SKIP() << "chromium is not installed";
    }
    FAIL() << "chromium is not installed (apt-get install chromium)";
  }
  const ScratchDirectory dir;
  const Folder folder = SmallFolder();
  const std::filesystem::path page = dir.path / "sheets" / "index.html";
  for (std::size_t i = 0; i < folder.sheets.size(); ++i) {
    Put(dir.path / "sheets" / folder.rows[i].sheet, PlotSheetSvg(folder.sheets[i]));
  }
  const std::string html = IndexPageHtml(folder.rows);
  Put(page, html);
  // A wide window and a phone's.
  for (const int width : {1280, 390}) {
    SCOPED_TRACE(width);
    std::string problem;
    const std::optional<PageView> view = OpenInChromium(page, width, 844, dir.path, &problem);
    ASSERT_TRUE(view) << problem;
    for (const char* name : kNamesShown) {
      EXPECT_NE(view->dom.find(AsChromiumWritesIt(name)), std::string::npos) << name;
    }
    for (const char* flag : kFlagsShown) {
      EXPECT_NE(view->dom.find(flag), std::string::npos) << flag;
    }
    // The page logs nothing, a refusal of its Content-Security-Policy least of all; and what it
    // refers to is the sheets beside it.
    EXPECT_EQ(view->console, "");
    for (const char* attribute : {"src", "href", "srcset", "action", "data"}) {
      for (const std::string& url : AttributeValues(view->dom, attribute)) {
        EXPECT_EQ(url.find_first_of(":/\\"), std::string::npos) << url;
        EXPECT_TRUE(std::filesystem::is_regular_file(page.parent_path() / PercentDecoded(url)))
            << url;
      }
    }
    EXPECT_EQ(AttributeValues(view->dom, "src").size(), 5U);
    const Pixels pixels = Count(view->screenshot);
    EXPECT_EQ(view->screenshot.width, width);
    // Text and the sheets' envelopes, drawn.
    EXPECT_GT(pixels.notWhite, view->screenshot.width * view->screenshot.height / 50);
    EXPECT_GT(pixels.ink, 300);
  }
  // The filters with no script: the page as it opens with "failed" chosen shows no sheet, with
  // "constant channels" chosen the one sheet of that log.
  for (const auto& [flag, sheetsShown] : {std::pair{"failed", false}, {"constant", true}}) {
    std::string chosen = html;
    chosen.replace(chosen.find(" id=\"show-all\" checked>"), 23, " id=\"show-all\">");
    const std::string pick = " id=\"show-" + std::string(flag) + "\">";
    chosen.replace(chosen.find(pick), pick.size(),
                   " id=\"show-" + std::string(flag) + "\" checked>");
    Put(page, chosen);
    std::string problem;
    const std::optional<PageView> view = OpenInChromium(page, 1280, 844, dir.path, &problem);
    ASSERT_TRUE(view) << problem;
    EXPECT_EQ(Count(view->screenshot).ink > 300, sheetsShown) << flag;
  }
}

}  // namespace
