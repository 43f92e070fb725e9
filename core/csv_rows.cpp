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

std::string CsvHeader(std::span<const CsvColumn> columns, const CsvFormat& format) {
  if (!format.header) {
    return {};
  }
  const char separator = Separator(format);
  std::string header = "sample";
  if (format.rate > 0.0) {
    header += separator;
    header += "time_s";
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
  const std::size_t time = format.rate > 0.0 ? 1 + kTimeTextMax : 0;
  return kSampleTextMax + time + columns * (1 + kValueTextMax) + 1 + 8;
}

char* WriteCsvRows(char* out, const std::uint8_t* log, int first, int end,
                   std::span<const CsvColumn> columns, const CsvFormat& format,
                   const CsvValueTexts& texts) {
  const std::uint64_t separator = static_cast<unsigned char>(texts.separator);
  const bool timed = format.rate > 0.0;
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
