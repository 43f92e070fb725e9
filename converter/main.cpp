// tezconv: with no arguments, the dialogue run; with any, the command line.
#include "command_line.h"
#include "dialogue_run.h"
#include "native_text.h"

int main(int argc, char** argv) {
  if (argc <= 1) {
    return RunDialogue();
  }
  return RunCommandLine(CommandLineArguments(argc, argv));
}
