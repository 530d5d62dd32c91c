// Turns one of our XPM program icons into a Windows .ico (one 32-bit image with its mask), for
// the Windows build's resources. Reads only the quoted strings of the XPM: the header, the
// colour table ("c #RRGGBB" or "c None") and the pixel rows; anything else stops the build.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Converts an XPM text into the bytes of an icon file with a single image. main reads the whole
// input, ParseXpm checks it and fills an Image with one colour value per pixel, and EncodeIco lays
// that out as directory, colour rows and mask rows. EncodeIco does no checks of its own and relies
// on the size limits and the full pixel count that ParseXpm enforces. Errors go to stderr through
// Fail and end the program with a non-zero exit code.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // rows top-down; alpha 0 for transparent pixels
};

// Returns false so that a parser can report and give up in one statement; main discards the value
// with a comma and returns 1.
bool Fail(const std::string& why) {
  std::fprintf(stderr, "xpm_to_ico: %s\n", why.c_str());
  return false;
}

std::vector<std::string> QuotedStrings(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; (pos = text.find('"', pos)) != std::string::npos;) {
    const std::size_t end = text.find('"', pos + 1);
    if (end == std::string::npos) break;
    out.push_back(text.substr(pos + 1, end - pos - 1));
    // Continues after the closing quote, which would otherwise be taken as the opening of the next
    // string.
    pos = end + 1;
  }
  return out;
}

bool ParseColour(const std::string& text, std::uint32_t& argb) {
  if (text == "None" || text == "none") {
    argb = 0;
    return true;
  }
  if (text.size() != 7 || text[0] != '#') return false;
  // Checked before std::stoul, which throws when it finds no digits and would also accept a sign
  // or leading spaces.
  for (std::size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  // The top byte makes the colour opaque: "#FF8000" becomes 0xFFFF8000.
  argb = 0xFF000000u | static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
  return true;
}

// Expects an empty image, because pixels are appended. On failure the image may be left partly
// filled.
bool ParseXpm(const std::string& text, Image& image) {
  const auto strings = QuotedStrings(text);
  if (strings.empty()) return Fail("no XPM header");
  int colours = 0, cpp = 0;
  std::istringstream header(strings[0]);
  // The limit of 256 is the largest side an icon directory entry can express.
  if (!(header >> image.width >> image.height >> colours >> cpp) || image.width <= 0 || image.width > 256 ||
      image.height <= 0 || image.height > 256 || colours <= 0 || cpp <= 0 || cpp > 4)
    return Fail("bad XPM header \"" + strings[0] + "\"");
  // Keeps the indexing of strings below in bounds: the header is followed by the colour lines and
  // then the pixel rows. Further strings are ignored.
  if (strings.size() < 1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(image.height))
    return Fail("XPM shorter than its header says");
  std::map<std::string, std::uint32_t> table;
  for (int i = 0; i < colours; ++i) {
    const std::string& line = strings[1 + i];
    // The search starts after the key, since a key may itself contain spaces or a "c". With one
    // character per pixel, ". c #FF0000" matches at position 1 and the value starts at position 4.
    const std::size_t c = line.find(" c ", static_cast<std::size_t>(cpp));
    std::uint32_t argb = 0;
    if (line.size() < static_cast<std::size_t>(cpp) || c == std::string::npos ||
        !ParseColour(line.substr(line.find_first_not_of(' ', c + 3)), argb))
      return Fail("unsupported colour \"" + line + "\"");
    // If a key occurs twice, the later colour wins.
    table[line.substr(0, cpp)] = argb;
  }
  for (int y = 0; y < image.height; ++y) {
    const std::string& row = strings[1 + colours + y];
    // An exact length means each pixel key below has its full cpp characters and image.argb ends
    // with width × height entries.
    if (row.size() != static_cast<std::size_t>(image.width * cpp)) return Fail("row of the wrong width");
    for (int x = 0; x < image.width; ++x) {
      const auto it = table.find(row.substr(static_cast<std::size_t>(x * cpp), cpp));
      if (it == table.end()) return Fail("pixel of no colour in row " + std::to_string(y));
      image.argb.push_back(it->second);
    }
  }
  return true;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Writes the directory, then the bitmap header, colour rows and mask. Sizes and offsets are
// computed up front, so a change to the layout must change them too.
std::vector<std::uint8_t> EncodeIco(const Image& image) {
  const auto w = static_cast<std::uint32_t>(image.width), h = static_cast<std::uint32_t>(image.height);
  // The mask has one bit per pixel, with rows padded to a multiple of 4 bytes: a width of 48 needs
  // 6 bytes and takes 8.
  const std::uint32_t maskStride = ((w + 31) / 32) * 4;
  const std::uint32_t bitmapSize = 40 + w * h * 4 + maskStride * h;
  std::vector<std::uint8_t> out;
  Put16(out, 0), Put16(out, 1), Put16(out, 1);  // icon directory with one image
  // The size fields are single bytes, and the format writes 256 as 0.
  out.push_back(static_cast<std::uint8_t>(w == 256 ? 0 : w));
  out.push_back(static_cast<std::uint8_t>(h == 256 ? 0 : h));
  out.push_back(0), out.push_back(0);
  // The image data starts at 22, after the 6-byte directory header and one 16-byte entry.
  Put16(out, 1), Put16(out, 32), Put32(out, bitmapSize), Put32(out, 22);
  // The bitmap: its height counts the colour rows and the mask rows; both run bottom-up.
  Put32(out, 40), Put32(out, w), Put32(out, h * 2), Put16(out, 1), Put16(out, 32);
  Put32(out, 0), Put32(out, w * h * 4 + maskStride * h), Put32(out, 0), Put32(out, 0), Put32(out, 0), Put32(out, 0);
  // Testing before the decrement lets the unsigned y reach row 0 and then stop.
  for (std::uint32_t y = h; y-- > 0;)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Low byte first puts the channels in the order blue, green, red, alpha.
      const std::uint32_t p = image.argb[y * w + x];
      out.push_back(static_cast<std::uint8_t>(p)), out.push_back(static_cast<std::uint8_t>(p >> 8));
      out.push_back(static_cast<std::uint8_t>(p >> 16)), out.push_back(static_cast<std::uint8_t>(p >> 24));
    }
  for (std::uint32_t y = h; y-- > 0;) {
    std::vector<std::uint8_t> row(maskStride, 0);
    // A set bit marks a transparent pixel, and the leftmost pixel is the highest bit: x = 10 sets
    // 0x20 in byte 1.
    for (std::uint32_t x = 0; x < w; ++x)
      if ((image.argb[y * w + x] >> 24) == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xpm_to_ico <icon.xpm> <icon.ico>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]), 1;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Image image;
  if (!ParseXpm(text, image)) return 1;
  const auto ico = EncodeIco(image);
  // Opened only after parsing has succeeded, so a bad XPM leaves an existing icon untouched.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
  // Closing flushes the buffer, so the test below also catches write errors that appear only then.
  out.close();
  if (!out) return Fail(std::string("cannot write ") + argv[2]), 1;
  return 0;
}
