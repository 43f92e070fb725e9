#include "formats/netcdf/netcdf_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

namespace {

// A worker's packed chunks put into the file at a time, once they reach this many: the sample
// log's file, 0.9 MB, at once; a file of random counts, 4.8 MB, or one without compression, 6.1
// MB, in five or six turns of the lock.
constexpr std::size_t kPackedBytes = 1 << 20;

// The most bytes that HDF5 adds to a file for its metadata beyond the end it has given the file:
// by measure, the most that a step of a log's file adds is under half of it.
constexpr std::uint64_t kMetadataRoom = 64 << 10;

// The description's faults, found before libnetcdf is called.
std::string DatasetProblem(const NetcdfDataset& dataset) {
  if (dataset.length == 0) {
    return "a NetCDF dimension of no length";
  }
  if (dataset.compression.level < 0 || dataset.compression.level > 9) {
    return "a deflate level outside 0-9";
  }
  for (const NetcdfVariable& variable : dataset.variables) {
    const std::size_t size =
        std::visit([](const auto& values) { return values.size(); }, variable.values);
    if (size != dataset.length) {
      return "the NetCDF variable " + variable.name + " has " + std::to_string(size) +
             " values for a dimension of " + std::to_string(dataset.length);
    }
  }
  return "";
}

nc_type TypeOf(const NetcdfValues& values) {
  constexpr nc_type kTypes[] = {NC_INT, NC_DOUBLE, NC_FLOAT, NC_USHORT};
  return kTypes[values.index()];
}

int PutAttribute(const NetcdfLibrary& library, int file, int variable,
                 const NetcdfAttribute& attribute) {
  const char* name = attribute.name.c_str();
  if (const auto* text = std::get_if<std::string>(&attribute.value)) {
    return library.putTextAttribute(file, variable, name, text->size(), text->data());
  }
  if (const auto* integer = std::get_if<int>(&attribute.value)) {
    return library.putIntAttribute(file, variable, name, NC_INT, 1, integer);
  }
  return library.putDoubleAttribute(file, variable, name, NC_DOUBLE, 1,
                                    &std::get<double>(attribute.value));
}

// Defines the variable `index` of `dataset` over `dimension` in `file` and sets `id` to it.
// Returns libnetcdf's status.
int DefineVariable(const NetcdfLibrary& library, int file, const NetcdfDataset& dataset,
                   std::size_t index, int dimension, int& id) {
  const NetcdfVariable& variable = dataset.variables[index];
  int status = library.defineVariable(file, variable.name.c_str(), TypeOf(variable.values), 1,
                                      &dimension, &id);
  // One chunk for a variable's whole length: it compresses smallest and fastest, and a log's
  // channel is at most 240 KB.
  const std::size_t chunk = dataset.length;
  if (status == NC_NOERR) {
    status = library.defineChunking(file, id, NC_CHUNKED, &chunk);
  }
  // Every value is written: filling the chunks first would be work thrown away.
  if (status == NC_NOERR) {
    status = library.defineFill(file, id, NC_NOFILL, nullptr);
  }
  // The chunks go past HDF5's cache, whose room a file open would hold for nothing.
  if (status == NC_NOERR) {
    status = library.setChunkCache(file, id, 1, 1, 1.0F);
  }
  if (status == NC_NOERR && dataset.compression.level > 0) {
    status = library.defineDeflate(file, id, 1, 1, dataset.compression.level);
  }
  for (std::size_t a = 0; status == NC_NOERR && a < variable.attributes.size(); ++a) {
    status = PutAttribute(library, file, id, variable.attributes[a]);
  }
  return status;
}

// Defines the whole file in the open `file`, setting `ids` to its variables. Returns libnetcdf's
// status.
int DefineContents(const NetcdfLibrary& library, int file, const NetcdfDataset& dataset,
                   std::vector<int>& ids) {
  int dimension = 0;
  int status = library.defineDimension(file, dataset.dimension.c_str(), dataset.length, &dimension);
  ids.assign(dataset.variables.size(), 0);
  for (std::size_t i = 0; status == NC_NOERR && i < ids.size(); ++i) {
    status = DefineVariable(library, file, dataset, i, dimension, ids[i]);
  }
  for (std::size_t a = 0; status == NC_NOERR && a < dataset.attributes.size(); ++a) {
    status = PutAttribute(library, file, NC_GLOBAL, dataset.attributes[a]);
  }
  if (status == NC_NOERR) {
    status = library.endDefinitions(file);
  }
  return status;
}

herr_t NoteSystemMessage(unsigned, const H5E_error2_t* error, void* data) {
  auto& message = *static_cast<std::string*>(data);
  if (!message.empty() || error->desc == nullptr) {
    return 0;
  }
  // HDF5's file drivers put the failed call's errno and its text into the description.
  const std::string_view description = error->desc;
  constexpr std::string_view kStart = "error message = '";
  const std::size_t start = description.find(kStart);
  if (start != std::string_view::npos) {
    const std::size_t from = start + kStart.size();
    message = description.substr(from, description.find('\'', from) - from);
  }
  return 0;
}

// Why the libnetcdf or HDF5 call that just failed with `status` (NC_NOERR for HDF5's) and left
// `error` in errno failed: the system's words where the failure was the system's, else
// libnetcdf's.
std::string Why(const NetcdfLibrary& library, int status, int error) {
  std::string message;
  library.walkHdf5Errors(H5E_DEFAULT, H5E_WALK_UPWARD, NoteSystemMessage, &message);
  if (!message.empty()) {
    return message;
  }
  constexpr int kSystemFaults[] = {ENOSPC, EFBIG, EMFILE, ENFILE, EDQUOT, EIO, EROFS};
  if (std::find(std::begin(kSystemFaults), std::end(kSystemFaults), error) !=
      std::end(kSystemFaults)) {
    return std::strerror(error);
  }
  return status != NC_NOERR ? library.errorText(status) : "HDF5 failed";
}

// The files HDF5 has open, ascending.
std::vector<hid_t> OpenHdf5Files(const NetcdfLibrary& library) {
  const ssize_t count = library.countHdf5Objects(H5F_OBJ_ALL, H5F_OBJ_FILE);
  std::vector<hid_t> files(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  const ssize_t listed =
      library.listHdf5Objects(H5F_OBJ_ALL, H5F_OBJ_FILE, files.size(), files.data());
  files.resize(static_cast<std::size_t>(std::max<ssize_t>(listed, 0)));
  std::sort(files.begin(), files.end());
  return files;
}

// The one file in `after` that is not in `before`, or a negative id when there is not one.
hid_t NewHdf5File(const std::vector<hid_t>& before, const std::vector<hid_t>& after) {
  std::vector<hid_t> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  return added.size() == 1 ? added[0] : -1;
}

std::uint64_t LittleEndian(const unsigned char* bytes, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i > 0; --i) {
    value = value << 8 | bytes[i - 1];
  }
  return value;
}

// The end of the file that the HDF5 superblock at the start of `bytes` gives, or 0 when the bytes
// are no superblock.
std::uint64_t SuperblockEnd(const unsigned char* bytes, std::size_t size) {
  constexpr unsigned char kSignature[] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
  if (size < 16 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes)) {
    return 0;
  }
  const unsigned version = bytes[8];
  // Versions 0 and 1: the sizes at 13, the base address at 24 (28), then the free space's, the
  // end's. Versions 2 and 3: the sizes at 9, the base address at 12, the extension's, the end's.
  const std::size_t offsets = version < 2 ? bytes[13] : bytes[9];
  const std::size_t base = version == 0 ? 24 : version == 1 ? 28 : 12;
  if (version > 3 || offsets == 0 || offsets > 8 || base + 3 * offsets > size) {
    return 0;
  }
  return LittleEndian(bytes + base, offsets) + LittleEndian(bytes + base + 2 * offsets, offsets);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// HDF5's descriptor of its open `file`, -1 when there is none.
int Hdf5Descriptor(const NetcdfLibrary& library, hid_t file) {
  void* handle = nullptr;
  // The default driver's handle is its descriptor.
  if (file < 0 || library.hdf5FileHandle(file, H5P_DEFAULT, &handle) < 0 || handle == nullptr) {
    return -1;
  }
  return *static_cast<const int*>(handle);
}

// Checks that the file at `path` is the very file `made` and whole: as long as its superblock
// says. Returns false with a reason.
bool CheckWholeFile(const std::string& path, const struct stat& made, std::string& reason) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (file < 0) {
    reason = std::string("cannot read the NetCDF file back: ") + std::strerror(errno);
    return false;
  }
  struct stat read {};
  unsigned char start[64] = {};
  const bool stated = fstat(file, &read) == 0;
  const ssize_t got = pread(file, start, sizeof start, 0);
  const int error = errno;
  close(file);
  if (!stated || got < 0) {
    reason = std::string("cannot read the NetCDF file back: ") + std::strerror(error);
    return false;
  }
  if (!SameFile(read, made)) {
    reason = "the NetCDF file written is not the output made for it";
    return false;
  }
  const std::uint64_t end = SuperblockEnd(start, static_cast<std::size_t>(got));
  if (read.st_size <= 0 || end != static_cast<std::uint64_t>(read.st_size)) {
    reason = "the NetCDF file is " + std::to_string(read.st_size) + " bytes, not the " +
             std::to_string(end) + " of its HDF5 superblock";
    return false;
  }
  return true;
}

