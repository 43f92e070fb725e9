#include "core/csv_rows.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "core/digit_words.h"
#include "core/log_layout.h"
#include "core/slots.h"
#include "core/two_decimals.h"

namespace {

// The widest field of a count: "8001.83", the engineering text of 65,535.
constexpr std::size_t kValueTextMax = 7;
// The widest time: a double of up to 309 whole digits in fixed notation, and its decimals.
constexpr std::size_t kTimeTextMax = 1 + 309 + 1 + 30;
// The widest sample number of an int.
constexpr std::size_t kSampleTextMax = 11;
// A wall-clock time: "YYYY-MM-DDThh:mm:ss", a mark and up to 9 fraction digits.
constexpr std::size_t kClockTextMax = 19 + 1 + 9;
// The seconds since 1970 of 0000-01-01T00:00:00 and of 9999-12-31T23:59:59.
constexpr std::int64_t kFirstClockSecond = -62167219200;
constexpr std::int64_t kLastClockSecond = 253402300799;

char Separator(const CsvFormat& format) {
  return format.decimalComma ? ';' : ',';
}

// Writes `text` with its decimal point made a comma when `comma` is set.
char* PutDecimal(char* out, const char* text, std::size_t length, bool comma) {
  for (std::size_t i = 0; i < length; ++i) {
    out[i] = comma && text[i] == '.' ? ',' : text[i];
  }
  return out + length;
}

char* PutTime(char* out, int sample, const CsvFormat& format) {
  // Fixed notation in the fewest digits that read back as the same double: spreadsheets and
  // scripts take it as it is, and 0.001 stays "0.001".
  char text[kTimeTextMax];
  const double seconds = static_cast<double>(sample) / format.rate;
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
  const std::size_t length =
      result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text) : 0;
  return PutDecimal(out, text, length, format.decimalComma);
}

// Writes `value` in `width` digits, zeros in front.
void PutDigits(char* out, std::int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Writes "YYYY-MM-DDThh:mm:ss" of `seconds` since 1970 (0000 to 9999) in the proleptic Gregorian
// calendar, 19 characters.
void PutDateTime(char* out, std::int64_t seconds) {
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const std::int64_t inDay = seconds - days * 86400;
  // Days to the civil date, years counted from March so that a leap day ends its year.
  const std::int64_t fromMarch = days + 719468;
  const std::int64_t era = (fromMarch >= 0 ? fromMarch : fromMarch - 146096) / 146097;
  const std::int64_t dayOfEra = fromMarch - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  PutDigits(out, year, 4);
  out[4] = '-';
  PutDigits(out + 5, month, 2);
  out[7] = '-';
  PutDigits(out + 8, day, 2);
  out[10] = 'T';
  PutDigits(out + 11, inDay / 3600, 2);
  out[13] = ':';
  PutDigits(out + 14, inDay / 60 % 60, 2);
  out[16] = ':';
  PutDigits(out + 17, inDay % 60, 2);
}

// The date and time text of the last whole second written: the rows of one second share it.
struct ClockCache {
  std::int64_t second = 0;
  bool any = false;
  char text[19] = {};
};

char* PutClock(char* out, int sample, const CsvTimes& times, bool comma, ClockCache& cache) {
  const auto at = static_cast<std::size_t>(sample);
  if (at >= times.offsets.size() || times.present[at] == 0) {
    return out;
  }
  std::int64_t unit = 1;
  for (int k = 0; k < times.digits; ++k) {
    unit *= 10;
  }
  const std::int64_t offset = times.offsets[at];
  const std::int64_t whole = offset / unit;  // offsets are never negative
  std::int64_t second = 0;
  if (__builtin_add_overflow(times.startSeconds, whole, &second) || second < kFirstClockSecond ||
      second > kLastClockSecond) {
    return out;
  }
  if (!cache.any || cache.second != second) {
    PutDateTime(cache.text, second);
    cache.second = second;
    cache.any = true;
  }
  std::memcpy(out, cache.text, sizeof cache.text);
  out += sizeof cache.text;
  if (times.digits > 0) {
    *out++ = comma ? ',' : '.';
    PutDigits(out, offset - whole * unit, times.digits);
    out += times.digits;
  }
  return out;
}

// Returns the 8 bytes of a field text as a word, its first character in the low byte and its
// length in the top one.
std::uint64_t TextWord(const std::array<char, 8>& text) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, text.data(), sizeof word);
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
  }
  return word;
}

}  // namespace

