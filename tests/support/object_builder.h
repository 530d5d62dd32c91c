// The object file builders for tests: the sample tracks' builders (samples/builders/) under the
// tests' names, and an object read and prepared from built bytes.
#pragma once

#include <string_view>

#include "formats/object_file.h"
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
  explicit LoadedObject(ByteBuffer file, Flavour flavour = Flavour::Forward, IObjectRun* run = nullptr,
                        std::string_view name = "thing.3do");
  ByteBuffer bytes;
  CObjectFile object;
  ObjectHeader header;
  bool prepared;
};

}  // namespace tc::test
