// The sample track's 3D objects: sectioned track objects (ordinary and extended section sets, and
// one already in the BLV2 layout), a horizon too large for Belvane, scenery that uses every T2
// record code, an object with two external objects, a version-4 object, a ".3dr" member and the
// track geometry.
#include <string>
#include <vector>

#include "platform/text.h"
#include "samples/builders/object_model_builder.h"
#include "samples/sample_track.h"

namespace tc {

namespace {

using samples::CBlv2ObjectBuilder;
using samples::CT2ObjectBuilder;

// High 16 bits 50: the racing lines get 52 records; the lookup tables 13 entries.
constexpr std::int32_t kTrackSpan = (50 << 16) | 0x1234;
const std::vector<std::int32_t> kSectionStarts = {0, 0x80000, 0x100000, 0x1C0000, 0x280000};

// A strip of road: four vertices, a textured quadrilateral under an asphalt material.
int RoadPiece(CT2ObjectBuilder& b, std::int32_t start) {
  const int v0 = b.Vertex(-6000, 0, start), v1 = b.Vertex(6000, 0, start);
  const int v2 = b.Vertex(6000, 0, start + 0x40000), v3 = b.Vertex(-6000, 0, start + 0x40000);
  const int road = b.Polygon(1, 0x404040, {v0, v1, v2, v3}, {{0, 0}, {63, 0}, {63, 63}, {0, 63}});
  return b.Material(road, 1, "asphalt");
}

// Section lists: each a value list (start, three values carried over) and its road.
std::vector<int> Sections(CT2ObjectBuilder& b, const std::vector<std::int32_t>& starts) {
  std::vector<int> sections;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int values = b.ValueList({starts[i], static_cast<std::int32_t>(i), 1, 2});
    const int road = RoadPiece(b, starts[i]);
    // A one-child branch in a track object passes its child straight on.
    const int verge = b.Branch(6, {1, 2, 3, 4, 5}, {road});
    sections.push_back(b.List({values, verge}));
  }
  return sections;
}

ByteBuffer TrackObject() {
  CT2ObjectBuilder b;
  b.List(Sections(b, kSectionStarts));
  return b.Build();
}

// The pit lane: an extended section set, whose first value list names the sections by number.
ByteBuffer PitLaneObject() {
  CT2ObjectBuilder b;
  const std::vector<int> sections = Sections(b, {0, 0x40000, 0x80000, 0xC0000});
  const int set = b.ValueList({0, 1, 2, 3, 3, 2});
  b.List({set, sections[0], sections[1], sections[2], sections[3]});
  return b.Build();
}

// A track object converted once before: runs of sections in the BLV2 layout.
ByteBuffer Blv2BridgeObject() {
  CBlv2ObjectBuilder b;
  b.textureNames = {"concrete"};
  const std::uint32_t a = b.Vertex(-3000, 2000, 0, 0, 0), c = b.Vertex(3000, 2000, 0, 63, 0);
  const std::uint32_t d = b.Vertex(3000, 2000, 0x80000, 63, 63), e = b.Vertex(-3000, 2000, 0x80000, 0, 63);
  const std::uint32_t deck = b.TexturedPolygon(1, 0x808080, {a, c, d, e});
  const std::uint32_t material = b.Material(0, 0x808080, deck);
  std::vector<std::uint32_t> lists;
  for (std::uint32_t run = 0; run < 3; ++run)
    for (std::uint32_t start : {0u, 0x100000u, 0x200000u}) {
      lists.push_back(b.List({material}));
      b.SectionInfo(start, run, 0, 0);
    }
  const std::uint32_t all = b.List(lists);
  b.List({all});
  return b.Build();
}

// A horizon drawn far away: its largest x of 2 400 000 is scaled down by 100.
ByteBuffer HorizonObject() {
  CT2ObjectBuilder b;
  std::vector<int> hills;
  for (int i = 0; i < 12; ++i) {
    const std::int32_t x = -2400000 + i * 400000;
    const int lo0 = b.Vertex(x, 0, 2400000), lo1 = b.Vertex(x + 400000, 0, 2400000);
    const int hi = b.Vertex(x + 200000, 150000 + (i % 3) * 40000, 2400000);
    hills.push_back(b.Polygon(0, 0x507050 + i, {lo0, lo1, hi}));
  }
  const int sky = b.Material(b.List(hills), 1, "skyline");
  b.List({sky});
  return b.Build();
}

// Scenery using every record code of the T2 layout.
ByteBuffer SceneryObject() {
  CT2ObjectBuilder b;
  std::vector<int> v;
  for (int i = 0; i < 24; ++i) v.push_back(b.Vertex((i % 6) * 1000, (i / 6) * 1000, i * 250));
  const std::vector<std::pair<std::int16_t, std::int16_t>> uv = {{0, 0}, {31, 0}, {31, 31}};
  const int flat = b.Polygon(0, 12, {v[0], v[1], v[2]});
  const int textured = b.Polygon(1, 0x20A020, {v[3], v[4], v[5]}, uv);
  const int flatWithPairs = b.Polygon(2, 40, {v[6], v[7], v[8]}, uv);
  const int extraWords = b.Polygon(3, 41, {v[9], v[10], v[11]}, uv);
  const int people = b.Polygon(8, 42, {v[12], v[13], v[14]}, uv);
  const int trees = b.Polygon(15, 43, {v[15], v[16], v[17]}, uv);
  const int tree = b.Sprite(v[18], "tree");
  const int bush = b.Sprite(v[19], "bush");
  const int grass = b.Material(textured, 1, "grass");
  const int walls = b.MaterialKind4(extraWords, 2);
  const int crowd = b.Material(people, 5, "people", 8);
  const int forest = b.Material(trees, 5, "trees", 15);
  const int hidden = b.Material(flatWithPairs, 5, "hidden", 14);
  const int small = b.ValueList({5, 6, 7});
  const int group = b.List({flat, grass, -1, small});
  const int four = b.Branch(8, {1, 2, 3, 4, 5}, {flat, tree, bush, group});
  const int counted = b.Counted(flat, {1, 2, 3});
  const int one = b.Branch(6, {10, 20, 30, 40, 50}, {group});
  const int two = b.Branch(7, {11, 21, 31, 41, 51}, {one, walls});
  const int three = b.Branch(9, {12, 22, 32, 42, 52}, {two, crowd, forest});
  const int secondThree = b.Branch(10, {13, 23, 33, 43, 53}, {tree, bush, hidden});
  const int secondTwo = b.Branch(11, {14, 24, 34, 44, 54}, {secondThree, four});
  const int banner = b.ObjectName("banner");
  const int reference = b.ObjectRef({100, 200, 300, 400, 500, 600}, banner);
  const int leaf = b.FourValues(7, 8, 9, 10);
  const int gate = b.Switch(v[20], {{0, three}, {1, secondTwo}});
  const int wire = b.Line(0, 0xFFFF00, 2, v[21], v[22]);
  b.List({gate, counted, reference, leaf, wire});
  return b.Build();
}

// A grandstand built from two external objects, which the writer splits into files of their own.
ByteBuffer GrandstandObject() {
  CT2ObjectBuilder b;
  const int a = b.Vertex(0, 0, 0), c = b.Vertex(8000, 0, 0), d = b.Vertex(8000, 5000, 0), e = b.Vertex(0, 5000, 0);
  const int seats = b.Polygon(0, 30, {a, c, d, e});
  const int roof = b.List({b.Polygon(0, 31, {e, d, a})});
  const int left = b.External({0, 0, 0, 0, 0, 0}, seats);
  const int right = b.External({9000, 0, 0, 0, 0, 0}, roof);
  b.List({left, right, b.Polygon(0, 32, {a, c, e})});
  return b.Build();
}

// The banner the scenery's object reference names.
ByteBuffer BannerObject() {
  CT2ObjectBuilder b;
  const int a = b.Vertex(0, 0, 0), c = b.Vertex(6000, 0, 0), d = b.Vertex(6000, 1500, 0);
  b.List({b.Polygon(0, 33, {a, c, d})});
  return b.Build();
}

ByteBuffer Version4Object() {
  ByteBuffer bytes{'4', 'O', 'D', '3'};
  PutU32(bytes, 0);
  PutU32(bytes, 4);
  PutU32(bytes, 0);
  return bytes;
}

ByteBuffer TrackGeometry() {
  ByteBuffer bytes;
  for (int i = 0; i < 7; ++i) PutI32(bytes, i == 2 ? kTrackSpan : 0x100 * i);
  for (std::int32_t start : kSectionStarts) PutI32(bytes, start);
  return bytes;
}

}  // namespace

void AddT2Objects(SampleTrack& track) {
  const std::string name = ToLower(track.folderName);
  track.members.push_back({name + ".3do", TrackObject()});
  track.members.push_back({name + "p.3do", PitLaneObject()});
  track.members.push_back({name + "b.3do", Blv2BridgeObject()});
  track.members.push_back({"Horiz.3DO", HorizonObject()});
  track.members.push_back({"scenery.3do", SceneryObject()});
  track.members.push_back({"stand.3do", GrandstandObject()});
  track.members.push_back({"old.3do", Version4Object()});
  track.members.push_back({name + ".3dr", ByteBuffer{'3', 'D', 'R', 0}});
  track.members.push_back({ToUpper(name) + ".TRK", TrackGeometry()});
  track.members.push_back({"banner.3do", BannerObject()});
}

}  // namespace tc