std::size_t ValueSize(const NetcdfValues& values) {
  return std::visit([](const auto& v) { return sizeof(v[0]); }, values);
}

// Appends to `buffers.packed` the chunk of `values` as HDF5 would store it with `level` and
// returns the filters left out (HDF5's filter mask). Returns false when zlib has no memory. May
// throw std::bad_alloc.
bool PackChunk(const NetcdfValues& values, int level, NetcdfChunkBuffers& buffers,
               std::uint32_t& skipped) {
  skipped = 0;
  const std::size_t size = ValueSize(values);
  const auto bytes = std::visit([](const auto& v) { return std::as_bytes(v); }, values);
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  std::vector<unsigned char>& packed = buffers.packed;
  const std::size_t at = packed.size();
  if (level == 0) {
    packed.insert(packed.end(), raw, raw + bytes.size());
    return true;
  }
  // HDF5's shuffle: byte j of every value, for each j in turn.
  const std::size_t count = bytes.size() / size;
  buffers.shuffled.resize(bytes.size());
  for (std::size_t j = 0; j < size; ++j) {
    unsigned char* to = buffers.shuffled.data() + j * count;
    for (std::size_t i = 0; i < count; ++i) {
      to[i] = raw[i * size + j];
    }
  }
  // HDF5's deflate filter: one zlib stream by compress2, however large it comes out.
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  packed.resize(at + length);
  const bool deflated = compress2(packed.data() + at, &length, buffers.shuffled.data(),
                                  static_cast<uLong>(bytes.size()), level) == Z_OK;
  packed.resize(deflated ? at + length : at);
  return deflated;
}

