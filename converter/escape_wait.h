// The run's last step: waiting until the operator presses Escape.
#pragma once

// Returns once the Escape key is found down, tested before the first 5 ms sleep so that a key
// already held ends the wait at once; other keys do not end it and typed text is not consumed.
// Without a keyboard to watch (no controlling terminal, no console) it reads standard input
// instead and returns at an ESC byte (0x1B) or at the end of input, so that it can never hang.
void WaitForEscape();
