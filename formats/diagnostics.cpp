/*
 * Renders notes as text and stores them in arrival order; direct and appended notes both pass
 * through Add, which applies the sink's limit.
 */
#include "formats/diagnostics.h"

#include "platform/text.h"

namespace tc {

std::string DiagnosticNote::Text() const {
  std::string text = member.empty() ? reason : member + ": " + reason;
  if (offset) text += Format(" (at offset 0x%llx)", static_cast<unsigned long long>(*offset));
  return text;
}

void CDiagnostics::Add(DiagnosticNote::Kind kind, std::string_view member, std::string reason,
                       std::optional<std::uint64_t> offset) {
  if (limit_ != kUnlimited && notes_.size() >= limit_) return;
  // With a limit of 64, the 64th note keeps its kind and member but loses its own reason and
  // offset; the 65th is dropped above.
  if (limit_ != kUnlimited && notes_.size() == limit_ - 1) {
    reason = "further damage not listed";
    offset.reset();
  }
  notes_.push_back({kind, std::string(member), offset, std::move(reason)});
}

void CDiagnostics::Append(const CDiagnostics& other) {
  for (const auto& note : other.notes_) Add(note.kind, note.member, note.reason, note.offset);
}

// Counts stored notes only, so those dropped at the limit are missing from the result.
std::size_t CDiagnostics::Count(DiagnosticNote::Kind kind) const {
  std::size_t n = 0;
  for (const auto& note : notes_)
    if (note.kind == kind) ++n;
  return n;
}

}  // namespace tc
