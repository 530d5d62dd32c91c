// Sprites. Tarrock 2 keeps a sprite in an SRB sprite file (an SRB /SRHD header and a chunked
// texture image with see-through index 0); Belvane keeps it as a ".pmp" span file (runs of one
// colour per row) or as a ".pm4" / ".p16" picture. The forward program writes a span file per
// sprite file (BuildPmp), the reverse program a sprite file per span file or picture (BuildSrb).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formats/diagnostics.h"
#include "formats/flavour.h"
#include "formats/palette_matcher.h"
#include "formats/rgba_image.h"
#include "platform/bytes.h"

namespace tc {

// Offsets of the sprite file in its first layout.
inline constexpr std::size_t kSrbHeaderSize = 144;  // the first pixel
inline constexpr std::size_t kSrbWorldWidth = 24;
inline constexpr std::size_t kSrbWorldHeight = 28;
inline constexpr std::size_t kSrbHotspotX = 32;
inline constexpr std::size_t kSrbHotspotY = 36;
inline constexpr std::size_t kSrbImageHeader = 48;  // MIP /MPHD, 44 bytes
inline constexpr std::size_t kSrbLevelHeader = 92;  // BMAP/BMHD/DATA, 52 bytes
inline constexpr std::int32_t kSrbDefaultWorldSize = 210000;
// The image and level headers of either layout: their sizes, and the level header's fields
// relative to its start (rowLength, rowCount, the repeated rowLength used as the stride).
inline constexpr std::size_t kSrbImageHeaderSize = 44;
inline constexpr std::size_t kSrbLevelHeaderSize = 52;
inline constexpr std::size_t kSrbRowLength = 25;
inline constexpr std::size_t kSrbRowCount = 29;
inline constexpr std::size_t kSrbRowStride = 33;
// The second layout: SRB content size 84, four floats at 32-44, image header at 96, a 64-byte
// block at 152, level header at 216, pixels at 268.
inline constexpr std::uint32_t kSrbSecondLayoutContent = 84;
inline constexpr std::size_t kSrb2ImageHeader = 96;
inline constexpr std::size_t kSrb2LevelHeader = 216;
inline constexpr std::size_t kSrb2FirstPixel = 268;
// The second layout's 16 colours, packed 0xRRGGBB words, in the 64-byte block.
inline constexpr std::size_t kSrb2Colours = 152;

// Span files: a 12-byte header, 4-byte records, and a final byte.
inline constexpr std::size_t kPmpHeaderSize = 12;

// One run of a span file in the 256 × 256 frame whose point (127, 127) is the reference point.
struct SpanRecord {
  std::uint8_t row = 0;
  std::uint8_t first = 0;  // inclusive
  std::uint8_t last = 0;   // inclusive
  std::uint8_t colour = 0;
  bool operator==(const SpanRecord&) const = default;
};

// The extents of span records in their frame: the smallest and largest column and row any record
// covers. Without records they are (255, 255) to (0, 0), so the largest lies before the smallest.
struct SpanBounds {
  int minX = 255, minY = 255, maxX = 0, maxY = 0;
};
SpanBounds SpanBoundsOf(const std::vector<SpanRecord>& records);

// What the two programs' sprite readers do differently.
struct SpriteRules {
  bool readsSpanFiles;  // Attach reads a span file or picture (a 12-byte header), not a sprite file
  static const SpriteRules kForward;
  static const SpriteRules kReverse;
  static const SpriteRules& For(Flavour f);
};
inline constexpr SpriteRules SpriteRules::kForward{.readsSpanFiles = false};
inline constexpr SpriteRules SpriteRules::kReverse{.readsSpanFiles = true};
inline const SpriteRules& SpriteRules::For(Flavour f) { return f == Flavour::Forward ? kForward : kReverse; }

// The smallest power of two strictly greater than n (1 for n <= 0), for n below 2^30.
std::int32_t PowerOfTwoAbove(std::int32_t n);

class CSpriteFile {
 public:
  explicit CSpriteFile(Flavour flavour = Flavour::Forward) : CSpriteFile(SpriteRules::For(flavour)) {}
  explicit CSpriteFile(const SpriteRules& rules) : rules_(rules) {}

