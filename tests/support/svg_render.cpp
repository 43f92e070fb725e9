/*
 * Checks and renders documents by writing them to a scratch directory and running command-line
 * tools on them through the shell. The tools' error output goes to a file there, which is read
 * back as the explanation of a failure. RenderSvg hands the resulting PNG to ReadPng, which
 * decodes it with libpng into packed RGB.
 */
#include "tests/support/svg_render.h"

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/scratch_directory.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::filesystem::path& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

}  // namespace

// The caller must keep x and y inside the image. In an image 10 wide, pixel (2, 1) starts at byte
// (1 x 10 + 2) x 3 = 36.
std::uint32_t RgbImage::At(int x, int y) const {
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) *
                         3;
  return std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 | rgb[at + 2];
}

std::string XmlProblems(const std::string& document) {
  const ScratchDirectory dir;
  if (dir.path.empty()) {
    return "no temporary directory";
  }
  Write(dir.path / "doc.xml", document);
  const std::string command = "xmllint --noout '" + (dir.path / "doc.xml").string() + "' 2>'" +
                              (dir.path / "messages").string() + "'";
  const int status = std::system(command.c_str());
  std::string messages = Read(dir.path / "messages");
  // A silent failure gets a text of its own, because an empty result means well-formed.
  if (status != 0 && messages.empty()) {
    return "xmllint failed (" + std::to_string(status) + ")";
  }
  return messages;
}

std::optional<RgbImage> ReadPng(const std::string& path, std::string* problem) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    *problem = std::string("cannot read the PNG: ") + image.message;
    return std::nullopt;
  }
  // Set between the two libpng calls: the buffer size below and the decoding both depend on it.
  image.format = PNG_FORMAT_RGB;
  RgbImage rgb;
  rgb.width = static_cast<int>(image.width);
  rgb.height = static_cast<int>(image.height);
  rgb.rgb.resize(PNG_IMAGE_SIZE(image));
  const png_color white{255, 255, 255};
  // RGB has no alpha, so transparent pixels are blended onto white. Row stride 0 means rows
  // without padding.
  if (png_image_finish_read(&image, &white, rgb.rgb.data(), 0, nullptr) == 0) {
    *problem = std::string("cannot decode the PNG: ") + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return rgb;
}

std::optional<RgbImage> RenderSvg(const std::string& svg, std::string* problem) {
  const ScratchDirectory dir;
  if (dir.path.empty()) {
    *problem = "no temporary directory";
    return std::nullopt;
  }
  Write(dir.path / "sheet.svg", svg);
  const std::string png = (dir.path / "sheet.png").string();
  const std::string command = "rsvg-convert --format=png --background-color=white --output='" +
                              png + "' '" + (dir.path / "sheet.svg").string() + "' 2>'" +
                              (dir.path / "messages").string() + "'";
  if (std::system(command.c_str()) != 0) {
    *problem = "rsvg-convert failed: " + Read(dir.path / "messages");
    return std::nullopt;
  }
  // The pixels are in memory before `dir` is destroyed and its files are removed.
  return ReadPng(png, problem);
}
