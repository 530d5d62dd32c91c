// Steps 7 to 10 of the reverse conversion: the archive's objects, textures and sprites, member by
// member, each straight from the loaded archive image.
#include "formats/object_file.h"
#include "formats/sprite_file.h"
#include "formats/texture_file.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "reverse/reverse_converter.h"
#include "reverse/reverse_objects.h"

namespace tc {

void CReverseConverter::ConvertObjects(bool trackObjects) {
  // Scenery objects first, under their index names, so the track's own objects that refer to them
  // are translated after all of them; the track's objects keep their member names.
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (!Contains(name, ".3do") || StartsWith(name, archiveName) != trackObjects) continue;
    const std::string path = targetFolder + (trackObjects ? name : archive.IndexFileName(name));
    CObjectFile object(Flavour::Reverse);
    object.ReadHeader(archive.EntryData(i), name, this);
    object.Prepare();
    object.paletteMatcher = &paletteMatcher_;
    if (WriteReverse(object, path, convertTrees_)) RegisterOutput(path);
    Advance(1);
  }
}

void CReverseConverter::ConvertTextures() {
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (!ContainsAfterStart(name, ".mip") && !ContainsAfterStart(name, ".mi4") && !ContainsAfterStart(name, ".m16"))
      continue;
    ConvertTexture(i);
    Advance(1);
  }
}

void CReverseConverter::ConvertTexture(std::size_t index) {
  const std::string name = archive.EntryName(index);
  const std::string base = name.substr(0, name.size() - 3);
  const std::string mip = targetFolder + base + "mip";
  const std::string mi4 = targetFolder + base + "mi4";
  CTextureFile texture(Flavour::Reverse);
  texture.Attach(archive.EntryData(index), name);
  texture.SetPalette(&paletteMatcher_);
  // A texture its writer refuses as damaged writes nothing and is left out of the archive, rather
  // than registered and failing the packing of the whole track.
  const bool mipWritten = texture.WriteTargetMip(mip);
  if (mipWritten) RegisterOutput(mip);
  const bool mi4Written = texture.WriteTargetMi4(mi4);
  if (mi4Written) RegisterOutput(mi4);
  if (!StartsWith(name, "skyindex")) return;
  // The cloud texture is the sky texture of this run, never an older file of that name.
  if (mipWritten && CopyFile(mip, targetFolder + "cldindex.mip")) RegisterOutput(targetFolder + "cldindex.mip");
  if (mi4Written && CopyFile(mi4, targetFolder + "cldindex.mi4")) RegisterOutput(targetFolder + "cldindex.mi4");
}

void CReverseConverter::ConvertSprites() {
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (!ContainsAfterStart(name, ".pmp") && !ContainsAfterStart(name, ".pm4") && !ContainsAfterStart(name, ".p16"))
      continue;
    CSpriteFile sprite(Flavour::Reverse);
    sprite.Attach(archive.EntryData(i), name);
    sprite.palette = &paletteMatcher_;
    const std::string path = targetFolder + name.substr(0, name.size() - 3) + "srb";
    // A sprite file that cannot be created stays out of the archive (registering it would fail the
    // packing of the whole track on a file that does not exist).
    if (sprite.WriteSrb(path, EntryValue(i))) RegisterOutput(path);
    Advance(1);
  }
}

}  // namespace tc
