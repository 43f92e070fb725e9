#include "command_table.h"

#include "convert.h"

namespace {

const Command kCommands[] = {
    {"convert", "convert logs into CSV or the dialogue's slot files, without questions",
     "[OPTIONS] LOG...", DefineConvert},
};

}  // namespace

std::span<const Command> Commands() {
  return kCommands;
}
