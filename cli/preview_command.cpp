// trackconv preview: a texture (every level side by side), a picture or a sprite as a PNG, or a
// contact sheet of every texture and sprite of an archive with their names.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/bitmap_font.h"
#include "cli/commands.h"
#include "cli/png_file.h"
#include "cli/track_source.h"
#include "formats/image_files.h"
#include "formats/sprite_file.h"
#include "formats/texture_file.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc::cli {

namespace {

// Pixels left between two levels on a texture sheet; none is left before the first level or after
// the last.
constexpr int kLevelGap = 2;
constexpr int kCellPadding = 6;
constexpr int kLabelScale = 2;
// The width at which a contact sheet starts a new row, not its final width: the sheet is cut to
// its widest row, and a single cell wider than this still gets a row of its own.
constexpr int kSheetWidth = 800;
constexpr int kSheetCellSize = 64;  // smaller pictures are enlarged towards this size
constexpr Rgb kSheetBackground{48, 48, 56};
constexpr Rgb kLabelColour{235, 235, 235};

struct PreviewArguments {
  std::string input;
  std::string output;
  std::string member;
  std::string palette;
};

// Fallback when no palette is found: index i becomes grey level i, so a picture still shows its
// shapes, without its colours.
Palette GreyRamp() {
  Palette p{};
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
  return p;
}

// The track's palette is the one at the end of its sky picture.
std::optional<Palette> ArchivePalette(const CTrackArchive& archive) {
  const auto sky = archive.FindEntryData("sunny.pcx");
  return sky ? PaletteAtEnd(*sky) : std::nullopt;
}

// Pixels with alpha 0 leave the target as it was; others replace it together with their alpha,
// with no blending. There is no clipping here, so callers size the target to hold the whole
// picture first.
void Blit(RgbaImage& to, const RgbaImage& from, int left, int top) {
  for (int y = 0; y < from.height; ++y)
    for (int x = 0; x < from.width; ++x) {
      const std::uint8_t* p = from.At(x, y);
      if (p[3] != 0) to.Set(left + x, top + y, {p[0], p[1], p[2]}, p[3]);
    }
}

// Measures the levels first, then draws them from left to right, aligned at the top. Levels 64, 32
// and 16 wide give a sheet of 64 + 34 + 18 = 116 pixels, with the levels at x 0, 66 and 100.
RgbaImage RenderTexture(const TextureLayout& layout, const Palette& palette) {
  int width = 0, height = 0;
  for (const auto& level : layout.levels) {
    width += static_cast<int>(level.width) + (width ? kLevelGap : 0);
    height = std::max(height, static_cast<int>(level.height));
  }
  RgbaImage sheet(width, height);
  int x = 0;
  for (std::size_t i = 0; i < layout.levels.size(); ++i) {
    Blit(sheet, DecodeTextureLevel(layout, i, palette), x, 0);
    x += static_cast<int>(layout.levels[i].width) + kLevelGap;
  }
  return sheet;
}

// A member or file as a picture; nothing (and why) when it is none or cannot be read.
std::optional<RgbaImage> Render(const std::string& name, Bytes bytes, const Palette& palette, bool allLevels,
                                std::string& why) {
  // The name, not the content, decides how the bytes are read; the lower-case copy serves these
  // tests, while the readers get the name as given.
  const std::string lower = ToLower(name);
  if (lower.ends_with(".mip") || lower.ends_with(".mi4") || lower.ends_with(".m16")) {
    TextureLayout layout = ReadTextureLayout(bytes, name);
    // Damage counts as failure only when no level was found; a damaged texture with levels left is
    // still drawn.
    if (layout.levels.empty()) {
      why = layout.damage.empty() ? "no level" : layout.damage;
      return std::nullopt;
    }
    if (!allLevels) layout.levels.resize(1);
    return RenderTexture(layout, palette);
  }
  if (SpriteKindOf(lower) != SpriteKind::None) {
    SpriteView view = ReadSprite(bytes, name, palette);
    if (view.image.width == 0 || view.image.height == 0) {
      why = view.damage.empty() ? "no visible pixel" : view.damage;
      return std::nullopt;
    }
    return std::move(view.image);
  }
  if (lower.ends_with(".pcx")) {
    PcxImage pcx;
    if (!DecodePcx(bytes, pcx) || pcx.width == 0 || pcx.height == 0) {
      why = "not an 8-bit picture with a palette";
      return std::nullopt;
    }
    // A PCX picture carries its own palette.
    RgbaImage image(pcx.width, pcx.height);
    for (int y = 0; y < pcx.height; ++y)
      for (int x = 0; x < pcx.width; ++x)
        image.Set(x, y, pcx.palette[pcx.pixels[static_cast<std::size_t>(y) * pcx.width + x]]);
    return image;
  }
  if (lower.ends_with(".stp") || lower.ends_with(".str")) {
    // Its pixels are indexes too, but the colours come from the caller's palette, unlike those of
    // a PCX picture.
    StpImage stp;
    if (!DecodeStp(bytes, stp) || stp.width == 0 || stp.height == 0) {
      why = "not an STP picture";
      return std::nullopt;
    }
    RgbaImage image(stp.width, stp.height);
    for (int y = 0; y < stp.height; ++y)
      for (int x = 0; x < stp.width; ++x)
        image.Set(x, y, palette[stp.pixels[static_cast<std::size_t>(y) * stp.width + x]]);
    return image;
  }
  why = "not a texture, picture or sprite";
  return std::nullopt;
}

// Small textures are drawn larger on a sheet, by a whole factor so each texel stays square.
RgbaImage Enlarged(const RgbaImage& image) {
  // The longer side sets the factor, held between 1 and 4: a side of 20 gives 64 / 20 = 3 and so
  // 60 pixels, a side of 8 stops at 4 and gives 32, and a side above 32 stays as it is. The test
  // for 0 avoids a division by zero.
  const int side = std::max(image.width, image.height);
  const int factor = side > 0 ? std::clamp(kSheetCellSize / side, 1, 4) : 1;
  if (factor == 1) return image;
  RgbaImage out(image.width * factor, image.height * factor);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t* p = image.At(x / factor, y / factor);
      out.Set(x, y, {p[0], p[1], p[2]}, p[3]);
    }
  return out;
}

