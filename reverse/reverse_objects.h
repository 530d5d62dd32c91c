// Reverse object translation: one 3D object of a Belvane track, read and prepared by CObjectFile,
// written as a file in the T2 object layout. An object in the BLV2 layout is translated record by
// record; one already in the T2 layout is written again in a reduced form.
#pragma once

#include <string>

#include "formats/object_file.h"
#include "formats/object_output.h"

namespace tc {

// True when the file was written. False, with nothing written, for an object that names sprites
// while convertTrees is false, for an object without records (no root), and when the file cannot
// be created. A write error on the created file removes it and raises FileError.
// With options.held the file is kept there instead, and true means it was made.
bool WriteReverse(const CObjectFile& object, const std::string& path, bool convertTrees,
                  const ObjectWriteOptions& options = {});
// Writes a file that WriteReverse held, as WriteReverse would have: false when it cannot be
// created; a write error removes it and raises FileError.
bool WriteHeldReverseObject(HeldObjectFile&& held);

}  // namespace tc
