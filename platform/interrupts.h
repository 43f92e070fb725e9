// What ends a call early: Ctrl+C, SIGTERM and their kind. The first one only sets a flag: each
// worker sees it between two steps and discards its own temporaries, so no temporary is named or
// removed behind a worker's back; once the workers are done the call removes anything left and
// ends as the signal would have. A second one ends the call at once, telling no failure that its
// own removal of the temporaries causes; a log whose outputs were taking their names may be left
// with some new and the others as they were. A normal exit that leaves temporaries removes them.
#pragma once

// Installs the handlers, once per program, before any temporary exists and any worker starts.
void CatchInterrupts();

// Tells whether an ending signal came: a worker then takes no more work and discards what it has.
bool Interrupted();

// Called once no worker runs any more. When an ending signal came, removes the temporaries left
// and ends the program as that signal would (on Windows, as Ctrl+C does); otherwise puts back the
// signals' usual actions and returns.
void EndInterrupts();

// Called by a worker whose step just failed: when a second signal is ending the program, the
// failure may be that signal's removal of a temporary, so nothing is told and the thread waits
// for the end, which comes at once. Returns otherwise.
void AwaitEndWhenEndingAtOnce();
