// The object file builders for tests: the sample tracks' builders (samples/builders/) under the
// tests' names, and an object read and prepared from built bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/object_file.h"
#include "formats/object_output.h"
#include "platform/bytes.h"
#include "samples/builders/object_model_builder.h"

namespace tc::test {

using samples::CBlv2ObjectBuilder;
using samples::CT2ObjectBuilder;
using samples::Name;
using samples::Ref;
using samples::T2Field;
using samples::T2Layout;
using samples::T2Record;
using samples::Uv;
using samples::Val;

// An object read and prepared from bytes it keeps alive (ReadHeader under `name`, then Prepare).
struct LoadedObject {
  explicit LoadedObject(ByteBuffer file, Flavour flavour = Flavour::Forward, const IObjectSources* sources = nullptr,
                        std::string_view name = "thing.3do");
  ByteBuffer bytes;
  CObjectFile object;
  ObjectHeader header;
  bool prepared;
};

// What objects gave a run, as the run applies it, one line per effect in the order applied:
// "file <name>" (its bytes in `files`), "value <name> <value>", "message <text>".
struct AppliedObjects {
  std::vector<std::string> lines;
  std::vector<ByteBuffer> files;
  void SetEntryValue(const std::string& name, std::int32_t value);
  void ShowMessage(const std::string& text);
  void Apply(ObjectResult& result);
  bool operator==(const AppliedObjects&) const = default;
};

// Reads and writes `count` object members with ReadObjectsInOrder on at most `workers` threads
// and applies what each gives, in member order. read(k, numbers) reads and writes member k.
AppliedObjects ReadObjectsOnThreads(std::size_t count, unsigned workers,
                                    const std::function<ObjectResult(std::size_t, ExternalNumbers)>& read);

}  // namespace tc::test
