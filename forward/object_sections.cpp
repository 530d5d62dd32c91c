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
SectionCopies WriteThreeCopies(CObjectFile& object, std::size_t nodeCount, IsSection isSection, OffsetOf offsetOf) {
  SectionCopies copies;
  for (int pass = 0; pass < kSectionCopies; ++pass) {
    for (std::size_t i = 0; i < nodeCount; ++i) {
      CObjectNode& node = *object.nodes[i];
      if (!isSection(node)) continue;
      TranslateRecord(object, node);
      copies.all.push_back(offsetOf(node));
      if (pass == 1) copies.middle.push_back(offsetOf(node));
    }
  }
  return copies;
}

// References to a section now name its copy of the second pass.
template <typename IsSection>
void UseMiddleCopies(CObjectFile& object, const std::vector<std::uint32_t>& middle, IsSection isSection) {
  std::size_t next = 0;
  for (CObjectNode* node : object.nodes)
    if (isSection(*node) && next < middle.size()) node->outputOffset = middle[next++];
}

// An extended section set: the root's first child is a value list of more than four values v1 ... vn.
void WriteExtendedSections(CObjectFile& object, const CObjectNode& valueList) {
  CObjectNode& root = *object.root;
  auto isSection = [](const CObjectNode& node) { return node.hasSectionInfo; };
  const SectionCopies copies = WriteThreeCopies(object, object.nodes.size() - 1, isSection,
                                                [](const CObjectNode& node) { return node.outputOffset; });

  // All copies but the first four and the last four. With fewer than three sections there are
  // not enough copies to leave any: the list is written empty instead of with a negative count.
  std::vector<std::uint32_t> inner;
  for (std::size_t i = 4; i + 4 < copies.all.size(); ++i) inner.push_back(copies.all[i]);
  object.BeginRecord(root);
  AppendList(object, inner);
  UseMiddleCopies(object, copies.middle, isSection);

  // Entry j is the root's child number vj + 1. Where there is no such child, or it was not
  // written, the entry names the list above, so every entry refers to a record that exists.
  const std::uint32_t big = root.outputOffset;
  std::vector<std::uint32_t> entries{big};
  const std::uint32_t n = valueList.U32At(t2::ValueList::count);
  for (std::uint32_t j = 0; j < n; ++j) {
    const std::uint64_t child = std::uint64_t{valueList.U32At(t2::Entry(t2::ValueList::values, j))} + 1;
    const std::uint32_t offset = child < root.children.size() ? root.children[child]->outputOffset : 0;
    entries.push_back(offset != 0 ? offset : big);
  }
  object.BeginRecord(root);
  AppendList(object, entries);
}

// Keeps the sections from the first one at distance 0 up to, not including, the next one at
// distance 0; the others lose their section information and are written nowhere.
void KeepFirstSectionRun(CObjectFile& object) {
  object.sectionDistances.clear();
  bool collecting = false;
  bool firstZero = true;
  for (CObjectNode* node : object.nodes) {
    if (!node->sectionInfo) continue;
    const std::int32_t distance = node->sectionInfo->I32At(t2::ValueList::values);
    if (distance == 0) {
      collecting = !collecting && firstZero;
      firstZero = false;
    }
    if (collecting)
      object.sectionDistances.push_back(distance);
    else
      node->sectionInfo = nullptr;
  }
  object.sectionDistances.push_back(object.trackSpan);
}

void WriteSectionRun(CObjectFile& object) {
  KeepFirstSectionRun(object);
  auto isSection = [](const CObjectNode& node) { return node.sectionInfo != nullptr; };
  const SectionCopies copies = WriteThreeCopies(object, object.nodes.size(), isSection,
                                                [&object](const CObjectNode&) { return object.currentRecordOffset; });

  CObjectNode& allCopies = object.NewNode();
  object.BeginRecord(allCopies);
  AppendList(object, copies.all);
  const std::uint32_t big = allCopies.outputOffset;

  object.BeginRecord(*object.root);
  if (object.trackSpan > 0) {
    AppendSectionLookup(object, big, copies.middle);
    return;
  }
  // Without a track span: every section four times behind three copies of the first. With no
  // section at all the entries name the (empty) list of all copies.
  const std::uint32_t first = copies.middle.empty() ? big : copies.middle.front();
  std::vector<std::uint32_t> entries{big, first, first, first};
  for (std::uint32_t copy : copies.middle) entries.insert(entries.end(), 4, copy);
  AppendList(object, entries);
}

}  // namespace

void WriteSections(CObjectFile& object) {
  if (!object.root || object.nodes.empty()) return;
  const CObjectNode* first = object.root->FirstChild();
  if (first && first->code == kT2ValueList && first->U32At(t2::ValueList::count) > kExtendedSetMinimum)
    WriteExtendedSections(object, *first);
  else
    WriteSectionRun(object);
}

}  // namespace tc
