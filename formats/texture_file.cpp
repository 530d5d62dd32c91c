#include "formats/texture_file.h"

#include <algorithm>
#include <array>
#include <optional>

#include "formats/texture_file_layout.h"
#include "platform/checked.h"
#include "platform/text.h"

namespace tc {

using namespace texture;

namespace {

// The chunked layout begins with the MIP code followed by a zero byte.
constexpr std::uint8_t kChunkedSignature[] = {0x20, 0x50, 0x49, 0x4D, 0x00};
// Manufacturer 10, version 5, run-length encoding: a PCX picture, not a texture.
constexpr std::uint8_t kPcxSignature[] = {0x0A, 0x05, 0x01};

bool BeginsWith(Bytes image, const std::uint8_t* signature, std::size_t n) {
  return image.size() >= n && std::equal(signature, signature + n, image.begin());
}

// A claim beyond counting (sizes that multiply past 64 bits) is named as such.
std::string Describe(const char* what, std::optional<std::size_t> claimed, std::size_t present) {
  if (!claimed) return Format("%s claims more bytes than a file can hold, %zu present", what, present);
  return Format("%s claims %llu bytes, %zu present", what, static_cast<unsigned long long>(*claimed), present);
}

// Maps n pixels through the table (in may equal out).
void MapPixels(const std::uint8_t* in, std::uint8_t* out, std::uint64_t n, const std::array<std::uint8_t, 256>& table) {
  for (std::uint64_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

// Adds the pixels of each index to counts. Four tallies side by side, so a run of one index does
// not wait on its own counter at every pixel.
void CountIndices(Bytes pixels, std::array<std::uint32_t, 256>& counts) {
  std::array<std::array<std::uint32_t, 256>, 4> tallies{};
  const std::uint8_t* in = pixels.data();
  const std::size_t n = pixels.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    ++tallies[0][in[i]];
    ++tallies[1][in[i + 1]];
    ++tallies[2][in[i + 2]];
    ++tallies[3][in[i + 3]];
  }
  for (; i < n; ++i) ++tallies[0][in[i]];
  for (std::size_t v = 0; v < 256; ++v) counts[v] += tallies[0][v] + tallies[1][v] + tallies[2][v] + tallies[3][v];
}

}  // namespace

PowerOfTwo PowerOfTwoAtLeast(std::uint64_t n) {
  if (n == 0) return {1, 0};
  std::uint64_t v = 2 * n - 1;
  int e = 0;
  while (v > 1) {
    v /= 2;
    ++e;
  }
  return {std::uint64_t{1} << e, e};
}

void CTextureFile::Attach(Bytes image, const std::string& name, std::size_t sizeLimit) {
  DropPending();
  if (rules_.sizeLimit && sizeLimit > 0) sizeLimit_ = sizeLimit;
  name_ = ToLower(name);
  image_ = image;
  mapped_.clear();
  diagnostics_.Clear();
  skyFill_ = false;
  if (BeginsWith(image, kChunkedSignature, sizeof kChunkedSignature)) {
    kind_ = TextureKind::Chunked;
    std::uint8_t mode = 0;
    skyFill_ = ByteCursor(image, 24).U8(mode) && mode == kSeeThroughMode;
  } else if (rules_.pcxTest && BeginsWith(image, kPcxSignature, sizeof kPcxSignature)) {
    kind_ = TextureKind::None;
  } else {
    kind_ = TextureKind::Flat;
  }
}

TextureDepth CTextureFile::Depth() const {
  const std::size_t from = static_cast<std::size_t>(rules_.depthFrom);
  if (name_.find(".mi4", from) != std::string::npos) return TextureDepth::Bits4;
  if (name_.find(".m16", from) != std::string::npos) return TextureDepth::Bits16;
  return TextureDepth::Bits8;
}

void CTextureFile::SetPalette(CPaletteMatcher* palette) {
  DropPending();
  palette_ = palette;
}

void CTextureFile::CountPending() {
  // Only WriteFlat8 leaves statistics pending, and only once it has a matcher.
  if (palette_ != nullptr) {
    if (clearPending_) palette_->ClearStatistics();
    for (const PendingCount& p : pending_) {
      std::array<std::uint32_t, 256> sourceCounts{};
      for (const Bytes run : p.runs) CountIndices(run, sourceCounts);
      palette_->CountPixels(sourceCounts, p.targetOf);
    }
  }
  DropPending();
}

void CTextureFile::DropPending() {
  clearPending_ = false;
  pending_.clear();
}

bool CTextureFile::Refuse(std::string why) {
  diagnostics_.Refuse(name_, std::move(why));
  return false;
}

bool CTextureFile::Emit(const std::string& path, Bytes out) {
  if (!WithinOutputCap(out.size(), image_.size()))
    return Refuse(Format("output of %zu bytes exceeds the %zu bytes allowed for a member of %zu bytes", out.size(),
                         OutputCapFor(image_.size()), image_.size()));
  (held_ ? *held_ : outputs_).push_back({path, ByteBuffer(out.begin(), out.end())});
  return true;
}

bool CTextureFile::NeedPalette() { return palette_ != nullptr || Refuse("no palette set"); }

bool CTextureFile::NeedFlat(TextureDepth depth) {
  if (kind_ == TextureKind::None) return Refuse("not a texture (a PCX picture)");
  if (kind_ != TextureKind::Flat) return Refuse("not a flat texture");
  if (Depth() != depth) return Refuse("flat texture of another depth");
  return true;
}

bool CTextureFile::WriteFlat8(const std::string& path) {
  if (kind_ == TextureKind::None) return Refuse("not a texture (a PCX picture)");
  if (!NeedPalette()) return false;
  if (kind_ == TextureKind::Flat && !NeedFlat(TextureDepth::Bits8)) return false;
  if (rules_.flat8ClearsStatistics) {
    // The clear, like the count, waits for whatever needs the statistics.
    pending_.clear();
    clearPending_ = true;
  }
  return kind_ == TextureKind::Chunked ? WriteFlat8FromChunked(path) : WriteFlat8FromFlat(path);
}

// The image copied with its base colour and body remapped; the copy is kept for WriteFlat4.
bool CTextureFile::WriteFlat8FromFlat(const std::string& path) {
  const auto header = ReadFlatHeader(image_);
  if (!header) return Refuse("flat header incomplete or empty");
  if (header->End() > image_.size()) return Refuse(Describe("body", header->End(), image_.size()));
  if (header->FirstPixel() > header->End()) return Refuse("level table runs past the body");

  mapped_.assign(image_.begin(), image_.begin() + header->End());
  SetU32(mapped_, 20, palette_->MapColour(header->baseColour) & 0xFF);
  std::array<std::uint8_t, 256> mapped{};
  for (std::uint32_t p = 0; p < 256; ++p) mapped[p] = palette_->MapIndex(p);
  const std::uint64_t count = header->End() - header->FirstPixel();
  std::uint8_t* pixels = mapped_.data() + header->FirstPixel();
  MapPixels(pixels, pixels, count, mapped);
  pending_.push_back({{image_.subspan(header->FirstPixel(), count)}, mapped});
  return Emit(path, mapped_);
}

bool CTextureFile::WriteFlat8FromChunked(const std::string& path) {
  const auto header = ReadChunkedHeader(image_);
  if (!header) return Refuse("chunked header incomplete");
  const std::uint64_t limit = sizeLimit_ > 0 ? std::min<std::uint64_t>(sizeLimit_, image_.size()) : image_.size();
  auto levels = WalkChunkedLevels(image_, header->levelCount, limit);
  // A level without rows cannot supply the two rows every flat level repeats: the chain ends there.
  const auto noRows = std::find_if(levels.begin(), levels.end(), [](const ChunkedLevel& l) { return l.rowCount == 0; });
  levels.erase(noRows, levels.end());
  if (levels.empty()) return Refuse("no complete level within " + std::to_string(limit) + " bytes");
  if (levels.size() < header->levelCount)
    diagnostics_.Cut(name_, Format("%zu of %u levels within %llu bytes", levels.size(), header->levelCount,
                                   static_cast<unsigned long long>(limit)));

  const std::uint8_t skyIndex = palette_->NearestTarget(143, 203, 239);
  // The target index of every source index, looked up once per texture.
  std::array<std::uint8_t, 256> mapped{};
  for (std::uint32_t p = 0; p < 256; ++p) mapped[p] = (skyFill_ && p == 0) ? skyIndex : palette_->MapIndex(p);

  const std::size_t n = levels.size();
  ByteBuffer out;
  PutFlatHeader(out, levels[0].Width(), levels[0].rowCount, static_cast<std::uint32_t>(n),
                palette_->MapColour(header->baseColour) & 0xFF);
  std::uint64_t pixelOffset = kFlatHeaderSize + 12 * n;
  for (const auto& level : levels) {
    const std::uint32_t w = level.Width();
    PutLevelEntry(out, w - 1, static_cast<std::uint32_t>(-2 * static_cast<std::int64_t>(w)),
                  static_cast<std::uint32_t>(pixelOffset - 4 + w));
    pixelOffset += static_cast<std::uint64_t>(level.rowCount + 2ull) * w;
  }
  // The pixels go in place into the buffer sized once for all levels, as the level table says.
  std::size_t at = out.size();
  out.resize(static_cast<std::size_t>(pixelOffset));
  PendingCount counted{{}, mapped};
  for (const auto& level : levels) {
    const std::uint32_t w = level.Width();
    const std::uint8_t* pixels = image_.data() + level.firstPixel;
    const std::uint64_t count = static_cast<std::uint64_t>(level.rowCount) * w;
    MapPixels(pixels, out.data() + at, count, mapped);
    // The repeated rows are not counted.
    counted.runs.push_back(image_.subspan(level.firstPixel, count));
    at += static_cast<std::size_t>(count);
    // Rows 0 and 1 again; a one-row level repeats its only row.
    for (std::uint32_t y = 0; y < 2; ++y) {
      const std::uint8_t* row = pixels + static_cast<std::uint64_t>(y % level.rowCount) * w;
      for (std::uint32_t x = 0; x < w; ++x) out[at++] = mapped[row[x]];
    }
  }
  pending_.push_back(std::move(counted));
  FinishFlat(out);
  return Emit(path, out);
}

bool CTextureFile::WriteFlat4(const std::string& path) {
  CountPending();
  if (kind_ == TextureKind::None) return Refuse("not a texture (a PCX picture)");
  if (!NeedPalette()) return false;
  if (kind_ == TextureKind::Chunked) return WriteFlat4FromChunked(path);
  return NeedFlat(TextureDepth::Bits8) && WriteFlat4FromFlat8(path);
}

bool CTextureFile::WriteFlat4FromChunked(const std::string& path) {
  const auto header = ReadChunkedHeader(image_);
  if (!header) return Refuse("chunked header incomplete");
  // Every level of the chain, without the size limit; the rows are read with the first row
  // length field, so a level is used only when that many bytes are present.
  auto levels = WalkChunkedLevels(image_, header->levelCount, image_.size());
  const auto cut = std::find_if(levels.begin(), levels.end(), [&](const ChunkedLevel& l) {
    const auto end = CheckedAdd(CheckedMul(l.rowCount, l.rowLength), l.firstPixel);
    return !end || *end > image_.size();
  });
  levels.erase(cut, levels.end());
  if (levels.empty()) return Refuse("no complete level");
  palette_->BuildSixteen();

  const std::size_t n = levels.size();
  ByteBuffer out;
  PutFlatHeader(out, levels[0].rowLength, levels[0].rowCount, static_cast<std::uint32_t>(n),
                palette_->MapColour(header->baseColour) & 0xFF);
  std::uint64_t pixelOffset = kFlatHeaderSize + 12 * n;
  for (const auto& level : levels) {
    PutLevelEntry(out, static_cast<std::uint32_t>(PowerOfTwoAtLeast(level.rowLength).value - 1),
                  static_cast<std::uint32_t>(PowerOfTwoAtLeast(level.rowCount).value - 1),
                  static_cast<std::uint32_t>(pixelOffset - 4));
    pixelOffset += FourBitRowBytes(level.rowLength) * level.rowCount + kColourTableSize;
  }
  // The 4-bit index of every source index, looked up once per texture.
  std::array<std::uint8_t, 256> nibbleOf{};
  for (std::uint32_t p = 0; p < 256; ++p)
    nibbleOf[p] = static_cast<std::uint8_t>(palette_->SixteenIndex(palette_->MapIndex(p)) & 0x0F);
  for (const auto& level : levels) {
    const std::uint32_t w = level.rowLength;
    auto nibble = [&](const std::uint8_t* row, std::uint64_t x) { return x < w ? nibbleOf[row[x]] : 0; };
    for (std::uint64_t y = 0; y < level.rowCount; ++y) {
      const std::uint8_t* row = image_.data() + level.firstPixel + y * w;
      for (std::uint64_t x = 0; x < w; x += 2)
        PutU8(out, static_cast<std::uint8_t>((nibble(row, x) << 4) | nibble(row, x + 1)));
    }
    PutSixteenColours(out, *palette_);
  }
  FinishFlat(out);
  return Emit(path, out);
}

// The first level of a flat 8-bit image whose pixels WriteFlat8 has already remapped.
bool CTextureFile::WriteFlat4FromFlat8(const std::string& path) {
  const Bytes source = Current();
  const auto header = ReadFlatHeader(source);
  if (!header) return Refuse("flat header incomplete or empty");
  const auto need = CheckedAdd(CheckedMul(header->width, header->height), header->FirstPixel());
  if (!need || *need > source.size()) return Refuse(Describe("first level", need, source.size()));
  palette_->BuildSixteen();
  return Emit(path, FourBitFromIndices(*palette_, source.data() + header->FirstPixel(), header->width, header->width,
                                       header->height, header->baseColour));
}

bool CTextureFile::RebuildFlat4(const std::string& path) {
  CountPending();
  if (!NeedFlat(TextureDepth::Bits4)) return false;
  const auto header = ReadFlatHeader(image_);
  if (!header) return Refuse("flat header incomplete or empty");
  const std::uint32_t w = header->width, h = header->height;
  const int e = std::min(PowerOfTwoAtLeast(w).exponent, PowerOfTwoAtLeast(h).exponent);
  const std::uint32_t n = static_cast<std::uint32_t>(std::clamp(e - 1, 0, 4));

  const std::uint64_t rowBytes = FourBitRowBytes(w);
  const std::uint64_t first = header->FirstPixel();
  const auto end = CheckedAdd(CheckedAdd(CheckedMul(rowBytes, h), first), kColourTableSize);
  if (n > 0 && (!end || *end > image_.size())) return Refuse(Describe("first level", end, image_.size()));
  const std::uint64_t table = first + rowBytes * h;  // inside the image whenever it is read (n > 0)

  // A source whose trailer is 1 holds 15-bit colours: they become RGB565 with the lowest blue bit set.
  ByteBuffer colours;
  if (n > 0) {
    std::uint32_t trailer = 0;
    const bool fifteenBit = ByteCursor(image_, header->bodySize).U32(trailer) && trailer == 1;
    ByteCursor in(image_, table);
    for (int k = 0; k < 16; ++k) {
      std::uint16_t v = 0;
      in.U16(v);
      if (!fifteenBit)
        PutU16(colours, v);
      else if (k == 0)
        PutU16(colours, 0x863D);
      else
        PutU16(colours, static_cast<std::uint16_t>(((v & 0xFFE0) << 1) | (v & 0x1E) | 1));
    }
  }

  ByteBuffer out;
  PutFlatHeader(out, w, h, n, header->baseColour);
  ByteBuffer body;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t g = 1u << i;
    PutLevelEntry(out, static_cast<std::uint32_t>(PowerOfTwoAtLeast(w / g).value - 1),
                  static_cast<std::uint32_t>(PowerOfTwoAtLeast(h / g).value - 1),
                  static_cast<std::uint32_t>(12 * n + 20 + body.size()));
    for (std::uint64_t y = 0; y < h; y += g)
      for (std::uint64_t c = 0; c < rowBytes; c += g) PutU8(body, image_[first + y * rowBytes + c]);
    PutBytes(body, colours);
  }
  PutBytes(out, body);
  FinishFlat(out);
  return Emit(path, out);
}

}  // namespace tc
