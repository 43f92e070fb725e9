// What WaitForEscape needs of the platform: the state of the Escape key and a sleep.
#pragma once

// Starts watching the keyboard: on POSIX the controlling terminal, whatever standard input is.
// Returns false, having taken nothing, when there is no keyboard to watch.
bool EscapeKeyBegin();

// Returns true when the Escape key is down now. On a terminal, whose keys are bytes: when the
// Escape key was pressed since the last test (the keys that send longer sequences beginning with
// the same byte do not count), or when the terminal is gone.
bool EscapeKeyDown();

// Ends the watch started by a successful EscapeKeyBegin, giving back what it took.
void EscapeKeyEnd();

// Sleeps for `milliseconds`.
void SleepMilliseconds(unsigned milliseconds);
