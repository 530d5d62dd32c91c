// What the readers find wrong with the members they read, in one place: every reader keeps its
// notes in a CDiagnostics, each stamped with the member, the offset in its bytes (when one is
// known) and the reason; the drivers take them into the run's own sink, which decides the
// messages of refused members and what a verbose run prints. It stays in formats/, beside the
// readers that fill it: they sit below convert/ and must not reach up to the drivers' layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

struct DiagnosticNote {
  enum class Kind {
    Refused,  // the member cannot be converted: named to the user, it fails the run or is left out
    Cut,      // the member is used as far as its bytes go, or some of its records are skipped
    LeftOut,  // the rules leave this member out on purpose (only a verbose run shows it)
  };
  Kind kind = Kind::Cut;
  std::string member;
  std::optional<std::uint64_t> offset;
  std::string reason;

  // "member: reason", with " (at offset 0x1c)" when the offset is known.
  std::string Text() const;
};

class CDiagnostics {
 public:
  static constexpr std::size_t kUnlimited = 0;
  // A reader keeps at most this many notes per member; the last one then says that more were left
  // out, so a member damaged in every record cannot cost its length once per record.
  static constexpr std::size_t kReaderLimit = 64;

  explicit CDiagnostics(std::size_t limit = kUnlimited) : limit_(limit) {}

  void Add(DiagnosticNote::Kind kind, std::string_view member, std::string reason,
           std::optional<std::uint64_t> offset = std::nullopt);
  void Refuse(std::string_view member, std::string reason, std::optional<std::uint64_t> offset = std::nullopt) {
    Add(DiagnosticNote::Kind::Refused, member, std::move(reason), offset);
  }
  void Cut(std::string_view member, std::string reason, std::optional<std::uint64_t> offset = std::nullopt) {
    Add(DiagnosticNote::Kind::Cut, member, std::move(reason), offset);
  }
  void LeftOut(std::string_view member, std::string reason) {
    Add(DiagnosticNote::Kind::LeftOut, member, std::move(reason));
  }
  // Appends every note of another sink (a reader's) to this one, as it was stamped there.
  void Append(const CDiagnostics& other);
  void Clear() { notes_.clear(); }

  const std::vector<DiagnosticNote>& Notes() const { return notes_; }
  bool Empty() const { return notes_.empty(); }
  std::size_t Count(DiagnosticNote::Kind kind) const;
  // The first note, or none: the reason a member whose reader stopped early was refused.
  const DiagnosticNote* First() const { return notes_.empty() ? nullptr : &notes_.front(); }
  const DiagnosticNote* Last() const { return notes_.empty() ? nullptr : &notes_.back(); }

 private:
  std::size_t limit_;
  std::vector<DiagnosticNote> notes_;
};

}  // namespace tc
