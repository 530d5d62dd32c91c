// UTF-8 inside the program, UTF-16 at the Windows API. Both directions are lossless for every
// name a folder can hold: an unpaired surrogate (which Windows allows in names) is carried in the
// generalised UTF-8 form. Bytes that are not UTF-8, such as 8-bit names from old DOS archives,
// are read as Latin-1 characters, so two such names still give two different names instead of
// both turning into U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tc {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace tc
