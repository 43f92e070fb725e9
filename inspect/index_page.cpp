/*
 * Builds the rows of an index page and turns them into one HTML string. IndexPageHtml works in two
 * passes: it first gathers the channels of the rows without a failure into baselines per device,
 * then judges each row against them, and only then writes markup. The judgements lie in a vector
 * parallel to the rows, and the groups hold places in the rows rather than copies, so one index
 * serves both. The markup is appended in reading order: heading, flagged logs, all logs, rule.
 */
#include "inspect/index_page.h"

#include <climits>
#include <cstdio>
#include <map>
#include <string_view>

#include "core/log_layout.h"
#include "core/slots.h"
#include "core/two_decimals.h"
#include "inspect/log_length.h"
#include "inspect/markup_text.h"
#include "text/grouped_decimal.h"
#include "text/utf8_text.h"

namespace {

// The bytes are made valid UTF-8 before the markup characters are escaped, so a stray byte such as
// E9 shows as a replacement character and a "<" as text.
std::string Text(const std::string& bytes) {
  return MarkupEscaped(Utf8Text(bytes));
}

std::string Grouped(std::uint64_t n) {
  return GroupedDecimal(n);
}

std::string Counted(std::uint64_t n, const char* one, const char* many) {
  return Grouped(n) + " " + (n == 1 ? one : many);
}

std::string Channel(std::uint32_t module, int channel) {
  return "module " + std::to_string(module) + " ch " + std::to_string(channel);
}

// The count is scaled before it is rounded for show: 819 gives "100.00".
std::string Value(std::uint16_t count) {
  return TwoDecimalsText(ScaleToEngineering(count));
}

// Pads to at least two digits and cuts nothing: 1 gives "01", 123 gives "123". The buffer holds
// any 32-bit int with its sign and end.
std::string Two(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::string DeviceLabel(int device) {
  return device < 0 ? "logs of no device" : "device " + Two(device);
}

// Days and devices sort ascending, the logs of none last.
int DayKey(const std::optional<LogStart>& start) {
  // Month and day each take two decimal digits, so the numbers order as the dates do: 2014-03-02
  // gives 20140302.
  return start ? start->year * 10000 + start->month * 100 + start->day : INT_MAX;
}

// Every negative device falls under one key, so the key can't be turned back into the device; the
// page takes the number from a row of the group instead.
int DeviceKey(int device) {
  return device < 0 ? INT_MAX : device;
}

// The first 10 characters of "2014-03-02 11:00:00" are its date; TimeHtml takes the rest from
// character 11, past the separator.
std::string DayLabel(const std::optional<LogStart>& start) {
  return start ? FormatLogStart(*start, ' ').substr(0, 10) : "day unknown";
}

// A flag and how bad it is: a fault of the log or its channels, or a length to know of.
struct Flag {
  std::string text;
  // Picks the style in FlagsList: true gives the class "fault", false "length".
  bool fault = true;
};

// What is found about one row, kept at the row's own index. A failed row has no channel
// judgements, but still one flag.
struct Judged {
  std::vector<ChannelJudgement> channels;
  std::vector<Flag> flags;
};

// A failure is the sole flag of its row, since such a log has no channels or length to judge.
// Otherwise the channels' flags come first, in channel order, and the length last.
std::vector<Flag> FlagsOf(const IndexRow& row, const std::vector<ChannelJudgement>& judgements) {
  std::vector<Flag> flags;
  if (!row.failure.empty()) {
    flags.push_back({"failed: " + row.failure, true});
    return flags;
  }
  for (std::size_t c = 0; c < judgements.size(); ++c) {
    // Judgements carry no module or channel number here, so they are paired with the row's
    // channels by index and must keep their order.
    const ChannelState& state = row.channels.channels[c];
    for (const std::string& flag : judgements[c].flags) {
      flags.push_back({Channel(state.module, state.channel) + ": " + flag, true});
    }
  }
  // The length is judged from the bytes: 48,000 give "short: 1,000 of 60,000 samples". An empty
  // text means there is nothing to tell.
  const std::string length = LengthFlag(row.bytes, "drawn");
  if (!length.empty()) {
    flags.push_back({length, false});
  }
  return flags;
}

// Everything the page shows is in this one style sheet: no font, image or style from elsewhere.
constexpr std::string_view kStyleSheet =
    "body{font-family:sans-serif;color:#222;background:#fff;margin:0 auto;max-width:60em;"
    "padding:0 0.75em 2em}\n"
    "h1{font-size:1.3em;margin:0.7em 0 0.4em}\n"
    "h2{font-size:1.1em;margin:1em 0 0.3em}\n"
    "h3{font-size:1em;margin:0.8em 0 0.2em}\n"
    "h4{font-size:0.9em;margin:0.5em 0 0.1em;color:#555}\n"
    "ul{margin:0.1em 0;padding-left:1.1em}\n"
    "li{overflow-wrap:anywhere}\n"
    ".logs>li{margin:0.25em 0}\n"
    ".at,.muted,.ok{color:#777}\n"
    ".fault{color:#b31b1b}\n"
    ".length{color:#8a5200}\n"
    "summary{cursor:pointer;font-weight:bold;margin:0.6em 0 0.2em}\n"
    ".baseline{color:#777;font-size:0.9em;margin:0.2em 0}\n"
    ".rule{color:#555;font-size:0.9em;max-width:44em}\n"
    "a{color:#1a4f9c}\n"
    // Lists out of sight are not laid out until scrolled to: a page of thousands opens at once.
    ".logs{content-visibility:auto;contain-intrinsic-size:auto 12em}\n";

// Flag texts are escaped here because a failure's text comes from the caller and may hold any
// bytes.
std::string FlagsList(const std::vector<Flag>& flags) {
  std::string html = "<ul>";
  for (const Flag& flag : flags) {
    html += std::string("<li class=\"") + (flag.fault ? "fault" : "length") + "\">" +
            Text(flag.text) + "</li>";
  }
  return html + "</ul>";
}

// The log's name, a link to its sheet when it has one.
std::string NameHtml(const IndexRow& row) {
  if (row.sheet.empty()) {
    return Text(row.log);
  }
  // The link is made from the name's raw bytes, not from Text, so it still finds the file: E9
  // becomes %E9 in the URL, while the shown name has a replacement character.
  return "<a href=\"" + MarkupEscaped(UrlEscaped(row.sheet)) + "\">" + Text(row.log) + "</a>";
}

std::string TimeHtml(const IndexRow& row) {
  return row.start ? " <span class=\"at\">" + FormatLogStart(*row.start, ' ').substr(11) + "</span>"
                   : "";
}

std::string ConstantsText(std::span<const ChannelBaseline> channels) {
  std::string text;
  for (const ChannelBaseline& channel : channels) {
    if (channel.kind == ChannelBaseline::Kind::kConstant) {
      text += (text.empty() ? "" : ", ") + Channel(channel.module, channel.channel) + " at " +
              Value(channel.count);
    }
  }
  return text;
}

// Gives one of three results: nothing without a baseline, a note when the baseline has no channels
// because full logs are too few, or else the channels it holds constant.
std::string BaselineHtml(const DeviceBaseline* baseline) {
  if (baseline == nullptr) {
    return "";
  }
  const std::string full =
      Counted(static_cast<std::uint64_t>(baseline->fullLogs), "full log", "full logs");
  if (baseline->channels.empty()) {
    return "<p class=\"baseline\">" + full + ": too few for a baseline (" +
           std::to_string(kBaselineLeastLogs) +
           " needed); its channels' constancy is not judged</p>\n";
  }
  const std::string constants = ConstantsText(baseline->channels);
  return "<p class=\"baseline\">baseline of " + full + "; " +
         (constants.empty() ? std::string("no channel constant in most of them")
                            : "constant as expected: " + constants) +
         "</p>\n";
}

// A log of a device with no baseline has its constant channels shown, muted, as they are.
std::string UnjudgedHtml(const IndexRow& row, const DeviceBaseline* baseline) {
  // With a usable baseline, BaselineHtml already names the expected constant channels once for the
  // whole device. A null baseline counts as none.
  if (!row.failure.empty() || (baseline != nullptr && !baseline->channels.empty())) {
    return "";
  }
  std::string text;
  for (const ChannelState& state : row.channels.channels) {
    if (state.constant) {
      text += (text.empty() ? "" : ", ") + Channel(state.module, state.channel) + " at " +
              Value(state.count);
    }
  }
  return text.empty() ? "" : " <span class=\"muted\">constant: " + text + "</span>";
}

// The rows' places by device, then by day, each in the rows' order.
using Groups = std::map<int, std::map<int, std::vector<std::size_t>>>;

// Places are added in ascending order, which keeps the rows' order within a day. A group comes
// into being only with its first place, so callers may take front() of any day.
Groups GroupsOf(std::span<const IndexRow> rows, const std::vector<Judged>& judged,
                bool flaggedOnly) {
  Groups groups;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!flaggedOnly || !judged[i].flags.empty()) {
      groups[DeviceKey(rows[i].channels.device)][DayKey(rows[i].start)].push_back(i);
    }
  }
  return groups;
}

}  // namespace

