#include "command_table.h"

#include "convert.h"
#include "info.h"
#include "plot.h"

namespace {

const Command kCommands[] = {
    {"convert", "convert logs into CSV or the dialogue's slot files, without questions",
     "[OPTIONS] LOG...", DefineConvert},
    {"info", "show what logs hold: size, modules, start time, each channel's figures",
     "[OPTIONS] LOG...", DefineInfo},
    {"plot", "draw each log's channels as an SVG sheet", "[OPTIONS] LOG...", DefinePlot},
};

}  // namespace

std::span<const Command> Commands() {
  return kCommands;
}
