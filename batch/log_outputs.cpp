#include "batch/log_outputs.h"

#include <filesystem>
#include <new>

#include "batch/output_names.h"
#include "platform/interrupts.h"
#include "platform/native_text.h"
#include "text/message_text.h"

namespace {

// What a sink writes into.
struct SinkTarget {
  OutputDirectory* directory;
  OutputFile* file;
};

bool AppendToOutput(void* output, std::string_view bytes, std::string& reason) {
  return WriteOutput(*static_cast<SinkTarget*>(output)->file, bytes.data(), bytes.size(), reason);
}

bool ExtendToSize(void* output, std::uint64_t size, std::string& reason) {
  return ExtendOutput(*static_cast<SinkTarget*>(output)->file, size, reason);
}

std::intptr_t NamedHandle(void* output, std::string& reason) {
  auto& target = *static_cast<SinkTarget*>(output);
  return NameOutput(*target.directory, *target.file, reason) ? target.file->handle : -1;
}

std::string Shown(const TezString& name) {
  return EscapedName(NameBytes(name));
}

// Removes `output`; notes in `left` the name of a temporary that could not be removed.
void Discard(OutputDirectory& directory, OutputFile& output, std::vector<TezString>& left) {
  // Copied first, because the check below needs the name after DiscardOutput has had the file.
  const TezString temporary = output.name;
  DiscardOutput(directory, output);
  FileIdentity ignored;
  if (!temporary.empty() && OutputExists(directory, temporary, ignored)) {
    left.push_back(temporary);
  }
}

// Names a commit that failed part-way and the temporaries left, after the failure's reason.
std::string Afterwards(std::size_t named, std::size_t outputs, const std::vector<TezString>& left) {
  std::string text;
  // With 1 of 3 outputs named and one temporary left, the text is "; 1 of its 3 outputs took their
  // names; left behind: " and the temporary's name. With neither it is empty.
  if (named != 0) {
    text += "; " + std::to_string(named) + " of its " + std::to_string(outputs) +
            " outputs took their names";
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    text += (i == 0 ? "; left behind: " : ", ") + Shown(left[i]);
  }
  return text;
}

// Writes one output into a finished temporary. Returns false with a reason, the temporary
// removed or noted in `left`.
bool WriteOne(OutputDirectory& directory, OutputFile& output, std::size_t index,
              const std::function<bool(std::size_t, OutputSink&, std::string&)>& write,
              const std::optional<std::int64_t>& stamp, std::string& reason,
              std::vector<TezString>& left) {
  if (!CreateOutput(directory, output, reason)) {
    return false;
  }
  SinkTarget target{&directory, &output};
  OutputSink sink{&target, AppendToOutput, ExtendToSize, NamedHandle};
  if (!write(index, sink, reason) || (stamp && !StampOutput(output, *stamp, reason)) ||
      !FinishOutput(directory, output, reason)) {
    Discard(directory, output, left);
    return false;
  }
  return true;
}

}  // namespace

// Compares file identities, not names, so a log listed by another path is found too. Returns ""
// when no output would replace a log.
std::string OutputOverLog(const OutputDirectory& directory, const std::vector<TezString>& names,
                          const FileIdentity& log, const LogIdentities& logs) {
  for (const TezString& name : names) {
    FileIdentity output;
    if (!OutputExists(directory, name, output)) {
      continue;
    }
    // Tested before the other logs, because `logs` may hold this log too and would then name it as
    // though it were another.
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
    // Only a file (or a link to one) is an output; a directory or a FIFO of that name fails the
    // log when it is converted, as it would without --skip-existing.
    FileFacts facts;
    // `facts` is read only once the file has been identified. With no names at all the answer is
    // true.
    if (!IdentifyFile((std::filesystem::path(directory.path) / name).native(), facts) ||
        !facts.regular) {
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

namespace {

// WriteLogOutputs but for a want of memory.
OutputsWritten WriteAndName(
    OutputDirectory& directory, const std::vector<TezString>& names, LogOutputs& outputs,
    const std::function<bool(std::size_t index, OutputSink& sink, std::string& reason)>& write,
    std::string& failure) {
  outputs.named = 0;
  outputs.files.assign(names.size(), OutputFile{});
  std::vector<TezString> left;
  const auto discardFromTo = [&](std::size_t from, std::size_t end) {
    for (std::size_t i = from; i < end; ++i) {
      Discard(directory, outputs.files[i], left);
    }
  };
  std::string reason;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (Interrupted()) {
      discardFromTo(0, i);
      return OutputsWritten::kInterrupted;
    }
    if (!WriteOne(directory, outputs.files[i], i, write, outputs.stamp, reason, left)) {
      discardFromTo(0, i);
      failure =
          OutputFailure("cannot write", directory.path, names[i], reason) + Afterwards(0, 0, left);
      return OutputsWritten::kFailed;
    }
  }
  if (Interrupted()) {
    discardFromTo(0, names.size());
    return OutputsWritten::kInterrupted;
  }
  // A name that a rename would fail on is found before any name changes.
  failure = UnusableOutputName(directory, names);
  if (!failure.empty()) {
    discardFromTo(0, names.size());
    failure += Afterwards(0, 0, left);
    return OutputsWritten::kFailed;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const TezString temporary = outputs.files[i].name;
    if (!CommitOutput(directory, outputs.files[i], names[i], reason)) {
      FileIdentity ignored;
      if (!temporary.empty() && OutputExists(directory, temporary, ignored)) {
        left.push_back(temporary);
      }
      discardFromTo(i + 1, names.size());
      failure = OutputFailure("cannot name", directory.path, names[i], reason) +
                Afterwards(outputs.named, names.size(), left);
      return OutputsWritten::kFailed;
    }
    ++outputs.named;
  }
  return OutputsWritten::kNamed;
}

}  // namespace

OutputsWritten WriteLogOutputs(
    OutputDirectory& directory, const std::vector<TezString>& names, LogOutputs& outputs,
    const std::function<bool(std::size_t index, OutputSink& sink, std::string& reason)>& write,
    std::string& failure) {
  try {
    return WriteAndName(directory, names, outputs, write, failure);
  } catch (const std::bad_alloc&) {
    // A want of memory part-way (in a format's writer, or for a name) leaves no temporary behind:
    // removing them takes none. The caller tells of it as of any other want of memory.
    for (OutputFile& file : outputs.files) {
      DiscardOutput(directory, file);
    }
    throw;
  }
}
