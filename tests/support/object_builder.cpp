/*
 * Loads objects for tests and records what they give a run as text lines and file bytes that can
 * be compared with ==. ReadObjectsOnThreads lets the workers fill each job's result through
 * `read`, then passes the results to one AppliedObjects in member order, whichever worker finishes
 * first.
 */
#include "tests/support/object_builder.h"

#include <numeric>

#include "formats/object_run.h"
#include "platform/ordered_work.h"

namespace tc::test {

LoadedObject::LoadedObject(ByteBuffer file, Flavour flavour, const IObjectSources* sources, std::string_view name)
    : bytes(std::move(file)), object(flavour) {
  header = object.ReadHeader(bytes, name, sources);
  prepared = object.Prepare();
}

void AppliedObjects::SetEntryValue(const std::string& name, std::int32_t value) {
  lines.push_back("value " + name + " " + std::to_string(value));
}

void AppliedObjects::ShowMessage(const std::string& text) { lines.push_back("message " + text); }

void AppliedObjects::Apply(ObjectResult& result) {
  ApplyObjectResult(result, *this, [&](ObjectResult::File& file) {
    lines.push_back("file " + file.name);
    // The bytes are moved out of the result, so a second Apply of the same result would not find
    // them again.
    files.push_back(std::move(file.bytes));
  });
}

AppliedObjects ReadObjectsOnThreads(std::size_t count, unsigned workers,
                                    const std::function<ObjectResult(std::size_t, ExternalNumbers)>& read) {
  std::vector<std::size_t> members(count);
  std::iota(members.begin(), members.end(), std::size_t{0});
  AppliedObjects applied;
  ReadObjectsInOrder<ObjectJob>(
      members, workers, [&](ObjectJob& job, ExternalNumbers numbers) { job.result = read(job.index, numbers); },
      [&](ObjectJob& job) { applied.Apply(job.result); });
  return applied;
}

}  // namespace tc::test
