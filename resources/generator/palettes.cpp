// The default palettes of both games, built from ramps of eight shades.
#include "resources/generator/design.h"

namespace gen {

namespace {

struct RampEnds {
  Rgb dark, light;
};

// The ramps of the fixed ranges, in palette order; the first 14 are the named ramps.
constexpr RampEnds kRamps[] = {
    {{24, 24, 24}, {232, 232, 232}},     // Grey
    {{64, 0, 0}, {255, 96, 80}},         // Red
    {{96, 40, 0}, {255, 176, 64}},       // Orange
    {{96, 88, 0}, {255, 248, 120}},      // Yellow
    {{16, 64, 8}, {136, 232, 96}},       // Green
    {{8, 40, 8}, {72, 144, 56}},         // DarkGreen
    {{0, 56, 56}, {96, 224, 208}},       // Teal
    {{56, 112, 176}, {200, 232, 255}},   // SkyBlue
    {{0, 16, 96}, {88, 136, 255}},       // Blue
    {{8, 8, 48}, {56, 72, 160}},         // Navy
    {{48, 0, 64}, {200, 120, 232}},      // Purple
    {{48, 24, 8}, {160, 104, 56}},       // Brown
    {{112, 88, 56}, {240, 216, 168}},    // Tan
    {{184, 176, 168}, {252, 248, 240}},  // White
    {{96, 24, 48}, {255, 160, 200}},     // pink
    {{48, 48, 8}, {176, 176, 72}},       // olive
    {{120, 72, 48}, {255, 208, 176}},    // skin
    {{80, 24, 8}, {208, 96, 40}},        // rust
    {{40, 48, 64}, {152, 168, 192}},     // slate
    {{40, 88, 0}, {184, 255, 64}},       // lime (Tarrock 2 only)
    {{40, 0, 16}, {152, 32, 72}},        // maroon (Tarrock 2 only)
};
constexpr int kBelvaneRamps = 19;  // 152 fixed colours
constexpr int kTarrockRamps = 21;  // 168 of its 172 fixed colours

constexpr Rgb kHud[16] = {{255, 0, 0},     {0, 255, 0},     {0, 0, 255},   {255, 255, 0},  {0, 255, 255}, {255, 0, 255},
                          {255, 128, 0},   {128, 0, 255},   {0, 128, 255}, {255, 0, 128},  {128, 255, 0}, {0, 255, 128},
                          {192, 192, 200}, {136, 128, 128}, {64, 72, 64},  {255, 255, 255}};

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, int k, int steps) {
  return static_cast<std::uint8_t>(a + (static_cast<int>(b) - a) * k / steps);
}

Rgb MixRgb(Rgb a, Rgb b, int k, int steps) {
  return {Mix(a.r, b.r, k, steps), Mix(a.g, b.g, k, steps), Mix(a.b, b.b, k, steps)};
}

void Gradient(Palette& p, int first, int count, Rgb from, Rgb to) {
  for (int k = 0; k < count; ++k) p[first + k] = MixRgb(from, to, k, count - 1);
}

void Ramps(Palette& p, int first, int count) {
  for (int i = 0; i < count; ++i) Gradient(p, first + 8 * i, 8, kRamps[i].dark, kRamps[i].light);
}

void Hud(Palette& p) {
  for (int k = 0; k < 16; ++k) p[240 + k] = kHud[k];
}

}  // namespace

// Belvane layout: 0 black, 1-15 greys, 16-23 dark accents, 24-175 the fixed ramps, 176-239 the
// per-track entries (here the default sky and clouds), 240-255 display colours.
Palette BelvanePalette() {
  Palette p{};
  Gradient(p, 1, 15, {12, 12, 12}, {250, 250, 250});
  const Rgb accents[8] = {{56, 0, 0},  {0, 56, 0},  {0, 0, 72},  {56, 56, 0},
                          {0, 48, 56}, {56, 0, 56}, {72, 32, 0}, {32, 32, 40}};
  for (int k = 0; k < 8; ++k) p[16 + k] = accents[k];
  Ramps(p, 24, kBelvaneRamps);
  Gradient(p, 176, 40, {24, 48, 120}, {176, 208, 248});
  Gradient(p, 216, 24, {136, 144, 160}, {250, 250, 252});
  Hud(p);
  return p;
}

// Tarrock 2 layout: 0 black, 1-7 greys, 8-23 and 196-239 the per-track entries (here horizon
// haze and the default sky), 24-195 the fixed ramps and four asphalt greys, 240-255 display
// colours.
Palette TarrockPalette() {
  Palette p{};
  Gradient(p, 1, 7, {32, 32, 32}, {224, 224, 224});
  Gradient(p, 8, 16, {184, 212, 236}, {244, 244, 236});
  Ramps(p, 24, kTarrockRamps);
  const Rgb asphalt[4] = {{20, 20, 24}, {72, 72, 80}, {96, 96, 104}, {120, 120, 132}};
  for (int k = 0; k < 4; ++k) p[192 + k] = asphalt[k];
  Gradient(p, 196, 44, {16, 40, 112}, {168, 200, 240});
  Hud(p);
  return p;
}

int BelvaneRamp(Ramp ramp) { return 24 + 8 * static_cast<int>(ramp); }
int TarrockRamp(Ramp ramp) { return 24 + 8 * static_cast<int>(ramp); }

std::vector<int> BelvaneSky() {
  std::vector<int> sky;
  for (int i = 176; i < 216; ++i) sky.push_back(i);
  return sky;
}

std::vector<int> TarrockSky() {
  std::vector<int> sky;
  for (int i = 196; i < 240; ++i) sky.push_back(i);
  return sky;
}

}  // namespace gen