  // Binds a sprite file, or under readsSpanFiles a span file / picture. The bytes stay the
  // caller's. A sprite file: copies the first 144 bytes, and for the second layout moves its image
  // and level headers into the first layout's places and truncates its floats. A span file or
  // picture: copies the first 12 bytes. Bytes too few for the header (and, for a .pm4 or .p16 picture,
  // for the pixels and colours its size needs) refuse the sprite: see Refused().
  void Attach(Bytes image, const std::string& name);
  // True when the attached bytes cannot be read as a sprite; Diagnostics() says why. The writers
  // still work on such a sprite (missing bytes read as 0), but the drivers leave it out.
  bool Refused() const { return diagnostics_.Count(DiagnosticNote::Kind::Refused) > 0; }
  // The refusal, and the rows or records cut because the bytes end early, stamped with the name.
  const CDiagnostics& Diagnostics() const { return diagnostics_; }

  // Forward program: the span file of the attached sprite file.
  ByteBuffer BuildPmp();
  // (trunc(worldWidth × spanScale), trunc(worldHeight × spanScale)).
  std::pair<std::int32_t, std::int32_t> ScaledSize() const;

  // Reverse program: the sprite file of the attached span file or picture. `size` > 0 gives the
  // starting world size, else 210000.
  ByteBuffer BuildSrb(std::int32_t size) const;

  bool IsSecondLayout() const { return secondLayout_; }

  // Borrowed; set by the caller before writing. Without one, indices pass unchanged.
  const CPaletteMatcher* palette = nullptr;

 private:
  std::int32_t HeaderI32(std::size_t offset) const;
  std::vector<SpanRecord> ScanSpans() const;
  void FinishSpans(std::vector<SpanRecord>& records, ByteBuffer& out);
  void AttachSecondLayout();
  void CheckPictureSize();

  SpriteRules rules_;
  Bytes image_;
  std::string name_;  // lower case
  std::array<std::uint8_t, kSrbHeaderSize> header_{};
  std::size_t firstPixel_ = kSrbHeaderSize;
  bool secondLayout_ = false;
  double spanScale_ = 1.0;
  // Mutable: the const builders note the rows and records they cut.
  mutable CDiagnostics diagnostics_{CDiagnostics::kReaderLimit};
};

// The records of a span file, cut to those its bytes hold.
std::vector<SpanRecord> ReadSpanRecords(Bytes file);

// The ".pm4" and ".p16" pictures: byte 0 width, byte 1 height, pixels from offset 12. Calls
// `paint` (row, column, 15-bit colour) for every visible pixel; bytes beyond the file read as 0,
// which is transparent. Returns (width, height) as stated.
using PicturePainter = std::function<void(std::int32_t row, std::int32_t column, std::uint16_t colour)>;
std::pair<std::int32_t, std::int32_t> WalkSpritePicture(Bytes file, bool fourBit, const PicturePainter& paint);

// What a sprite of either game holds, for the tools that look inside a track: the kind told by
// the name, its size and record count, and its pixels in true colour (indices through `palette`,
// index 0 and spans' gaps see-through).
enum class SpriteKind { None, SpriteFile, Spans, FourBit, SixteenBit };
SpriteKind SpriteKindOf(const std::string& name);
struct SpriteView {
  SpriteKind kind = SpriteKind::None;
  int width = 0, height = 0;
  std::size_t records = 0;  // span files
  bool secondLayout = false;
  std::string damage;  // empty when the sprite's bytes hold what its header states
  RgbaImage image;
};
SpriteView ReadSprite(Bytes file, const std::string& name, const Palette& palette);

class CTrackArchive;
// The scaled width (ScaledSize().first) of the first archive member whose name begins with
// `member` ("oak.srb"), read as a sprite file; 0 when there is none.
std::int32_t MemberSpriteWidth(const CTrackArchive& archive, const std::string& member);

}  // namespace tc
