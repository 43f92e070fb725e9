#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/descriptor_limit.h"
#include "platform/interrupts.h"
#include "platform/safe_output.h"
#include "platform/stale_temporaries.h"

namespace {

// The serial advances atomically, so outputs created at once on several threads get different
// names: the start ".tezconv-7-" and serial 3 give ".tezconv-7-3.tmp".
void NextTemporaryName(OutputDirectory& directory, OutputFile& output) {
  std::snprintf(output.name, sizeof output.name, "%s%llu.tmp", directory.temporaryStart.c_str(),
                static_cast<unsigned long long>(directory.serial.fetch_add(1)));
}

int DirectoryFd(const OutputDirectory& directory) {
  return static_cast<int>(directory.live.handle);
}

// Gives the output a name of its own that no file has, recorded first so that an interrupt
// between the two steps finds it. `link` makes the file under the name, false with errno set.
template <typename Link>
bool NameTemporary(OutputDirectory& directory, OutputFile& output, Link&& link) {
  // A taken name (EEXIST) costs one attempt and moves on to the next serial; another error ends
  // the loop at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    NextTemporaryName(directory, output);
    output.livePlace = AddLiveTemporary(output.name);
    if (output.livePlace < 0) {
      // Callers build their reason from errno, so a refused place in the live list has to set one
      // too.
      errno = EMFILE;
      return false;
    }
    if (link()) {
      return true;
    }
    // Kept before the name is dropped, since that call may change errno.
    const int error = errno;
    DropLiveTemporary(output.livePlace);
    output.livePlace = -1;
    if (error != EEXIST) {
      errno = error;
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

// Makes `output` a new file under a temporary name of its own, by exclusive creation.
bool CreateNamed(OutputDirectory& directory, OutputFile& output, std::string& reason) {
  int fd = -1;
  if (!NameTemporary(directory, output, [&] {
        unsigned waits = 0;
        do {
          fd = openat(DirectoryFd(directory), output.name,
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        } while (fd < 0 && WaitedForDescriptor(waits));
        return fd >= 0;
      })) {
    reason = SystemReason(errno);
    output.name[0] = 0;
    return false;
  }
  output.handle = fd;
  return true;
}

// Ends the tracking only; the file itself, renamed or removed by then, is not touched.
void Forget(OutputFile& output) {
  DropLiveTemporary(output.livePlace);
  output.livePlace = -1;
  output.name[0] = 0;
}

}  // namespace

bool OpenOutputDirectory(const TezString& path, OutputDirectory& directory, std::string& reason) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The open decides, not the creation: a directory that can be opened is accepted even if
  // create_directories reported an error. When both fail, the creation's error is the reason
  // given.
  if (fd < 0) {
    reason = error ? error.message() : SystemReason(errno);
    return false;
  }
  directory.path = path;
  directory.live.handle = fd;
  directory.temporaryStart = TemporaryNameStart();
  RemoveStaleTemporaries(directory.live);
  // Without /proc an unnamed temporary could be named only with a privilege (AT_EMPTY_PATH).
  if (access("/proc/self/fd", X_OK) != 0) {
    directory.unnamedFails.store(true, std::memory_order_relaxed);
  }
  return true;
}

void CloseOutputDirectory(OutputDirectory& directory) {
  // No handler may reach for temporaries through a descriptor that is closed, or reused.
  EndLiveTemporaries();
  if (directory.live.handle >= 0) {
    close(DirectoryFd(directory));
    directory.live.handle = -1;
  }
}

bool CreateOutput(OutputDirectory& directory, OutputFile& output, std::string& reason) {
  output = OutputFile{};
#ifdef O_TMPFILE
  if (!directory.namedOnly && !directory.unnamedFails.load(std::memory_order_relaxed)) {
    int fd = -1;
    unsigned waits = 0;
    do {
      fd = openat(DirectoryFd(directory), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && WaitedForDescriptor(waits));
    if (fd >= 0) {
      output.handle = fd;
      return true;
    }
    // Other errors (no space, no permission) a named temporary would meet as well.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
      directory.unnamedFails.store(true, std::memory_order_relaxed);
    }
  }
#endif
  return CreateNamed(directory, output, reason);
}

bool ExtendOutput(OutputFile& output, std::uint64_t size, std::string& reason) {
  if (ftruncate(static_cast<int>(output.handle), static_cast<off_t>(size)) != 0) {
    reason = SystemReason(errno);
    return false;
  }
  return true;
}

bool NameOutput(OutputDirectory& directory, OutputFile& output, std::string& reason) {
  if (output.livePlace >= 0) {
    return true;
  }
  // Empty still: a named temporary takes the unnamed one's place. (One linked to a name keeps
  // an unnamed path in /proc, which a library that resolves its paths cannot follow.)
  close(static_cast<int>(output.handle));
  output.handle = -1;
  return CreateNamed(directory, output, reason);
}

bool StampOutput(OutputFile& output, std::int64_t modified, std::string& reason) {
  // Floored: a time before 1970 keeps its nanoseconds from 0 up, as futimens takes them.
  constexpr std::int64_t kSecond = 1000000000;
  const std::int64_t seconds = modified / kSecond - (modified % kSecond < 0 ? 1 : 0);
  const struct timespec times[2] = {
      {0, UTIME_OMIT},
      {static_cast<time_t>(seconds), static_cast<long>(modified - seconds * kSecond)}};
  if (futimens(static_cast<int>(output.handle), times) != 0) {
    reason = SystemReason(errno);
    return false;
  }
  return true;
}

bool FinishOutput(OutputDirectory& directory, OutputFile& output, std::string& reason) {
  const int fd = static_cast<int>(output.handle);
  // No place in the live list means that CreateOutput made the file unnamed.
  if (output.livePlace < 0) {
    // An unnamed temporary gets its name through /proc, which needs no privilege, or else
    // through the descriptor itself, which does.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    const bool named = NameTemporary(directory, output, [&] {
      return linkat(AT_FDCWD, procPath, DirectoryFd(directory), output.name, AT_SYMLINK_FOLLOW) ==
                 0 ||
             (errno == ENOENT &&
              linkat(fd, "", DirectoryFd(directory), output.name, AT_EMPTY_PATH) == 0);
    });
    if (!named) {
      reason = SystemReason(errno);
      // With no name, the file vanishes with its last descriptor, so nothing needs unlinking.
      close(fd);
      output.handle = -1;
      output.name[0] = 0;
      return false;
    }
  }
  // Cleared before the close, so that DiscardOutput cannot close the number again after another
  // thread has been given it. A failed close can report a late write error, so the output is
  // dropped.
  output.handle = -1;
  if (close(fd) != 0) {
    reason = SystemReason(errno);
    DiscardOutput(directory, output);
    return false;
  }
  return true;
}

