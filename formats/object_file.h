// 3D object files (".3do") of both games: the T2 layout (tagged sections PREP, STRN, PRIM and a
// byte-coded record stream) and the BLV2 layout (20-byte header, three 8-byte name tables and a
// block of 32-bit words). CObjectFile reads either layout from bytes owned by the caller and builds
// a graph of record nodes and vertices. After Prepare() the model is only read: the writers of
// both programs (free functions in other modules) write into a CObjectOutput of their own.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/diagnostics.h"
#include "formats/flavour.h"
#include "platform/bytes.h"

namespace tc {

class IObjectSources;
class CObjectFile;

// What ReadHeader recognised. The values are the ones the drivers compare with.
enum class ObjectHeader : int {
  Unreadable = 0,  // no bytes, too short, or a T2 section chain that never reaches PRIM
  Blv2 = 1,
  T2 = 2,
  Version4 = 4,  // "4OD3": recognised, nothing read
};

enum class ObjectLayout { None, Blv2, T2 };

// Common part of a vertex and a record node.
struct CObjectItem {
  std::uint32_t headerSize = 0;    // bytes of fixed fields before a BLV2 record's word list
  std::uint32_t sourceOffset = 0;  // record offset in the source stream (BLV2 vertices: data offset)
  Bytes record;                    // the item's bytes inside the source image, bounded to them
};

struct CObjectVertex : CObjectItem {
  std::int32_t x = 0, y = 0, z = 0;
  std::int16_t u = 0, v = 0;
  std::size_t index = 0;  // position in CObjectFile::vertices (the reverse writer's output index)
};

struct CObjectNode : CObjectItem {
  std::uint32_t id = 0;   // position among the object's nodes (the placeholder is 0); see NodeSlots()
  std::uint8_t code = 0;  // T2: the code byte; BLV2: low byte of the first word; raw data: its first byte
  std::vector<CObjectVertex*> vertices;  // in record order; shared with other nodes
  std::vector<CObjectNode*> children;    // in record order; a child may sit under several parents
  // Number of times this node was linked as a child of another node (every link counts, so a
  // node listed twice by one parent counts twice). 0 for nodes nothing refers to, such as the root.
  int refCount = 0;
  std::int32_t mode = -1;
  std::int32_t textureIndex = -1;
  bool underSecondKindBranch = false;
  bool hasSectionInfo = false;
  CObjectNode* sectionInfo = nullptr;  // T2: a code-16 value list; BLV2: a code-17 record
  std::int32_t externalNumber = 0;     // T2: number of an external object's root (0 = none)

