// The standard streams at the start of either front. A standard descriptor that is closed would be
// handed to the next file the program opens, and the texts meant for the stream would go into that
// file: its place is held by /dev/null. On Windows no file ever takes a standard handle's place,
// so nothing is done there.
#pragma once

enum class ClosedStreamHold {
  // /dev/null read and write: a closed input reads as ended, a closed output takes every text
  // (the dialogue, whose runs are fixed byte for byte).
  kQuiet,
  // /dev/null the other way round: reading standard input or writing the others fails as on the
  // closed descriptor it was (the command line, which tells a failed write).
  kFailing,
};

// Holds the place of each standard stream that is closed, as `hold` says.
void HoldClosedStandardStreams(ClosedStreamHold hold);

// Makes a write past the file size limit (RLIMIT_FSIZE) fail as a full disk does, instead of
// ending the program by SIGXFSZ. Nothing to do on Windows.
void FailWritesPastFileSizeLimit();
