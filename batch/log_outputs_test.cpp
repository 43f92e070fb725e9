/*
 * Checks that WriteLogOutputs, when a writer throws bad_alloc, removes its temporaries, leaves an
 * old output untouched and lets the exception through.
 */
#include "batch/log_outputs.h"

#include <gtest/gtest.h>

#include <new>

#include "platform/live_temporaries.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"

namespace {

TEST(LogOutputs, AWantOfMemoryPartWayLeavesTheOldOutputsAndNoTemporary) {
  struct Case {
    const char* label;
    std::size_t failingOutput;  // the output whose writer finds no memory
    bool named;                 // whose temporary has its name by then
  };
  // The failing output is the first, with nothing finished before it; the last, with two finished
  // temporaries to remove; or the middle one, after its temporary was given a name.
  const Case cases[] = {
      {"first output", 0, false},
      {"last output, the others complete", 2, false},
      {"an output named for a library", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory scratch;
    WriteBytes(scratch.path / "b.csv", "old");
    OutputDirectory directory;
    std::string reason;
    ASSERT_TRUE(OpenOutputDirectory(scratch.path.native(), directory, reason)) << reason;
    ASSERT_TRUE(PrepareLiveTemporaries(4, directory.live));
    const std::vector<TezString> names = {"a.csv", "b.csv", "c.csv"};
    LogOutputs outputs;
    std::string failure;
    EXPECT_THROW(
        WriteLogOutputs(
            directory, names, outputs,
            [&](std::size_t index, OutputSink& sink, std::string& why) {
              // Asking the sink for its handle is what gives the temporary a name. A failure here
              // returns false instead of throwing, which makes EXPECT_THROW fail.
              if (index == c.failingOutput && c.named && sink.handle(sink.output, why) < 0) {
                return false;
              }
              if (!AppendToSink(sink, "new", why)) {
                return false;
              }
              // Thrown after bytes were written, so that the temporary is not empty when it must
              // go.
              if (index == c.failingOutput) {
                throw std::bad_alloc();
              }
              return true;
            },
            failure),
        std::bad_alloc);
    CloseOutputDirectory(directory);
    // No temporary is left, and neither "a.csv" nor "c.csv" appeared, even where their contents
    // were complete.
    EXPECT_EQ(NamesIn(scratch.path), std::set<std::string>{"b.csv"});
    EXPECT_EQ(ReadBytes(scratch.path / "b.csv"), "old");
  }
}

}  // namespace
