/*
 * Turns a log's name into a checked date and time, and a date and time into text. LogStartFromName
 * finds where the id ends, requires an underscore there, copies 14 digits into an array and cuts
 * the fields out of it by position. The calendar is consulted only once the month is known to be
 * in range, and a failure at any step gives no start at all.
 */
#include "core/log_start.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

bool IsDigit(TezChar c) {
  return c >= '0' && c <= '9';
}

// White space as scanf's "%d" skips it, as the id is read.
bool IsScanfSpace(TezChar c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns where the id that follows "vemo" ends, or npos when there is none: the field of "%2d".
std::size_t IdEnd(const TezString& name) {
  static constexpr std::string_view kWord = "vemo";
  // The length is tested first, so std::equal cannot run past the end of a shorter name.
  if (name.size() < kWord.size() || !std::equal(kWord.begin(), kWord.end(), name.begin())) {
    return TezString::npos;
  }
  std::size_t at = kWord.size();
  while (at < name.size() && IsScanfSpace(name[at])) {
    ++at;
  }
  int width = 2;
  if (at < name.size() && (name[at] == '-' || name[at] == '+')) {
    ++at;
    --width;
  }
  const std::size_t digitsStart = at;
  for (; width > 0 && at < name.size() && IsDigit(name[at]); --width) {
    ++at;
  }
  // A sign without a digit is no id. For "vemo123_" the result points at the 3, which the caller
  // refuses because it is not an underscore.
  return at == digitsStart ? TezString::npos : at;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1-12, as it indexes the table directly.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void AppendTwoDigits(std::string& text, int value) {
  text += static_cast<char>('0' + value / 10);
  text += static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<LogStart> LogStartFromName(const TezString& name) {
  static constexpr std::size_t kDigits = 14;
  const std::size_t idEnd = IdEnd(name);
  if (idEnd == TezString::npos || idEnd >= name.size() || name[idEnd] != '_') {
    return std::nullopt;
  }
  const std::size_t first = idEnd + 1;
  // A name may end right after the 14th digit; the next character is looked at only when there is
  // one.
  if (name.size() < first + kDigits ||
      (name.size() > first + kDigits && IsDigit(name[first + kDigits]))) {
    return std::nullopt;
  }
  int digits[kDigits];
  for (std::size_t i = 0; i < kDigits; ++i) {
    if (!IsDigit(name[first + i])) {
      return std::nullopt;
    }
    digits[i] = name[first + i] - '0';
  }
  const auto field = [&](std::size_t at, std::size_t width) {
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
      value = value * 10 + digits[i];
    }
    return value;
  };
  LogStart start;
  start.year = field(0, 4);
  start.month = field(4, 2);
  start.day = field(6, 2);
  start.hour = field(8, 2);
  start.minute = field(10, 2);
  start.second = field(12, 2);
  // The order matters: the month's range is settled before DaysInMonth uses it.
  if (start.month < 1 || start.month > 12 || start.day < 1 ||
      start.day > DaysInMonth(start.year, start.month) || start.hour > 23 || start.minute > 59 ||
      start.second > 59) {
    return std::nullopt;
  }
  return start;
}

std::string FormatLogStart(const LogStart& start, char separator) {
  std::string text;
  // Year 987 splits into 9 and 87, giving "09" and "87"; this holds for years 0-9999.
  AppendTwoDigits(text, start.year / 100);
  AppendTwoDigits(text, start.year % 100);
  text += '-';
  AppendTwoDigits(text, start.month);
  text += '-';
  AppendTwoDigits(text, start.day);
  text += separator;
  AppendTwoDigits(text, start.hour);
  text += ':';
  AppendTwoDigits(text, start.minute);
  text += ':';
  AppendTwoDigits(text, start.second);
  return text;
}