// Every texture and sprite, first level only, each above its name, in rows of one sheet width.
std::optional<RgbaImage> ContactSheet(const CTrackArchive& archive, const Palette& palette) {
  struct Cell {
    std::string name;
    RgbaImage image;
  };
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    const std::string lower = ToLower(name);
    const bool texture = lower.ends_with(".mip") || lower.ends_with(".mi4") || lower.ends_with(".m16");
    if (!texture && SpriteKindOf(lower) == SpriteKind::None) continue;
    // The reason is dropped: a member that cannot be drawn is left off the sheet without a
    // message.
    std::string why;
    if (auto image = Render(name, archive.EntryData(i), palette, false, why)) cells.push_back({name, Enlarged(*image)});
  }
  if (cells.empty()) return std::nullopt;
  const int labelHeight = kGlyphHeight * kLabelScale;
  // Lay out rows first, then draw into a sheet of the final size.
  struct Placed {
    int x, y;
  };
  std::vector<Placed> placed;
  int x = kCellPadding, y = kCellPadding, rowHeight = 0, width = 0;
  for (const auto& cell : cells) {
    const int w = std::max(cell.image.width, TextWidth(cell.name, kLabelScale));
    const int h = cell.image.height + kCellPadding / 2 + labelHeight;
    // A cell wraps when it and its right padding would pass 800: at x 700 a width of 94 still
    // fits, 95 does not. The first test keeps the first cell of a row in place however wide it is,
    // as moving it down would leave an empty row and gain nothing.
    if (x > kCellPadding && x + w + kCellPadding > kSheetWidth) {
      x = kCellPadding;
      y += rowHeight + kCellPadding;
      rowHeight = 0;
    }
    placed.push_back({x, y});
    x += w + kCellPadding;
    // x already includes the padding after the cell, so the widest row brings its own right
    // margin.
    width = std::max(width, x);
    rowHeight = std::max(rowHeight, h);
  }
  // y is still the top of the last row, as no wrap has moved past it, so that row's height is
  // added here.
  RgbaImage sheet(width, y + rowHeight + kCellPadding);
  for (int sy = 0; sy < sheet.height; ++sy)
    for (int sx = 0; sx < sheet.width; ++sx) sheet.Set(sx, sy, kSheetBackground);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const RgbaImage& image = cells[i].image;
    // See-through pixels show a checker, so a sprite's outline is visible.
    for (int cy = 0; cy < image.height; ++cy)
      for (int cx = 0; cx < image.width; ++cx) {
        // Squares of 4 by 4 pixels, counted from the picture's own corner: (0,0) is dark, (4,0)
        // light, (4,4) dark again.
        const bool dark = ((cx / 4) + (cy / 4)) % 2 == 0;
        sheet.Set(placed[i].x + cx, placed[i].y + cy, dark ? Rgb{90, 90, 100} : Rgb{120, 120, 130});
      }
    // Must follow the checker, which would otherwise paint over the picture.
    Blit(sheet, image, placed[i].x, placed[i].y);
    DrawText(sheet, placed[i].x, placed[i].y + image.height + kCellPadding / 2, cells[i].name, kLabelColour,
             kLabelScale);
  }
  return sheet;
}

