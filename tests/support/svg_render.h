// SVG documents checked by the tools a reader's machine has: libxml2's xmllint for
// well-formedness, librsvg's rsvg-convert for the pixels a browser would show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows from the top

  // The pixel at (x, y) as 0xRRGGBB.
  std::uint32_t At(int x, int y) const;
};

// Returns what `xmllint --noout` says of `document`: empty when it is well-formed XML, else its
// messages (or why it could not run).
std::string XmlProblems(const std::string& document);

// Returns the PNG file at `path` as RGB onto white, or none with the reason in `*problem`.
std::optional<RgbImage> ReadPng(const std::string& path, std::string* problem);

// Returns `svg` rendered by rsvg-convert at its own size onto white, or none (with the reason in
// `*problem`) when it could not be rendered or read back.
std::optional<RgbImage> RenderSvg(const std::string& svg, std::string* problem);
