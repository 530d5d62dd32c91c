// Rewriting of objects already in the BLV2 layout: the same layout written again with new
// offsets, colours mapped to the target palette, and for a sectioned track object the section
// lists written three times with a lookup table built from the current track geometry.
#pragma once

#include <string>

#include "formats/object_file.h"
#include "formats/object_output.h"

namespace tc {

// Writes the object as a BLV2 object file at the path; an object without records is skipped.
// The names are carried over byte for byte.
// Returns the writer's output.
CObjectOutput WriteRewritten(const CObjectFile& object, const std::string& path,
                             const ObjectWriteOptions& options = {});
// Appends one BLV2 record node, with new offsets, to the output buffer.
void RewriteRecord(CObjectOutput& out, const CObjectNode& node);

}  // namespace tc
