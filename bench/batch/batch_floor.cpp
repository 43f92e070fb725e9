// The floor for batch timings: what a conversion of many logs cannot do without and nothing else.
// Before its clock starts it loads the outputs of an earlier conversion into memory; then, with
// the given number of threads, each taking the next log, it reads the log whole and writes that
// log's outputs, byte for byte those loaded (a zero tail as a hole), into the output directory.
// It prints the seconds from the first read to the last close.
//
// Usage: tezconv_batch_floor [--temporaries] JOBS REFERENCE_DIR OUTPUT_DIR LOG...
//
// --temporaries: each output goes in as tezconv's do, so that the cost of keeping outputs whole
// shows apart from the conversion's.
//
// The outputs of a log are the reference files whose names contain the log's name without its
// extension (the bench's logs have names of one length, so none contains another's).
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// An output's bytes up to its last nonzero one, and its size: slot files are mostly zeros.
struct Output {
  std::string name;
  std::vector<char> bytes;
  std::size_t size = 0;
};

struct LogWork {
  std::string path;
  std::vector<Output> outputs;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "tezconv_batch_floor: %s\n", what.c_str());
  std::exit(1);
}

std::vector<char> ReadWhole(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY);
  if (file < 0) {
    Fail("cannot open " + path);
  }
  std::vector<char> bytes;
  std::size_t used = 0;
  for (;;) {
    if (bytes.size() - used < (1U << 20)) {
      bytes.resize(bytes.size() + (4U << 20));
    }
    const ssize_t got = read(file, bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      Fail("cannot read " + path);
    }
    if (got == 0) {
      break;
    }
    used += static_cast<std::size_t>(got);
  }
  close(file);
  bytes.resize(used);
  return bytes;
}

void WriteBytes(int file, const std::string& path, const Output& output) {
  std::size_t done = 0;
  while (done < output.bytes.size()) {
    const ssize_t put = write(file, output.bytes.data() + done, output.bytes.size() - done);
    if (put <= 0) {
      Fail("cannot write " + path);
    }
    done += static_cast<std::size_t>(put);
  }
  if (output.size > done && ftruncate(file, static_cast<off_t>(output.size)) != 0) {
    Fail("cannot extend " + path);
  }
}

// Writes the output's bytes and makes the zero bytes after them by extending the file, the least
// a writer of those bytes must do.
void WriteInPlace(const std::string& path, const Output& output) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (file < 0) {
    Fail("cannot create " + path);
  }
  WriteBytes(file, path, output);
  if (close(file) != 0) {
    Fail("cannot close " + path);
  }
}

// The same, by the way tezconv keeps an output whole or untouched on Linux: an unnamed file in
// the output directory, linked in under a temporary name once written, then renamed.
void WriteThroughTemporary(const std::string& directory, const std::string& path,
                           const Output& output) {
  static std::atomic<unsigned> made{0};
  const int file = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (file < 0) {
    Fail("cannot create an unnamed file in " + directory);
  }
  WriteBytes(file, path, output);
  const std::string temporary = directory + "/.floor-" + std::to_string(made++);
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    Fail("cannot link " + temporary);
  }
  if (close(file) != 0) {
    Fail("cannot close " + temporary);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    Fail("cannot rename " + temporary);
  }
}

// The log's input buffer is made once per thread and reused, as a converter would.
void Convert(const LogWork& work, const std::string& outputDir, bool temporaries,
             std::vector<char>& input) {
  const int file = open(work.path.c_str(), O_RDONLY);
  if (file < 0) {
    Fail("cannot open " + work.path);
  }
  std::size_t used = 0;
  for (;;) {
    const ssize_t got = read(file, input.data() + used, input.size() - used);
    if (got <= 0) {
      break;
    }
    used += static_cast<std::size_t>(got);
  }
  close(file);
  for (const Output& output : work.outputs) {
    const std::string path = outputDir + "/" + output.name;
    if (temporaries) {
      WriteThroughTemporary(outputDir, path, output);
    } else {
      WriteInPlace(path, output);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool temporaries = argc > 1 && std::string(argv[1]) == "--temporaries";
  argv += temporaries ? 1 : 0;
  argc -= temporaries ? 1 : 0;
  if (argc < 5) {
    Fail("usage: tezconv_batch_floor [--temporaries] JOBS REFERENCE_DIR OUTPUT_DIR LOG...");
  }
  const int jobs = std::atoi(argv[1]);
  const std::filesystem::path referenceDir = argv[2];
  const std::string outputDir = argv[3];
  if (jobs < 1) {
    Fail("JOBS must be at least 1");
  }

  std::vector<LogWork> logs;
  std::vector<std::string> references;
  for (const auto& entry : std::filesystem::directory_iterator(referenceDir)) {
    references.push_back(entry.path().filename().string());
  }
  for (int i = 4; i < argc; ++i) {
    LogWork work{argv[i], {}};
    const std::string stem = std::filesystem::path(work.path).stem().string();
    for (const std::string& name : references) {
      if (name.find(stem) != std::string::npos) {
        Output output{name, ReadWhole((referenceDir / name).string()), 0};
        output.size = output.bytes.size();
        while (!output.bytes.empty() && output.bytes.back() == '\0') {
          output.bytes.pop_back();
        }
        output.bytes.shrink_to_fit();
        work.outputs.push_back(std::move(output));
      }
    }
    if (work.outputs.empty()) {
      Fail("no reference output for " + work.path);
    }
    logs.push_back(std::move(work));
  }

  std::atomic<std::size_t> next{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) {
    threads.emplace_back([&] {
      std::vector<char> input(2880000 + 1);
      for (std::size_t i = next++; i < logs.size(); i = next++) {
        Convert(logs[i], outputDir, temporaries, input);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("%.6f\n", seconds.count());
  return 0;
}