  // Field readers bounded to `record`: 0 for a field outside it. T2 fields are addressed by
  // their byte offset (+5, +9, ...), BLV2 fields by their word number (w1, w2, ...).
  std::uint32_t U32At(std::size_t byteOffset) const { return U32Or(record, byteOffset); }
  std::int32_t I32At(std::size_t byteOffset) const { return I32Or(record, byteOffset); }
  std::uint32_t Word(std::size_t index) const { return U32At(4 * index); }
  CObjectNode* FirstChild() const { return children.empty() ? nullptr : children.front(); }
};

// A name of a texture, sprite or object table; compared without regard to case.
struct NameEntry {
  std::string name;
};
using NameTable = std::vector<NameEntry>;

// The process-wide counter of external objects (T2 code 19): starts at 1, never reset by a run.
// It is the programs' own behaviour that numbers go on across objects and conversions.
std::int32_t TakeExternalNumber();
std::int32_t PeekExternalNumber();
// Back to the first number (for tests that stand for a new program start).
void ResetExternalNumber();
// How Prepare numbers the external objects it finds. Take: from the counter, in the order they
// are read (the run's own thread, in the member's turn). Defer: the counter is left alone and the
// object only notes that it wants numbers (externalNumbersWanted), each external getting the
// stand-in 1; a worker reading ahead of the run cannot know which numbers the objects before it
// take, so such an object is read again by the run in its turn.
enum class ExternalNumbers { Take, Defer };
// The file name stem of an external object: its number with eight digits ("00000007").
std::string ExternalObjectName(std::int32_t number);

// What the two programs' object readers do differently, one field each.
struct ObjectRules {
  bool recognisesVersion4;     // a "4OD3" file is recognised as version 4 (else read as BLV2)
  bool walksT2SectionChain;    // T2 sections found by their tags (else vertices fixed at offset 12)
  bool listsBlv2Names;         // BLV2 names copied into the name tables (else read in place)
  bool refusesForeignRecords;  // a T2 record with a non-zero second word ends the walk (else noted)
  bool notesUnknownCodes;      // an unknown record code is shown as a message too
  bool derivesT2Attributes;    // T2 section attributes derived from the value lists
  bool knowsNewerT2Codes;      // the T2 codes of the later game versions have a size
  bool flatPolygonPairs;       // a mode-2 (flat) polygon still reads its texture pairs
  bool anyValueListIsSection;  // any value list describes a track section (else only 4 values)
  bool materialModeToPolygon;  // a kind-5 material gives its polygons its mode plus one
  static const ObjectRules kForward;
  static const ObjectRules kReverse;
  static const ObjectRules& For(Flavour f);
};
inline constexpr ObjectRules ObjectRules::kForward{.recognisesVersion4 = true,
                                                   .walksT2SectionChain = true,
                                                   .listsBlv2Names = true,
                                                   .refusesForeignRecords = true,
                                                   .notesUnknownCodes = false,
                                                   .derivesT2Attributes = true,
                                                   .knowsNewerT2Codes = true,
                                                   .flatPolygonPairs = false,
                                                   .anyValueListIsSection = false,
                                                   .materialModeToPolygon = false};
inline constexpr ObjectRules ObjectRules::kReverse{.recognisesVersion4 = false,
                                                   .walksT2SectionChain = false,
                                                   .listsBlv2Names = false,
                                                   .refusesForeignRecords = false,
                                                   .notesUnknownCodes = true,
                                                   .derivesT2Attributes = false,
                                                   .knowsNewerT2Codes = false,
                                                   .flatPolygonPairs = true,
                                                   .anyValueListIsSection = true,
                                                   .materialModeToPolygon = true};
inline const ObjectRules& ObjectRules::For(Flavour f) { return f == Flavour::Forward ? kForward : kReverse; }

class CObjectFile {
 public:
  // No file name of either game comes near this; a longer run of bytes is damage, and cutting it
  // keeps a block of overlapping names from costing its length once per record.
  static constexpr std::size_t kMaxNameLength = 255;

  explicit CObjectFile(Flavour flavour = Flavour::Forward);
  explicit CObjectFile(const ObjectRules& rules);
  CObjectFile(const CObjectFile&) = delete;
  CObjectFile& operator=(const CObjectFile&) = delete;

  // Keeps the bytes (the caller keeps them alive), the lower-cased name and what the object may
  // read of the run (may be nullptr), and reads the header, the vertex table and the name tables.
  ObjectHeader ReadHeader(Bytes bytes, std::string_view name, const IObjectSources* sources);
  // Builds the node graph, the attributes and the section information. False when there is no
  // record stream to walk (no bytes, a version-4 file, or a header that was unreadable).
  bool Prepare(ExternalNumbers numbers = ExternalNumbers::Take);
  // The span of the track geometry, given before Prepare() so the section distances end with it
  // (the writers read it too); none leaves trackSpan unchanged.
  void SetTrackGeometry(std::optional<std::int32_t> span);

  // Position of the name in the table (without regard to case), appended when absent.
  std::int32_t FindOrAddName(NameTable& table, std::string_view name);
  // Position of the name in the table, or -1.
  static std::int32_t FindName(const NameTable& table, std::string_view name);
  // The zero-terminated name at a byte offset of the T2 string block; empty when the offset is
  // outside the block or the file has none. A name running to the block's end stops there, and
  // one longer than kMaxNameLength is cut to it.
  std::string StringAt(std::uint32_t offset) const;
  // BLV2 name `index` of one of the three lists (0 textures, 1 sprites, 2 objects) as stored in
  // the file (up to 8 characters); works in both flavours. Empty outside the list.
  std::string Blv2Name(int list, std::size_t index) const;

  // Number of node ids given out: every node's id is below it.
  std::size_t NodeSlots() const { return nextNodeId_; }

  const ObjectRules& rules() const { return rules_; }

