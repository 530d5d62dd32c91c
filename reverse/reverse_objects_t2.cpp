// Objects of a Belvane track that are already in the T2 layout: written again without strings
// and with a reduced set of records.
#include "formats/object_records.h"
#include "reverse/reverse_objects_detail.h"

namespace tc::reverse_objects {

namespace {

constexpr std::uint32_t kFlatBranchValue = 200;

class CT2Rewriter {
 public:
  explicit CT2Rewriter(CObjectOutput& out) : out_(out), o_(out.object) {}

  // Both passes start at the second node: the first record parsed is never written.
  void WriteAll() {
    for (std::size_t i = 1; i < o_.nodes.size(); ++i)
      if (o_.nodes[i]->code == kT2ValueList) WriteNode(*o_.nodes[i]);
    for (std::size_t i = 1; i < o_.nodes.size(); ++i)
      if (o_.nodes[i]->code != kT2ValueList) WriteNode(*o_.nodes[i]);
  }

 private:
  void WriteNode(const CObjectNode& node) {
    switch (node.code) {
      case kT2Polygon:
        WritePolygon(node);
        break;
      case kT2List:
        WriteList(node);
        break;
      case kT2Branch1:
        WriteFlatBranch(node);
        break;
      case kT2Branch3:
        WriteBranch(node, false, 3);
        break;
      case kT2SecondBranch3:
        WriteBranch(node, true, 3);
        break;
      case kT2SecondBranch2:
        WriteBranch(node, false, 2);
        break;
      case kT2FourValues:
        WriteFourValues(node);
        break;
      case kT2ValueList:
        WriteCopy(node);
        break;
      case kT2Switch:
        WriteSwitch(node);
        break;
      default:
        break;  // materials, sprites, 2- and 4-child branches, references: nothing
    }
  }

  // The new reference of a source offset: the output offset of the record there, through any
  // materials to their child; kNone when that record is not (yet) written. A chain of materials
  // longer than the object's nodes can only be a cycle, which refers to nothing.
  std::uint32_t NewRef(std::uint32_t offset) const {
    for (std::size_t hops = 0; hops <= o_.nodes.size(); ++hops) {
      if (offset == kNone) return kNone;
      const auto found = o_.nodeByOffset.find(offset);
      if (found == o_.nodeByOffset.end()) return kNone;
      const CObjectNode& node = *found->second;
      if (node.code != kT2Material) return out_.OffsetOf(node) != 0 ? out_.OffsetOf(node) : kNone;
      offset = node.U32At(t2::Material::child);
    }
    return kNone;
  }

  void Head(std::uint8_t code) {
    out_.AppendU8(code);
    out_.AppendU32(0);
  }
  void Put(std::uint32_t v) { out_.AppendU32(v); }

  void WritePolygon(const CObjectNode& node) {
    const std::uint32_t n = node.U32At(t2::Polygon::count);
    out_.BeginRecord(node);
    Head(kT2Polygon);
    Put(0);
    Put(node.U32At(t2::Polygon::colour));
    Put(n);
    for (std::uint32_t i = 0; i < n; ++i) Put(node.U32At(t2::Entry(t2::Polygon::corners, i)));
  }

  void WriteList(const CObjectNode& node) {
    const std::uint32_t n = node.U32At(t2::List::count);
    out_.BeginRecord(node);
    Head(kT2List);
    Put(n);
    for (std::uint32_t i = 0; i < n; ++i) Put(NewRef(node.U32At(t2::Entry(t2::List::entries, i))));
  }

  void WriteFlatBranch(const CObjectNode& node) {
    out_.BeginRecord(node);
    Head(kT2Branch1);
    for (std::size_t p = 0; p < kBranchParameters; ++p) Put(kFlatBranchValue);
    Put(NewRef(node.U32At(t2::Branch::children)));
  }

  // Five parameters (in reverse order for the second kind of 3-child branch), then the children.
  void WriteBranch(const CObjectNode& node, bool reversed, int children) {
    out_.BeginRecord(node);
    Head(node.code);
    for (std::size_t p = 0; p < kBranchParameters; ++p)
      Put(node.U32At(t2::Entry(t2::Branch::parameters, reversed ? kBranchParameters - 1 - p : p)));
    for (int c = 0; c < children; ++c) Put(NewRef(node.U32At(t2::Entry(t2::Branch::children, c))));
  }

  void WriteFourValues(const CObjectNode& node) {
    out_.BeginRecord(node);
    Head(kT2FourValues);
    for (std::size_t i = 0; i < 4; ++i)
      Put(static_cast<std::uint32_t>(node.I32At(t2::Entry(t2::FourValues::values, i)) / 10 * 10));
  }

  void WriteCopy(const CObjectNode& node) {
    out_.BeginRecord(node);
    out_.Append(node.record);
  }

  void WriteSwitch(const CObjectNode& node) {
    using t2::Switch;
    const std::uint32_t n = node.U32At(Switch::count);
    out_.BeginRecord(node);
    out_.Append(node.record.first(std::min<std::size_t>(Switch::pairs, node.record.size())));
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::size_t pair = t2::Entry(Switch::pairs, i, Switch::kPairSize);
      Put(node.U32At(pair + Switch::pairValue));
      Put(NewRef(node.U32At(pair + Switch::pairChild)));
    }
  }

  CObjectOutput& out_;
  const CObjectFile& o_;
};

}  // namespace

void WriteT2Records(CObjectOutput& out) { CT2Rewriter(out).WriteAll(); }

}  // namespace tc::reverse_objects
