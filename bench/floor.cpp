// The floor for whole-run timings: the system calls a run cannot do without and nothing else.
// It reads the answers, reads the log in 50 blocks, writes the prompts, 60,000 progress lines
// formatted by hand and the two files (buffers of the run's sizes, zero-filled, written in the
// run's blocks), and ends. Answers as for tezconv: the log's name first.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kLogBytes = 2880000;
constexpr std::size_t kLogBlock = 57600;
constexpr std::size_t kEngBytes = 10080000;
constexpr std::size_t kEngBlock = 10080;
constexpr std::size_t kRawBytes = 7200000;
constexpr std::size_t kRawBlock = 7200;
constexpr int kSamples = 60000;

void Put(const char* text, std::size_t size) {
  if (write(STDOUT_FILENO, text, size) < 0) {
    std::exit(1);
  }
}

void WriteFile(const std::string& name, const char* bytes, std::size_t size, std::size_t block) {
  const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (file < 0) {
    std::exit(1);
  }
  for (std::size_t at = 0; at < size; at += block) {
    if (write(file, bytes + at, block) != static_cast<ssize_t>(block)) {
      std::exit(1);
    }
  }
  close(file);
}

}  // namespace

int main() {
  char answers[512];
  const ssize_t got = read(STDIN_FILENO, answers, sizeof answers - 1);
  answers[got > 0 ? got : 0] = '\0';
  const std::string name(answers, std::strcspn(answers, " \t\r\n"));

  static constexpr char kPrompts[3][52] = {"input file name (ex:vemo00_20140302103951.txt): \n",
                                           "select the module ( 0:id, 1:id+1): \n",
                                           "specify the channel number (0~11): \n"};
  for (const char* prompt : kPrompts) {
    Put(prompt, std::strlen(prompt));
  }

  const int log = open(name.c_str(), O_RDWR);
  if (log < 0) {
    return 1;
  }
  auto* samples = static_cast<char*>(std::calloc(kLogBytes, 1));
  for (std::size_t at = 0; at < kLogBytes; at += kLogBlock) {
    if (read(log, samples + at, kLogBlock) != static_cast<ssize_t>(kLogBlock)) {
      return 1;
    }
  }
  close(log);

  auto* eng = static_cast<char*>(std::calloc(kEngBytes, 1));
  auto* raw = static_cast<char*>(std::calloc(kRawBytes, 1));
  for (int sample = 0; sample < kSamples; ++sample) {
    char line[40] = "convert ";
    char* end = line + 8;
    char digits[10];
    int used = 0;
    unsigned value = static_cast<unsigned>(sample);
    do {
      digits[used++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (used > 0) {
      *end++ = digits[--used];
    }
    std::memcpy(end, " th sample.........\n", 20);
    Put(line, static_cast<std::size_t>(end + 20 - line));
  }

  WriteFile("floor_eng_" + name, eng, kEngBytes, kEngBlock);
  WriteFile("floor_raw_" + name, raw, kRawBytes, kRawBlock);
  static constexpr char kDone[] = "Press <ESC> to stop...\n";
  Put(kDone, sizeof kDone - 1);
  std::free(samples);
  std::free(eng);
  std::free(raw);
  return 0;
}
