/*
 * Passes the text to WriteAll on descriptor 1 and reduces its error number to success or failure.
 */
#include <unistd.h>

#include "platform/standard_output.h"
#include "platform/write_all.h"

bool WriteStandardOutput(std::string_view text) {
  return WriteAll(STDOUT_FILENO, text) == 0;
}
