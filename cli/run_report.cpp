/*
 * Turns the notes gathered during a conversion into console text: one line per note, and a closing
 * line picked from the outcome and the number of refused members.
 */
#include "cli/run_report.h"

#include "convert/messages.h"
#include "platform/text.h"

namespace tc::cli {

namespace {

const char* KindLabel(DiagnosticNote::Kind kind) {
  switch (kind) {
    case DiagnosticNote::Kind::Refused:
      return "refused";
    case DiagnosticNote::Kind::Cut:
      return "cut";
    case DiagnosticNote::Kind::LeftOut:
      return "left out";
  }
  return "note";
}

}  // namespace

void ShowNotes(CConsole& console, const CDiagnostics& notes) {
  for (const auto& note : notes.Notes())
    console.ShowMessage(Format(messages::kVerboseNote, KindLabel(note.kind), note.Text().c_str()));
}

std::string LastLine(bool converted, const CDiagnostics& notes) {
  if (!converted) return messages::kConversionFailed;
  // Cut and LeftOut notes do not count: a run with those alone ends with the plain completed line.
  const std::size_t leftOut = notes.Count(DiagnosticNote::Kind::Refused);
  if (leftOut == 0) return messages::kConversionCompleted;
  if (leftOut == 1) return messages::kCompletedLeavingOutOne;
  return Format(messages::kCompletedLeavingOut, leftOut);
}

}  // namespace tc::cli
