// The temporaries in the output directory that have a name, recorded so that an interrupt or an
// exit removes them, and the ending signal that came, if any: the command line's one piece of
// mutable global state, because a signal handler can reach nothing else. Named temporaries live
// in one directory per call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/tez_char.h"

// The longest temporary name, terminating zero included.
inline constexpr std::size_t kTemporaryNameMax = 96;

// The directory the temporaries are in: a descriptor of it on POSIX, its path on Windows.
struct LiveDirectory {
  std::intptr_t handle = -1;
  TezString path;
};

// Makes room for `count` names at once in `directory`; called once, before any temporary exists
// and before any thread starts. Returns false when there is no memory for them.
bool PrepareLiveTemporaries(std::size_t count, const LiveDirectory& directory);

// Records `name` (shorter than kTemporaryNameMax) as a temporary that may exist; returns its
// place, or -1 when every place is taken or the name is too long.
int AddLiveTemporary(const TezChar* name);

// Forgets the temporary at `place` (from AddLiveTemporary; -1 does nothing).
void DropLiveTemporary(int place);

// Forgets every place, so that no later RemoveLiveTemporaries reaches the directory; called once
// the call's temporaries are gone, before its directory is closed.
void EndLiveTemporaries();

// Removes every recorded temporary from the file system. Safe in a signal handler: it reads
// atomics and calls RemoveTemporaryNamed alone.
void RemoveLiveTemporaries();

// Removes `name` from `directory`, in a way that is safe in a signal handler (in an interrupts_*
// file: the platform's part).
void RemoveTemporaryNamed(const LiveDirectory& directory, const TezChar* name);

// Records that the ending signal `signal` (non-zero) came. Returns true for the first such call,
// false once one was recorded. Safe in a signal handler.
bool NoteInterrupt(int signal);

// Returns the first signal NoteInterrupt recorded, 0 while none came.
int InterruptSignal();

// Records that a second ending signal came and is ending the program now, before its handler
// removes the temporaries. Safe in a signal handler.
void NoteEndingAtOnce();

// Tells whether NoteEndingAtOnce was called: a step that fails from then on may have failed by the
// handler's removal (a rename finds its temporary gone), which is no failure to tell.
bool EndingAtOnce();
