// The 3D objects of the sample Belvane track: between them every record code of the BLV2 layout,
// sprites, object references, a scene list, a sectioned track object, and one object that is
// already in the T2 layout; and the track's geometry file.
#include "samples/builders/object_model_builder.h"
#include "samples/sample_blv2.h"

namespace tc {

namespace {

using samples::CBlv2ObjectBuilder;

const std::vector<std::uint32_t> kParameters{1000, 2000, 3000, 4000, 5000};

// A textured quadrilateral of the given size at (x, 0, z).
std::uint32_t Quad(CBlv2ObjectBuilder& b, std::uint32_t flags, std::uint32_t colour, std::int32_t x, std::int32_t z,
                   std::int32_t size) {
  const auto v0 = b.Vertex(x, 0, z, 0, 0), v1 = b.Vertex(x + size, 0, z, 255, 0),
             v2 = b.Vertex(x + size, 0, z + size, 255, 255), v3 = b.Vertex(x, 0, z + size, 0, 255);
  return b.TexturedPolygon(flags, colour, {v0, v1, v2, v3});
}

// Flat and textured polygons under materials, every kind of branch, a leaf, a switch and a
// child table: codes 1, 2, 4 to 13 and 16.
ByteBuffer House() {
  CBlv2ObjectBuilder b;
  b.textureNames = {"asphalt", "grass"};
  const auto v0 = b.Vertex(0, 0, 0), v1 = b.Vertex(4000, 0, 0), v2 = b.Vertex(0, 3000, 0);
  const auto wall = b.FlatPolygon(45, {v0, v1, v2});
  const auto roof = b.Material(0, 0, Quad(b, 32, 50, 0, 0, 4000));
  const auto lawn = b.Material(1, 0, Quad(b, 8, 51, -4000, -4000, 8000));
  const auto leaf = b.FourValues(10, 20, 30, 40);
  const auto one = b.Branch(5, kParameters, {wall});
  const auto two = b.Branch(6, kParameters, {roof, lawn});
  const auto three = b.Branch(7, kParameters, {one, two, leaf});
  const auto second = b.Branch(8, kParameters, {one, two, leaf});
  const auto four = b.Branch(9, kParameters, {one, two, three, second});
  const auto pair = b.Branch(10, kParameters, {four, leaf});
  const auto near = b.Switch(v0, 20000, pair, 80000, leaf);
  const auto table = b.ChildTable(near, {pair});
  b.List({table, pair});
  return b.Build();
}

// An object of sprites only (code 3): left out unless trees are converted.
ByteBuffer Sprites(const std::string& sprite, std::uint32_t size, int count) {
  CBlv2ObjectBuilder b;
  b.spriteNames = {sprite};
  std::vector<std::uint32_t> nodes;
  for (int i = 0; i < count; ++i) nodes.push_back(b.Sprite(b.Vertex(i * 3000, 0, 0), size, 0));
  b.List(nodes);
  return b.Build();
}

ByteBuffer SkyDome(std::int32_t size) {
  CBlv2ObjectBuilder b;
  b.textureNames = {"skyindex"};
  b.Material(0, 0, Quad(b, 32, 10, -size, -size, 2 * size));
  return b.Build();
}

// A list that is the whole object and names other objects: a scene list.
ByteBuffer Scene() {
  CBlv2ObjectBuilder b;
  b.objectNames = {"house", "flag"};
  b.List({static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-2)});
  return b.Build();
}

// The track object: two sections (a list followed by its section record, code 17) with road
// polygons and references to the scenery (code 15), the root list, the list whose second child
// decides where the root list starts, and a closing leaf.
ByteBuffer TrackObject() {
  CBlv2ObjectBuilder b;
  b.textureNames = {"asphalt"};
  b.objectNames = {"house", "tree", "bush", "scene"};
  const auto road1 = b.Material(0, 0, Quad(b, 32, 60, 0, 0, 20000));
  const auto house = b.ObjectRef({5000, 0, 3000, 0, 0, 0}, 0);
  const auto tree = b.ObjectRef({9000, 0, static_cast<std::uint32_t>(-2000), 0, 0, 0}, 1);
  const auto first = b.List({road1, house, tree});
  b.SectionInfo(0, 1, 2, 3);
  const auto road2 = b.Material(0, 0, Quad(b, 32, 60, 0, 20000, 20000));
  const auto bush = b.ObjectRef({3000, 0, 25000, 0, 0, 0}, 2);
  const auto scene = b.ObjectRef({0, 0, 30000, 0, 0, 0}, 3);
  const auto second = b.List({road2, bush, scene});
  b.SectionInfo(20000, 4, 5, 6);
  b.List({first, second});
  b.List({first, second});
  b.FourValues(0, 0, 0, 0);
  return b.Build();
}

// A post already in the T2 layout (its first record is never written again).
ByteBuffer OldPost() {
  samples::CT2ObjectBuilder b;
  const int v0 = b.Vertex(0, 0, 0), v1 = b.Vertex(100, 0, 0), v2 = b.Vertex(100, 2000, 0), v3 = b.Vertex(0, 2000, 0);
  b.FourValues(0, 0, 0, 0);
  const int face = b.Polygon(1, 30, {v0, v1, v2, v3}, {{0, 0}, {64, 0}, {64, 64}, {0, 64}});
  const int painted = b.Material(face, 5, "grass", 2);
  const int top = b.FourValues(123, 456, 789, 12);
  const int list = b.List({painted, top});
  b.Branch(6, {1, 2, 3, 4, 5}, {list});
  return b.Build();
}

ByteBuffer TrackGeometry() {
  ByteBuffer trk;
  PutI32(trk, 655360);  // the track's span
  for (int i = 0; i < 15; ++i) PutI32(trk, i * 4096);
  return trk;
}

}  // namespace

void AddBlv2Objects(SampleTrack& track, const std::string& name) {
  track.members.push_back({name + ".trk", TrackGeometry()});
  track.members.push_back({"house.3do", House()});
  track.members.push_back({"tree.3do", Sprites("tree", 150000, 3)});
  track.members.push_back({"bush.3do", Sprites("bush", 90000, 2)});
  track.members.push_back({"flag.3do", Sprites("flag", 60000, 1)});
  track.members.push_back({"sky.3do", SkyDome(900000)});
  track.members.push_back({"horiz.3do", SkyDome(600000)});
  track.members.push_back({"scene.3do", Scene()});
  track.members.push_back({"oldpost.3do", OldPost()});
  track.members.push_back({name + ".3do", TrackObject()});
}

}  // namespace tc
