// What WaitForEscape needs of the platform: the state of the Escape key and a sleep.
#pragma once

// Starts watching the keyboard. Returns false when there is none to watch.
bool EscapeKeyBegin();

// Returns true when the Escape key is down now (on a terminal: was pressed since the last test).
bool EscapeKeyDown();

// Ends the watch started by a successful EscapeKeyBegin, giving back what it took.
void EscapeKeyEnd();

// Sleeps for `milliseconds`.
void SleepMilliseconds(unsigned milliseconds);
