// Items of a batch spread over threads: each takes the next item from one shared index, so a slow
// item holds up no other.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

// Calls `work(worker, item)` once for each item 0 to `count` - 1 on up to `jobs` threads (never
// more than there are items), `worker` numbering the thread from 0, so that whatever a worker owns
// is used by one thread at a time. Meanwhile calls `tick()`, when set, on the calling thread every
// `tickEvery`. Returns when every item is done. When no thread can be started, does the work on
// the calling thread.
void RunWorkers(std::size_t count, unsigned jobs,
                const std::function<void(unsigned worker, std::size_t item)>& work,
                const std::function<void()>& tick, std::chrono::milliseconds tickEvery);
