/*
 * Builds a log's partition folder from its device number and its start's date, or the null value
 * without one.
 */
#include "dataset/dataset_layout.h"

std::string PartitionOf(std::uint16_t device, const std::optional<LogStart>& start) {
  std::string folder = "data/device=";
  folder += std::to_string(device);
  folder += "/date=";
  // "YYYY-MM-DD hh:mm:ss" up to its blank.
  folder += start ? FormatLogStart(*start, ' ').substr(0, 10) : std::string(kNullPartition);
  return folder;
}
