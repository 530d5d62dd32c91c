// The texture builders for tests: the sample tracks' builders (samples/builders/) under the tests'
// names.
#pragma once

#include "samples/builders/texture_builder.h"

namespace tc::test {

using samples::BuildChunkedTexture;
using samples::BuildFlat16;
using samples::BuildFlat4;
using samples::BuildFlat8;
using samples::Level16;
using samples::Level4;
using samples::Level8;
using samples::LevelFromRows;
using samples::PatternLevel;
using samples::Trailer;

}  // namespace tc::test
