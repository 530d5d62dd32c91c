// The embedded default files of each program (resources of type FILEDATA, by number).
#pragma once

#include "platform/resources.h"

namespace tc {

const ResourceTable& ForwardEmbeddedFiles();  // t2toblv2: ids 152 to 172
const ResourceTable& ReverseEmbeddedFiles();  // BLV2TOT2: ids 129 to 147

}  // namespace tc
