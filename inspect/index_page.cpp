#include "inspect/index_page.h"

#include <array>
#include <string_view>

#include "core/log_layout.h"
#include "core/slots.h"
#include "core/two_decimals.h"
#include "inspect/markup_text.h"
#include "text/grouped_decimal.h"
#include "text/utf8_text.h"

namespace {

// The flags a row may carry: its class on the page and its filter's label.
struct Flag {
  std::string_view id;
  std::string_view label;
};

constexpr std::array<Flag, 4> kFlags = {{
    {"constant", "constant channels"},
    {"above", "counts above 4,095"},
    {"incomplete", "incomplete"},
    {"failed", "failed"},
}};

bool HasFlag(const IndexRow& row, std::string_view id) {
  if (id == "constant") {
    return !row.constant.empty();
  }
  if (id == "above") {
    return !row.above.empty();
  }
  if (id == "incomplete") {
    return row.failure.empty() && !row.complete;
  }
  return !row.failure.empty();
}

std::string Text(const std::string& bytes) {
  return MarkupEscaped(Utf8Text(bytes));
}

std::string Grouped(std::uint64_t n) {
  return GroupedDecimal(n);
}

std::string Channel(std::uint32_t module, int channel) {
  return "module " + std::to_string(module) + " ch " + std::to_string(channel);
}

std::string Value(std::uint16_t count) {
  char text[kTwoDecimalsMax];
  return {text, FormatTwoDecimals(ScaleToEngineering(count), text)};
}

// Everything the page shows is in this one style sheet: no font, image or style from elsewhere.
// Each filter is a radio input before the rows; its :checked state hides the rows without its flag.
std::string StyleSheet() {
  std::string css =
      "body{font-family:sans-serif;color:#222;background:#fff;margin:0 auto;max-width:84em;"
      "padding:0 0.75em 2em}\n"
      "h1{font-size:1.3em;margin:0.8em 0 0.4em}\n"
      ".pick{position:absolute;opacity:0;width:1px;height:1px;margin:0}\n"
      ".filters{display:flex;flex-wrap:wrap;gap:0.4em;margin:0 0 0.8em}\n"
      ".filters label{border:1px solid #444;border-radius:1em;padding:0.2em 0.8em;"
      "cursor:pointer}\n"
      ".log{display:grid;grid-template-columns:minmax(18em,1fr) 3fr;gap:0.5em 1em;"
      "border-top:1px solid #ccc;padding:0.8em 0}\n"
      ".log h2{font-size:1em;margin:0 0 0.3em;overflow-wrap:anywhere}\n"
      ".log p,.log ul{margin:0.2em 0;font-size:0.9em}\n"
      ".log ul{padding-left:1.1em}\n"
      ".flag-constant,.flag-incomplete{color:#8a5200}\n"
      ".flag-above,.flag-failed{color:#b31b1b}\n"
      ".none{color:#2a6a2a}\n"
      ".log img{display:block;width:100%;max-width:44em;height:auto;border:1px solid #ddd}\n"
      "@media (max-width:40em){.log{grid-template-columns:1fr}}\n";
  for (const Flag& flag : kFlags) {
    css.append("#show-").append(flag.id).append(":checked~main .log:not(.");
    css.append(flag.id).append("){display:none}\n");
  }
  for (const std::string_view id :
       {std::string_view("all"), kFlags[0].id, kFlags[1].id, kFlags[2].id, kFlags[3].id}) {
    for (const auto& [state, style] :
         {std::pair{":checked~", "{background:#444;color:#fff}\n"},
          std::pair{":focus-visible~", "{outline:2px solid #222}\n"}}) {
      css.append("#show-").append(id).append(state).append(".filters label[for=show-");
      css.append(id).append("]").append(style);
    }
  }
  return css;
}

std::string RowHtml(const IndexRow& row) {
  std::string classes = "log";
  for (const Flag& flag : kFlags) {
    if (HasFlag(row, flag.id)) {
      classes.append(" ").append(flag.id);
    }
  }
  std::string html = "<section class=\"" + classes + "\">\n<div>\n<h2>" + Text(row.log) + "</h2>\n";
  if (!row.failure.empty()) {
    html += "<ul><li class=\"flag-failed\">failed: " + Text(row.failure) + "</li></ul>\n</div>\n";
    return html + "<p>no sheet</p>\n</section>\n";
  }
  html += "<p>start " + (row.start ? FormatLogStart(*row.start, ' ') : std::string("unknown")) +
          "</p>\n<p>" + Grouped(row.bytes) + " bytes, " +
          Grouped(static_cast<std::uint64_t>(row.samples)) +
          (row.samples == 1 ? " sample, " : " samples, ") +
          (row.complete ? "complete" : "incomplete") + "</p>\n";
  std::string flags;
  if (!row.constant.empty()) {
    flags += "<li class=\"flag-constant\">constant: ";
    for (std::size_t i = 0; i < row.constant.size(); ++i) {
      const IndexRow::Constant& c = row.constant[i];
      flags += (i > 0 ? ", " : "") + Channel(c.module, c.channel) + " at " + Value(c.count);
    }
    flags += "</li>\n";
  }
  if (!row.above.empty()) {
    flags += "<li class=\"flag-above\">counts above 4,095: ";
    for (std::size_t i = 0; i < row.above.size(); ++i) {
      const IndexRow::Above& a = row.above[i];
      flags += (i > 0 ? ", " : "") + Channel(a.module, a.channel) + " (" +
               Grouped(static_cast<std::uint64_t>(a.samples)) +
               (a.samples == 1 ? " sample)" : " samples)");
    }
    flags += "</li>\n";
  }
  if (!row.complete) {
    flags += "<li class=\"flag-incomplete\">incomplete: " + Grouped(row.bytes) + " bytes, not " +
             Grouped(kLogBytes) + "</li>\n";
  }
  html += flags.empty() ? "<p class=\"none\">no flags</p>\n" : "<ul>\n" + flags + "</ul>\n";
  const std::string url = MarkupEscaped(UrlEscaped(row.sheet));
  html += "</div>\n<a href=\"" + url + "\"><img src=\"" + url + "\" alt=\"the sheet of " +
          Text(row.log) + "\" loading=\"lazy\"></a>\n</section>\n";
  return html;
}

}  // namespace

