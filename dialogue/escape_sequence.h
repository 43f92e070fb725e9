// Telling the Escape key from the other keys of a terminal. The terminal sends the key as one ESC
// byte, but the same byte also begins the sequences of arrow and function keys and of Alt+key;
// those arrive at once, so an ESC that nothing follows within a short time is the key itself, and
// so is one that a line end follows (no sequence goes on with one).
#pragma once

// How long an ESC byte waits for a byte that would make it the start of a sequence.
inline constexpr unsigned kEscapeFollowMilliseconds = 100;

// What a KeyBytes source returns besides a byte (0-255).
inline constexpr int kKeyNone = -1;  // no byte came within the wait
inline constexpr int kKeyGone = -2;  // the terminal is gone or cannot be read

// The terminal's input: `next` returns the next byte, waiting for it at most `waitMilliseconds`
// (0: only a byte already there).
struct KeyBytes {
  int (*next)(void* context, unsigned waitMilliseconds);
  void* context;
};

enum class KeyScan {
  kNoEscape,  // every byte there was read, and none was the Escape key
  kEscape,    // the Escape key was pressed
  kGone,      // the terminal is gone
};

// Reads the bytes `bytes` has now, each ESC with a wait of kEscapeFollowMilliseconds for the
// byte after it. Returns kEscape at the first ESC that nothing follows, leaving later bytes unread.
KeyScan ScanKeys(KeyBytes bytes);
