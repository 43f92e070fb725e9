// The time a log began, as its name "vemo<id>_YYYYMMDDhhmmss..." carries it.
#pragma once

#include <optional>
#include <string>

#include "text/tez_char.h"

struct LogStart {
  int year = 0;  // 0-9999
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Returns the start time in `name`: "vemo", the id as LogIdFromName reads it (at most two
// characters, a sign among them), "_", then exactly 14 digits YYYYMMDDhhmmss not followed by a
// further digit; anything may follow. Returns none when the name is not so or the digits are not a
// real date and time (month 1-12, a day of that month in the Gregorian calendar, leap years
// included, hour 0-23, minute and second 0-59).
std::optional<LogStart> LogStartFromName(const TezString& name);

// Returns "YYYY-MM-DD<separator>hh:mm:ss".
std::string FormatLogStart(const LogStart& start, char separator);
