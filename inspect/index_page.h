// The index page of `tezconv plot --index`: one HTML page over a call's logs that says first which
// logs are bad, by name, grouped by device and day, then lists every log by device and day, each
// name a link to its sheet; no script and nothing fetched but the sheets beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/log_start.h"
#include "inspect/device_baseline.h"
#include "inspect/plot_sheet.h"

struct IndexRow {
  std::string log;  // the log as the call named it, any bytes
  std::optional<LogStart> start;
  std::uint64_t bytes = 0;
  LogChannels channels;  // its device and channels, for the baseline
  std::string sheet;     // the sheet's file name, beside the page; "" when it failed
  std::string failure;   // why the log has no sheet
};

// Returns the row of a log named `log` whose sheet `sheet` is written under the file name
// `sheetName`, its channels as `channels` holds them.
IndexRow IndexRowOf(const std::string& log, const PlotSheet& sheet, const std::string& sheetName,
                    LogChannels channels);

// Returns the row of a log named `log` of device `device` (-1: none) and start `start` that has no
// sheet, for `failure`.
IndexRow FailedIndexRow(const std::string& log, int device, std::optional<LogStart> start,
                        const std::string& failure);

// Returns the page over `rows` (their order kept within a device and day): a heading with the
// number of logs and of those with flags; then the logs with flags by name, devices ascending and
// within each its days ascending (logs of no device or no day last), each with its flags: its
// channels as JudgeChannels judges them against its device's baseline, its length (LengthFlag,
// "drawn"), or why it failed; then every log by device and day, each device with its baseline (the
// channels constant as expected, shown muted, or that it has too few full logs for one), each log a
// link to its sheet. The page asks for nothing but the sheets beside it (a Content-Security-Policy
// says so to the browser), has no images and no script, fits a phone's width, and shows names
// escaped for HTML, made valid UTF-8, the sheets' names escaped in their URLs. The devices' lists
// are open on a page of at most kOpenListsUpTo logs.
std::string IndexPageHtml(std::span<const IndexRow> rows);

inline constexpr std::size_t kOpenListsUpTo = 100;
