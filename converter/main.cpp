// tezconv: converts one channel of a sample log into an engineering-value file and a raw-count
// file, after three questions to the operator.
#include "console.h"
#include "conversion.h"
#include "dialogue.h"
#include "escape_wait.h"
#include "file_access.h"
#include "output_files.h"
#include "run_parameters.h"
#include "sample_log.h"

int main() {
  static constexpr std::string_view kOpenFailedText = "failed to open file! \n";
  static constexpr std::string_view kDoneText = "Press <ESC> to stop...\n";
  ConsoleBegin();
  const AnswerSource answers = ConsoleAnswers();
  RunParameters run;

  ConsoleWrite(kLogNamePrompt);
  ReadNameAnswer(answers, run.logName);
  run.id = LogIdFromName(run.logName);
  ConsoleWrite(kModulePrompt);
  ReadNumberAnswer(answers, run.selection);
  ConsoleWrite(kChannelPrompt);
  ReadNumberAnswer(answers, run.channel);

  TezFileHandle log = TezFile_Open(run.logName.c_str(), 0, 0);
  if (log == nullptr) {
    ConsoleWrite(kOpenFailedText);
    WaitForEscape();
    return 0;
  }
  // The remaining early ends are silent, and leave the log to the end of the program.
  if (run.channel >= kChannelsPerModule) {
    return 0;
  }
  if (!ReadSampleLog(log)) {
    return 0;
  }
  if (!PrepareTextBuffers()) {
    return 0;
  }
  ConvertChannel(run);
  if (!WriteOutputFiles(run)) {
    return 0;
  }
  ConsoleWrite(kDoneText);
  WaitForEscape();
  return 0;
}