// Makes room for `more` bytes past the end HDF5 has given the file so far, and for the metadata
// still to come, in the file `descriptor`: within the file size limit, their blocks taken on the
// disk now. Returns 0, or the error (EFBIG, ENOSPC...) that HDF5 would meet writing them: a
// failed write to the file is one libnetcdf does not survive, for its abort flushes the file again
// and, that failing too, reports on the HDF5 file that the failed close freed.
int MakeRoom(const NetcdfLibrary& library, hid_t hdf5, int descriptor, std::uint64_t more) {
  hsize_t size = 0;
  if (library.hdf5FileSize(hdf5, &size) < 0) {
    return EIO;
  }
  const std::uint64_t end = size + more + kMetadataRoom;
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      end > limit.rlim_cur) {
    return EFBIG;
  }
  // Blocks taken already are kept; a file system that cannot take them ahead is written as it is.
  int taken = 0;
  do {
    taken = fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(end));
  } while (taken != 0 && errno == EINTR);
  if (taken != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
    return errno;
  }
  return 0;
}

// Creates and defines the file of `dataset` at `path` (the file `made`, open as `descriptor`),
// setting `file` to libnetcdf's id of it and `hdf5` to HDF5's. Returns false with a reason,
// nothing left open. Called with the lock held.
bool CreateFile(const NetcdfLibrary& library, const NetcdfDataset& dataset, const std::string& path,
                const struct stat& made, int descriptor, int& file, hid_t& hdf5,
                std::string& reason) {
  // HDF5 prints its error stack on standard error unless told not to, and it is told for each
  // thread apart; the failure reaches the caller as a reason.
  library.setHdf5ErrorHandler(H5E_DEFAULT, nullptr, nullptr);
  // No other thread opens a file in between: the one file more is the one made here.
  const std::vector<hid_t> before = OpenHdf5Files(library);
  errno = 0;
  int status = library.create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &file);
  if (status != NC_NOERR) {
    reason = "cannot create the NetCDF file: " + Why(library, status, errno);
    return false;
  }
  hdf5 = NewHdf5File(before, OpenHdf5Files(library));
  struct stat written {};
  const int writtenTo = Hdf5Descriptor(library, hdf5);
  if (writtenTo < 0 || fstat(writtenTo, &written) != 0 || !SameFile(written, made)) {
    reason = "the NetCDF file opened is not the output made for it";
    library.abort(file);
    return false;
  }
  const int room = MakeRoom(library, hdf5, descriptor, 0);
  if (room != 0) {
    reason = std::string("cannot define the NetCDF file: ") + std::strerror(room);
    library.abort(file);
    return false;
  }
  std::vector<int> ids;
  errno = 0;
  status = DefineContents(library, file, dataset, ids);
  if (status != NC_NOERR) {
    reason = "cannot define the NetCDF file: " + Why(library, status, errno);
    library.abort(file);
    return false;
  }
  return true;
}

