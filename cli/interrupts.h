// What ends a call early: Ctrl+C, SIGTERM and their kind remove the named temporaries (see
// live_temporaries.h) and then end the program as the signal would have; so does a normal exit
// that leaves any. A write past the file size limit fails instead of ending the program.
#pragma once

// Installs the handlers, once per program, before any temporary exists.
void CatchInterrupts();
