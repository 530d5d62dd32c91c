// What the object reader and writers need from the conversion run around them, and nothing more:
// the track's name, the source archive's members, the widths of the sprites the run has converted,
// and the run's output list, entry values and messages. The converter base implements it; a test
// fakes it in a few lines. Without a run (nullptr) the objects are read and written alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/object_file.h"
#include "formats/object_output.h"
#include "platform/ordered_work.h"

namespace tc {

class CTrackArchive;

class IObjectRun {
 public:
  // The track being converted (its folder name, as given).
  virtual const std::string& TrackName() const = 0;
  // The source archive, for objects that look at other members (sprites, referenced objects).
  virtual const CTrackArchive& Members() const = 0;
  // The scaled width the run recorded for a sprite member it converted ("oak.srb"); none when it
  // converted no member of that name.
  virtual std::optional<std::int32_t> RecordedSpriteWidth(const std::string& member) const = 0;
  // A file the writer made, to be packed with the run's other outputs.
  virtual void RegisterOutput(const std::string& path) = 0;
  // The value of the archive entry a sprite name stands for (see CConverterBase::SetEntryValue).
  virtual void SetEntryValue(const std::string& name, std::int32_t value) = 0;
  // A message to the user, as the programs show it.
  virtual void ShowMessage(const std::string& text) = 0;

 protected:
  ~IObjectRun() = default;
};

// Stands for the run while a worker reads and writes an object ahead of it: what the object
// reads of the run comes from the run (which nothing changes meanwhile), and what it would do to
// the run (outputs, entry values, messages) is kept, to be done by the run in the object's turn.
class CDeferredObjectRun final : public IObjectRun {
 public:
  explicit CDeferredObjectRun(const IObjectRun& run) : run_(run) {}

  const std::string& TrackName() const override { return run_.TrackName(); }
  const CTrackArchive& Members() const override { return run_.Members(); }
  std::optional<std::int32_t> RecordedSpriteWidth(const std::string& member) const override {
    return run_.RecordedSpriteWidth(member);
  }
  void RegisterOutput(const std::string& path) override { kept_.push_back({Kind::Output, path, 0}); }
  void SetEntryValue(const std::string& name, std::int32_t value) override {
    kept_.push_back({Kind::EntryValue, name, value});
  }
  void ShowMessage(const std::string& text) override { kept_.push_back({Kind::Message, text, 0}); }

  // Does to the run, in the order they came, what the object did to this stand-in.
  void Replay(IObjectRun& run) const;

 private:
  enum class Kind { Output, EntryValue, Message };
  struct Effect {
    Kind kind;
    std::string text;
    std::int32_t value;
  };
  const IObjectRun& run_;
  std::vector<Effect> kept_;
};

// What a worker made of one object member ahead of the run; a driver's job adds what it decides by.
struct ObjectJob {
  std::size_t index = 0;  // the member
  // What the object did to the run while a worker read it, and the files it wrote.
  std::optional<CDeferredObjectRun> run;
  std::vector<HeldObjectFile> files;
  // It wants external object numbers, which only the run gives out in order: read again in its turn.
  bool readAgain = false;
};

// The object members read and written on several threads, with all they do to the run done in
// member order. read(job, run, held) reads and writes member job.index with `run` standing for
// the run and the files kept in `held` (nullptr: written at once). A worker calls it with a
// stand-in and held files; the run then replays what the object did to the stand-in and writes
// the held files with write(job). An object that wants external numbers is read again by the run
// itself in its turn. finish(job) then does the rest, in member order.
template <class Job, class Read, class Write, class Finish>
void ReadObjectsInOrder(IObjectRun& run, const std::vector<std::size_t>& members, Read read, Write write,
                        Finish finish) {
  ForEachInOrder<std::unique_ptr<Job>>(
      members.size(),
      [&](std::size_t k) {
        auto job = std::make_unique<Job>();
        job->index = members[k];
        job->run.emplace(run);
        CDeferredExternalNumbers deferred;
        read(*job, *job->run, &job->files);
        job->readAgain = deferred.Wanted();
        return job;
      },
      [&](std::size_t k, std::unique_ptr<Job>& job) {
        if (job->readAgain) {
          job = std::make_unique<Job>();
          job->index = members[k];
          read(*job, run, nullptr);
        } else {
          job->run->Replay(run);
          write(*job);
        }
        finish(*job);
      });
}

}  // namespace tc
