// Reverse object translation: one 3D object of a Belvane track, read and prepared by CObjectFile,
// written as a file in the T2 object layout. An object in the BLV2 layout is translated record by
// record; one already in the T2 layout is written again in a reduced form.
#pragma once

#include <string>

#include "formats/object_file.h"
#include "formats/object_output.h"

namespace tc {

// The object as the file of that name (in the target track folder), after the values its sprites
// give their archive entries. Empty, with no file, for an object that names sprites while
// convertTrees is false and for an object without records (no root).
ObjectResult WriteReverse(const CObjectFile& object, const std::string& name, bool convertTrees,
                          const ObjectWriteOptions& options = {});

}  // namespace tc
