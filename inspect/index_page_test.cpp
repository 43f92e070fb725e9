#include "inspect/index_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/chromium_page.h"
#include "tests/support/program_run.h"

namespace {

// A panel whose columns all hold the one count. `constant` and `constantCount` are set by hand
// because IndexRowOf reads them and does not look at the columns.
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
  // Each column starts one above the end of the last, 0 to 16, then 17 to 33, so the ramp has no
  // gaps. With `above` set, the first column reaches 5000 instead, past the 4,095 limit.
  for (int x = 0; x < kPlotColumns; ++x) {
    const auto low = static_cast<std::uint16_t>(x * 17);
    const auto high = static_cast<std::uint16_t>(x == 0 && above > 0 ? 5000 : low + 16);
    panel.columns.push_back({250, low, high, high, x == 0 ? above : 0});
  }
  // The row's flag comes from this total, so it must agree with the number given to the first
  // column.
  panel.aboveTwelveBits = above;
  return panel;
}

// The start time is read from the name, so a name without one, such as vemo03_short.txt, gives the
// "start unknown" that the tests expect.
PlotSheet Sheet(const std::string& name, int samples, std::vector<PlotPanel> panels) {
  PlotSheet sheet;
  sheet.name = name;
  sheet.start = LogStartFromName(TezString(name.begin(), name.end()));
  sheet.samples = samples;
  sheet.panels = std::move(panels);
  return sheet;
}

// What the page judges a log by, from its sheet's panels.
LogChannels ChannelsOf(const PlotSheet& sheet, int device, bool full) {
  LogChannels channels;
  channels.device = device;
  channels.full = full;
  for (const PlotPanel& panel : sheet.panels) {
    channels.channels.push_back({panel.module, panel.channel, panel.constant, panel.constantCount,
                                 panel.aboveTwelveBits, std::nullopt});
  }
  return channels;
}

// rows[i] belongs to sheets[i]; `rows` has one more at its end, the failed log, which has no
// sheet.
struct Folder {
  std::vector<PlotSheet> sheets;
  std::vector<IndexRow> rows;
};

// Device 1's three logs, one with a channel gone dead and all with an unused channel; a device of
// one log with counts above 4,095; a short and a long log of a third device on another day; a name
// that needs escaping and names no device; and a log that failed.
Folder SmallFolder() {
  Folder folder;
  struct Log {
    PlotSheet sheet;
    std::string sheetName;
    std::uint64_t bytes;
    int device;
  };
  const std::string odd = "vemo 04 <b>&\"'#?%\xE9";
  const Log logs[] = {
      {Sheet("vemo01_20140302103951.txt", 60000, {Ramp(1, 0, 0), Flat(1, 6, 819)}),
       "vemo01_20140302103951.svg", 2880000, 1},
      {Sheet("vemo01_20140302110000.txt", 60000, {Flat(1, 0, 0), Flat(1, 6, 819)}),
       "vemo01_20140302110000.svg", 2880000, 1},
      {Sheet("vemo01_20140302120000.txt", 60000, {Ramp(1, 0, 0), Flat(1, 6, 819)}),
       "vemo01_20140302120000.svg", 2880000, 1},
      {Sheet("vemo02_20140302120000.txt", 60000, {Ramp(2, 0, 60), Flat(2, 6, 819)}),
       "vemo02_20140302120000.svg", 2880000, 2},
      {Sheet("vemo03_20140303090000.txt", 1000, {Ramp(3, 0, 0)}), "vemo03_20140303090000.svg",
       48000, 3},
      {Sheet("vemo03_20140303100000.txt", 60000, {Ramp(3, 0, 0)}), "vemo03_20140303100000.svg",
       2937600, 3},
      {Sheet(odd + ".txt", 60000, {Ramp(0, 0, 0)}), odd + ".svg", 2880000, -1},
  };
  for (const Log& log : logs) {
    PlotSheet sheet = log.sheet;
    sheet.bytes = log.bytes;
    folder.sheets.push_back(sheet);
    folder.rows.push_back(IndexRowOf("logs/" + sheet.name, sheet, log.sheetName,
                                     ChannelsOf(sheet, log.device, sheet.samples == 60000)));
  }
  folder.rows.push_back(FailedIndexRow("logs/vemo05_<i>.txt", 5, std::nullopt,
                                       "its size is 47 bytes, less than one sample"));
  return folder;
}