// Puts the `size` bytes at `chunk`, the variable `name`'s whole chunk with the filters `skipped`
// left out, into the open `hdf5`, room made for it. Returns false with a reason. Called with the
// lock held.
bool PutChunk(const NetcdfLibrary& library, hid_t hdf5, const std::string& name,
              const unsigned char* chunk, std::size_t size, std::uint32_t skipped,
              std::string& reason) {
  const hsize_t origin[1] = {0};
  errno = 0;
  const hid_t set = library.openHdf5Dataset(hdf5, name.c_str(), H5P_DEFAULT);
  const bool put =
      set >= 0 && library.writeHdf5Chunk(set, H5P_DEFAULT, skipped, origin, size, chunk) >= 0;
  const int error = errno;
  if (!put) {
    reason = "cannot write the NetCDF file: " + Why(library, NC_NOERR, error);
  }
  if (set >= 0) {
    library.closeHdf5Dataset(set);
  }
  return put;
}

}  // namespace

bool WriteNetcdfFile(const NetcdfLibrary& library, const NetcdfDataset& dataset, int descriptor,
                     std::mutex& lock, const NetcdfFill& fill, NetcdfChunkBuffers& buffers,
                     std::string& reason) {
  reason = DatasetProblem(dataset);
  if (!reason.empty()) {
    return false;
  }
  struct stat made {};
  if (fstat(descriptor, &made) != 0 || !S_ISREG(made.st_mode)) {
    reason = "cannot create the NetCDF file: its output is not a regular file";
    return false;
  }
  // libnetcdf opens a path: this one is the very file of the descriptor, whatever its name.
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
  std::unique_lock<std::mutex> held(lock, std::defer_lock);
  std::size_t largest = 0;
  for (const NetcdfVariable& variable : dataset.variables) {
    largest = std::max(largest,
                       std::visit([](const auto& v) { return v.size_bytes(); }, variable.values));
  }
  int file = 0;
  hid_t hdf5 = -1;
  bool created = false;
  // The chunks are packed a batch at a time without the lock and put in the file with it: a
  // lock taken for each variable would cost a waiting thread's wake-up each time.
  for (std::size_t next = 0; !created || next < dataset.variables.size();) {
    buffers.packed.clear();
    buffers.placed.clear();
    try {
      // The most it holds, a batch and one chunk more, reserved whole rather than doubled as it
      // grows past it.
      buffers.packed.reserve(kPackedBytes + compressBound(static_cast<uLong>(largest)));
      while (next < dataset.variables.size() && buffers.packed.size() < kPackedBytes) {
        if (fill) {
          fill(next);
        }
        std::uint32_t skipped = 0;
        const std::size_t at = buffers.packed.size();
        if (!PackChunk(dataset.variables[next].values, dataset.compression.level, buffers,
                       skipped)) {
          throw std::bad_alloc();
        }
        buffers.placed.push_back({at, buffers.packed.size() - at, skipped});
        ++next;
      }
    } catch (const std::bad_alloc&) {
      reason = "no memory to deflate the NetCDF variable " + dataset.variables[next].name;
      if (created) {
        held.lock();
        library.abort(file);
      }
      return false;
    }
    const std::size_t first = next - buffers.placed.size();
    held.lock();
    if (!created && !CreateFile(library, dataset, path, made, descriptor, file, hdf5, reason)) {
      return false;
    }
    created = true;
    const int batchRoom = MakeRoom(library, hdf5, descriptor, buffers.packed.size());
    if (batchRoom != 0) {
      reason = std::string("cannot write the NetCDF file: ") + std::strerror(batchRoom);
      library.abort(file);
      return false;
    }
    for (std::size_t k = 0; k < buffers.placed.size(); ++k) {
      const NetcdfChunkBuffers::Placed& chunk = buffers.placed[k];
      if (!PutChunk(library, hdf5, dataset.variables[first + k].name,
                    buffers.packed.data() + chunk.at, chunk.size, chunk.skipped, reason)) {
        library.abort(file);
        return false;
      }
    }
    if (next < dataset.variables.size()) {
      held.unlock();
    }
  }
  const int room = MakeRoom(library, hdf5, descriptor, 0);
  if (room != 0) {
    reason = std::string("cannot write the NetCDF file: ") + std::strerror(room);
    library.abort(file);
    return false;
  }
  // The metadata is written out here.
  errno = 0;
  const int status = library.close(file);
  if (status != NC_NOERR) {
    reason = "cannot write the NetCDF file: " + Why(library, status, errno);
    return false;
  }
  held.unlock();
  if (!CheckWholeFile(path, made, reason)) {
    return false;
  }
  // The blocks MakeRoom took past the end would stay the file's on the disk.
  struct stat whole {};
  if (fstat(descriptor, &whole) != 0 || ftruncate(descriptor, whole.st_size) != 0) {
    reason = std::string("cannot write the NetCDF file: ") + std::strerror(errno);
    return false;
  }
  return true;
}
