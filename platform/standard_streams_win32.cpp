/*
 * Both functions do nothing here, so callers can make the same calls on either platform.
 */
#include "platform/standard_streams.h"

void HoldClosedStandardStreams(ClosedStreamHold) {}

void FailWritesPastFileSizeLimit() {}
