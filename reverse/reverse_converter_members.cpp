// The reverse conversion's member steps: the archive's objects, textures and sprites, member by
// member, each straight from the loaded archive image.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/step_files.h"
#include "formats/object_file.h"
#include "formats/object_run.h"
#include "formats/sprite_file.h"
#include "formats/texture_file.h"
#include "platform/fs.h"
#include "platform/ordered_work.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reverse/reverse_converter.h"
#include "reverse/reverse_objects.h"

namespace tc {

namespace {

// One object member, read and written ahead of the run by a worker, then finished by the run in
// its turn.
struct ReverseObjectJob : ObjectJob {
  std::string name;
  std::string file;  // its name in the target track folder
  // What the run decides by, taken from the object before a worker frees it, so the model's many
  // small blocks are released by the thread that made them.
  bool hasRoot = false;
  bool treeLeftOut = false;
  CDiagnostics notes;
};

}  // namespace

void CReverseConverter::ConvertObjects(bool trackObjects) {
  // Scenery objects first, under their index names, so the track's own objects that refer to them
  // are translated after all of them; the track's objects keep their member names.
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (Contains(name, ".3do") && StartsWith(name, archiveName) == trackObjects) members.push_back(i);
  }
  ReadObjectsInOrder<ReverseObjectJob>(
      members, Threads(),
      [&](ReverseObjectJob& job, ExternalNumbers numbers) {
        job.name = archive.EntryName(job.index);
        job.file = trackObjects ? job.name : archive.IndexFileName(job.name);
        CObjectFile object(Flavour::Reverse);
        object.ReadHeader(archive.EntryData(job.index), job.name, this);
        object.Prepare(numbers);
        job.hasRoot = object.root != nullptr;
        // Trees are converted only on request: left out on purpose.
        job.treeLeftOut = object.layout == ObjectLayout::Blv2 && object.nameCounts[1] != 0 && !options_.convertTrees;
        job.result = ObjectProduced(
            object, job.hasRoot && !job.treeLeftOut
                        ? WriteReverse(object, job.file, options_.convertTrees, {&paletteMatcher_, false})
                        : ObjectResult{});
        job.notes = std::move(object.diagnostics);
      },
      [&](ReverseObjectJob& job) {
        // An object that made no file fails the run with its name.
        const std::string path = targetFolder + job.file;
        bool written = false;
        ApplyObjectResult(job.result, *this, [&](ObjectResult::File& file) {
          AddOutput(file.name, std::move(file.bytes));
          written = true;
        });
        if (!job.hasRoot) {
          // Nothing could be read from it: refused, with why the reader stopped.
          RefuseMember(job.name, job.notes, "no records to translate");
        } else if (job.treeLeftOut) {
          diagnostics.LeftOut(job.name, "an object with sprites (a tree), converted only with trees");
        } else if (written) {
          TakeNotes(job.notes);
        } else {
          FailOutput(path);
        }
        Advance(1);
      });
}

void CReverseConverter::ConvertTextures() {
  // Each texture is written ahead of the run by a worker with its own copy of the run's matcher
  // (the writers keep a texture's colour statistics there, and every texture starts them afresh,
  // so no output depends on the texture before); the run packs the files and decides in the
  // member's turn.
  struct TextureJob {
    std::string name;
    CTextureFile texture{Flavour::Reverse};
    std::optional<TextureOutput> mip, mi4;  // none when the writer refused
  };
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (ContainsAfterStart(name, ".mip") || ContainsAfterStart(name, ".mi4") || ContainsAfterStart(name, ".m16"))
      members.push_back(i);
  }
  CPaletteMatcherPool palettes(paletteMatcher_);
  ForEachInOrder<std::unique_ptr<TextureJob>>(
      members.size(), Threads(),
      [&](std::size_t k) {
        auto job = std::make_unique<TextureJob>();
        job->name = archive.EntryName(members[k]);
        const std::string base = job->name.substr(0, job->name.size() - 3);
        std::unique_ptr<CPaletteMatcher> palette = palettes.Take();
        CTextureFile& texture = job->texture;
        texture.Attach(archive.EntryData(members[k]), job->name);
        texture.SetPalette(palette.get());
        job->mip = texture.WriteTargetMip(base + "mip");
        job->mi4 = texture.WriteTargetMi4(base + "mi4");
        texture.SetPalette(nullptr);
        palettes.Give(std::move(palette));
        return job;
      },
      [&](std::size_t, std::unique_ptr<TextureJob>& job) {
        FinishTexture(job->name, job->texture, std::move(job->mip), std::move(job->mi4));
        Advance(1);
      });
}

void CReverseConverter::FinishTexture(const std::string& name, const CTextureFile& texture,
                                      std::optional<TextureOutput> mip, std::optional<TextureOutput> mi4) {
  // The cloud texture is the sky texture of this run, never an older file of that name; it is
  // packed after the sky texture.
  std::optional<ByteBuffer> cloudMip, cloudMi4;
  if (StartsWith(name, "skyindex")) {
    if (mip) cloudMip = mip->bytes;
    if (mi4) cloudMi4 = mi4->bytes;
  }
  if (mip) (void)AddOutput(mip->name, std::move(mip->bytes));
  if (mi4) (void)AddOutput(mi4->name, std::move(mi4->bytes));
  // A texture its writer refuses as damaged writes nothing and is named and refused, rather than
  // registered and failing the packing of the whole track unexplained. A member one of whose two
  // outputs was written is refused all the same: the track would miss the other.
  if (!mip || !mi4)
    RefuseMember(name, texture.Diagnostics(), "no texture written");
  else
    TakeNotes(texture.Diagnostics());
  if (cloudMip) (void)AddOutput("cldindex.mip", std::move(*cloudMip));
  if (cloudMi4) (void)AddOutput("cldindex.mi4", std::move(*cloudMi4));
}

void CReverseConverter::ConvertSprites() {
  // Each sprite is read and its sprite file made ahead of the run by a worker; the run writes it
  // in the member's turn.
  struct SpriteJob {
    std::string name;
    CSpriteFile sprite{Flavour::Reverse};
    ByteBuffer srb;
  };
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (ContainsAfterStart(name, ".pmp") || ContainsAfterStart(name, ".pm4") || ContainsAfterStart(name, ".p16"))
      members.push_back(i);
  }
  ForEachInOrder<std::unique_ptr<SpriteJob>>(
      members.size(), Threads(),
      [&](std::size_t k) {
        auto job = std::make_unique<SpriteJob>();
        job->name = archive.EntryName(members[k]);
        job->sprite.Attach(archive.EntryData(members[k]), job->name);
        job->sprite.palette = &paletteMatcher_;
        if (!job->sprite.Refused()) job->srb = job->sprite.BuildSrb(EntryValue(members[k]));
        return job;
      },
      [&](std::size_t, std::unique_ptr<SpriteJob>& job) {
        const std::string& name = job->name;
        CSpriteFile& sprite = job->sprite;
        const std::string path = targetFolder + name.substr(0, name.size() - 3) + "srb";
        if (sprite.Refused()) {
          RefuseMember(name, sprite.Diagnostics(), "unreadable sprite");
        } else {
          AddOutput(LastComponent(path), std::move(job->srb));
          TakeNotes(sprite.Diagnostics());
        }
        Advance(1);
      });
}

}  // namespace tc
