// The dataset's catalog as two Parquet files beside its partitions: logs.parquet, a row a log
// ever seen (log, path, device, start, bytes, mtime, samples, complete, status, reason, file,
// synced), and channels.parquet, a row a converted log and channel (log, device, module,
// module_id, channel, min, max, mean, constant, above_4095).
#pragma once

#include <string>

#include "dataset/sync_catalog.h"

// Makes the bytes of logs.parquet in `logs` and of channels.parquet in `channels`. Returns false
// with a reason (a want of memory).
bool CatalogParquetFiles(const SyncCatalog& catalog, std::string& logs, std::string& channels,
                         std::string& reason);
