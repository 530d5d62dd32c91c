// The scaled sprite width of the converter base, defined with the sprite files so the archive
// module does not depend on them.
#include "convert/converter_base.h"
#include "formats/sprite_file.h"
#include "platform/text.h"

namespace tc {

std::int32_t CConverterBase::SpriteWidth(const std::string& name) {
  const std::string key = ToLower(name) + ".srb";
  if (const auto found = spriteWidths.find(key); found != spriteWidths.end()) return found->second;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    if (!StartsWith(archive.EntryName(i), key)) continue;
    CSpriteFile sprite(Flavour::Forward);
    sprite.Attach(archive.EntryData(i), archive.EntryName(i));
    return sprite.ScaledSize().first;
  }
  return 0;
}

}  // namespace tc
