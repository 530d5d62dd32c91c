// The track diagrams of a Belvane track (".stp" pictures) as the single-colour PCX pictures that
// Tarrock 2 shows for a track.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/diagnostics.h"
#include "platform/bytes.h"

namespace tc {

// The PCX picture of a diagram: every drawn pixel the colour given, every background pixel 0,
// followed by the 769 bytes (marker and palette) that end the existing picture. Nothing when the
// picture is too short to end with a palette, the diagram has no header or no size, its size holds
// more pixels than its records could describe, or the picture would exceed the output cap of the
// diagram's member. `notes`, when given, hears every refusal but the missing palette, and a
// diagram whose records end early, stamped with `name`.
std::optional<ByteBuffer> BuildDiagramPcx(Bytes diagram, Bytes picture, std::uint8_t colour,
                                          CDiagnostics* notes = nullptr, std::string_view name = {});

}  // namespace tc
