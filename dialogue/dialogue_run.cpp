#include "dialogue/dialogue_run.h"

#include "core/log_layout.h"
#include "core/log_name.h"
#include "dialogue/console.h"
#include "dialogue/conversion.h"
#include "dialogue/dialogue.h"
#include "dialogue/escape_wait.h"
#include "dialogue/output_files.h"
#include "dialogue/run_parameters.h"
#include "dialogue/sample_log.h"
#include "file_access/file_access.h"

namespace {

// Writes one output file, telling a short one. Returns false when it could not be created.
bool WriteRunFile(TextFileWrite (*write)(const RunParameters&), const RunParameters& run) {
  const TextFileWrite written = write(run);
  if (written == TextFileWrite::kShort) {
    ConsoleWrite(kWriteErrorText);
  }
  return written != TextFileWrite::kNotCreated;
}

}  // namespace

int RunDialogue() {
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
  // The early ends from here on are silent. These two leave the log open to the end of the
  // program.
  if (run.channel >= kChannelsPerModule) {
    return 0;
  }
  const SampleLogRead read = ReadSampleLog(log);
  if (read == SampleLogRead::kNoMemory) {
    return 0;
  }
  if (read == SampleLogRead::kShort) {
    ConsoleWrite(kReadErrorText);
  }
  if (!PrepareTextBuffers()) {
    return 0;
  }
  ConvertChannel(run);
  if (!WriteRunFile(WriteEngFile, run) || !WriteRunFile(WriteRawFile, run)) {
    return 0;
  }
  ConsoleWrite(kDoneText);
  WaitForEscape();
  return 0;
}
