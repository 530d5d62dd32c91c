// One texture of a track archive: recognises the chunked layout of Tarrock 2 and the flat layout of
// Belvane, and writes it again in the layout and depth the target game needs, translating palette
// indices through a borrowed CPaletteMatcher.
//
// The reverse program carries an older version: its differences are the fields of TextureRules,
// and its own writers WriteTargetMip and WriteTargetMi4 (texture_file_reverse.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/diagnostics.h"
#include "formats/flavour.h"
#include "formats/palette_matcher.h"
#include "formats/rgba_image.h"
#include "platform/bytes.h"

namespace tc {

enum class TextureKind { None, Flat, Chunked };
enum class TextureDepth { Bits8, Bits4, Bits16 };

// What the two programs' texture readers and writers do differently.
struct TextureRules {
  bool sizeLimit;              // Attach keeps the caller's limit on the chunked levels read
  bool pcxTest;                // Attach tells a PCX picture from a flat texture (else every image is one)
  int depthFrom;               // Depth() looks for ".mi4" / ".m16" in the name from this character on
  bool flat8ClearsStatistics;  // WriteFlat8 starts the statistics afresh (else WriteTargetMip does)
  static const TextureRules kForward;
  static const TextureRules kReverse;
  static const TextureRules& For(Flavour f);
};
inline constexpr TextureRules TextureRules::kForward{
    .sizeLimit = true, .pcxTest = true, .depthFrom = 1, .flat8ClearsStatistics = true};
inline constexpr TextureRules TextureRules::kReverse{
    .sizeLimit = false, .pcxTest = false, .depthFrom = 0, .flat8ClearsStatistics = false};
inline const TextureRules& TextureRules::For(Flavour f) { return f == Flavour::Forward ? kForward : kReverse; }

struct PowerOfTwo {
  std::uint64_t value;  // P
  int exponent;         // e, P = 2^e
};
// The smallest power of two >= n (n = 0 and n = 1 give (1, 0)).
PowerOfTwo PowerOfTwoAtLeast(std::uint64_t n);

// Every writer builds its output in memory and returns it under the file name it was given; the
// caller writes it. A writer returns nothing when the image cannot give that output (the refusal
// in Diagnostics() says why). No writer reads past the attached image: a level the image does not
// hold completely is not written.
struct TextureOutput {
  std::string name;  // the file name in the target track folder
  ByteBuffer bytes;
};

class CTextureFile {
 public:
  explicit CTextureFile(Flavour flavour = Flavour::Forward) : CTextureFile(TextureRules::For(flavour)) {}
  explicit CTextureFile(const TextureRules& rules) : rules_(rules) {}

  // Binds an image the caller keeps alive. A sizeLimit above 0 replaces the stored limit, 0 keeps
  // it. The image itself is never changed: remapped pixels live in this object.
  void Attach(Bytes image, const std::string& name, std::size_t sizeLimit = 0);
  void SetPalette(CPaletteMatcher* palette);

  TextureKind Kind() const { return kind_; }
  // The depth of a flat image, told by its name.
  TextureDepth Depth() const;
  bool SkyFill() const { return skyFill_; }
  const std::string& Name() const { return name_; }
  // What the writers refused or cut since the last Attach, stamped with the texture's name.
  const CDiagnostics& Diagnostics() const { return diagnostics_; }
  // The last of them as one line; empty when there is none.
  std::string Damage() const { return diagnostics_.Last() ? diagnostics_.Last()->Text() : std::string(); }

  // Forward program (WriteFlat8 also serves the reverse program for flat 8-bit sources). The
  // statistics of WriteFlat8's pixels reach the matcher only when a later writer of the same image
  // and matcher runs (the 4-bit writers use them); a texture converted to 8 bits alone, or
  // attached again or given another matcher first, never counts them.
  std::optional<TextureOutput> WriteFlat8(const std::string& file);
  std::optional<TextureOutput> WriteFlat4(const std::string& file);
  std::optional<TextureOutput> RebuildFlat4(const std::string& file);

