/*
 * Reads and prepares the object from the member `bytes`, since `file` is already moved from.
 */
#include "tests/support/object_builder.h"

namespace tc::test {

LoadedObject::LoadedObject(ByteBuffer file, Flavour flavour, IObjectRun* run, std::string_view name)
    : bytes(std::move(file)), object(flavour) {
  header = object.ReadHeader(bytes, name, run);
  prepared = object.Prepare();
}

}  // namespace tc::test