bool CommitOutput(OutputDirectory& directory, OutputFile& output, const TezString& finalName,
                  std::string& reason) {
  if (renameat(DirectoryFd(directory), output.name, DirectoryFd(directory), finalName.c_str()) !=
      0) {
    AwaitEndWhenEndingAtOnce();
    reason = SystemReason(errno);
    DiscardOutput(directory, output);
    return false;
  }
  // Only after the rename: an interrupt before it still finds the temporary listed.
  Forget(output);
  return true;
}

void DiscardOutput(OutputDirectory& directory, OutputFile& output) {
  if (output.handle >= 0) {
    close(static_cast<int>(output.handle));
    output.handle = -1;
  }
  // An empty name means an unnamed temporary, which the close above has already freed.
  if (output.name[0] != 0) {
    unlinkat(DirectoryFd(directory), output.name, 0);
  }
  Forget(output);
}

bool OutputExists(const OutputDirectory& directory, const TezString& name, FileIdentity& identity) {
  struct stat status {};
  // Follows symbolic links, so the identity is that of the file a link leads to; a dangling link
  // counts as absent.
  if (fstatat(DirectoryFd(directory), name.c_str(), &status, 0) != 0) {
    return false;
  }
  identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return true;
}

bool OutputNameUsable(const OutputDirectory& directory, const TezString& name,
                      std::string& reason) {
  struct stat status {};
  // Looks at a link itself, because the rename replaces the link and not its target.
  if (fstatat(DirectoryFd(directory), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) {
      return true;
    }
    reason = SystemReason(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    reason = "a directory has that name";
    return false;
  }
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
    reason = "a file that is not a regular file has that name";
    return false;
  }
  return true;
}
