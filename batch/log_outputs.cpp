#include "log_outputs.h"

#include "interrupts.h"
#include "message_text.h"
#include "native_text.h"
#include "output_names.h"

namespace {

bool AppendToOutput(void* output, std::string_view bytes, std::string& reason) {
  return WriteOutput(*static_cast<OutputFile*>(output), bytes.data(), bytes.size(), reason);
}

bool ExtendToSize(void* output, std::uint64_t size, std::string& reason) {
  return ExtendOutput(*static_cast<OutputFile*>(output), size, reason);
}

std::string Shown(const TezString& name) {
  return EscapedName(NameBytes(name));
}

// Writes one output into a finished temporary. Returns false with a reason and nothing left.
bool WriteOne(OutputDirectory& directory, OutputFile& output, std::size_t index,
              const std::function<bool(std::size_t, OutputSink&, std::string&)>& write,
              std::string& reason) {
  if (!CreateOutput(directory, output, reason)) {
    return false;
  }
  OutputSink sink{&output, AppendToOutput, ExtendToSize};
  if (!write(index, sink, reason) || !FinishOutput(directory, output, reason)) {
    DiscardOutput(directory, output);
    return false;
  }
  return true;
}

}  // namespace

std::string OutputOverLog(const OutputDirectory& directory, const std::vector<TezString>& names,
                          const FileIdentity& log, const LogIdentities& logs) {
  for (const TezString& name : names) {
    FileIdentity output;
    if (!OutputExists(directory, name, output)) {
      continue;
    }
    if (output == log) {
      return "its output " + Shown(name) + " would replace the log itself";
    }
    if (const TezString* other = LogWithIdentity(logs, output)) {
      return "its output " + Shown(name) + " would replace the log " + Shown(*other);
    }
  }
  return "";
}

bool AllOutputsExist(const OutputDirectory& directory, const std::vector<TezString>& names) {
  for (const TezString& name : names) {
    FileIdentity ignored;
    if (!OutputExists(directory, name, ignored)) {
      return false;
    }
  }
  return true;
}

std::string UnusableOutputName(const OutputDirectory& directory,
                               const std::vector<TezString>& names) {
  std::string reason;
  for (const TezString& name : names) {
    if (!OutputNameUsable(directory, name, reason)) {
      return OutputFailure("cannot name", directory.path, name, reason);
    }
  }
  return "";
}

OutputsWritten WriteLogOutputs(
    OutputDirectory& directory, const std::vector<TezString>& names, LogOutputs& outputs,
    const std::function<bool(std::size_t index, OutputSink& sink, std::string& reason)>& write,
    std::string& failure) {
  outputs.named = 0;
  outputs.files.assign(names.size(), OutputFile{});
  const auto discardUpTo = [&](std::size_t end) {
    for (std::size_t done = 0; done < end; ++done) {
      DiscardOutput(directory, outputs.files[done]);
    }
  };
  std::string reason;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (Interrupted()) {
      discardUpTo(i);
      return OutputsWritten::kInterrupted;
    }
    if (!WriteOne(directory, outputs.files[i], i, write, reason)) {
      discardUpTo(i);
      failure = OutputFailure("cannot write", directory.path, names[i], reason);
      return OutputsWritten::kFailed;
    }
  }
  if (Interrupted()) {
    discardUpTo(names.size());
    return OutputsWritten::kInterrupted;
  }
  // A name that a rename would fail on is found before any name changes.
  failure = UnusableOutputName(directory, names);
  if (!failure.empty()) {
    discardUpTo(names.size());
    return OutputsWritten::kFailed;
  }
  bool committed = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!committed) {
      DiscardOutput(directory, outputs.files[i]);
    } else if (CommitOutput(directory, outputs.files[i], names[i], reason)) {
      ++outputs.named;
    } else {
      committed = false;
      failure = OutputFailure("cannot name", directory.path, names[i], reason);
    }
  }
  return committed ? OutputsWritten::kNamed : OutputsWritten::kFailed;
}