const char* const kNamesShown[] = {"logs/vemo01_20140302103951.txt",
                                   "logs/vemo01_20140302110000.txt",
                                   "logs/vemo01_20140302120000.txt",
                                   "logs/vemo02_20140302120000.txt",
                                   "logs/vemo03_20140303090000.txt",
                                   "logs/vemo03_20140303100000.txt",
                                   "logs/vemo 04 &lt;b&gt;&amp;&quot;&#39;#?%\xEF\xBF\xBD.txt",
                                   "logs/vemo05_&lt;i&gt;.txt"};

// The page's texts in the order it shows them: the flagged logs by device and day, then every log.
const char* const kTextsInOrder[] = {
    "<h1>8 logs, 5 with flags</h1>",
    "<h2>Logs with flags</h2>",
    "<h3>device 01</h3>",
    "<h4>2014-03-02</h4>",
    ">logs/vemo01_20140302110000.txt</a> <span class=\"at\">11:00:00</span>",
    "module 1 ch 0: went constant at 0.00",
    "<h3>device 02</h3>",
    ">logs/vemo02_20140302120000.txt</a>",
    "module 2 ch 0: counts above 4,095 (60 samples)",
    "<h3>device 03</h3>",
    "<h4>2014-03-03</h4>",
    ">logs/vemo03_20140303090000.txt</a>",
    "short: 1,000 of 60,000 samples",
    ">logs/vemo03_20140303100000.txt</a>",
    "long: 61,200 samples, 60,000 drawn",
    "<h3>device 05</h3>",
    "<h4>day unknown</h4>",
    "logs/vemo05_&lt;i&gt;.txt<ul><li class=\"fault\">failed: its size is 47 bytes",
    "<h2>All logs</h2>",
    "<summary>device 01: 3 logs, 1 with flags</summary>",
    "baseline of 3 full logs; constant as expected: module 1 ch 6 at 100.00",
    (">logs/vemo01_20140302103951.txt</a> <span class=\"at\">10:39:51</span> <span "
     "class=\"ok\">no flags</span>"),
    (">logs/vemo01_20140302110000.txt</a> <span class=\"at\">11:00:00</span> <span "
     "class=\"fault\">1 flag</span>"),
    "<summary>device 02: 1 log, 1 with flags</summary>",
    "1 full log: too few for a baseline (3 needed)",
    "<span class=\"muted\">constant: module 2 ch 6 at 100.00</span>",
    "<summary>device 03: 2 logs, 2 with flags</summary>",
    "<summary>device 05: 1 log, 1 with flags</summary>",
    "<summary>logs of no device: 1 log, 0 with flags</summary>",
};