  // Reverse program: the Tarrock 2 ".mip" and ".mi4" of a Belvane texture.
  std::optional<TextureOutput> WriteTargetMip(const std::string& file);
  std::optional<TextureOutput> WriteTargetMi4(const std::string& file);
  // The transposing 8-bit chunked writer, from a flat 8-bit source.
  std::optional<TextureOutput> WriteTransposedMip(const std::string& file);

 private:
  std::optional<TextureOutput> WriteFlat8FromFlat(const std::string& file);
  std::optional<TextureOutput> WriteFlat8FromChunked(const std::string& file);
  std::optional<TextureOutput> WriteFlat4FromChunked(const std::string& file);
  std::optional<TextureOutput> WriteFlat4FromFlat8(const std::string& file);
  std::optional<TextureOutput> WriteChunkedFrom4Bit(const std::string& file);
  std::optional<TextureOutput> WriteChunkedFrom16Bit(const std::string& file);
  std::optional<TextureOutput> WriteChunkedRemapped(const std::string& file);
  std::optional<TextureOutput> CopyFirstLevel4(const std::string& file);
  std::optional<TextureOutput> QuantizeFirstLevel16(const std::string& file);
  std::optional<TextureOutput> QuantizeChunkedFirstLevel(const std::string& file);

  bool NeedPalette();
  bool NeedFlat(TextureDepth depth);
  std::nullopt_t Refuse(std::string why);
  // One output, or its refusal when it is larger than the cap its member allows.
  std::optional<TextureOutput> Emit(const std::string& file, Bytes out);
  // The pixels the 4-bit writers read: the remapped copy once an 8-bit writer has made it.
  Bytes Current() const { return mapped_.empty() ? image_ : Bytes(mapped_); }
  // Counts what WriteFlat8 left pending into the matcher, or forgets it unread.
  void CountPending();
  void DropPending();

  TextureRules rules_;
  TextureKind kind_ = TextureKind::None;
  Bytes image_;
  std::string name_;
  std::size_t sizeLimit_ = 0;
  bool skyFill_ = false;
  ByteBuffer mapped_;
  CPaletteMatcher* palette_ = nullptr;
  // WriteFlat8's statistics not yet counted: the source pixels it mapped, and the table it mapped
  // them with; and whether the matcher's statistics are to be cleared first.
  struct PendingCount {
    std::vector<Bytes> runs;
    std::array<std::uint8_t, 256> targetOf;
  };
  std::vector<PendingCount> pending_;
  bool clearPending_ = false;
  CDiagnostics diagnostics_{CDiagnostics::kReaderLimit};
};

// What a texture holds, for the tools that look inside a track (list, check, preview): its layout,
// depth, first-level size and the levels its bytes hold completely, walked as the writers lay
// them out. Nothing is read past the image.
struct TextureLevelView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes pixels;   // 8-bit: height rows of width indices; 4-bit: packed rows; 16-bit: RGB565 values
  Bytes colours;  // 4-bit: the level's 16-entry colour table
};

struct TextureLayout {
  TextureKind kind = TextureKind::None;
  TextureDepth depth = TextureDepth::Bits8;
  std::uint32_t width = 0, height = 0;   // first level as the header states it
  std::uint32_t storedLevels = 0;        // as the header states it
  bool seeThrough = false;               // chunked mode 3: index 0 is transparent
  bool fifteenBitColours = false;        // 4-bit flat file whose trailer is 1
  std::vector<TextureLevelView> levels;  // the complete levels, largest first
  std::string damage;                    // empty when every stated level is present
};

// `name` tells the depth of a flat texture, as the converters tell it. The layout's levels look
// into `image`, which must outlive it: bytes that die with the call are refused.
TextureLayout ReadTextureLayout(Bytes image, const std::string& name);
TextureLayout ReadTextureLayout(ByteBuffer&& image, const std::string& name) = delete;
// One level in true colour: 8-bit through the palette, 4-bit through its own table, 16-bit as is.
RgbaImage DecodeTextureLevel(const TextureLayout& layout, std::size_t level, const Palette& palette);

}  // namespace tc
