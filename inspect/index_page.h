// The index page of `tezconv plot --index`: one HTML page over a call's logs, a row a log with its
// facts, its flags and its sheet, the rows filtered by a flag without a server and without script.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/log_start.h"
#include "inspect/plot_sheet.h"

struct IndexRow {
  std::string log;  // the log as the call named it, any bytes
  std::optional<LogStart> start;
  std::uint64_t bytes = 0;
  int samples = 0;        // whole samples held, at most kSampleCount
  bool complete = false;  // exactly kLogBytes, as info's `complete`
  struct Constant {
    std::uint32_t module = 0;  // the module's own number
    int channel = 0;
    std::uint16_t count = 0;  // the count of every sample
  };
  struct Above {
    std::uint32_t module = 0;
    int channel = 0;
    int samples = 0;  // samples above 4,095
  };
  std::vector<Constant> constant;  // the constant channels, as info's `constant`
  std::vector<Above> above;        // the channels with counts above 4,095, as info's above_12_bits
  std::string sheet;               // the sheet's file name, beside the page; "" when it failed
  std::string failure;             // why the log has no sheet
};

// Returns the row of a log named `log`, of `bytes` bytes, whose sheet `sheet` is written under the
// file name `sheetName`; its flags from the sheet's panels.
IndexRow IndexRowOf(const std::string& log, std::uint64_t bytes, const PlotSheet& sheet,
                    const std::string& sheetName);

// Returns the row of a log named `log` that has no sheet, for `failure`.
IndexRow FailedIndexRow(const std::string& log, const std::string& failure);

// Returns the page: a row for each of `rows` in their order, with the log's name, start time,
// size and whether complete, its flags (constant channels, counts above 4,095, incomplete, failed)
// and its sheet as an image linked to the SVG; above them, one choice a flag that shows only the
// rows with that flag (radio inputs and CSS, no script). The page asks for nothing but the sheets
// beside it (a Content-Security-Policy says so to the browser), fits a phone's width, and shows
// names escaped for HTML, made valid UTF-8, the sheets' names escaped in their URLs.
std::string IndexPageHtml(std::span<const IndexRow> rows);
