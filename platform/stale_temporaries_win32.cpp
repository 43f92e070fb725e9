#include <windows.h>

#include <string>

#include "platform/stale_temporaries.h"

// A process id alone tells nothing safe about a file on a share: nothing is ever removed.
TezString TemporaryNameStart() {
  return L".tezconv-" + std::to_wstring(GetCurrentProcessId()) + L"-";
}

void RemoveStaleTemporaries(const LiveDirectory&) {}
