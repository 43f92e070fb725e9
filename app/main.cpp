// tezconv: with no arguments, the dialogue run; with any, the command line.
#include "cli/command_line.h"
#include "dialogue/dialogue_run.h"
#include "platform/native_text.h"

int main(int argc, char** argv) {
  if (argc <= 1) {
    return RunDialogue();
  }
  return RunCommandLine(CommandLineArguments(argc, argv));
}
