// The designs of the default pictures: plain shapes whose run-length encoding fits the sizes
// the programs carry.
#include <algorithm>
#include <cmath>

#include "resources/generator/design.h"

namespace gen {

// A sky from deep blue at the top to pale at the horizon, one colour per row.
Image SkyPicture(int width, int height, const std::vector<int>& sky) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    const int shade = sky[static_cast<std::size_t>(y) * sky.size() / static_cast<std::size_t>(height)];
    for (int x = 0; x < width; ++x) image.At(x, y) = static_cast<std::uint8_t>(shade);
  }
  return image;
}

// The map background: a chequer of six columns by eight bands in two greens.
Image MapPicture(int width, int height) {
  Image image(width, height);
  const int base = BelvaneRamp(Ramp::DarkGreen);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int cx = x * 6 / width, cy = y * 8 / height;
      image.At(x, y) = static_cast<std::uint8_t>(base + 2 + 2 * ((cx + cy) & 1));
    }
  return image;
}

// A screenshot placeholder: a panel shaded from dark to light on a backdrop, with margins of a
// sixteenth of the width and a tenth of the height.
Image ShotFrame(int width, int height, int backdrop, int panel) {
  Image image(width, height, static_cast<std::uint8_t>(backdrop));
  const int mx = width / 16, my = height / 10;
  for (int y = my; y < height - my; ++y) {
    const int shade = panel + (y - my) * 8 / (height - 2 * my);
    for (int x = mx; x < width - mx; ++x) image.At(x, y) = static_cast<std::uint8_t>(shade);
  }
  return image;
}

// A track drawn as an oval line about two pixels wide on a see-through background.
Image TrackDiagram(int width, int height, int radiusY, std::uint8_t colour) {
  Image image(width, height);
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
  const double rx = width / 2.0 - 4, ry = radiusY;
  const double thickness = 1.0 / std::min(rx, ry);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      if (std::abs(std::sqrt(dx * dx + dy * dy) - 1.0) < thickness) image.At(x, y) = colour;
    }
  return image;
}

// A logo badge: a one-pixel frame, a round emblem at the left and a bar of title colour.
Image Badge(int width, int height, int background, int frame, int emblem, int bar) {
  Image image(width, height, static_cast<std::uint8_t>(background));
  for (int x = 0; x < width; ++x) image.At(x, 0) = image.At(x, height - 1) = static_cast<std::uint8_t>(frame);
  for (int y = 0; y < height; ++y) image.At(0, y) = image.At(width - 1, y) = static_cast<std::uint8_t>(frame);
  const double r = height / 2.0 - 3, cx = height / 2.0, cy = (height - 1) / 2.0;
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) image.At(x, y) = static_cast<std::uint8_t>(emblem);
      if (x >= height + 2 && x < width - 4 && y >= height / 3 && y < height - height / 3)
        image.At(x, y) = static_cast<std::uint8_t>(bar);
    }
  return image;
}

}  // namespace gen
