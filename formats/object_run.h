// Objects inside the conversion run: what the object reader and writers read of the run
// (IObjectSources), and the loop that reads and writes the object members on several threads and
// hands what each gives the run (an ObjectResult) to the run in member order. The objects write
// nothing themselves, on any thread: the run adds their files, sets their entry values and shows
// their messages, so one code path serves one thread or eight.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/object_file.h"
#include "formats/object_output.h"
#include "platform/messages.h"
#include "platform/ordered_work.h"
#include "platform/status.h"
#include "platform/text.h"

namespace tc {

class CTrackArchive;

// What objects read of the run: the track's name, the source archive's members and the widths of
// the sprites the run has converted. Nothing changes them while objects are read, so workers read
// them too. The converter base implements it; a test fakes it in a few lines. Without one
// (nullptr) the objects are read and written alone.
class IObjectSources {
 public:
  // The track being converted (its folder name, as given).
  virtual const std::string& TrackName() const = 0;
  // The source archive, for objects that look at other members (sprites, referenced objects).
  virtual const CTrackArchive& Members() const = 0;
  // The scaled width the run recorded for a sprite member it converted ("oak.srb"); none when it
  // converted no member of that name.
  virtual std::optional<std::int32_t> RecordedSpriteWidth(const std::string& member) const = 0;

 protected:
  ~IObjectSources() = default;
};

// What reading and writing one object gives the run: the reader's messages, then what the writer
// made, and whether the object must be read again for its external numbers.
ObjectResult ObjectProduced(const CObjectFile& object, ObjectResult written = {});

// Does to the run what one object gave it, in the order the object produced it: each file goes to
// addFile(ObjectResult::File&) (the run adds it to its outputs and decides what a failure means),
// each entry value to run.SetEntryValue and each message to run.ShowMessage.
template <class Run, class AddFile>
void ApplyObjectResult(ObjectResult& result, Run& run, AddFile addFile) {
  for (ObjectResult::Effect& effect : result.effects) {
    if (auto* file = std::get_if<ObjectResult::File>(&effect))
      addFile(*file);
    else if (const auto* value = std::get_if<ObjectResult::EntryValue>(&effect))
      run.SetEntryValue(value->name, value->value);
    else
      run.ShowMessage(std::get<ObjectResult::Message>(effect).text);
  }
}

// One object member read and written ahead of the run; a driver's job adds what it decides by.
struct ObjectJob {
  std::size_t index = 0;  // the member
  ObjectResult result;    // what it gives the run, applied in its turn
};

// The object members read and written on at most `workers` threads (0: the default), with what
// each gives the run applied
// in member order. read(job, numbers) reads and writes member job.index, leaving what the object
// gives the run in job.result; it only reads the run. finish(job) then applies the result and
// does the rest, on the run's thread in member order. External numbers: a worker reads with them
// deferred, and an object that wants some is read again by the run itself in its turn, taking
// them from the counter then, so they come out in member order on any number of threads.
template <class Job, class Read, class Finish>
void ReadObjectsInOrder(const std::vector<std::size_t>& members, unsigned workers, Read read, Finish finish) {
  const auto readMember = [&](std::size_t k, ExternalNumbers numbers) {
    auto job = std::make_unique<Job>();
    job->index = members[k];
    read(*job, numbers);
    return job;
  };
  ForEachInOrder<std::unique_ptr<Job>>(
      members.size(), workers, [&](std::size_t k) { return readMember(k, ExternalNumbers::Defer); },
      [&](std::size_t k, std::unique_ptr<Job>& job) {
        if (job->result.wantsExternalNumbers) job = readMember(k, ExternalNumbers::Take);
        finish(*job);
      });
}

}  // namespace tc
