// Where a log's data file lies in a dataset: Hive-style partitions of its first module's number
// and the date its name gives, "data/device=20/date=2014-03-02/<log name less .txt>.parquet", so
// that every engine that reads partitions sees `device` and `date` as columns. A log whose name
// gives no start is under the value Hive and Spark read as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/log_start.h"

inline constexpr const char* kNullPartition = "__HIVE_DEFAULT_PARTITION__";

// Returns the partition folder of a log, relative to the dataset: "data/device=20/date=2014-03-02".
std::string PartitionOf(std::uint16_t device, const std::optional<LogStart>& start);
