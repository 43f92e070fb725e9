/*
 * Drives WriteNetcdfFile against real files and checks the outcome by reading them back, so both
 * the packed chunks and the metadata around them are tested. A small dataset with one variable of
 * each stored type feeds the tests: its spans look into vectors held beside it, so the two must
 * live together. The failure tests spoil one thing at a time and then check the reason given, and
 * the table of them also checks that a good file can be written afterwards. The last test runs
 * several writers at once on one shared mutex, the one condition under which libnetcdf may be used
 * from more than one thread.
 */
#include "formats/netcdf/netcdf_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <thread>

#include "formats/netcdf/netcdf_read_back.h"
#include "tests/support/program_run.h"

namespace {

// A dataset of every type and every kind of attribute, its values the types' edges.
struct SmallDataset {
  // The dataset's spans point into these four vectors. Elements may be changed after construction
  // and the dataset sees it, but resizing a vector, or using a copy of the struct after the
  // original is gone, would leave the spans dangling.
  std::vector<std::int32_t> numbers = {0, 1, std::numeric_limits<std::int32_t>::max(), -7};
  std::vector<double> times = {0.0, 0.001, 1e300, -0.5};
  std::vector<float> floats = {0.0F, 500.0F, 8001.8315F, std::numeric_limits<float>::min()};
  std::vector<std::uint16_t> counts = {0, 4095, 4096, 65535};
  NetcdfDataset dataset;

