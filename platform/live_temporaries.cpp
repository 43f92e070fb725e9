/*
 * Keeps a fixed table of temporary names that worker threads fill and a signal handler can walk
 * without a lock or an allocation. PrepareLiveTemporaries must come first, as the table has no
 * places until then. Two further atomics hold the first ending signal and whether a second one is
 * ending the program.
 */
#include "platform/live_temporaries.h"

#include <atomic>
#include <memory>
#include <new>

namespace {

// A place is taken while its name is being written and live once it is whole; removal acts on live
// places only, so it never reads half a name.
enum : int { kFree = 0, kTaken = 1, kLive = 2 };

struct Entry {
  std::atomic<int> state{kFree};
  TezChar name[kTemporaryNameMax] = {};
};

// Set before any thread starts and never again; the entries' states are the only shared writes.
LiveDirectory gDirectory;
std::unique_ptr<Entry[]> gEntries;
std::atomic<std::size_t> gCount{0};
std::atomic<int> gInterrupt{0};
std::atomic<bool> gEndingAtOnce{false};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler stores the interrupt");

}  // namespace

bool PrepareLiveTemporaries(std::size_t count, const LiveDirectory& directory) {
  gEntries.reset(new (std::nothrow) Entry[count]);
  if (gEntries == nullptr) {
    return false;
  }
  gDirectory = directory;
  gCount.store(count);
  return true;
}

int AddLiveTemporary(const TezChar* name) {
  std::size_t length = 0;
  while (name[length] != 0) {
    // The zero needs a place too: 95 characters fit, 96 do not.
    if (++length == kTemporaryNameMax) {
      return -1;
    }
  }
  const std::size_t count = gCount.load();
  for (std::size_t place = 0; place < count; ++place) {
    Entry& entry = gEntries[place];
    int expected = kFree;
    if (entry.state.compare_exchange_strong(expected, kTaken)) {
      for (std::size_t i = 0; i <= length; ++i) {
        entry.name[i] = name[i];
      }
      // Release pairs with the acquire in RemoveLiveTemporaries, so whoever sees kLive also sees
      // the whole name.
      entry.state.store(kLive, std::memory_order_release);
      return static_cast<int>(place);
    }
  }
  return -1;
}

void DropLiveTemporary(int place) {
  if (place >= 0) {
    gEntries[static_cast<std::size_t>(place)].state.store(kFree, std::memory_order_release);
  }
}

void EndLiveTemporaries() {
  // The entries stay allocated; with a count of 0 no loop reaches them, and AddLiveTemporary
  // returns -1.
  gCount.store(0);
}

void RemoveLiveTemporaries() {
  const std::size_t count = gCount.load();
  for (std::size_t place = 0; place < count; ++place) {
    Entry& entry = gEntries[place];
    if (entry.state.load(std::memory_order_acquire) == kLive) {
      RemoveTemporaryNamed(gDirectory, entry.name);
    }
  }
}

bool NoteInterrupt(int signal) {
  int none = 0;
  // The exchange succeeds only from 0, so the first signal is kept.
  return gInterrupt.compare_exchange_strong(none, signal);
}

int InterruptSignal() {
  return gInterrupt.load();
}

void NoteEndingAtOnce() {
  gEndingAtOnce.store(true);
}

bool EndingAtOnce() {
  return gEndingAtOnce.load();
}
