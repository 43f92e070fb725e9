/*
 * Feeds ParseCommandLine a table of command lines and compares what it returns: whether there is a
 * command to run, the exit status, and how the texts for standard output and standard error begin.
 * One loop goes through the rows, and each row is parsed from nothing, so rows neither share state
 * nor depend on their order. The returned command is tested for presence and never called, so the
 * expectations cover parsing and checking, not converting or drawing. A new rule of the command
 * line is covered by adding a row.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The loop uses EXPECT rather than ASSERT, so a row that fails is reported and the rows after it
// are still checked.
TEST(ParseCommandLine, WhatRunsAndWhatIsPrinted) {
  // One command line with its expected result. The rows fill the fields by position, so a field
  // added or moved here changes the meaning of every row.
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;  // when nothing runs
    // Whether the parse must yield a command. Help, the version and a refused line yield none, and
    // exitStatus tells them apart: 0 for the first two, 2 for the last.
    bool runs;
    // Only the beginning of the text is compared, so help can grow without touching the rows. An
    // empty string here is stricter: it demands that nothing at all is printed on that stream.
    const char* outputStart;
    const char* errorStart;
  };
  // Neighbouring rows often differ in one detail that decides the result. "-qj" followed by "3"
  // gives --jobs the value 3, while "-jq" gives it the value q, which is refused. "--" after the
  // command turns "-m" into a log's name, but before the command it is itself taken for a
  // command's name. A repeated -q is accepted, a repeated option with a value is not, and -j and
  // --jobs count together: two of one and one of the other make "3 times". In "--jobs=3 x info"
  // the hint passes over x and names info.
  const Case cases[] = {
      {{"convert", "x.txt"}, 0, true, "", ""},
      {{"convert", "x.txt", "-q", "-j4", "--module=1", "-c", "2-5,9"}, 0, true, "", ""},
      {{"convert", "-qj", "3", "--", "-x.txt"}, 0, true, "", ""},
      {{"convert", "--files-from", "-"}, 0, true, "", ""},
      {{"convert", "-f", "csv", "--raw", "--rate", "1e3", "--decimal-comma", "--no-header", "-o",
        "out", "--skip-existing", "--partial", "a", "b"},
       0,
       true,
       "",
       ""},
      {{"convert", "-f", "slots", "-o", "out", "--skip-existing", "--partial", "a", "b"},
       0,
       true,
       "",
       ""},
      {{"convert", "-f", "slots", "--raw", "x"}, 2, false, "", "tezconv: --raw applies to the csv"},
      {{"convert", "x", "--rate", "5", "-f", "slots"}, 2, false, "", "tezconv: --rate applies"},
      {{"convert", "-f", "slots", "--no-header", "x"}, 2, false, "", "tezconv: --no-header"},
      {{"--help"}, 0, false, "Converts, describes and plots sample logs", ""},
      {{"-h"}, 0, false, "Converts, describes and plots sample logs", ""},
      {{"-hq"}, 0, false, "Converts, describes and plots sample logs", ""},
      {{"convert", "--help"}, 0, false, "convert logs into CSV", ""},
      {{"convert", "x", "--help"}, 0, false, "convert logs into CSV", ""},
      {{"--version"}, 0, false, "tezconv 1.", ""},
      {{"bogus"}, 2, false, "", "tezconv: no command 'bogus'\nusage: tezconv COMMAND"},
      {{"bo\ngus"}, 2, false, "", "tezconv: no command 'bo\\ngus'\n"},
      {{"--bogus"}, 2, false, "", "tezconv: unknown option '--bogus'\nusage: tezconv COMMAND"},
      {{"-V"}, 2, false, "", "tezconv: unknown option '-V'\nusage: tezconv COMMAND"},
      {{"-"}, 2, false, "", "tezconv: no command '-'\nusage: tezconv COMMAND"},
      {{"--", "convert", "x"}, 2, false, "", "tezconv: no command '--'\n"},
      {{""}, 2, false, "", "tezconv: no command ''\n"},
      {{"-q", "convert", "x"},
       2,
       false,
       "",
       "tezconv: options follow the command: tezconv convert -q ...\nusage: tezconv COMMAND"},
      {{"--jobs=3", "x", "info"},
       2,
       false,
       "",
       "tezconv: options follow the command: tezconv info --jobs ..."},
      {{"-qj3"}, 2, false, "", "tezconv: options follow the command: tezconv COMMAND -q ...\n"},
      {{"-o", "out", "plot", "x"},
       2,
       false,
       "",
       "tezconv: options follow the command: tezconv plot -o ..."},
      {{"convert", "-m", "0", "x", "-m", "1"},
       2,
       false,
       "",
       "tezconv: --module is given twice; it takes one value\nusage: tezconv convert"},
      {{"info", "-j", "1", "-j", "2", "--jobs", "3", "x"},
       2,
       false,
       "",
       "tezconv: --jobs is given 3 times; it takes one value\nusage: tezconv info"},
      {{"plot", "--files-from", "a", "--files-from=b"},
       2,
       false,
       "",
       "tezconv: --files-from is given twice"},
      {{"convert", "-q", "-q", "x"}, 0, true, "", ""},
      {{"convert", "-j", "010", "x"}, 0, true, "", ""},
      {{"convert", "-j", "08", "x"}, 0, true, "", ""},
      {{"convert", "-j", "0x10", "x"},
       2,
       false,
       "",
       "tezconv: --jobs: '0x10' is not a whole number of jobs 1-256\n"},
      {{"convert", "-j", "1.5", "x"},
       2,
       false,
       "",
       "tezconv: --jobs: '1.5' is not a whole number of jobs 1-256\n"},
      {{"convert", "-j", "", "x"},
       2,
       false,
       "",
       "tezconv: --jobs: '' is not a whole number of jobs 1-256\n"},
      {{"convert", "--rate", "-5", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "1e999", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "3Hz", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "0x10", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "nan", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "infinity", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", " 8", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "+8", "x"}, 0, true, "", ""},
      {{"convert", "--rate", "++8", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "1e-310", "x"},
       2,
       false,
       "",
       "tezconv: --rate: the rate 1e-310 is too"},
      {{"convert", "--rate", "1e-300", "x"}, 0, true, "", ""},
      {{"convert", "--rate", ".", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "1.2.3", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "2e", "x"}, 2, false, "", "tezconv: --rate"},
      {{"convert", "--rate", "8.", "x"}, 0, true, "", ""},
      {{"convert", "--rate", ".5", "x"}, 0, true, "", ""},
      {{"convert", "--rate", "2.5E+3", "x"}, 0, true, "", ""},
      {{"convert", "--rate", "2500e-3", "x"}, 0, true, "", ""},
      {{"convert", "-f", "CSV", "x"}, 2, false, "", "tezconv: --format"},
      {{"convert", "--raw=maybe", "x"},
       2,
       false,
       "",
       "tezconv: --raw takes no value, not 'maybe'\nusage: tezconv convert"},
      // The parser's own wording never shows.
      {{"info", "--files-from"},
       2,
       false,
       "",
       "tezconv: --files-from takes a value (FILE) and none follows it\nusage: tezconv info"},
      {{"convert", "x", "-m"},
       2,
       false,
       "",
       "tezconv: --module takes a value (0|1|both) and none follows it\n"},
      {{"convert", "x", "-qj"},
       2,
       false,
       "",
       "tezconv: --jobs takes a value (N) and none follows it\n"},
      {{"convert", "x", "-jq"}, 2, false, "", "tezconv: --jobs: 'q' is not a whole number"},
      {{"convert", "--", "-m"}, 0, true, "", ""},
      {{"convert", "--raw=yes", "x"}, 0, true, "", ""},
      {{"convert", "--raw=true", "--quiet=maybe", "--no-header=no", "x"},
       2,
       false,
       "",
       "tezconv: --quiet takes no value, not 'maybe'\n"},
      {{"plot", "x", "--bogus"},
       2,
       false,
       "",
       "tezconv: unknown option '--bogus'\nusage: tezconv plot"},
      {{"convert", "x", "--bogus", "-qZ", "--json"},
       2,
       false,
       "",
       "tezconv: unknown options '--bogus', '-Z', '--json'\nusage: tezconv convert"},
      {{"info", "x", "--bo\ngus"}, 2, false, "", "tezconv: unknown option '--bo\\ngus'\n"},
      // An empty value after "=" is the value: the next argument stays a log.
      {{"convert", "--raw=", "x"}, 0, true, "", ""},
      {{"convert", "--module=", "x"},
       2,
       false,
       "",
       "tezconv: --module: module must be 0, 1 or both, not ''"},
      {{"convert", "--", "--module=", "x"}, 0, true, "", ""},
  };
  for (const Case& c : cases) {
    // The arguments joined with spaces, for failure messages only: the parser gets the separate
    // strings, so an empty argument or one with a space inside stays one argument.
    std::string shown;
    for (const std::string& argument : c.arguments) {
      shown += " " + argument;
    }
    // Without the trace a failure would name only the line of the expectation, which is the same
    // for every row. It lasts until the end of the loop's body, so it never labels the next row.
    SCOPED_TRACE(shown);
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(static_cast<bool>(parsed.run), c.runs);
    // The exit status has a meaning only when there is nothing to run; otherwise it comes from
    // running the command. The 0 in the rows that run is therefore a filler and is not compared.
    if (!c.runs) {
      EXPECT_EQ(parsed.exitStatus, c.exitStatus);
    }
    // The position 0 is valid even for an empty text, so a text shorter than the expected start
    // fails the comparison instead of throwing.
    EXPECT_EQ(parsed.standardOutput.substr(0, std::strlen(c.outputStart)), c.outputStart);
    EXPECT_EQ(parsed.standardError.substr(0, std::strlen(c.errorStart)), c.errorStart);
    // An expected start of "" has length 0 and would match any text above, so emptiness is
    // compared as well. For a row that expects an error, this is what catches help printed beside
    // it.
    EXPECT_EQ(parsed.standardOutput.empty(), std::strlen(c.outputStart) == 0);
    EXPECT_EQ(parsed.standardError.empty(), std::strlen(c.errorStart) == 0);
  }
}

}  // namespace
