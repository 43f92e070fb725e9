// The run's last step: waiting until the operator presses Escape. Each platform's wait is in
// escape_wait_posix.cpp / escape_wait_win32.cpp.
#pragma once

// Returns once the Escape key is found down, tested before the first 5 ms sleep so that a key
// already held (on a terminal: already typed) ends the wait at once; other keys do not end it.
// On a POSIX terminal the keys are read from the controlling terminal, whatever standard input
// is, the terminal's settings are given back as they were on every way out (terminal_wait_mode.h),
// and the wait also ends when the terminal goes away.
// Without a keyboard to watch (no controlling terminal, no console) it reads standard input
// instead and returns at an ESC byte (0x1B) or at the end of input, so that it can never hang.
void WaitForEscape();