IndexRow IndexRowOf(const std::string& log, std::uint64_t bytes, const PlotSheet& sheet,
                    const std::string& sheetName) {
  IndexRow row;
  row.log = log;
  row.start = sheet.start;
  row.bytes = bytes;
  row.samples = sheet.samples;
  row.complete = bytes == kLogBytes;
  for (const PlotPanel& panel : sheet.panels) {
    if (panel.constant) {
      row.constant.push_back({panel.module, panel.channel, panel.constantCount});
    }
    if (panel.aboveTwelveBits > 0) {
      row.above.push_back({panel.module, panel.channel, panel.aboveTwelveBits});
    }
  }
  row.sheet = sheetName;
  return row;
}

IndexRow FailedIndexRow(const std::string& log, const std::string& failure) {
  IndexRow row;
  row.log = log;
  row.failure = failure;
  return row;
}

std::string IndexPageHtml(std::span<const IndexRow> rows) {
  std::array<std::size_t, kFlags.size()> counts{};
  for (const IndexRow& row : rows) {
    for (std::size_t f = 0; f < kFlags.size(); ++f) {
      counts[f] += HasFlag(row, kFlags[f].id) ? 1 : 0;
    }
  }
  const std::string logs = Grouped(rows.size()) + (rows.size() == 1 ? " log" : " logs");
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src 'self'; "
      "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>tezconv plot: " +
      logs + "</title>\n<style>\n" + StyleSheet() + "</style>\n</head>\n<body>\n<h1>" + logs +
      "</h1>\n";
  html += "<input class=\"pick\" type=\"radio\" name=\"show\" id=\"show-all\" checked>\n";
  for (const Flag& flag : kFlags) {
    html += "<input class=\"pick\" type=\"radio\" name=\"show\" id=\"show-" + std::string(flag.id) +
            "\">\n";
  }
  html += "<div class=\"filters\">\n<label for=\"show-all\">all (" + Grouped(rows.size()) +
          ")</label>\n";
  for (std::size_t f = 0; f < kFlags.size(); ++f) {
    html += "<label for=\"show-" + std::string(kFlags[f].id) + "\">" +
            std::string(kFlags[f].label) + " (" + Grouped(counts[f]) + ")</label>\n";
  }
  html += "</div>\n<main>\n";
  for (const IndexRow& row : rows) {
    html += RowHtml(row);
  }
  return html + "</main>\n</body>\n</html>\n";
}
