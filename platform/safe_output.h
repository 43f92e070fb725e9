// Outputs that are never half-written: each is written as a temporary in the output directory
// (unnamed where the system has that, and named only once complete, so that a call killed outright
// leaves at most the finished outputs of its current logs) and takes its final name by a rename
// only once it is complete and closed. Until then the final name keeps
// what it held. A named temporary is recorded in live_temporaries.h for the interrupt and exit
// handlers.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/live_temporaries.h"
#include "platform/log_file.h"
#include "text/tez_char.h"

struct OutputDirectory {
  TezString path;
  LiveDirectory live;                     // the directory as its temporaries' handlers know it
  TezString temporaryStart;               // the temporaries' names up to their number
  std::atomic<std::uint64_t> serial{0};   // numbers the temporaries' names
  std::atomic<bool> unnamedFails{false};  // the file system has no unnamed temporaries
  bool namedOnly = false;                 // never try unnamed temporaries
};

struct OutputFile {
  std::intptr_t handle = -1;             // while open
  TezChar name[kTemporaryNameMax] = {};  // its temporary name once it has one
  int livePlace = -1;                    // its place among the live temporaries
};

// Opens the directory `path`, made with its parents when missing, for the outputs of a call, and
// removes the temporaries that killed calls of this machine left in it (stale_temporaries.h).
// Returns false with a reason.
bool OpenOutputDirectory(const TezString& path, OutputDirectory& directory, std::string& reason);

// Closes what OpenOutputDirectory opened.
void CloseOutputDirectory(OutputDirectory& directory);

// Starts a new output in `directory`. Returns false with a reason and nothing left behind.
bool CreateOutput(OutputDirectory& directory, OutputFile& output, std::string& reason);

// Appends `size` bytes at `data` to `output`. Returns false with a reason (the disk full...).
bool WriteOutput(OutputFile& output, const char* data, std::size_t size, std::string& reason);

// Makes `output` `size` bytes long, the bytes past those written zero. Returns false with a
// reason.
bool ExtendOutput(OutputFile& output, std::uint64_t size, std::string& reason);

// Gives an open, empty `output` a temporary name now, for a library that reopens the file and
// needs it to have a name; nothing for one that has its name. Returns false with a reason, the
// output closed and nameless.
bool NameOutput(OutputDirectory& directory, OutputFile& output, std::string& reason);

// Sets the modification time of the open `output` to `modified` (ns since 1970, UTC). Returns
// false with a reason.
bool StampOutput(OutputFile& output, std::int64_t modified, std::string& reason);

// Closes `output`, complete, under its temporary name. Returns false with a reason.
bool FinishOutput(OutputDirectory& directory, OutputFile& output, std::string& reason);

// Tells whether a finished output could take `name` in the directory: false with a reason when
// a directory or another file that is not a regular file (nor a symbolic link) has that name.
bool OutputNameUsable(const OutputDirectory& directory, const TezString& name, std::string& reason);

// Gives a finished `output` the name `finalName` in the directory, replacing a file of that name.
// Returns false with a reason; the temporary is gone either way.
bool CommitOutput(OutputDirectory& directory, OutputFile& output, const TezString& finalName,
                  std::string& reason);

// Removes `output`, open or finished, leaving the final names as they were.
void DiscardOutput(OutputDirectory& directory, OutputFile& output);

// Tells whether `name` exists in the directory, and which file it is.
bool OutputExists(const OutputDirectory& directory, const TezString& name, FileIdentity& identity);
