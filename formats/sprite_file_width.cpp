// The scaled width of a sprite member found by name, for objects whose sprites the run did not
// convert itself.
#include "formats/sprite_file.h"
#include "formats/track_archive.h"
#include "platform/text.h"

namespace tc {

std::int32_t MemberSpriteWidth(const CTrackArchive& archive, const std::string& member) {
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    if (!StartsWith(archive.EntryName(i), member)) continue;
    CSpriteFile sprite(Flavour::Forward);
    sprite.Attach(archive.EntryData(i), archive.EntryName(i));
    return sprite.ScaledSize().first;
  }
  return 0;
}

}  // namespace tc