// The failure stays empty, which is what marks the row as read and lets its channels count towards
// a baseline.
IndexRow IndexRowOf(const std::string& log, const PlotSheet& sheet, const std::string& sheetName,
                    LogChannels channels) {
  IndexRow row;
  row.log = log;
  row.start = sheet.start;
  row.bytes = sheet.bytes;
  row.channels = std::move(channels);
  row.sheet = sheetName;
  return row;
}

// The failure must not be empty, or the page would treat the row as a read log. The sheet stays
// empty, so the name is shown without a link.
IndexRow FailedIndexRow(const std::string& log, int device, std::optional<LogStart> start,
                        const std::string& failure) {
  IndexRow row;
  row.log = log;
  row.start = start;
  row.channels.device = device;
  row.failure = failure;
  return row;
}

std::string IndexPageHtml(std::span<const IndexRow> rows) {
  std::vector<LogChannels> read;
  for (const IndexRow& row : rows) {
    if (row.failure.empty()) {
      read.push_back(row.channels);
    }
  }
  // All baselines must be ready before the first row is judged, as a log is compared with later
  // rows of its device too.
  const std::vector<DeviceBaseline> baselines = DeviceBaselines(read);
  std::vector<Judged> judged(rows.size());
  std::size_t flagged = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const IndexRow& row = rows[i];
    if (row.failure.empty()) {
      judged[i].channels = JudgeChannels(row.channels, BaselineOf(baselines, row.channels.device));
    }
    judged[i].flags = FlagsOf(row, judged[i].channels);
    // Counts logs, not flags: a log with three flags adds one.
    flagged += judged[i].flags.empty() ? 0 : 1;
  }
  const std::string logs = Counted(rows.size(), "log", "logs");
  // The policy refuses everything by default, so the inline style sheet needs its 'unsafe-inline'
  // to apply at all.
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src 'self'; "
      "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>tezconv plot: " +
      logs + "</title>\n<style>\n" + std::string(kStyleSheet) + "</style>\n</head>\n<body>\n<h1>" +
      logs + ", " + Grouped(flagged) + " with flags</h1>\n";

  html += "<section class=\"flagged\">\n<h2>Logs with flags</h2>\n";
  if (flagged == 0) {
    html += "<p class=\"ok\">none</p>\n";
  }
  for (const auto& [device, days] : GroupsOf(rows, judged, true)) {
    // The map's key is INT_MAX for logs of no device, so the label is made from the first row's
    // own device number.
    html += "<h3>" + DeviceLabel(rows[days.begin()->second.front()].channels.device) + "</h3>\n";
    for (const auto& [day, places] : days) {
      html += "<h4>" + DayLabel(rows[places.front()].start) + "</h4>\n<ul class=\"logs\">\n";
      for (const std::size_t i : places) {
        html +=
            "<li>" + NameHtml(rows[i]) + TimeHtml(rows[i]) + FlagsList(judged[i].flags) + "</li>\n";
      }
      html += "</ul>\n";
    }
  }
  html += "</section>\n<section class=\"all\">\n<h2>All logs</h2>\n";
  // The whole page's row count decides, not each device's: at 100 logs every list is open, at 101
  // every list is folded.
  const bool open = rows.size() <= kOpenListsUpTo;
  for (const auto& [device, days] : GroupsOf(rows, judged, false)) {
    const int number = rows[days.begin()->second.front()].channels.device;
    const DeviceBaseline* baseline = BaselineOf(baselines, number);
    // The totals stand in the summary, ahead of the logs, so they are counted in a pass of their
    // own.
    std::size_t deviceLogs = 0;
    std::size_t deviceFlagged = 0;
    for (const auto& [day, places] : days) {
      for (const std::size_t i : places) {
        ++deviceLogs;
        deviceFlagged += judged[i].flags.empty() ? 0 : 1;
      }
    }
    html += std::string(open ? "<details open>" : "<details>") + "<summary>" + DeviceLabel(number) +
            ": " + Counted(deviceLogs, "log", "logs") + ", " + Grouped(deviceFlagged) +
            " with flags</summary>\n" + BaselineHtml(baseline);
    for (const auto& [day, places] : days) {
      html += "<h4>" + DayLabel(rows[places.front()].start) + "</h4>\n<ul class=\"logs\">\n";
      for (const std::size_t i : places) {
        const std::size_t flags = judged[i].flags.size();
        html +=
            "<li>" + NameHtml(rows[i]) + TimeHtml(rows[i]) +
            (flags == 0 ? " <span class=\"ok\">no flags</span>"
                        : " <span class=\"fault\">" + Counted(flags, "flag", "flags") + "</span>") +
            UnjudgedHtml(rows[i], baseline) + "</li>\n";
      }
      html += "</ul>\n";
    }
    html += "</details>\n";
  }
  // Only the least number of full logs follows its constant; the rest is fixed wording, to be
  // changed by hand when the judging changes.
  html +=
      "</section>\n<section class=\"rule\">\n<h2>How channels are judged</h2>\n<p>A channel is "
      "judged against the same channel in the other logs of its device (the log's first "
      "module) in this page, once the device has " +
      std::to_string(kBaselineLeastLogs) +
      " full logs: constant where most of them hold it constant at the same value is "
      "expected; constant where they do not is a flag (a short log's excepted), and so is "
      "varying where they keep it constant. Counts above 4,095 and a single sample far "
      "beyond the channel's range are flags whatever the other logs.</p>\n</section>\n";
  return html + "</body>\n</html>\n";
}
