// Descriptors a call may hold at once: on POSIX the soft RLIMIT_NOFILE, which is often set low
// (ulimit -Sn) although the hard one would allow many more; Windows has no such small limit.
#pragma once

#include <cstddef>

// Raises the soft limit on open descriptors to the hard one, as far as the system lets it, so that
// a low soft limit does not fail logs. Called once at the start of the command line.
void RaiseDescriptorLimit();

// Returns how many more descriptors the process may open now: the soft limit less those open.
std::size_t DescriptorsLeft();

// For an open that just failed: when the failure was a want of descriptors (EMFILE, ENFILE on
// POSIX) and less than about five seconds went by in such waits (`waits` counts them, from 0),
// waits a moment for another worker to close its log or output and returns true, to try again;
// else returns false with the failure's error number kept.
bool WaitedForDescriptor(unsigned& waits);
