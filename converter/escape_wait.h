// The run's last step: waiting until the operator presses Escape.
#pragma once

// Returns once the Escape key is found down, tested before the first 5 ms sleep so that a key
// already held (on a terminal: already typed) ends the wait at once; other keys do not end it.
// On a POSIX terminal the keys are read from the controlling terminal, whatever standard input
// is, and the wait also ends when the terminal goes away.
// Without a keyboard to watch (no controlling terminal, no console) it reads standard input
// instead and returns at an ESC byte (0x1B) or at the end of input, so that it can never hang.
void WaitForEscape();