  // --- read from the file -------------------------------------------------------------------
  ObjectLayout layout = ObjectLayout::None;
  Bytes image;        // the whole file, owned by the caller
  std::string name;   // the entry name, lower case
  ByteBuffer header;  // first 20 (BLV2) or 24 (T2) bytes, fewer when the file is shorter
  Bytes stringBlock;  // T2: the STRN content (empty when there is none)
  bool hasStringBlock = false;
  std::size_t streamStart = 0;  // image offset of the BLV2 data block or the T2 PRIM content
  // The record stream, bounded to the bytes present: T2 from the PRIM content up to the header's
  // end position (file offset 8 value + 12); BLV2 the data block, cut to the file.
  Bytes stream;
  std::uint32_t nameCounts[3] = {0, 0, 0};  // BLV2 nA, nB, nC as stored
  Bytes nameBlock;                          // BLV2: the 8 x (nA + nB + nC) name bytes
  std::size_t tableVertexCount = 0;         // T2: PREP entries; vertex indices are checked against it

  // --- the model ----------------------------------------------------------------------------
  std::deque<CObjectVertex> vertices;  // in order of creation; stable addresses
  std::vector<CObjectNode*> nodes;     // record nodes in parse order
  std::unordered_map<std::uint32_t, CObjectNode*> nodeByOffset;
  std::unordered_map<std::uint32_t, CObjectVertex*> vertexByOffset;  // BLV2
  NameTable textureNames, spriteNames, objectNames;
  std::vector<CObjectNode*> externals;         // T2: roots of external objects, numbered
  std::vector<std::int32_t> sectionDistances;  // section start distances, then trackSpan
  // The last record node parsed. nullptr when no node was built (no records, a version-4 or an
  // unreadable file): the writers then skip the object and write no file.
  CObjectNode* root = nullptr;
  CObjectNode* placeholder = nullptr;  // stands for a T2 list entry of -1; code 0, not in `nodes`
  bool sectioned = false;
  std::int32_t trackSpan = 0;
  // Why the reader stopped early or left something out, stamped with the member's name (for the
  // driver's refusals and verbose runs). At most kMaxDamageNotes notes, the last saying that more
  // were left out.
  static constexpr std::size_t kMaxDamageNotes = CDiagnostics::kReaderLimit;
  CDiagnostics diagnostics{kMaxDamageNotes};

  // What the object reads of the run it is read and written in (ReadHeader's); may be nullptr.
  const IObjectSources* sources = nullptr;
  // What the reader tells the user, in the order it said it (the run shows it in the member's turn).
  std::vector<std::string> messages;
  // Prepare met external objects while their numbers were deferred.
  bool externalNumbersWanted = false;

  // --- used by the record readers (object_records) -------------------------------------------
  CObjectNode& CreateNode(std::uint32_t sourceOffset, Bytes record);
  CObjectVertex& CreateVertex();
  void Register(CObjectNode& node);  // nodeByOffset, nodes, root
  // The number of an external object just found, as Prepare was told to give it.
  std::int32_t NumberExternal();
  void Notify(const std::string& text);
  void NoteDamage(std::string what);
  // The BLV2 words from `offset` up to, not including, the next record start (a raw block).
  Bytes RawBlockAt(std::size_t offset);

 private:
  ObjectHeader ReadBlv2Header();
  ObjectHeader ReadT2Header();
  ObjectHeader ReadT2HeaderFixed();
  void SetT2Stream(std::size_t start);
  void ReadT2Vertices(Bytes content);
  void WalkT2Stream();
  void ScanBlv2Stream();
  void DeriveT2Attributes();
  bool DeriveFrom(CObjectNode& start);
  void CollectBlv2Sections();

  ObjectRules rules_;
  ExternalNumbers externalNumbers_ = ExternalNumbers::Take;
  ObjectHeader headerResult_ = ObjectHeader::Unreadable;
  std::deque<CObjectNode> nodeStore_;  // owns every node and the placeholder (id 0)
  std::uint32_t nextNodeId_ = 1;       // the id of the next node made: its position in nodeStore_
  // Per alignment of an offset (0..3) and word position: where the raw block starting there ends.
  std::vector<std::uint32_t> rawBlockEnds_[4];
  std::uint64_t deriveVisits_ = 0;
  // FindOrAddName's index per table: lower-cased name -> first position, over the first
  // `indexed` entries. Tables only grow: entries appended directly are indexed on the next call,
  // and a table that became shorter is indexed afresh.
  struct NameIndex {
    std::unordered_map<std::string, std::int32_t> positions;
    std::size_t indexed = 0;
  };
  std::unordered_map<const NameTable*, NameIndex> nameIndex_;
};

}  // namespace tc
