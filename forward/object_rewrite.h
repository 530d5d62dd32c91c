// Rewriting of objects already in the BLV2 layout: the same layout written again with new
// offsets, colours mapped to the target palette, and for a sectioned track object the section
// lists written three times with a lookup table built from the current track geometry.
#pragma once

#include <string>

#include "formats/object_file.h"
#include "formats/object_output.h"

namespace tc {

// Writes the object as a BLV2 object file of that name (in the target track folder); an object
// without records is skipped. The names are carried over byte for byte. Returns the writer's
// output, whose result holds the file.
CObjectOutput WriteRewritten(const CObjectFile& object, const std::string& name,
                             const ObjectWriteOptions& options = {});
// Appends one BLV2 record node, with new offsets, to the output buffer.
void RewriteRecord(CObjectOutput& out, const CObjectNode& node);

}  // namespace tc
