// trackconv preview: a texture (every level side by side), a picture or a sprite as a PNG, or a
// contact sheet of every texture, sprite and picture of an archive with their names, in pages of
// a bounded height.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/bitmap_font.h"
#include "cli/commands.h"
#include "cli/contact_sheet.h"
#include "cli/png_file.h"
#include "cli/track_source.h"
#include "formats/image_files.h"
#include "formats/sprite_file.h"
#include "formats/texture_file.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/text.h"

namespace tc::cli {

namespace {

// Pixels left free between neighbouring levels of a texture; RenderTexture uses it both to size
// the picture and to place the levels.
constexpr int kLevelGap = 2;
constexpr int kLabelScale = 2;
constexpr Rgb kSheetBackground{48, 48, 56};
constexpr Rgb kLabelColour{235, 235, 235};

// palette and member may stay empty: the first then means "find one", the second a contact sheet
// when the input is an archive.
struct PreviewArguments {
  std::string input;
  std::string output;
  std::string member;
  std::string palette;
  int tile = 64;
  int maxHeight = 4096;
};

// The last resort when no palette is found: index i becomes grey level i, so shapes can be seen
// although the colours are not the track's.
Palette GreyRamp() {
  Palette p{};
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
  return p;
}

// The track's palette is the one at the end of its sky picture.
std::optional<Palette> ArchivePalette(const CTrackArchive& archive) {
  // Gives nothing when the archive has no such member or no palette is found at its end; the
  // caller then falls back to GreyRamp.
  const auto sky = archive.FindEntryData("sunny.pcx");
  return sky ? PaletteAtEnd(*sky) : std::nullopt;
}

// Pixels with alpha 0 are skipped and leave the target as it was, which lets the checker of a
// contact sheet show through. Others replace the target pixel, alpha included, without blending.
void Blit(RgbaImage& to, const RgbaImage& from, int left, int top) {
  for (int y = 0; y < from.height; ++y)
    for (int x = 0; x < from.width; ++x) {
      const std::uint8_t* p = from.At(x, y);
      if (p[3] != 0) to.Set(left + x, top + y, {p[0], p[1], p[2]}, p[3]);
    }
}

// Puts the levels in a row, aligned at the top. Levels 64, 32 and 16 wide give 64 + (2 + 32) + (2
// + 16) = 116 pixels, with the height of the tallest.
RgbaImage RenderTexture(const TextureLayout& layout, const Palette& palette) {
  int width = 0, height = 0;
  for (const auto& level : layout.levels) {
    // The gap is added only once some width is there, so none comes before the first level.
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
  // Suffixes are tested in lower case, so the type is found whatever the case of the name. The
  // type is chosen by name alone; the bytes are judged by the reader for that type.
  const std::string lower = ToLower(name);
  if (lower.ends_with(".mip") || lower.ends_with(".mi4") || lower.ends_with(".m16")) {
    TextureLayout layout = ReadTextureLayout(bytes, name);
    if (layout.levels.empty()) {
      why = layout.damage.empty() ? "no level" : layout.damage;
      return std::nullopt;
    }
    // The list is not empty here, so this can only shorten it. A contact sheet passes false to
    // show the first level alone.
    if (!allLevels) layout.levels.resize(1);
    return RenderTexture(layout, palette);
  }
  if (SpriteKindOf(lower) != SpriteKind::None) {
    SpriteView view = ReadSprite(bytes, name, palette);
    // A sprite may be read without leaving anything to draw; the damage text, when there is one,
    // explains it better than the general reason.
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
    // Pixels are palette indices stored row by row. The row is widened to size_t before the
    // multiplication so that a large picture cannot overflow int.
    for (int y = 0; y < pcx.height; ++y)
      for (int x = 0; x < pcx.width; ++x)
        image.Set(x, y, pcx.palette[pcx.pixels[static_cast<std::size_t>(y) * pcx.width + x]]);
    return image;
  }
  // Drawn with the caller's palette, unlike the PCX branch above, so the colours depend on the
  // palette Preview settled on.
  if (lower.ends_with(".stp") || lower.ends_with(".str")) {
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

// The picture drawn at a whole scale, each texel or pixel a square block (or every down-th one).
RgbaImage Scaled(const RgbaImage& image, SheetScale scale) {
  if (scale.up == 1 && scale.down == 1) return image;
  // A thin picture that is shrunk keeps at least one pixel each way. WriteContactSheet sizes its
  // cells with the same expression, and the two must agree or a picture would not fit its cell.
  RgbaImage out(std::max(1, scale.Apply(image.width)), std::max(1, scale.Apply(image.height)));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Takes the nearest source pixel, without mixing. At up 3, down 1, output columns 0 to 2 all
      // read source column 0; at up 1, down 4, output column 3 reads source column 12. The min
      // keeps the last block inside the picture.
      const std::uint8_t* p = image.At(std::min(x * scale.down / scale.up, image.width - 1),
                                       std::min(y * scale.down / scale.up, image.height - 1));
      out.Set(x, y, {p[0], p[1], p[2]}, p[3]);
    }
  return out;
}

// False after a message when the file cannot be written whole.
bool WritePngFile(const std::string& path, const RgbaImage& image) {
  const Status written = WritePng(path, image);
  if (written) return true;
  // Failed means the file was begun, so the partial PNG is removed; otherwise it could not be
  // created and there is nothing to remove.
  if (written.code() == Status::Code::Failed) {
    std::fprintf(stderr, "Cannot write %s whole\n", path.c_str());
    DeleteFile(path);
  } else {
    std::fprintf(stderr, "Cannot create %s\n", path.c_str());
  }
  return false;
}

// Has to name the same types as Render. A type known only to Render would be missing from the
// sheet; one known only here would be tried and dropped.
bool OnSheet(const std::string& lower) {
  return lower.ends_with(".mip") || lower.ends_with(".mi4") || lower.ends_with(".m16") || lower.ends_with(".pcx") ||
         lower.ends_with(".stp") || lower.ends_with(".str") || SpriteKindOf(lower) != SpriteKind::None;
}

// The file of page `index` (from 0): the output itself, then "<name>-2.png", "<name>-3.png", ...
std::string PagePath(const std::string& output, std::size_t index) {
  if (index == 0) return output;
  const std::string suffix = Format("-%zu", index + 1);
  // Only the test is in lower case; the name keeps its own ending. For index 1, "out.PNG" becomes
  // "out-2.PNG", and "sheet", without the ending, becomes "sheet-2".
  const bool png = ToLower(output).ends_with(".png");
  return png ? output.substr(0, output.size() - 4) + suffix + output.substr(output.size() - 4) : output + suffix;
}

// Progress of a sheet on stderr, when stderr is a terminal.
void ShowSheetProgress(std::size_t page, std::size_t pages, std::size_t drawn, std::size_t cells) {
  if (!StderrIsTerminal()) return;
  // The carriage return goes back to the start of the line and the escape sequence clears what a
  // longer earlier message left. There is no newline, hence the flush.
  std::fprintf(stderr, "\rDrawing page %zu of %zu, %zu of %zu pictures\x1b[K", page, pages, drawn, cells);
  std::fflush(stderr);
}

// Every texture (first level), sprite and picture of the archive above its name, page by page;
// each picture is decoded once to lay the sheet out and once more to draw its page, so memory
// holds one page. Prints each page written; the exit code.
int WriteContactSheet(const CTrackArchive& archive, const Palette& palette, const PreviewArguments& args) {
  SheetOptions options;
  options.tile = args.tile;
  options.maxHeight = args.maxHeight;
  // Labels are drawn at kLabelScale, so the layout has to reserve the glyph height times that
  // scale.
  options.labelHeight = kGlyphHeight * kLabelScale;
  // Runs parallel to cells: entry n of both describes the same picture, and the layout refers to
  // it by that number. Both must be appended to together.
  struct Member {
    std::size_t index;
    SheetScale scale;
  };
  std::vector<Member> members;
  std::vector<SheetCell> cells;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (!OnSheet(ToLower(name))) continue;
    std::string why;
    const auto image = Render(name, archive.EntryData(i), palette, false, why);
    // A member that cannot be drawn gets no cell and no message; its reason is reported only when
    // it is asked for by name.
    if (!image) continue;
    const SheetScale scale = ScaleFor(image->width, image->height, options);
    members.push_back({i, scale});
    // The label's width goes along with the picture's size because a name can be wider than the
    // picture above it.
    cells.push_back({std::max(1, scale.Apply(image->width)), std::max(1, scale.Apply(image->height)),
                     TextWidth(name, kLabelScale)});
  }
  if (cells.empty()) {
    std::fprintf(stderr, "%s: no texture, sprite or picture to show\n", args.input.c_str());
    return kExitFailed;
  }
  const std::vector<SheetPage> pages = LayOutSheet(cells, options);
  std::size_t drawn = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const SheetPage& page = pages[p];
    RgbaImage sheet(page.width, page.height);
    // The whole page is painted first, as the cells cover only parts of it.
    for (int sy = 0; sy < sheet.height; ++sy)
      for (int sx = 0; sx < sheet.width; ++sx) sheet.Set(sx, sy, kSheetBackground);
    for (const PlacedCell& placed : page.cells) {
      // Turns the layout's cell number back into the archive position and the scale worked out in
      // the first pass.
      const Member& m = members[placed.cell];
      std::string why;
      const auto image = Render(archive.EntryName(m.index), archive.EntryData(m.index), palette, false, why);
      if (!image) continue;
      const RgbaImage drawnImage = Scaled(*image, m.scale);
      // See-through pixels show a checker, so a sprite's outline is visible.
      for (int cy = 0; cy < drawnImage.height; ++cy)
        for (int cx = 0; cx < drawnImage.width; ++cx) {
          // Squares of 4 by 4 pixels: columns 0 to 3 of the first rows give 0 + 0, even and dark;
          // columns 4 to 7 give 1 + 0, odd and light.
          const bool dark = ((cx / 4) + (cy / 4)) % 2 == 0;
          sheet.Set(placed.x + cx, placed.y + cy, dark ? Rgb{90, 90, 100} : Rgb{120, 120, 130});
        }
      // Has to follow the checker, which would otherwise cover the picture.
      Blit(sheet, drawnImage, placed.x, placed.y);
      DrawText(sheet, placed.x, placed.y + drawnImage.height + kSheetPadding / 2, archive.EntryName(m.index),
               kLabelColour, kLabelScale);
      // Reports every 64th picture to keep terminal output low; the call after the loop brings the
      // count up to date for the page.
      if (++drawn % 64 == 0) ShowSheetProgress(p + 1, pages.size(), drawn, cells.size());
    }
    ShowSheetProgress(p + 1, pages.size(), drawn, cells.size());
    const std::string path = PagePath(args.output, p);
    // Stops at the first page that fails. Pages written before it stay on disk.
    if (!WritePngFile(path, sheet)) return kExitFailed;
    // Clears the progress line so that the result printed next starts on an empty line when both
    // streams go to one terminal.
    if (StderrIsTerminal()) std::fprintf(stderr, "\r\x1b[K");
    std::printf("%s: %d x %d\n", path.c_str(), sheet.width, sheet.height);
    // Makes each page's line appear as soon as its file is there, even when the output goes to a
    // pipe.
    std::fflush(stdout);
  }
  return kExitOk;
}

// Picks the palette in a fixed order: the --palette file, the track's own, then the grey ramp. An
// archive without a member name goes to WriteContactSheet; everything else ends as a single
// picture.
int Preview(const PreviewArguments& args) {
  std::optional<Palette> palette;
  if (!args.palette.empty()) {
    const auto bytes = ReadWholeFile(args.palette);
    // Assigns the palette inside the condition, and only if the file was read. A palette asked for
    // by name but not found is a usage error, not a reason to fall back.
    if (!bytes || !(palette = PaletteAtEnd(*bytes))) {
      std::fprintf(stderr, "No palette in %s\n", args.palette.c_str());
      return kExitUsage;
    }
  }
  if (!FileExists(args.input)) {
    std::fprintf(stderr, "No file %s\n", args.input.c_str());
    return kExitUsage;
  }
  // Decided by the ending alone: a file without .dat is treated as a loose texture, picture or
  // sprite.
  const bool isArchive = ToLower(args.input).ends_with(".dat");
  std::optional<RgbaImage> image;
  std::string why;
  if (isArchive) {
    auto source = OpenTrackSource(args.input);
    if (!source || source->archiveResult != CTrackArchive::LoadResult::Loaded) {
      // source can be null here, in which case there is no damage text to add.
      std::fprintf(stderr, "Damaged archive %s: %s\n", args.input.c_str(), source ? source->archiveDamage.c_str() : "");
      return kExitFailed;
    }
    if (!palette) palette = ArchivePalette(source->archive);
    if (!palette) palette = GreyRamp();
    if (args.member.empty()) return WriteContactSheet(source->archive, *palette, args);
    {
      const auto index = source->archive.FindEntryIndex(args.member);
      if (!index) {
        std::fprintf(stderr, "%s: no such member in %s\n", args.member.c_str(), args.input.c_str());
        return kExitFailed;
      }
      // A member asked for by name is drawn with all its levels, unlike on the sheet.
      image = Render(args.member, source->archive.EntryData(*index), *palette, true, why);
    }
  } else {
    const auto read = ReadWholeFile(args.input);
    if (!read) {
      std::fprintf(stderr, "Cannot read %s\n", args.input.c_str());
      return kExitFailed;
    }
    const ByteBuffer& bytes = *read;
    // A loose file takes the palette of the track whose folder it lies in.
    if (!palette) {
      const std::string folder = WithoutTrailingSep(FolderPart(ResolvePath(args.input)));
      CTrackArchive archive;
      // No folder, or an archive that does not load, is not an error for a loose file: the palette
      // stays unset and the grey ramp takes over.
      if (!folder.empty() && archive.Load(ArchivePathOf(folder)) == CTrackArchive::LoadResult::Loaded)
        palette = ArchivePalette(archive);
    }
    if (!palette) palette = GreyRamp();
    image = Render(LastComponent(args.input), bytes, *palette, true, why);
  }
  if (!image) {
    // why was filled by Render, which sets it on each path that returns no picture.
    std::fprintf(stderr, "%s: %s\n", args.member.empty() ? args.input.c_str() : args.member.c_str(), why.c_str());
    return kExitFailed;
  }
  if (!WritePngFile(args.output, *image)) return kExitFailed;
  std::printf("%s: %d x %d\n", args.output.c_str(), image->width, image->height);
  return kExitOk;
}

}  // namespace

void AddPreviewCommand(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<PreviewArguments>();
  auto* cmd =
      app.add_subcommand("preview", "Draw a texture, picture or sprite, or a contact sheet of an archive, as a PNG");
  cmd->add_option("input", args->input, "A track archive (.dat) or a texture, picture or sprite file")->required();
  cmd->add_option("output", args->output, "The PNG file to write")->required();
  cmd->add_option("member", args->member, "The archive member to draw (default: a contact sheet of the archive)");
  cmd->add_option("--palette", args->palette,
                  "Take the palette from this PCX picture (default: the track's sunny.pcx)");
  cmd->add_option("--tile", args->tile,
                  "Contact sheet: draw each picture's longer side at about this many pixels, by a whole factor "
                  "(smaller ones enlarged, ones over four tiles shrunk)")
      ->capture_default_str()
      ->check(CLI::Range(8, 512));
  cmd->add_option("--max-height", args->maxHeight,
                  "Contact sheet: no page is taller; a track that needs more is drawn on several pages, "
                  "<out>.png, <out>-2.png, ...")
      ->capture_default_str()
      ->check(CLI::Range(128, 65536));
  // Runs only after the range checks have passed, so Preview can count on a tile of 8 to 512 and a
  // page height of 128 to 65536. The captured args keeps alive the fields the options write to.
  cmd->callback([&context, args] { context.exitCode = Preview(*args); });
}

}  // namespace tc::cli