TEST(IndexPage, TheLogsWithFlagsFirstByDeviceAndDayThenEveryLog) {
  const Folder folder = SmallFolder();
  const std::string html = IndexPageHtml(folder.rows);
  std::size_t at = 0;
  for (const char* text : kTextsInOrder) {
    const std::size_t found = html.find(text, at);
    EXPECT_NE(found, std::string::npos) << text;
    at = found == std::string::npos ? at : found;
  }
  for (const char* name : kNamesShown) {
    EXPECT_NE(html.find(name), std::string::npos) << name;
  }
  // The flagged list names the bad logs alone.
  const std::string flagged = html.substr(0, html.find("<h2>All logs</h2>"));
  EXPECT_EQ(flagged.find("vemo01_20140302103951"), std::string::npos);
  EXPECT_EQ(flagged.find("vemo 04"), std::string::npos);
  // Every byte of a sheet's name that could end or redirect its URL is escaped.
  EXPECT_NE(html.find("<a href=\"vemo%2004%20%3Cb%3E%26%22%27%23%3F%25%E9.svg\">"),
            std::string::npos);
  for (const char* outside :
       {"<script", "<link", "://", "url(", "@import", "<iframe", "<object", "<img"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(html.find("content=\"default-src 'none'; img-src 'self';"), std::string::npos);
  EXPECT_NE(html.find("name=\"viewport\" content=\"width=device-width"), std::string::npos);
  EXPECT_NE(html.find("<details open>"), std::string::npos);
  EXPECT_NE(IndexPageHtml({}).find("<h1>0 logs, 0 with flags</h1>"), std::string::npos);
}

TEST(IndexPage, TheListsOfEveryLogFoldedOnALargePageTheFlaggedOnesNot) {
  const Folder folder = SmallFolder();
  for (const std::size_t logs : {kOpenListsUpTo, kOpenListsUpTo + 1}) {
    std::vector<IndexRow> rows;
    while (rows.size() < logs) {
      rows.push_back(folder.rows[rows.size() % folder.rows.size()]);
    }
    const std::string html = IndexPageHtml(rows);
    const bool open = logs <= kOpenListsUpTo;
    EXPECT_EQ(html.find("<details open>") != std::string::npos, open) << logs;
    EXPECT_EQ(html.find("<details>") != std::string::npos, !open) << logs;
    // The flagged logs stay in sight, by name, before any list.
    EXPECT_LT(html.find(">logs/vemo01_20140302110000.txt</a>"), html.find("<details"));
  }
}

// The envelopes' blue, however thin a scaled sheet draws them; no text of the page is blue.
bool IsInk(std::uint32_t pixel) {
  const unsigned r = pixel >> 16;
  const unsigned g = pixel >> 8 & 0xFFU;
  const unsigned b = pixel & 0xFFU;
  // Blue must lead red by more than 40 and be no less than green. A grey such as 444444 has no
  // lead, and the failed flag's b31b1b has 27 of blue against 179 of red, so neither counts.
  return b > r + 40 && b >= g;
}

// Ink pixels are counted in `notWhite` as well.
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
  // The space before and the =" after keep the match to the whole attribute name: a search for
  // "src" does not find "srcset".
  const std::string start = " " + attribute + "=\"";
  for (std::size_t at = dom.find(start); at != std::string::npos; at = dom.find(start, at + 1)) {
    const std::size_t begin = at + start.size();
    values.push_back(dom.substr(begin, dom.find('"', begin) - begin));
  }
  return values;
}

// Chromium writes text back with only & < > escaped.
std::string AsChromiumWritesIt(std::string text) {
  // Just the two quote references are turned back; &amp;, &lt; and &gt; stay as they are in
  // kNamesShown. The inner loop ends because neither replacement contains the text searched for.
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
    // Needs two characters after the percent sign; one nearer the end is copied as it is. "%E9"
    // becomes the single byte E9, so the result can be looked up as a file name.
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
    for (const char* text : kTextsInOrder) {
      const std::string shown = AsChromiumWritesIt(text);
      // Chromium writes a <details>'s open as open="".
      EXPECT_NE(view->dom.find(shown), std::string::npos) << text;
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
    // The sheets open on demand: the page itself draws none of them.
    EXPECT_EQ(AttributeValues(view->dom, "src").size(), 0U);
    // Each sheet linked from the list of every log, and the flagged ones from theirs too.
    EXPECT_EQ(AttributeValues(view->dom, "href").size(), 11U);
    EXPECT_EQ(view->screenshot.width, width);
    EXPECT_GT(Count(view->screenshot).notWhite,
              view->screenshot.width * view->screenshot.height / 100);
  }
}

}  // namespace
