/*
 * Hands the text to WriteAll, whose 0 means success.
 */
#include <unistd.h>

#include "standard_output.h"
#include "write_all.h"

bool WriteStandardOutput(std::string_view text) {
  return WriteAll(STDOUT_FILENO, text) == 0;
}
