// The reverse conversion's member steps: the archive's objects, textures and sprites, member by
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
    if (!object.root) {
      // Nothing could be read from it: refused, with why the reader stopped.
      RefuseMember(name, object.diagnostics, "no records to translate");
    } else if (object.layout == ObjectLayout::Blv2 && object.nameCounts[1] != 0 && !options_.convertTrees) {
      // Trees are converted only on request: left out on purpose.
      diagnostics.LeftOut(name, "an object with sprites (a tree), converted only with trees");
    } else if (WriteReverse(object, path, options_.convertTrees, {&paletteMatcher_})) {
      TakeNotes(object.diagnostics);
      RegisterOutput(path);
    } else {
      FailOutput(path);
    }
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
  // A texture its writer refuses as damaged writes nothing and is named and refused, rather than
  // registered and failing the packing of the whole track unexplained. A member one of whose two
  // outputs was written is refused all the same: the track would miss the other.
  const bool mipWritten = texture.WriteTargetMip(mip);
  if (mipWritten) RegisterOutput(mip);
  const bool mi4Written = texture.WriteTargetMi4(mi4);
  if (mi4Written) RegisterOutput(mi4);
  if (!mipWritten || !mi4Written)
    RefuseMember(name, texture.Diagnostics(), "no texture written");
  else
    TakeNotes(texture.Diagnostics());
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
    if (sprite.Refused()) {
      RefuseMember(name, sprite.Diagnostics(), "unreadable sprite");
    } else if (sprite.WriteSrb(path, EntryValue(i))) {
      TakeNotes(sprite.Diagnostics());
      RegisterOutput(path);
    } else {
      // A sprite file that cannot be created fails the run with its name.
      FailOutput(path);
    }
    Advance(1);
  }
}

}  // namespace tc
