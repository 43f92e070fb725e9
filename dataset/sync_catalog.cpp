/*
 * Writes the sync catalog as lines of tab-separated fields and reads it back. The first line names
 * the format, the second holds the schema, and each further line is one log. Fields carry no
 * names, so CatalogText and ReadCatalogText must put and take them in the same order. Escaping
 * keeps tabs and line ends out of the field texts, which lets the reader split by line and tab
 * first and unescape afterwards.
 */
#include "dataset/sync_catalog.h"

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view kFirstLine = "tezconv sync catalog 1";

// A field's text with its tabs, line ends and backslashes escaped, so that any name fits a line.
void PutText(std::string& out, std::string_view text) {
  out += '\t';
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

// Without a given precision std::to_chars writes the shortest text that reads back as the same
// value, so a double keeps every bit; 32 characters hold the longest, such as
// -2.2250738585072014e-308 with its 24.
template <typename Number>
void PutNumber(std::string& out, Number value) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out += '\t';
  out.append(digits, end);
}

char StatusLetter(LogStatus status) {
  return status == LogStatus::kConverted ? 'c' : status == LogStatus::kFailed ? 'f' : 'g';
}

// The fields of a line, read one after another.
struct Fields {
  std::string_view line;
  // Where the next field starts. Reading the last field leaves it at size + 1, which tells an
  // empty last field from none: in an "a" and a tab, the second field starts at 2, the size, and
  // is empty; a third is bad.
  std::size_t at = 0;
  bool bad = false;

  std::string_view Next() {
    if (at > line.size()) {
      bad = true;
      return {};
    }
    const std::size_t tab = std::min(line.find('\t', at), line.size());
    const std::string_view field = line.substr(at, tab - at);
    at = tab + 1;
    return field;
  }
  std::string Text() {
    std::string text;
    const std::string_view field = Next();
    for (std::size_t k = 0; k < field.size(); ++k) {
      // A backslash at the very end stands for itself, as there is nothing after it to read.
      if (field[k] != '\\' || k + 1 == field.size()) {
        text += field[k];
        continue;
      }
      const char escaped = field[++k];
      text += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    }
    return text;
  }
  template <typename Number>
  Number Read() {
    const std::string_view field = Next();
    Number value{};
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be the number: an empty one, 12x or a value out of range sets `bad`,
    // which stays set, so a caller can read several fields and check once.
    bad = bad || error != std::errc() || end != field.data() + field.size();
    return value;
  }
  bool Flag() { return Read<int>() != 0; }
  bool Done() const { return !bad && at == line.size() + 1; }
};

}  // namespace

std::string CatalogText(const SyncCatalog& catalog) {
  std::string out(kFirstLine);
  out += "\nschema";
  PutText(out, catalog.schema.format);
  PutText(out, catalog.schema.rate);
  PutNumber(out, catalog.schema.raw ? 1 : 0);
  out += '\n';
  for (const auto& [name, entry] : catalog.logs) {
    out += "log";
    PutText(out, name);
    PutText(out, entry.path);
    PutNumber(out, entry.bytes);
    PutNumber(out, entry.modified);
    PutNumber(out, entry.samples);
    PutNumber(out, entry.complete ? 1 : 0);
    out += '\t';
    out += StatusLetter(entry.status);
    PutText(out, entry.reason);
    PutNumber(out, entry.mendable ? 1 : 0);
    PutText(out, entry.file);
    PutNumber(out, entry.synced);
    PutNumber(out, entry.converted ? 1 : 0);
    PutNumber(out, entry.channels.size());
    for (const ChannelFigures& figures : entry.channels) {
      PutNumber(out, figures.min);
      PutNumber(out, figures.max);
      PutNumber(out, figures.mean);
      PutNumber(out, figures.constant ? 1 : 0);
      PutNumber(out, figures.aboveTwelveBits);
    }
    out += '\n';
  }
  return out;
}

bool ReadCatalogText(std::string_view text, SyncCatalog& catalog) {
  // A false return can leave the entries read so far in `catalog`, so it must not be used then.
  catalog = SyncCatalog{};
  std::size_t at = 0;
  const auto nextLine = [&](std::string_view& line) {
    if (at >= text.size()) {
      return false;
    }
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      return false;  // a line cut short: not a whole catalog
    }
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || line != kFirstLine || !nextLine(line)) {
    return false;
  }
  Fields schema{line};
  if (schema.Next() != "schema") {
    return false;
  }
  catalog.schema.format = schema.Text();
  catalog.schema.rate = schema.Text();
  catalog.schema.raw = schema.Flag();
  if (!schema.Done()) {
    return false;
  }
  while (nextLine(line)) {
    Fields fields{line};
    if (fields.Next() != "log") {
      return false;
    }
    const std::string name = fields.Text();
    CatalogEntry entry;
    entry.path = fields.Text();
    entry.bytes = fields.Read<std::uint64_t>();
    entry.modified = fields.Read<std::int64_t>();
    entry.samples = fields.Read<int>();
    entry.complete = fields.Flag();
    const std::string_view status = fields.Next();
    if (status != "c" && status != "f" && status != "g") {
      return false;
    }
    entry.status = status == "c"   ? LogStatus::kConverted
                   : status == "f" ? LogStatus::kFailed
                                   : LogStatus::kGone;
    entry.reason = fields.Text();
    entry.mendable = fields.Flag();
    entry.file = fields.Text();
    entry.synced = fields.Read<std::int64_t>();
    entry.converted = fields.Flag();
    const auto channels = fields.Read<std::size_t>();
    // Checked before the resize, so that a damaged count cannot ask for a huge allocation.
    if (fields.bad || channels > kValuesPerSample) {
      return false;
    }
    entry.channels.resize(channels);
    for (ChannelFigures& figures : entry.channels) {
      figures.min = fields.Read<double>();
      figures.max = fields.Read<double>();
      figures.mean = fields.Read<double>();
      figures.constant = fields.Flag();
      figures.aboveTwelveBits = fields.Read<std::int64_t>();
    }
    // Also refuses fields left over after the last channel.
    if (!fields.Done()) {
      return false;
    }
    // Of two lines with the same name the first is kept, as emplace does not overwrite.
    catalog.logs.emplace(name, std::move(entry));
  }
  // The loop also ends at a last line without its line end; `at` then stays before the end of the
  // text, and the whole is refused.
  return at == text.size();
}
