// Sample logs made to order, and the files and console text a run over them should give.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

inline constexpr int kLogSamples = 60000;
inline constexpr std::size_t kFullLogBytes = 2880000;

// A log of `samples` records; value v (0-23) of sample j holds count(j, v), little-endian.
std::string MakeLog(int samples, const std::function<std::uint16_t(int, int)>& count);

// The name the tests give a log, as the first prompt shows it.
inline const std::string kLogName = "vemo00_20140302103951.txt";

// A full log whose every count says where it is: (sample x 24 + value) mod 4,096.
std::string PositionLog();

// A log of `samples` records whose every count is `count`.
std::string ConstantLog(std::uint16_t count, int samples = kLogSamples);

// A full log of counts spread over the whole 16-bit range, so that texts longer than their slots
// run into the next one; made once.
const std::string& FullRangeLog();

// The 60,000 counts that value `valueInSample` (12 x module position + channel) of each sample
// holds in `log`, read byte by byte: bytes the log does not have count as zero.
std::vector<std::uint16_t> CountsOf(const std::string& log, int valueInSample);

// The two files a run converting `counts` must leave, built slot by slot.
std::string ExpectedEngFile(const std::vector<std::uint16_t>& counts);
std::string ExpectedRawFile(const std::vector<std::uint16_t>& counts);

// The log (under `logName`) and the two files a run converting `counts` must leave beside it,
// named "<prefix>_eng_<logName>" and "<prefix>_raw_<logName>".
std::map<std::string, std::string> ConvertedFiles(const std::string& logName,
                                                  const std::string& log, const std::string& prefix,
                                                  const std::vector<std::uint16_t>& counts);

// The console texts of a run.
std::string Prompts();
std::string ProgressLines();
// All that a run that converts and ends normally prints.
std::string FullRunOutput();
inline constexpr const char* kDoneText = "Press <ESC> to stop...\n";
inline constexpr const char* kOpenFailedText = "failed to open file! \n";
inline constexpr const char* kReadErrorText = "TezFile_ReadBinary error!";
inline constexpr const char* kWriteErrorText = "TezFile_WriteString error!";
