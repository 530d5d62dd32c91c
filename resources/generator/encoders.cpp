// Encoders of the two picture formats, padded to an exact file size. Padding splits runs into
// shorter runs of the same colour, so the pixels stay as designed; the bytes are written by the
// pictures' one writer in formats/.
#include <algorithm>

#include "formats/image_files_encode.h"
#include "resources/generator/design.h"

namespace gen {

void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

namespace {

struct Segment {
  int count;
  std::uint8_t value;
};
using Segments = std::vector<Segment>;

// Runs of equal values of at most `longest` pixels.
Segments Runs(const std::uint8_t* p, std::size_t n, int longest) {
  Segments out;
  for (std::size_t i = 0; i < n;) {
    int k = 1;
    while (i + k < n && p[i + k] == p[i] && k < longest) ++k;
    out.push_back({k, p[i]});
    i += k;
  }
  return out;
}

// A PCX run: one byte for a single pixel below 0xC0, otherwise a count byte and the value.
std::size_t PcxCost(const Segment& s) { return s.count == 1 && s.value < 0xC0 ? 1 : 2; }

std::size_t PcxCost(const std::vector<Segments>& rows) {
  std::size_t n = 0;
  for (const auto& row : rows)
    for (const auto& s : row) n += PcxCost(s);
  return n;
}

// One pass over the rows: peel one pixel off each run of 3 or more below 0xC0 (one byte more
// each), until `extra` is used up. Returns the bytes added.
std::size_t PeelPcxRuns(std::vector<Segments>& rows, std::size_t extra) {
  std::size_t added = 0;
  for (auto& row : rows) {
    Segments next;
    for (const auto& s : row) {
      if (added < extra && s.count >= 3 && s.value < 0xC0) {
        next.push_back({1, s.value});
        next.push_back({s.count - 1, s.value});
        ++added;
      } else {
        next.push_back(s);
      }
    }
    row = std::move(next);
  }
  return added;
}

// One pass splitting runs of 2 or more of 0xC0 and above in two (two bytes more each).
std::size_t SplitHighPcxRuns(std::vector<Segments>& rows, std::size_t extra) {
  std::size_t added = 0;
  for (auto& row : rows) {
    Segments next;
    for (const auto& s : row) {
      if (added + 2 <= extra && s.count >= 2 && s.value >= 0xC0) {
        next.push_back({1, s.value});
        next.push_back({s.count - 1, s.value});
        added += 2;
      } else {
        next.push_back(s);
      }
    }
    row = std::move(next);
  }
  return added;
}

bool Pad(std::size_t have, std::size_t want, std::string& why, const auto& pass) {
  if (have > want) {
    why = "the design needs " + std::to_string(have) + " bytes, " + std::to_string(want) + " are available";
    return false;
  }
  while (have < want) {
    const std::size_t added = pass(want - have);
    if (added == 0) {
      why = "cannot pad " + std::to_string(have) + " bytes to " + std::to_string(want);
      return false;
    }
    have += added;
  }
  return true;
}

// The header the embedded pictures carry: 72 dots per inch and the palette's first 16 colours as
// the 16-colour table.
void PutPcxHeader(Bytes& out, const Image& image, int bytesPerLine, const Palette& palette) {
  tc::PcxHeaderFields fields{.width = image.width,
                             .height = image.height,
                             .bytesPerLine = bytesPerLine,
                             .horizontalDpi = 72,
                             .verticalDpi = 72};
  for (int k = 0; k < 16; ++k) {
    fields.colours[3 * k] = palette[k].r;
    fields.colours[3 * k + 1] = palette[k].g;
    fields.colours[3 * k + 2] = palette[k].b;
  }
  out = tc::PcxHeaderBytes(fields);
}

}  // namespace

bool EncodePcx(const Image& image, const Palette& palette, std::size_t fileSize, Bytes& out, std::string& why) {
  const int bytesPerLine = (image.width + 1) & ~1;
  std::vector<Segments> rows;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine), 0);
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width, line.begin());
    rows.push_back(Runs(line.data(), line.size(), 63));
  }
  const std::size_t fixed = tc::kPcxHeaderSize + 1 + tc::kPcxPaletteSize;
  if (fileSize < fixed) return why = "file size below header and palette", false;
  const bool padded = Pad(PcxCost(rows), fileSize - fixed, why, [&](std::size_t extra) {
    const std::size_t added = PeelPcxRuns(rows, extra);
    return added ? added : SplitHighPcxRuns(rows, extra);
  });
  if (!padded) return false;

  PutPcxHeader(out, image, bytesPerLine, palette);
  for (const auto& row : rows)
    for (const auto& s : row) tc::PutPcxRun(out, s.count, s.value);
  tc::PutPcxPalette(out, palette);
  return true;
}

namespace {

// STP records: a skip of up to 127 see-through pixels is one byte, a run of up to 63 two.
std::size_t StpCost(const Segment& s) { return s.value == 0 ? 1 : 2; }

Segments StpRecords(const Image& image) {
  Segments out;
  const auto& p = image.pixels;
  for (std::size_t i = 0; i < p.size();) {
    const int longest = p[i] == 0 ? 127 : 63;
    int k = 1;
    while (i + k < p.size() && p[i + k] == p[i] && k < longest) ++k;
    out.push_back({k, p[i]});
    i += k;
  }
  return out;
}

// One pass halving every skip of 2 or more (one byte more each), else every run (two more).
std::size_t SplitStpRecords(Segments& records, std::size_t extra) {
  std::size_t added = 0;
  for (int skips = 1; skips >= 0 && added == 0; --skips) {
    Segments next;
    for (const auto& s : records) {
      const std::size_t cost = skips ? 1 : 2;
      if (added + cost <= extra && s.count >= 2 && (s.value == 0) == static_cast<bool>(skips)) {
        next.push_back({s.count / 2, s.value});
        next.push_back({s.count - s.count / 2, s.value});
        added += cost;
      } else {
        next.push_back(s);
      }
    }
    records = std::move(next);
  }
  return added;
}

}  // namespace

bool EncodeStp(const Image& image, std::size_t fileSize, Bytes& out, std::string& why) {
  Segments records = StpRecords(image);
  std::size_t cost = 0;
  for (const auto& s : records) cost += StpCost(s);
  if (fileSize < tc::kStpHeaderSize) return why = "file size below the header", false;
  if (!Pad(cost, fileSize - tc::kStpHeaderSize, why,
           [&](std::size_t extra) { return SplitStpRecords(records, extra); }))
    return false;
  out.clear();
  tc::PutStpHeader(out, image.width, image.height);
  for (const auto& s : records) {
    if (s.value == 0)
      tc::PutStpSkip(out, s.count);
    else
      tc::PutStpRun(out, s.count, s.value);
  }
  return true;
}

}  // namespace gen