// Picks the palette in order: the --palette file, the track's sky picture, the grey ramp. Then it
// renders one image by one of three routes (sheet, archive member, loose file), and the shared
// tail reports a failure or writes the PNG. The result is the exit code.
int Preview(const PreviewArguments& args) {
  std::optional<Palette> palette;
  if (!args.palette.empty()) {
    ByteBuffer bytes;
    // The assignment inside the condition runs only after a successful read. A palette that was
    // asked for and cannot be had is an error, with no fallback.
    if (!ReadWholeFile(args.palette, bytes) || !(palette = PaletteAtEnd(bytes))) {
      std::fprintf(stderr, "No palette in %s\n", args.palette.c_str());
      return kExitUsage;
    }
  }
  if (!FileExists(args.input)) {
    std::fprintf(stderr, "No file %s\n", args.input.c_str());
    return kExitUsage;
  }
  const bool isArchive = ToLower(args.input).ends_with(".dat");
  std::optional<RgbaImage> image;
  std::string why;
  if (isArchive) {
    auto source = OpenTrackSource(args.input);
    if (!source || source->archiveResult != CTrackArchive::LoadResult::Loaded) {
      std::fprintf(stderr, "Damaged archive %s: %s\n", args.input.c_str(), source ? source->archiveDamage.c_str() : "");
      return kExitFailed;
    }
    if (!palette) palette = ArchivePalette(source->archive);
    if (!palette) palette = GreyRamp();
    if (args.member.empty()) {
      image = ContactSheet(source->archive, *palette);
      // Set in advance and printed only if the sheet came back empty, since ContactSheet gives no
      // reason itself.
      why = "no texture or sprite to show";
    } else {
      const auto index = source->archive.FindEntryIndex(args.member);
      if (!index) {
        std::fprintf(stderr, "%s: no such member in %s\n", args.member.c_str(), args.input.c_str());
        return kExitFailed;
      }
      image = Render(args.member, source->archive.EntryData(*index), *palette, true, why);
    }
  } else {
    ByteBuffer bytes;
    if (!ReadWholeFile(args.input, bytes)) {
      std::fprintf(stderr, "Cannot read %s\n", args.input.c_str());
      return kExitFailed;
    }
    // A loose file takes the palette of the track whose folder it lies in.
    if (!palette) {
      // A folder without a loadable archive is no error here; the grey ramp below takes over.
      const std::string folder = WithoutTrailingSep(FolderPart(ResolvePath(args.input)));
      CTrackArchive archive;
      if (!folder.empty() && archive.Load(ArchivePathOf(folder)) == CTrackArchive::LoadResult::Loaded)
        palette = ArchivePalette(archive);
    }
    if (!palette) palette = GreyRamp();
    image = Render(LastComponent(args.input), bytes, *palette, true, why);
  }
  if (!image) {
    std::fprintf(stderr, "%s: %s\n", args.member.empty() ? args.input.c_str() : args.member.c_str(), why.c_str());
    return kExitFailed;
  }
  // WritePng fails in two ways: false when the file could not be created, FileError when it could
  // not be written whole. In the second case the partial file is deleted, so that a cut PNG is not
  // left behind.
  try {
    if (!WritePng(args.output, *image)) {
      std::fprintf(stderr, "Cannot create %s\n", args.output.c_str());
      return kExitFailed;
    }
  } catch (const FileError&) {
    std::fprintf(stderr, "Cannot write %s whole\n", args.output.c_str());
    DeleteFile(args.output);
    return kExitFailed;
  }
  std::printf("%s: %d x %d\n", args.output.c_str(), image->width, image->height);
  return kExitOk;
}

}  // namespace

// The options write into args and the callback reads it during parsing, after this function has
// returned, so the callback's shared pointer keeps the struct alive. The context is held by
// reference and must outlive the parsing.
void AddPreviewCommand(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<PreviewArguments>();
  auto* cmd =
      app.add_subcommand("preview", "Draw a texture, picture or sprite, or a contact sheet of an archive, as a PNG");
  cmd->add_option("input", args->input, "A track archive (.dat) or a texture, picture or sprite file")->required();
  cmd->add_option("output", args->output, "The PNG file to write")->required();
  cmd->add_option("member", args->member, "The archive member to draw (default: a contact sheet of the archive)");
  cmd->add_option("--palette", args->palette,
                  "Take the palette from this PCX picture (default: the track's sunny.pcx)");
  cmd->callback([&context, args] { context.exitCode = Preview(*args); });
}

}  // namespace tc::cli