  explicit SmallDataset(int level) {
    dataset.dimension = "sample";
    // Must equal the element count of each vector above, or DatasetProblem refuses the dataset
    // before anything is written.
    dataset.length = 4;
    dataset.compression.level = level;
    // Not in the order of their names, which the file must keep.
    dataset.variables = {
        {"sample", std::span<const std::int32_t>(numbers), {}},
        {"time", std::span<const double>(times), {{"units", std::string("s")}}},
        {"module1_ch0", std::span<const float>(floats), {{"long_name", std::string("b")}}},
        {"module0_ch10", std::span<const std::uint16_t>(counts), {}},
    };
    // The C++ type picks the stored type through PutAttribute: a string becomes NC_CHAR, the int 4
    // NC_INT and 0.1 NC_DOUBLE. The empty string covers a text attribute of length 0.
    dataset.attributes = {{"title", std::string("vemo00_x.txt")},
                          {"samples", 4},
                          {"rate", 0.1},
                          {"empty", std::string()}};
  }
};

TEST(NetcdfLibrary, LoadsTheFunctionsOfTheLibraryByItsSoname) {
  NetcdfLibrary library;
  ASSERT_EQ(LoadNetcdfLibrary(library), "");
  // The test program links libnetcdf itself: the loaded functions are the very same.
  EXPECT_EQ(library.create, &nc_create);
  EXPECT_EQ(library.defineDeflate, &nc_def_var_deflate);
  // PutChunk calls this pointer without testing it, so a null must be caught here.
  EXPECT_NE(library.writeHdf5Chunk, nullptr);
  EXPECT_EQ(library.errorText, &nc_strerror);
  EXPECT_NE(library.setHdf5ErrorHandler, nullptr);
}

TEST(NetcdfFile, HoldsTheDescribedVariablesTypesAttributesAndValues) {
  // Level 0 takes PackChunk's plain copy, with no filter defined; 1 and 9 are the two ends of the
  // range that is shuffled and deflated.
  for (const int level : {0, 1, 9}) {
    SCOPED_TRACE(level);
    const ScratchDirectory scratch;
    const std::string path = (scratch.path / "x.nc").string();
    SmallDataset small(level);
    std::mutex lock;
    std::string reason;
    ASSERT_TRUE(WriteNetcdfAt(small.dataset, path, lock, reason)) << reason;

    const ReadFile read = ReadNetcdf(path);
    ASSERT_TRUE(read.opened) << read.error;
    EXPECT_EQ(read.format, NC_FORMAT_NETCDF4);
    EXPECT_EQ(read.dimensionNames, std::vector<std::string>{"sample"});
    EXPECT_EQ(read.dimensionLengths, std::vector<std::size_t>{4});
    ASSERT_EQ(read.variables.size(), 4U);
    const std::vector<std::string> names = {"sample", "time", "module1_ch0", "module0_ch10"};
    const std::vector<int> types = {NC_INT, NC_DOUBLE, NC_FLOAT, NC_USHORT};
    for (std::size_t v = 0; v < 4; ++v) {
      const ReadVariable& variable = read.variables[v];
      EXPECT_EQ(variable.name, names[v]);
      EXPECT_EQ(variable.type, types[v]);
      EXPECT_EQ(variable.dimensions, std::vector<int>{0});
      EXPECT_TRUE(variable.chunked);
      // One chunk of 4 is the whole dimension. PutChunk writes a single chunk at origin 0, so a
      // smaller chunk length would leave the rest of the variable unwritten.
      EXPECT_EQ(variable.chunks, std::vector<std::size_t>{4});
      EXPECT_EQ(variable.deflateLevel, level);
      // Shuffle is switched on by the same defineDeflate call as the compression, which level 0
      // skips. PackChunk must shuffle in exactly the same cases, or the values would read back
      // scrambled.
      EXPECT_EQ(variable.shuffle, level > 0);
      EXPECT_TRUE(variable.noFill);
    }
    // Each int32, float and uint16 value has an exact double, so the comparisons below can ask for
    // equality without a tolerance.
    const auto doubles = [](const auto& values) {
      return std::vector<double>(values.begin(), values.end());
    };
    EXPECT_EQ(read.variables[0].values, doubles(small.numbers));
    EXPECT_EQ(read.variables[1].values, doubles(small.times));
    EXPECT_EQ(read.variables[2].values, doubles(small.floats));
    EXPECT_EQ(read.variables[3].values, doubles(small.counts));
    EXPECT_EQ(read.variables[0].attributeNames, std::vector<std::string>{});
    EXPECT_EQ(read.variables[1].attributes.at("units").text, "s");
    EXPECT_EQ(read.variables[2].attributes.at("long_name").text, "b");

    EXPECT_EQ(read.attributeNames, (std::vector<std::string>{"title", "samples", "rate", "empty"}));
    EXPECT_EQ(read.attributes.at("title").type, NC_CHAR);
    EXPECT_EQ(read.attributes.at("title").text, "vemo00_x.txt");
    EXPECT_EQ(read.attributes.at("samples").type, NC_INT);
    EXPECT_EQ(read.attributes.at("samples").numbers, std::vector<double>{4});
    EXPECT_EQ(read.attributes.at("rate").type, NC_DOUBLE);
    EXPECT_EQ(read.attributes.at("rate").numbers, std::vector<double>{0.1});
    EXPECT_EQ(read.attributes.at("empty").text, "");
  }
}

TEST(NetcdfFile, ReplacesWhatThePathHeldAndKeepsNoBlocksPastItsEnd) {
  const ScratchDirectory scratch;
  const std::filesystem::path path = scratch.path / "x.nc";
  // Far longer than the new file, so old bytes left at the end would show in the size check below.
  WriteBytes(path, std::string(100000, 'x'));
  SmallDataset small(1);
  std::mutex lock;
  std::string reason;
  ASSERT_TRUE(WriteNetcdfAt(small.dataset, path.string(), lock, reason)) << reason;
  const ReadFile read = ReadNetcdf(path.string());
  ASSERT_TRUE(read.opened) << read.error;
  EXPECT_EQ(read.variables.size(), 4U);
  EXPECT_LT(std::filesystem::file_size(path), 100000U);
  // The room taken ahead for HDF5's writes, 64 KB past the end, is given back.
  struct stat written {};
  ASSERT_EQ(stat(path.c_str(), &written), 0);
  // st_blocks counts units of 512 bytes whatever the file system's block size. MakeRoom's blocks
  // do not show in st_size, so only this comparison finds them: 65536 bytes kept would exceed the
  // 16384 allowed for rounding to whole blocks.
  EXPECT_LT(written.st_blocks * 512, written.st_size + 16384) << written.st_size;
}

TEST(NetcdfFile, WritesTheDescriptorsFileWhateverItsNameNowLeadsTo) {
  const ScratchDirectory scratch;
  const std::filesystem::path made = scratch.path / "x.nc";
  const std::filesystem::path moved = scratch.path / "moved.nc";
  const std::filesystem::path victim = scratch.path / "victim";
  WriteBytes(victim, "not for HDF5");
  const int file = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  // The name swapped for a link elsewhere between the file's making and its writing.
  std::filesystem::rename(made, moved);
  // Opening x.nc by name would now reach the victim, while /proc/self/fd still leads to the file
  // that was opened, now named moved.nc.
  std::filesystem::create_symlink(victim, made);
  SmallDataset small(1);
  std::mutex lock;
  std::string reason;
  NetcdfChunkBuffers buffers;
  // The empty fill is allowed because each variable has its own values in memory.
  EXPECT_TRUE(WriteNetcdfFile(LoadedNetcdf(), small.dataset, file, lock, {}, buffers, reason))
      << reason;
  // WriteNetcdfFile leaves the descriptor open on success and on failure, so the caller closes it.
  close(file);
  EXPECT_EQ(ReadBytes(victim), "not for HDF5");
  const ReadFile read = ReadNetcdf(moved.string());
  ASSERT_TRUE(read.opened) << read.error;
  EXPECT_EQ(read.variables.size(), 4U);
}

TEST(NetcdfFile, RefusesWhatIsNoDatasetAndTellsEveryStepsFailure) {
  const ScratchDirectory scratch;
  const std::string path = (scratch.path / "x.nc").string();
  struct Case {
    const char* what;
    void (*spoil)(SmallDataset&);
    bool fillThrows;     // no memory for a variable's values
    bool intoDirectory;  // the descriptor given is the directory's
    bool noDescriptor;   // none left for HDF5 to open the file with
    const char* reason;  // how the reason begins
  };
  // The first three cases stop in DatasetProblem, before the descriptor is looked at. The repeated
  // name passes that check and fails only inside libnetcdf, so it exercises the abort of a file
  // already created. The throwing fill fails while variable 0 is being packed, before any file is
  // created, hence the name sample in its reason.
  const Case cases[] = {
      {"a variable of another length",
       [](SmallDataset& small) {
         small.dataset.variables[2].values = std::span<const float>(small.floats).first(3);
       },
       false, false, false, "the NetCDF variable module1_ch0 has 3 values for a dimension of 4"},
      {"no length", [](SmallDataset& small) { small.dataset.length = 0; }, false, false, false,
       "a NetCDF dimension of no length"},
      {"a level too high", [](SmallDataset& small) { small.dataset.compression.level = 10; }, false,
       false, false, "a deflate level outside 0-9"},
      {"two variables of one name",
       [](SmallDataset& small) { small.dataset.variables[3].name = "time"; }, false, false, false,
       "cannot define the NetCDF file: NetCDF: String match to name in use"},
      {"no memory for the values", [](SmallDataset&) {}, true, false, false,
       "no memory to deflate the NetCDF variable sample"},
      {"a directory for a file", [](SmallDataset&) {}, false, true, false,
       "cannot create the NetCDF file: its output is not a regular file"},
      {"no descriptor left", [](SmallDataset&) {}, false, false, true,
       "cannot create the NetCDF file: Too many open files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallDataset small(1);
    c.spoil(small);
    // A directory cannot be opened for writing, so this case needs its own read-only flags.
    const int file = c.intoDirectory
                         ? open(scratch.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    std::mutex lock;
    std::string reason;
    NetcdfChunkBuffers buffers;
    rlimit descriptors{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &descriptors), 0);
    if (c.noDescriptor) {
      // An open takes the lowest free number: with the limit there, the next open fails.
      const int lowest = dup(file);
      ASSERT_GE(lowest, 0);
      close(lowest);
      rlimit none = descriptors;
      // The limit is one more than the highest number allowed. If dup gave 7, then 0 to 6 are all
      // in use, and a limit of 7 leaves no number to hand out.
      none.rlim_cur = static_cast<rlim_t>(lowest);
      ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    }
    EXPECT_FALSE(WriteNetcdfFile(
        LoadedNetcdf(), small.dataset, file, lock,
        [&c](std::size_t) {
          if (c.fillThrows) {
            throw std::bad_alloc();
          }
        },
        buffers, reason));
    // Restored before the checks below, since the good write that follows needs descriptors again.
    // Only the soft limit was lowered, so raising it back needs no privilege.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &descriptors), 0);
    close(file);
    EXPECT_TRUE(reason.starts_with(c.reason)) << reason;
    // The lock is free again, and libnetcdf holds the file no more: the next one is made whole.
    EXPECT_TRUE(lock.try_lock());
    // std::mutex is not recursive: the write below takes it again on this same thread.
    lock.unlock();
    // The temporary lives until the end of the full expression, so the vectors behind its spans
    // outlast the call.
    EXPECT_TRUE(WriteNetcdfAt(SmallDataset(1).dataset, path, lock, reason)) << reason;
    std::filesystem::remove(path);
  }
}

// A small ext2 file system, which takes no blocks ahead, mounted in the scratch directory for
// the test's life; mounted is false where the test may not mount one.
struct Ext2Disk {
  std::filesystem::path at;
  bool mounted = false;
  explicit Ext2Disk(const std::filesystem::path& scratch) : at(scratch / "disk") {
    const std::string image = (scratch / "disk.img").string();
    std::filesystem::create_directory(at);
    // The shell's && chain returns 0 only if each step succeeded, so the destructor unmounts only
    // what was mounted here. With -m 0 no blocks are set aside for root, who runs this test and
    // could otherwise write past the free space reported.
    mounted =
        geteuid() == 0 && std::system(("truncate -s 2M " + image + " && mkfs.ext2 -q -F -m 0 " +
                                       image + " >/dev/null 2>&1 && mount -o loop " + image + " " +
                                       at.string() + " 2>/dev/null")
                                          .c_str()) == 0;
  }
  ~Ext2Disk() {
    if (mounted) {
      std::system(("umount " + at.string()).c_str());
    }
  }
  // A copy would unmount the same directory a second time.
  Ext2Disk(const Ext2Disk&) = delete;
  Ext2Disk& operator=(const Ext2Disk&) = delete;
};

TEST(NetcdfFile, ADiskThatFillsWithoutBlocksTakenAheadFailsTheFileNotTheProgram) {
  const ScratchDirectory scratch;
  // Declared after scratch and so destroyed before it: the disk is unmounted before the directory
  // holding it goes.
  const Ext2Disk disk(scratch.path);
  if (!disk.mounted) {
    GTEST_SKIP() << "no ext2 file system could be mounted (needs root, mkfs.ext2 and a loop)";
  }
  // The disk full but for a few KB, too few for HDF5's metadata.
  struct statvfs free {};
  ASSERT_EQ(statvfs(disk.at.c_str(), &free), 0);
  // At most 20000 bytes stay free, and ext2 takes some of those for the blocks that map the
  // filler. MakeRoom lets a file system without fallocate pass, so the shortage is met only in a
  // later write.
  WriteBytes(disk.at / "filler", std::string(free.f_bavail * free.f_frsize - 20000, 'x'));
  const SmallDataset small(1);
  const NetcdfDataset& dataset = small.dataset;
  std::mutex lock;
  std::string reason;
  EXPECT_FALSE(WriteNetcdfAt(dataset, (disk.at / "x.nc").string(), lock, reason));
  // Only the ending is checked, because the reason's beginning depends on which step meets the
  // full disk.
  EXPECT_TRUE(reason.ends_with("No space left on device")) << reason;
}

TEST(NetcdfFile, ThreadsSharingTheLockWriteWholeFiles) {
  const ScratchDirectory scratch;
  std::mutex lock;
  constexpr int kThreads = 6;
  constexpr int kFilesEach = 4;
  // One slot per thread, each written by its own thread and read only after the joins, so no mutex
  // is needed for them.
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; the rest is by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      SmallDataset small(1);
      small.counts[0] = static_cast<std::uint16_t>(t);
      for (int f = 0; f < kFilesEach; ++f) {
        const std::string name = std::to_string(t) + "_" + std::to_string(f) + ".nc";
        std::string reason;
        if (!WriteNetcdfAt(small.dataset, (scratch.path / name).string(), lock, reason)) {
          failures[static_cast<std::size_t>(t)] = reason;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[static_cast<std::size_t>(t)], "");
    for (int f = 0; f < kFilesEach; ++f) {
      const std::string name = std::to_string(t) + "_" + std::to_string(f) + ".nc";
      const ReadFile read = ReadNetcdf((scratch.path / name).string());
      ASSERT_TRUE(read.opened) << name << ": " << read.error;
      ASSERT_EQ(read.variables.size(), 4U);
      // The first count is the writer's number, so thread 3's files must hold 3, 4095, 4096,
      // 65535. A chunk put into another thread's file would show here.
      EXPECT_EQ(read.variables[3].values, (std::vector<double>{double(t), 4095, 4096, 65535}));
    }
  }
}

}  // namespace
