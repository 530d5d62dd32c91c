// WriteSections: the track sections of a sectioned T2 object, each section list written three
// times, then the list of all copies and the table the game looks sections up in.
#include <vector>

#include "formats/object_records.h"
#include "forward/object_translation.h"
#include "forward/object_writing.h"

namespace tc {

namespace {

constexpr int kSectionCopies = 3;
constexpr std::uint32_t kExtendedSetMinimum = 4;  // an extended set has more values than this

struct SectionCopies {
  std::vector<std::uint32_t> all;     // A: every copy of every section, in writing order
  std::vector<std::uint32_t> middle;  // B: the copies of the second pass
};

template <typename IsSection, typename OffsetOf>
SectionCopies WriteThreeCopies(CObjectOutput& out, std::size_t nodeCount, IsSection isSection, OffsetOf offsetOf) {
  SectionCopies copies;
  for (int pass = 0; pass < kSectionCopies; ++pass) {
    for (std::size_t i = 0; i < nodeCount; ++i) {
      const CObjectNode& node = *out.object.nodes[i];
      if (!isSection(node)) continue;
      TranslateRecord(out, node);
      copies.all.push_back(offsetOf(node));
      if (pass == 1) copies.middle.push_back(offsetOf(node));
    }
  }
  return copies;
}

// References to a section now name its copy of the second pass.
template <typename IsSection>
void UseMiddleCopies(CObjectOutput& out, const std::vector<std::uint32_t>& middle, IsSection isSection) {
  std::size_t next = 0;
  for (const CObjectNode* node : out.object.nodes)
    if (isSection(*node) && next < middle.size()) out.SetOffset(*node, middle[next++]);
}

// An extended section set: the root's first child is a value list of more than four values v1 ... vn.
void WriteExtendedSections(CObjectOutput& out, const CObjectNode& valueList) {
  const CObjectNode& root = *out.object.root;
  auto isSection = [](const CObjectNode& node) { return node.hasSectionInfo; };
  const SectionCopies copies = WriteThreeCopies(out, out.object.nodes.size() - 1, isSection,
                                                [&out](const CObjectNode& node) { return out.OffsetOf(node); });

  // All copies but the first four and the last four. With fewer than three sections there are
  // not enough copies to leave any: the list is written empty instead of with a negative count.
  std::vector<std::uint32_t> inner;
  for (std::size_t i = 4; i + 4 < copies.all.size(); ++i) inner.push_back(copies.all[i]);
  out.BeginRecord(root);
  AppendList(out, inner);
  UseMiddleCopies(out, copies.middle, isSection);

  // Entry j is the root's child number vj + 1. Where there is no such child, or it was not
  // written, the entry names the list above, so every entry refers to a record that exists.
  const std::uint32_t big = out.OffsetOf(root);
  std::vector<std::uint32_t> entries{big};
  const std::uint32_t n = valueList.U32At(t2::ValueList::count);
  for (std::uint32_t j = 0; j < n; ++j) {
    const std::uint64_t child = std::uint64_t{valueList.U32At(t2::Entry(t2::ValueList::values, j))} + 1;
    const std::uint32_t offset = child < root.children.size() ? out.OffsetOf(*root.children[child]) : 0;
    entries.push_back(offset != 0 ? offset : big);
  }
  out.BeginRecord(root);
  AppendList(out, entries);
}

// Keeps the sections from the first one at distance 0 up to, not including, the next one at
// distance 0; the others lose their section information and are written nowhere.
void KeepFirstSectionRun(CObjectOutput& out) {
  out.sectionDistances.clear();
  bool collecting = false;
  bool firstZero = true;
  for (const CObjectNode* node : out.object.nodes) {
    if (!node->sectionInfo) continue;
    const std::int32_t distance = node->sectionInfo->I32At(t2::ValueList::values);
    if (distance == 0) {
      collecting = !collecting && firstZero;
      firstZero = false;
    }
    if (collecting)
      out.sectionDistances.push_back(distance);
    else
      out.LeaveOutSection(*node);
  }
  out.sectionDistances.push_back(out.object.trackSpan);
}

void WriteSectionRun(CObjectOutput& out) {
  KeepFirstSectionRun(out);
  auto isSection = [&out](const CObjectNode& node) { return out.SectionInfo(node) != nullptr; };
  const SectionCopies copies = WriteThreeCopies(out, out.object.nodes.size(), isSection,
                                                [&out](const CObjectNode&) { return out.RecordOffset(); });

  const std::uint32_t big = out.BeginRecord();  // the list of all copies
  AppendList(out, copies.all);

  out.BeginRecord(*out.object.root);
  if (out.object.trackSpan > 0) {
    AppendSectionLookup(out, big, copies.middle);
    return;
  }
  // Without a track span: every section four times behind three copies of the first. With no
  // section at all the entries name the (empty) list of all copies.
  const std::uint32_t first = copies.middle.empty() ? big : copies.middle.front();
  std::vector<std::uint32_t> entries{big, first, first, first};
  for (std::uint32_t copy : copies.middle) entries.insert(entries.end(), 4, copy);
  AppendList(out, entries);
}

}  // namespace

void WriteSections(CObjectOutput& out) {
  const CObjectFile& object = out.object;
  if (!object.root || object.nodes.empty()) return;
  const CObjectNode* first = object.root->FirstChild();
  if (first && first->code == kT2ValueList && first->U32At(t2::ValueList::count) > kExtendedSetMinimum)
    WriteExtendedSections(out, *first);
  else
    WriteSectionRun(out);
}

}  // namespace tc
