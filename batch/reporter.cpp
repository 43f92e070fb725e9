#include "batch/reporter.h"

#include <new>

#include "platform/error_stream.h"
#include "text/message_text.h"

namespace {

// Blanks over the display and the cursor back at the line's start: every terminal and console
// understands these, unlike an escape sequence.
std::string ClearText(const std::string& shown) {
  if (shown.empty()) {
    return {};
  }
  std::string text(shown.size() + 2, ' ');
  text.front() = '\r';
  text.back() = '\r';
  return text;
}

void WriteLineLocked(Reporter& reporter, std::string_view line) {
  if (reporter.progressShown.empty()) {
    WriteErrorText(line);
    return;
  }
  std::string text = ClearText(reporter.progressShown);
  text += line;
  text += reporter.progressShown;
  WriteErrorText(text);
}

}  // namespace

void StartReporter(Reporter& reporter, bool quiet) {
  reporter.showProgress = !quiet && ErrorStreamIsTerminal();
}

void ReportFailure(Reporter& reporter, std::string_view nameBytes, std::string_view reason) {
  reporter.failures.fetch_add(1, std::memory_order_relaxed);
  if (reporter.failed) {
    const std::lock_guard<std::mutex> hold(reporter.lock);
    reporter.failed(nameBytes, reason);
    return;
  }
  try {
    const std::string line = FailureLine(nameBytes, reason);
    const std::lock_guard<std::mutex> hold(reporter.lock);
    WriteLineLocked(reporter, line);
  } catch (const std::bad_alloc&) {
    // With no memory for the line, its parts go out one by one, the name as it is.
    // The progress display, if any, stays on a line of its own and is drawn again at the next tick.
    const std::lock_guard<std::mutex> hold(reporter.lock);
    if (!reporter.progressShown.empty()) {
      WriteErrorText("\n");
      reporter.progressShown.clear();
    }
    for (const std::string_view part : {std::string_view("tezconv: "), nameBytes,
                                        std::string_view(": "), reason, std::string_view("\n")}) {
      WriteErrorText(part);
    }
  }
}

void ReportLine(Reporter& reporter, std::string_view text) {
  std::string line(text);
  line += '\n';
  const std::lock_guard<std::mutex> hold(reporter.lock);
  WriteLineLocked(reporter, line);
}

void ShowProgress(Reporter& reporter, std::string_view line) {
  if (!reporter.showProgress) {
    return;
  }
  const std::lock_guard<std::mutex> hold(reporter.lock);
  std::string text = ClearText(reporter.progressShown);
  text += line;
  WriteErrorText(text);
  reporter.progressShown = line;
}

void ClearProgress(Reporter& reporter) {
  const std::lock_guard<std::mutex> hold(reporter.lock);
  WriteErrorText(ClearText(reporter.progressShown));
  reporter.progressShown.clear();
}

int ExitStatus(const Reporter& reporter) {
  return reporter.failures.load(std::memory_order_relaxed) == 0 ? kExitSuccess : kExitFailure;
}
