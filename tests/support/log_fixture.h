// Sample logs made to order, and the files and console text a run over them should give.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kLogSamples = 60000;
inline constexpr std::size_t kFullLogBytes = 2880000;

// A log of `samples` records; value v (0-23) of sample j holds count(j, v), little-endian.
std::string MakeLog(int samples, const std::function<std::uint16_t(int, int)>& count);

// A full log whose every count says where it is: (sample x 24 + value) mod 4,096.
std::string PositionLog();

// The 60,000 counts that value `valueInSample` (12 x module position + channel) of each sample
// holds in `log`, read byte by byte: bytes the log does not have count as zero.
std::vector<std::uint16_t> CountsOf(const std::string& log, int valueInSample);

// The two files a run converting `counts` must leave, built slot by slot.
std::string ExpectedEngFile(const std::vector<std::uint16_t>& counts);
std::string ExpectedRawFile(const std::vector<std::uint16_t>& counts);

// The console texts of a run.
std::string Prompts();
std::string ProgressLines();
inline constexpr const char* kDoneText = "Press <ESC> to stop...\n";
inline constexpr const char* kOpenFailedText = "failed to open file! \n";
inline constexpr const char* kReadErrorText = "TezFile_ReadBinary error!";
inline constexpr const char* kWriteErrorText = "TezFile_WriteString error!";