void BuildCsvValueTexts(CsvValueTexts& texts, const CsvFormat& format) {
  texts.separator = Separator(format);
  for (std::size_t count = 0; count < texts.texts.size(); ++count) {
    char text[kTwoDecimalsMax];
    std::size_t length = 0;
    if (format.raw) {
      length = static_cast<std::size_t>(std::to_chars(text, text + sizeof text, count).ptr - text);
    } else {
      length = FormatTwoDecimals(ScaleToEngineering(static_cast<std::uint16_t>(count)), text);
    }
    std::array<char, 8>& slot = texts.texts[count];
    slot.fill('\0');
    PutDecimal(slot.data(), text, length < kValueTextMax ? length : kValueTextMax,
               format.decimalComma);
    slot[7] = static_cast<char>(length);
  }
}

std::string CsvHeader(std::span<const CsvColumn> columns, const CsvFormat& format, bool wallClock) {
  if (!format.header) {
    return {};
  }
  const char separator = Separator(format);
  std::string header = "sample";
  if (format.rate > 0.0) {
    header += separator;
    header += "time_s";
    if (wallClock) {
      header += separator;
      header += "time";
    }
  }
  for (const CsvColumn& column : columns) {
    header += separator;
    header += ChannelName(format.names, column.module, column.position, column.channel);
  }
  header += '\n';
  return header;
}

std::size_t CsvRowBytesMax(std::size_t columns, const CsvFormat& format) {
  // Each field is copied as a whole word of 8 bytes, so the last one may reach past the line end.
  const std::size_t time = format.rate > 0.0 ? 1 + kTimeTextMax + 1 + kClockTextMax : 0;
  return kSampleTextMax + time + columns * (1 + kValueTextMax) + 1 + 8;
}

char* WriteCsvRows(char* out, const std::uint8_t* log, int first, int end,
                   std::span<const CsvColumn> columns, const CsvFormat& format,
                   const CsvValueTexts& texts, const CsvTimes* times) {
  const std::uint64_t separator = static_cast<unsigned char>(texts.separator);
  const bool timed = format.rate > 0.0;
  const CsvTimes* clock = timed ? times : nullptr;
  ClockCache cache;
  // Each column's byte within a record, in a local array the row stores cannot alias, so that it
  // stays in registers or cache instead of being read again after every field.
  std::array<std::uint32_t, kValuesPerSample> offsets{};
  const std::size_t fast = columns.size() <= offsets.size() ? columns.size() : 0;
  for (std::size_t i = 0; i < fast; ++i) {
    offsets[i] =
        static_cast<std::uint32_t>(2 * ValueIndex(0, columns[i].position, columns[i].channel));
  }
  for (int sample = first; sample < end; ++sample) {
    out = std::to_chars(out, out + kSampleTextMax, sample).ptr;
    if (timed) {
      *out++ = static_cast<char>(separator);
      out = PutTime(out, sample, format);
      if (clock != nullptr) {
        *out++ = static_cast<char>(separator);
        out = PutClock(out, sample, *clock, format.decimalComma, cache);
      }
    }
    const std::uint8_t* record = log + static_cast<std::size_t>(sample) * kSampleBytes;
    // The separator and the field's up to 7 characters go out in one store of 8 bytes.
    for (std::size_t i = 0; i < fast; ++i) {
      const std::uint64_t text = TextWord(texts.texts[CountAt(record + offsets[i], 0)]);
      StoreLowBytes<8>(out, text << 8 | separator);
      out += 1 + (text >> 56);
    }
    for (std::size_t i = fast; i < columns.size(); ++i) {
      const std::uint64_t text = TextWord(
          texts.texts[CountAt(record, ValueIndex(0, columns[i].position, columns[i].channel))]);
      StoreLowBytes<8>(out, text << 8 | separator);
      out += 1 + (text >> 56);
    }
    *out++ = '\n';
  }
  return out;
}
