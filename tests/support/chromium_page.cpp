/*
 * Runs Chromium through the shell and gathers what it leaves in the scratch directory. The DOM
 * comes from redirected standard output, the console lines from redirected standard error and the
 * picture from a PNG file, and all three are read only after the browser has ended. Two small
 * checks let a test decide beforehand whether to run, skip or fail.
 */
#include "tests/support/chromium_page.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Read(const std::filesystem::path& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

// Keeps spaces and `$` from the shell; the path itself must hold no single quote, which would end
// the quoting.
std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

}  // namespace

bool ChromiumFound() {
  return std::system("command -v chromium >/dev/null 2>&1") == 0;
}

bool ChromiumMissingMaySkip() {
  const char* ci = std::getenv("CI");
  // Only the exact value "true" forbids skipping. The null test must come first, as a std::string
  // cannot be made from a null pointer.
  return ci == nullptr || std::string(ci) != "true";
}

std::optional<PageView> OpenInChromium(const std::filesystem::path& page, int width, int height,
                                       const std::filesystem::path& scratch, std::string* problem) {
  const std::filesystem::path profile = scratch / "chromium-profile";
  const std::filesystem::path shot = scratch / "screenshot.png";
  const std::filesystem::path dom = scratch / "dom.html";
  const std::filesystem::path log = scratch / "chromium.log";
  std::error_code ignored;
  // A screenshot left by an earlier call with the same `scratch` would otherwise pass for this
  // page's. The error code keeps a failed removal from throwing.
  std::filesystem::remove(shot, ignored);
  // As root Chromium runs only without its sandbox; the page's console comes with the log, at
  // level 0, on standard error. The virtual time lets the images load before the screenshot.
  const std::string command =
      "timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
      "--no-first-run --disable-background-networking --disable-component-update "
      "--disable-sync --disable-extensions --virtual-time-budget=3000 --user-data-dir=" +
      Quoted(profile) + " --enable-logging=stderr --v=0 --window-size=" + std::to_string(width) +
      "," + std::to_string(height) + " --screenshot=" + Quoted(shot) + " --dump-dom " +
      Quoted("file://" + page.string()) + " >" + Quoted(dom) + " 2>" + Quoted(log);
  // This is a wait status, not the plain exit code: when `timeout` gives up after 120 seconds it
  // exits with 124, which Linux reports here as 124 x 256 = 31744.
  const int status = std::system(command.c_str());
  const std::string messages = Read(log);
  if (status != 0) {
    *problem = "chromium failed (" + std::to_string(status) + "): " + messages;
    return std::nullopt;
  }
  PageView view;
  view.dom = Read(dom);
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(":CONSOLE") != std::string::npos) {
      view.console += line + "\n";
    }
  }
  // A run with status 0 may still have left no readable picture, so that is checked separately and
  // the browser's log is added to the reason.
  std::optional<RgbImage> image = ReadPng(shot.string(), problem);
  if (!image) {
    *problem = "no screenshot: " + *problem + "\n" + messages;
    return std::nullopt;
  }
  view.screenshot = std::move(*image);
  return view;
}
