// The temporaries a call killed outright (SIGKILL, a crash) left behind. A temporary's name says
// whose it is: ".tezconv-<machine>-<pid>-<start>-<n>.tmp", <machine> a hash of this boot of this
// machine and its process-id namespace, <start> the process's start time. A later call into the
// same directory removes those whose machine is this one and whose process no longer exists (no
// process has that id, or another one started since), among the files of its own user; never a
// live process's, another machine's, another container's or another user's. Where the system
// cannot tell a process's machine and start (no /proc; Windows) the name is
// ".tezconv-<pid>-<n>.tmp" and no temporary is ever removed.
#pragma once

#include "platform/live_temporaries.h"
#include "text/tez_char.h"

// Returns the start of this process's temporaries' names, up to and without <n>.
TezString TemporaryNameStart();

// Removes from `directory` the temporaries of processes of this machine that are gone.
void RemoveStaleTemporaries(const LiveDirectory& directory);
