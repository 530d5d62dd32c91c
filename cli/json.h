// The little JSON that trackconv writes: strings escaped, numbers as they are.
#pragma once

#include <string>
#include <string_view>

namespace tc::cli {

inline std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (const unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Names come from archives of 8-bit text; anything outside printable ASCII is escaped as
      // its byte value so the output stays valid UTF-8.
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace tc::cli
