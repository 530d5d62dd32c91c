/*
 * Checks which palette entry a colour ends up at, using hand-made palettes passed to the matcher
 * as file images. The matcher takes a target and a source palette; in the forward flavour the
 * arrival of the second one first copies source colours into free target entries and then builds
 * the index map, so a colour just added can be mapped to. Nearest-colour queries read the target
 * directly and may be answered from memory, which has to follow every change of the target.
 * Sixteen-colour palettes come from counts, so clearing, counting and building must happen in that
 * order. The reverse flavour goes through the same steps under different rules.
 */
#include "formats/palette_matcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/support/palette_builder.h"
#include "tests/support/platform_recording.h"
#include "tests/support/texture_builder.h"

namespace tc {
namespace {

using test::FilledPalette;
using test::PaletteImage;

// Fills the entries a test does not care about. When many entries are equally near, the lowest
// index in the searched range wins, so an all-white target answers 16 for the Belvane kind.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Colours that differ in their top five bits from each other and from black and white.
Palette DistinctPalette() {
  // Red steps through 32 values and green through 8, in steps of 8, which is one unit in the top
  // five bits. That gives 32 * 8 = 256 different colours; entry 100, for example, is (32, 32,
  // 200).
  Palette p;
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<std::uint8_t>((i % 32) << 3), static_cast<std::uint8_t>(((i / 32) << 3) + 8), 200};
  return p;
}

// A matcher whose target palette is `target` as given (no free entries cleared, no source yet).
CPaletteMatcher WithTarget(const Palette& target, PaletteKind kind, Flavour flavour = Flavour::Forward) {
  // Passing true keeps the entries as given. The check is an EXPECT because gtest's ASSERT macros
  // return without a value and cannot be used in a function that returns one.
  CPaletteMatcher m(flavour);
  EXPECT_TRUE(m.SetTargetPalette(PaletteImage(target), kind, true));
  return m;
}

TEST(PaletteExpand, SixteenBitColoursWidenWithLowBitsSet) {
  struct Case {
    std::uint16_t v;
    Rgb e565, e555;
  };
  // A field that is not zero is shifted up and its freed low bits are set; a zero field stays
  // zero. In RGB565, 0x0800 has red 1, giving 1 * 8 + 7 = 15. Read as a 15-bit colour the same
  // value has red 2, giving 23.
  const Case cases[] = {
      {0x0000, {0, 0, 0}, {0, 0, 0}},
      {0xFFFF, {255, 255, 255}, {255, 255, 255}},
      {0x0800, {15, 0, 0}, {23, 0, 0}},
      {0x0020, {0, 7, 0}, {0, 15, 0}},
      {0x0001, {0, 0, 15}, {0, 0, 15}},
      {0x8000, {135, 0, 0}, {0, 0, 0}},  // bit 15 is red in RGB565, ignored in 15-bit colours
      {0x0400, {0, 131, 0}, {15, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Expand565(c.v), c.e565) << std::hex << c.v;
    EXPECT_EQ(Expand555(c.v), c.e555) << std::hex << c.v;
  }
}

// Exact black gives 0 without a search: entry 0 is light grey here and entry 3 is the real black.
// (1, 2, 3) is searched for, although its top five bits are all zero. Belvane picks (8, 0, 0) at
// 40, one unit away in red, over (16, 16, 16) at 30, two units away in every channel.
TEST(PaletteNearest, BlackIsZeroInBothKindsAndNearBlackSearchesTheKindsRange) {
  Palette target = FilledPalette(kWhite);
  target[0] = {200, 200, 200};
  target[3] = kBlack;
  target[30] = {16, 16, 16};
  target[40] = {8, 0, 0};
  const auto belvane = WithTarget(target, PaletteKind::Belvane);
  const auto tarrock = WithTarget(target, PaletteKind::Tarrock);
  EXPECT_EQ(belvane.NearestTarget(0, 0, 0), 0);
  EXPECT_EQ(tarrock.NearestTarget(0, 0, 0), 0);
  // (1, 2, 3) is not black; index 3 lies outside the Belvane search range 16-239.
  EXPECT_EQ(belvane.NearestTarget(1, 2, 3), 40);
  EXPECT_EQ(tarrock.NearestTarget(1, 2, 3), 3);
}

// 96, 98, 100, 101 and 103 all give 12 when shifted down by three, so the three entries tie. The
// exact match at 60 gains nothing by being exact; 45 wins, and with the range starting at 46 the
// next one, 50, does.
TEST(PaletteNearest, EqualDistancesOnTheTopFiveBitsGoToTheLowerIndex) {
  Palette target = FilledPalette(kWhite);
  target[60] = {100, 100, 100};
  target[50] = {96, 96, 96};
  target[45] = {103, 101, 98};  // equal to the others in the top five bits
  for (PaletteKind kind : {PaletteKind::Belvane, PaletteKind::Tarrock}) {
    const auto m = WithTarget(target, kind);
    EXPECT_EQ(m.NearestTarget(100, 100, 100), 45);
    EXPECT_EQ(m.NearestInRange(100, 100, 100, 46, 256), 50);
  }
}

// The exact red lies only outside the Belvane range, so that kind must settle for the rougher red
// at 100. The Tarrock kind finds red at 1 and not at 0, which is left out of its search although
// it holds the same colour, and it reaches up to 255.
TEST(PaletteNearest, EachKindSearchesOnlyItsRange) {
  const Rgb red{200, 40, 40};
  const Rgb green{10, 200, 10};
  Palette target = FilledPalette(kWhite);
  for (int i = 0; i < 16; ++i) target[i] = red;
  for (int i = 240; i < 255; ++i) target[i] = red;
  target[100] = {150, 60, 60};
  target[255] = green;
  const auto belvane = WithTarget(target, PaletteKind::Belvane);
  const auto tarrock = WithTarget(target, PaletteKind::Tarrock);
  EXPECT_EQ(belvane.NearestTarget(red), 100);
  EXPECT_EQ(tarrock.NearestTarget(red), 1);
  EXPECT_EQ(tarrock.NearestTarget(green), 255);
  const int nearGreen = belvane.NearestTarget(green);
  EXPECT_GE(nearGreen, 16);
  EXPECT_LE(nearGreen, 239);
}

// Each colour is asked for before the target changes, so an answer remembered from the old target
// would show up as a wrong index. Red goes from 16 to 176 when it is added to the first free
// entry, and to 5 when a Tarrock palette replaces the target.
TEST(PaletteNearest, AnAnswerGivenOnceFollowsEveryLaterChangeOfTheTarget) {
  const Rgb red{200, 40, 40}, darkRed{40, 0, 0};
  auto m = WithTarget(FilledPalette(kWhite), PaletteKind::Belvane);
  EXPECT_EQ(m.NearestTarget(red), 16);
  EXPECT_EQ(m.NearestTarget(darkRed), 16);
  m.ClearFreeSlots();  // entries 176-239 become black
  EXPECT_EQ(m.NearestTarget(darkRed), 176);
  ASSERT_TRUE(m.AddTargetColour(red, PaletteKind::Belvane));
  EXPECT_EQ(m.NearestTarget(red), 176);
  // 207 and 200 both shift down to 25, and 47 and 40 to 5, so this question has the same answer as
  // the one before.
  EXPECT_EQ(m.NearestTarget(207, 47, 47), 176);  // the same colour in its top five bits
  Palette other = FilledPalette(kWhite);
  other[5] = red;
  ASSERT_TRUE(m.SetTargetPalette(PaletteImage(other), PaletteKind::Tarrock, true));
  EXPECT_EQ(m.NearestTarget(red), 5);
}

// The conversion's workers write with copies of the run's matcher (a pool of them), which share
// its answers: a copy whose target changes must answer for its own target, and leave the
// original's answers alone.
TEST(PaletteNearest, CopiesShareAnswersUntilTheirTargetChanges) {
  const Rgb red{200, 40, 40};
  auto original = WithTarget(FilledPalette(kWhite), PaletteKind::Belvane);
  CPaletteMatcherPool pool(original);
  std::unique_ptr<CPaletteMatcher> copy = pool.Take();
  EXPECT_EQ(copy->NearestTarget(red), 16);  // asked first through the copy
  EXPECT_EQ(original.NearestTarget(red), 16);
  Palette other = FilledPalette(kWhite);
  other[5] = red;
  // Index 5 is a possible answer only for the copy's new kind. If the copy wrote it into the
  // shared answers, the original would return an index outside its own range.
  ASSERT_TRUE(copy->SetTargetPalette(PaletteImage(other), PaletteKind::Tarrock, true));
  EXPECT_EQ(copy->NearestTarget(red), 5);
  EXPECT_EQ(original.NearestTarget(red), 16);
  // A copy given back is taken again as it was left; a second one is a fresh copy.
  CPaletteMatcher* given = copy.get();
  // Moving empties the unique_ptr, so the raw pointer was taken first to recognise the same
  // matcher when the pool hands it out again.
  pool.Give(std::move(copy));
  std::unique_ptr<CPaletteMatcher> again = pool.Take();
  EXPECT_EQ(again.get(), given);
  // The returned copy is still in use here, so the pool has to make another. That one starts from
  // the original's target and answers 16, not the 5 of the changed copy.
  std::unique_ptr<CPaletteMatcher> fresh = pool.Take();
  EXPECT_NE(fresh.get(), given);
  EXPECT_EQ(fresh->NearestTarget(red), 16);
}

// The upper bound is exclusive: the exact match at 255 is passed over for 70 when the range ends
// at 255. An empty or reversed range gives its lower bound, 80 for (80, 80) and 90 for (90, 20).
TEST(PaletteNearest, InRangeNeverLeavesItsRange) {
  const Rgb q{10, 200, 10};
  Palette target = FilledPalette(kWhite);
  target[0] = kBlack;
  target[255] = q;
  target[70] = {60, 160, 60};
  auto m = WithTarget(target, PaletteKind::Tarrock);
  EXPECT_EQ(m.NearestInRange(q.r, q.g, q.b, 64, 255), 70);
  EXPECT_EQ(m.NearestInRange(q.r, q.g, q.b, 80, 80), 80);
  EXPECT_EQ(m.NearestInRange(q.r, q.g, q.b, 90, 20), 90);
  // No black rule: black too is matched inside the range.
  EXPECT_EQ(m.NearestInRange(0, 0, 0, 64, 255), 70);

  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(target), PaletteKind::Tarrock));
  // Replaces the map built when the source arrived. Even the source's black entry 0, which an
  // ordinary search would send to 0, now has to land between 64 and 254.
  m.MapToRange(64, 255);
  for (int i = 0; i < 256; ++i) {
    EXPECT_GE(m.MapIndex(i), 64) << i;
    EXPECT_LE(m.MapIndex(i), 254) << i;
  }
}

TEST(PaletteMapColour, IndicesGoThroughTheMapAndPackedColoursToTheNearestEntry) {
  Palette target = FilledPalette(kWhite);
  target[20] = kBlack;
  target[21] = {0x12, 0x34, 0x56};
  // One call takes both kinds of value: up to 255 it is an index, above that a packed colour. (0,
  // 1, 0) goes to the black entry 20 and not to 0, because the rule for black wants all three
  // channels to be zero.
  const auto m = WithTarget(target, PaletteKind::Belvane);
  EXPECT_EQ(m.MapColour(5), 5);  // the identity map: no source palette yet
  EXPECT_EQ(m.MapColour(255), 255);
  EXPECT_EQ(m.MapColour(0x000100), 20);  // 256 is the packed colour (0, 1, 0), not an index
  EXPECT_EQ(m.MapColour(0x123456), 21);
  EXPECT_EQ(m.MapColour(0xFF123456), 21);  // only the low 24 bits are a colour
  EXPECT_EQ(m.MapColour(0x1000000), 0);    // black
}

// The free entries are 196-239 and then 8-23, 60 in all. Source colours are offered from 196 to
// 254 first, which is 59, so one place is left for source entry 1. The source colours must all
// differ, since a colour already in the target takes no entry.
TEST(PaletteFill, TarrockLayoutFills196To239ThenWrapsTo8AndStopsAt24) {
  const Palette source = DistinctPalette();
  CPaletteMatcher m;
  ASSERT_TRUE(m.SetTargetPalette(PaletteImage(FilledPalette(kWhite)), PaletteKind::Tarrock, false));
  EXPECT_EQ(m.NextFreeSlot(), 196);
  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock));
  const Palette& t = m.TargetPalette();
  for (int i = 196; i <= 239; ++i) EXPECT_EQ(t[i], source[i]) << i;     // source 196-239
  for (int i = 8; i <= 22; ++i) EXPECT_EQ(t[i], source[i + 232]) << i;  // source 240-254
  EXPECT_EQ(t[23], source[1]);  // then the low source entries, until entry 23 is taken
  EXPECT_EQ(t[24], kWhite);
  EXPECT_EQ(t[7], kWhite);
  // One past the last free entry: the fill is complete and nothing more can be added.
  EXPECT_EQ(m.NextFreeSlot(), 24);
  // The map is built after the fill: a source colour that was added maps to its new entry.
  EXPECT_EQ(m.MapIndex(240), 8);
  EXPECT_EQ(m.MapIndex(1), 23);
}

// There are 64 free entries in one run, without a wrap. The 59 colours from source 196-254 take
// 176-234, and source 1-5 take the last five. Entries below 176 and from 240 on must stay white.
TEST(PaletteFill, BelvaneLayoutFills176To239AndStopsAt240) {
  const Palette source = DistinctPalette();
  CPaletteMatcher m;
  ASSERT_TRUE(m.SetTargetPalette(PaletteImage(FilledPalette(kWhite)), PaletteKind::Belvane, false));
  EXPECT_EQ(m.NextFreeSlot(), 176);
  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock));
  const Palette& t = m.TargetPalette();
  for (int i = 176; i <= 234; ++i) EXPECT_EQ(t[i], source[i + 20]) << i;   // source 196-254
  for (int i = 235; i <= 239; ++i) EXPECT_EQ(t[i], source[i - 234]) << i;  // source 1-5
  EXPECT_EQ(t[240], kWhite);
  for (int i = 0; i < 176; ++i) EXPECT_EQ(t[i], kWhite) << i;
  EXPECT_EQ(m.NextFreeSlot(), 240);
}

// Whether a colour is present is decided within the range its kind searches. Belvane does not look
// below 16, so it adds x at 176 although entry 5 already holds it; Tarrock finds it there and adds
// nothing. The white source colours are present in both cases and use up no entry.
TEST(PaletteFill, AColourAtIndexBelow16CountsAsPresentOnlyForTheTarrockLayout) {
  const Rgb x{40, 80, 120};
  Palette target = FilledPalette(kWhite);
  target[5] = x;
  Palette source = FilledPalette(kWhite);
  source[196] = x;
  struct Case {
    PaletteKind kind;
    int slot;
    bool added;
  };
  for (const Case c : {Case{PaletteKind::Belvane, 176, true}, Case{PaletteKind::Tarrock, 196, false}}) {
    CPaletteMatcher m;
    ASSERT_TRUE(m.SetTargetPalette(PaletteImage(target), c.kind, false));
    ASSERT_TRUE(m.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock));
    EXPECT_EQ(m.TargetPalette()[c.slot] == x, c.added) << static_cast<int>(c.kind);
    EXPECT_EQ(m.NextFreeSlot(), c.slot + (c.added ? 1 : 0));
  }
}

// Keeping the entries leaves no free slot, which NextFreeSlot reports as 256. The source colours
// cannot be added, so source entry 9 maps to 100 because that entry holds its colour.
TEST(PaletteFill, KeptSlotsReceiveNothingAndTheMapIsBuiltByNearestColour) {
  Palette target = DistinctPalette();
  CPaletteMatcher m;
  ASSERT_TRUE(m.SetTargetPalette(PaletteImage(target), PaletteKind::Tarrock, true));
  Palette source = FilledPalette(kWhite);
  source[9] = target[100];
  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock));
  EXPECT_EQ(m.TargetPalette(), target);
  EXPECT_EQ(m.NextFreeSlot(), 256);
  EXPECT_EQ(m.MapIndex(9), 100);
}

// The map needs both palettes, so it stays the identity until the second arrives. Both orders have
// to end with the same map, as callers may load the two files either way round.
TEST(PaletteFill, TheMapIsBuiltWhicheverPaletteComesSecond) {
  Palette target = DistinctPalette();
  Palette source = FilledPalette(kWhite);
  source[9] = target[100];
  source[10] = target[3];
  CPaletteMatcher targetFirst;
  ASSERT_TRUE(targetFirst.SetTargetPalette(PaletteImage(target), PaletteKind::Tarrock, true));
  ASSERT_TRUE(targetFirst.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock));
  CPaletteMatcher sourceFirst;
  ASSERT_TRUE(sourceFirst.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock));
  EXPECT_EQ(sourceFirst.MapIndex(9), 9);  // identity until the target arrives
  ASSERT_TRUE(sourceFirst.SetTargetPalette(PaletteImage(target), PaletteKind::Tarrock, true));
  for (const auto* m : {&targetFirst, &sourceFirst}) {
    EXPECT_EQ(m->MapIndex(9), 100);
    EXPECT_EQ(m->MapIndex(10), 3);
  }
}

TEST(PaletteFixedRange, ForwardTakesEntries24To175FromTheReferenceReverseKeepsThePalette) {
  const Palette reference = DistinctPalette();
  const Palette given = FilledPalette({90, 90, 90});
  for (Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
    CPaletteMatcher m(flavour);
    // Set before the palettes, so the reference is in place when each of them is read.
    m.SetFixedColours(PaletteImage(reference));
    ASSERT_TRUE(m.SetTargetPalette(PaletteImage(given), PaletteKind::Belvane, true));
    ASSERT_TRUE(m.SetSourcePalette(PaletteImage(given), PaletteKind::Belvane));
    const bool forward = flavour == Flavour::Forward;
    for (int i = 0; i < 256; ++i) {
      // Entries 24 and 175 are both inside the range. The rule covers the target and the source
      // alike, as long as the palette is of the Belvane kind.
      const bool fixed = forward && i >= 24 && i <= 175;
      EXPECT_EQ(m.TargetPalette()[i], fixed ? reference[i] : given[i]) << i;
      EXPECT_EQ(m.SourcePalette()[i], fixed ? reference[i] : given[i]) << i;
    }
    // A Tarrock 2 palette keeps its own entries 24-175.
    ASSERT_TRUE(m.SetTargetPalette(PaletteImage(given), PaletteKind::Tarrock, true));
    for (int i = 24; i <= 175; ++i) EXPECT_EQ(m.TargetPalette()[i], given[i]) << i;
  }
}

// In the reverse flavour the map is built when the target arrives, with whatever source is loaded
// by then. A caller who changes the source afterwards keeps the old map until a target is set
// again.
TEST(PaletteReverse, SettingTheSourceNeverBuildsTheMap) {
  const Palette target = DistinctPalette();
  Palette source = FilledPalette(kWhite);
  source[9] = target[100];
  CPaletteMatcher m(Flavour::Reverse);
  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(source), PaletteKind::Belvane));
  EXPECT_EQ(m.MapIndex(9), 9);
  // The load reports failure and builds no map, so index 9 still maps to itself two lines below.
  ASSERT_TRUE(m.LoadTargetPalette(std::nullopt, PaletteKind::Tarrock, true) == false);
  EXPECT_EQ(m.TargetKind(), PaletteKind::Tarrock);  // the kind is stored even without a file
  EXPECT_EQ(m.MapIndex(9), 9);
  ASSERT_TRUE(m.SetTargetPalette(PaletteImage(target), PaletteKind::Tarrock, true));
  EXPECT_EQ(m.MapIndex(9), 100);
  // A later source changes the palette but not the map.
  source[9] = target[3];
  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(source), PaletteKind::Belvane));
  EXPECT_EQ(m.MapIndex(9), 100);
}

TEST(PaletteReverse, TheFillClearsThePerTrackEntriesItself) {
  Palette target = DistinctPalette();
  CPaletteMatcher m(Flavour::Reverse);
  // Every source colour is a fixed entry of the target, so the fill adds nothing.
  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(FilledPalette(target[100])), PaletteKind::Belvane));
  // The target comes second, so this call runs the fill. Passing true does not spare the per-track
  // entries here, as it does in the forward flavour: 8-23 and 196-239 end up black.
  ASSERT_TRUE(m.SetTargetPalette(PaletteImage(target), PaletteKind::Tarrock, true));
  const Palette& t = m.TargetPalette();
  for (int i = 0; i < 256; ++i) {
    const bool perTrack = (i >= 8 && i <= 23) || (i >= 196 && i <= 239);
    EXPECT_EQ(t[i], perTrack ? kBlack : target[i]) << i;
  }
}

// Each rule alone: the forward matcher with that one field flipped does on its point what the
// reverse matcher does, and both programs' matchers differ there.
TEST(PaletteRules, EachFieldFlippedInTheForwardRulesGivesTheReverseBehaviour) {
  const Palette target = DistinctPalette();
  Palette source = FilledPalette(kWhite);
  source[9] = target[100];
  Palette laterSource = source;
  laterSource[9] = target[3];
  // The probe returns an int so that flags, indices and kinds can be compared in the same way. The
  // member pointer lets the loop flip a single rule without knowing which one it is.
  struct Case {
    const char* what;
    bool PaletteRules::*field;
    std::function<int(CPaletteMatcher&)> probe;
  };
  const Case cases[] = {
      {"fixed range", &PaletteRules::fixedRange,
       [&](CPaletteMatcher& m) {
         // The reference is black, so entry 100 keeps the target's colour only where the fixed
         // range is not applied.
         m.SetFixedColours(PaletteImage(FilledPalette(kBlack)));
         m.SetTargetPalette(PaletteImage(target), PaletteKind::Belvane, true);
         return m.TargetPalette()[100] == target[100];
       }},
      {"a later source rebuilds the map", &PaletteRules::sourceBuildsMap,
       [&](CPaletteMatcher& m) {
         // The two sources differ in entry 9. A map rebuilt by the second source gives 3, and one
         // left from the target's arrival gives 100.
         m.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock);
         m.SetTargetPalette(PaletteImage(target), PaletteKind::Tarrock, true);
         m.SetSourcePalette(PaletteImage(laterSource), PaletteKind::Tarrock);
         return static_cast<int>(m.MapIndex(9));
       }},
      {"the fill clears the per-track entries", &PaletteRules::fillClearsSlots,
       [&](CPaletteMatcher& m) {
         // The single source colour is already in the target, so entry 200 can change only by
         // being cleared.
         m.SetSourcePalette(PaletteImage(FilledPalette(target[100])), PaletteKind::Tarrock);
         m.SetTargetPalette(PaletteImage(target), PaletteKind::Tarrock, true);
         return m.TargetPalette()[200] == target[200];
       }},
      {"the kind is kept without a file", &PaletteRules::kindBeforeRead,
       [&](CPaletteMatcher& m) {
         // There is no file to read, so the kind reported shows whether it was stored before the
         // read was tried.
         m.LoadTargetPalette(std::nullopt, PaletteKind::Tarrock, true);
         return static_cast<int>(m.TargetKind());
       }},
      {"the map is built without a source", &PaletteRules::mapsWithoutSource,
       [&](CPaletteMatcher& m) {
         m.BuildMap(false);
         return static_cast<int>(m.MapIndex(9));
       }},
      {"target indices are counted", &PaletteRules::ranksTargetIndices,
       [&](CPaletteMatcher& m) {
         // Five pixels of source index 9 are mapped to target index 42. Reading the usage of 42
         // shows whether they were counted under the target index.
         std::array<std::uint32_t, 256> counts{};
         std::array<std::uint8_t, 256> targetOf{};
         counts[9] = 5;
         targetOf[9] = 42;
         m.CountPixels(counts, targetOf);
         return static_cast<int>(m.IndexUsage(42));
       }},
      {"black keeps 4-bit index 0", &PaletteRules::blackKeepsZero,
       [&](CPaletteMatcher& m) { return static_cast<int>(m.NearestSixteen(kBlack)); }},
  };
  // Each probe gets matchers of its own, since it changes their state. The first check proves that
  // the two flavours differ at this point; without it the second could pass for a rule that has no
  // effect.
  for (const Case& c : cases) {
    PaletteRules flipped = PaletteRules::kForward;
    flipped.*c.field = !(flipped.*c.field);
    CPaletteMatcher forward(PaletteRules::kForward), reverse(PaletteRules::kReverse), changed(flipped);
    const int reverseResult = c.probe(reverse);
    EXPECT_NE(c.probe(forward), reverseResult) << c.what;
    EXPECT_EQ(c.probe(changed), reverseResult) << c.what;
  }
}

TEST(PaletteLoad, AFileThatCannotBeReadChangesNothing) {
  // A palette takes 768 bytes, 256 entries of three, so 700 bytes cannot hold one.
  const ByteBuffer shortFile(700, 1);
  const Palette target = DistinctPalette();
  for (Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
    for (const std::optional<Bytes> file : {std::optional<Bytes>(), std::optional<Bytes>(shortFile)}) {
      CPaletteMatcher m = WithTarget(target, PaletteKind::Belvane, flavour);
      const std::uint8_t mapped = m.MapIndex(7);
      if (file) EXPECT_FALSE(m.SetSourcePalette(*file, PaletteKind::Tarrock));
      // Passing false would clear the free entries if the load went ahead. An unchanged target
      // therefore shows that nothing is touched before the file is known to hold a palette.
      EXPECT_FALSE(m.LoadTargetPalette(file, PaletteKind::Belvane, false));
      EXPECT_FALSE(m.SourceLoaded());
      EXPECT_EQ(m.TargetPalette(), target);
      EXPECT_EQ(m.MapIndex(7), mapped);
    }
  }
}

TEST(PaletteLoad, AFileReadWholeGivesItsLastPalette) {
  const Palette target = DistinctPalette();
  Palette source = FilledPalette(kWhite);
  source[9] = target[100];
  // The 128 bytes in front stand for the rest of a picture file. The palette is taken from the
  // last 768 bytes, so a read from the start would give other colours.
  const ByteBuffer t = PaletteImage(target, ByteBuffer(128, 0x0A));
  CPaletteMatcher m;
  ASSERT_TRUE(m.LoadTargetPalette(Bytes(t), PaletteKind::Tarrock, true));
  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock));
  EXPECT_EQ(m.TargetPalette(), target);
  EXPECT_EQ(m.MapIndex(9), 100);
}

// The 200 bytes in front must come through unchanged. A buffer shorter than 768 bytes is refused
// and left as it was, not written in part.
TEST(PaletteStore, OverwritesOnlyTheLast768BytesOfAFile) {
  const Palette target = DistinctPalette();
  const auto m = WithTarget(target, PaletteKind::Tarrock);
  const ByteBuffer head(200, 0x5A);
  ByteBuffer picture = PaletteImage(FilledPalette(kWhite), head);
  ASSERT_TRUE(m.StoreTargetPalette(picture));
  EXPECT_EQ(picture, PaletteImage(target, head));

  const ByteBuffer tiny(100, 7);
  ByteBuffer small = tiny;
  EXPECT_FALSE(m.StoreTargetPalette(small));
  EXPECT_EQ(small, tiny);
}

// Colour k of the test textures: k + 1 in each field, never black.
std::uint16_t TestColour(int k) { return static_cast<std::uint16_t>((k + 1) * 0x0841); }

// A texture of two rows holding the 4-bit values given.
ByteBuffer FourBitTexture(const std::vector<std::uint8_t>& values) {
  // The width is half the number of values, so the count must be even: eight values make a picture
  // of 4 by 2.
  test::Level4 level;
  level.pixels = test::Level8{static_cast<std::uint32_t>(values.size() / 2), 2, values};
  for (int k = 0; k < 16; ++k) level.colours[k] = TestColour(k);
  return test::BuildFlat4({level});
}

// Value 3 occurs four times, and 1 and 7 twice each, so they go to 176, 177 and 178. Value 7 comes
// first in the picture, yet 1 goes ahead of it because ties are settled by value. The 13 colours
// no pixel uses are not added.
TEST(PaletteAddTextureColours, AddsTheMostUsedValuesFirstEqualCountsInValueOrder) {
  CPaletteMatcher m;
  ASSERT_TRUE(m.SetTargetPalette(PaletteImage(FilledPalette(kWhite)), PaletteKind::Belvane, false));
  ASSERT_TRUE(m.AddTextureColours(FourBitTexture({7, 3, 3, 1, 3, 7, 1, 3})));
  EXPECT_EQ(m.NextFreeSlot(), 179);
  EXPECT_EQ(m.TargetPalette()[176], Expand565(TestColour(3)));
  EXPECT_EQ(m.TargetPalette()[177], Expand565(TestColour(1)));
  EXPECT_EQ(m.TargetPalette()[178], Expand565(TestColour(7)));
}

// Thirteen values are in use, but only the eight most used are added: 15 with 30 pixels, then 0 to
// 6 with 12 down to 6 pixels. They fill 176-183, so the next free entry is 184.
TEST(PaletteAddTextureColours, AddsAtMostEightAndRefusesATruncatedLevel) {
  std::vector<std::uint8_t> values(30, 15);                                      // 15 used most of all
  for (std::uint8_t v = 0; v < 12; ++v) values.insert(values.end(), 12 - v, v);  // value v used 12 - v times
  CPaletteMatcher m;
  ASSERT_TRUE(m.SetTargetPalette(PaletteImage(FilledPalette(kWhite)), PaletteKind::Belvane, false));
  ByteBuffer texture = FourBitTexture(values);
  ASSERT_TRUE(m.AddTextureColours(texture));
  EXPECT_EQ(m.NextFreeSlot(), 184);
  EXPECT_EQ(m.TargetPalette()[176], Expand565(TestColour(15)));
  EXPECT_EQ(m.TargetPalette()[177], Expand565(TestColour(0)));
  EXPECT_EQ(m.TargetPalette()[183], Expand565(TestColour(6)));

  // Losing one byte of the table is enough for a refusal, and so is a buffer of 20 bytes. The free
  // entry stays at 184 afterwards, so a refused texture adds none of its colours.
  texture.resize(texture.size() - 1);  // the colour table is cut
  EXPECT_FALSE(m.AddTextureColours(texture));
  EXPECT_FALSE(m.AddTextureColours(Bytes(texture.data(), 20)));
  EXPECT_EQ(m.NextFreeSlot(), 184);
}

// Counts are 3 for a, 2 each for b and c, and 1 for d. The colours go through 15 bits and are
// widened again, so (128, 64, 0) becomes (135, 71, 0) and 200 becomes 207. Entry 0 is kept for
// black, and ranking starts at 1.
TEST(PaletteSixteen, ForwardRanksCountedColoursAndLeavesTheRemainderBlack) {
  const Rgb a{128, 64, 0}, b{0, 128, 0}, c{0, 0, 128}, d{200, 200, 200};
  Palette source = FilledPalette(kWhite);
  source[1] = a;
  source[2] = b;
  source[3] = c;
  source[4] = d;
  Palette target = FilledPalette(kWhite);
  target[10] = kBlack;
  target[11] = {135, 71, 0};
  target[12] = {0, 135, 135};  // as near to c's entry as to b's
  CPaletteMatcher m = WithTarget(target, PaletteKind::Belvane);
  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock));
  m.ClearStatistics();
  for (int index : {1, 2, 3, 1, 2, 3, 1, 4}) m.CountSourceColour(index);
  m.BuildSixteen();
  const auto& s = m.SixteenPalette();
  EXPECT_EQ(s[0], kBlack);
  EXPECT_EQ(s[1], (Rgb{135, 71, 0}));
  EXPECT_EQ(s[2], (Rgb{0, 0, 135}));  // c and b were counted equally; c is the lower 15-bit colour
  EXPECT_EQ(s[3], (Rgb{0, 135, 0}));
  EXPECT_EQ(s[4], (Rgb{207, 207, 207}));
  for (int k = 5; k < 16; ++k) EXPECT_EQ(s[k], kBlack) << k;
  EXPECT_EQ(m.SixteenIndex(11), 1);
  // (0, 135, 135) is equally far from the blue at 2 and the green at 3, and the lower index wins.
  EXPECT_EQ(m.SixteenIndex(12), 2);
  EXPECT_EQ(m.SixteenIndex(10), 5);  // black is matched among 1-15: the first black remainder
  // (135, 71, 0) packs to 16 << 11 plus 17 << 5, which is 0x8000 + 0x0220.
  EXPECT_EQ(m.SixteenColour(1), 0x8220);
  EXPECT_EQ(m.SixteenColour(4), ((207 & 0xF8) << 8) | ((207 & 0xFC) << 3) | (207 >> 3));
}

// Colour i is counted 20 - i times, from 19 for the first down to 4 for the sixteenth. With entry
// 0 kept for black there is room for fifteen, so the sixteenth drops out and entry k holds colour
// k, its red widened to k * 8 + 7.
TEST(PaletteSixteen, ForwardKeepsOnlyTheFifteenMostCounted) {
  Palette source;
  for (int i = 0; i < 256; ++i) source[i] = {static_cast<std::uint8_t>(i << 3), 8, 8};
  CPaletteMatcher m = WithTarget(FilledPalette(kWhite), PaletteKind::Belvane);
  ASSERT_TRUE(m.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock));
  m.ClearStatistics();
  for (int i = 1; i <= 16; ++i)
    for (int n = 0; n < 20 - i; ++n) m.CountSourceColour(i);
  m.BuildSixteen();
  for (int k = 1; k < 16; ++k) EXPECT_EQ(m.SixteenPalette()[k].r, (k << 3) | 7) << k;
}

// The reverse flavour counts target indices. Index 5 is used most, but (8, 8, 8) is too dark to be
// ranked, while (9, 0, 0) just passes. Indices 6 and 7 tie at three and go in index order,
// although 7 was counted first. The colours are taken over unchanged, without passing through 15
// bits.
TEST(PaletteSixteen, ReverseRanksUsedIndicesSkippingNearBlackColours) {
  Palette target = FilledPalette(kWhite);
  target[5] = {8, 8, 8};
  target[6] = {9, 0, 0};
  target[7] = {50, 50, 50};
  target[8] = {60, 60, 60};
  CPaletteMatcher m = WithTarget(target, PaletteKind::Tarrock, Flavour::Reverse);
  m.ClearStatistics();
  for (int n = 0; n < 10; ++n) m.CountTargetIndex(5);
  for (int n = 0; n < 3; ++n) m.CountTargetIndex(7);
  for (int n = 0; n < 3; ++n) m.CountTargetIndex(6);
  m.CountTargetIndex(8);
  m.BuildSixteen();
  const auto& s = m.SixteenPalette();
  EXPECT_EQ(s[1], target[6]);
  EXPECT_EQ(s[2], target[7]);
  EXPECT_EQ(s[3], target[8]);
  for (int k = 4; k < 16; ++k) EXPECT_EQ(s[k], kBlack) << k;
  EXPECT_EQ(m.NearestSixteen(0, 0, 0), 0);
  // Only exact black gets index 0. (1, 0, 0) is searched for among the other entries and finds the
  // first unused one, which is black, at 4.
  EXPECT_EQ(m.NearestSixteen(1, 0, 0), 4);
  EXPECT_EQ(m.SixteenIndex(7), 2);

  // Clearing covers the sixteen-colour palette as well as the counts, so BuildSixteen has to run
  // again before the palette can be used.
  m.ClearStatistics();
  EXPECT_EQ(m.IndexUsage(5), 0u);
  EXPECT_EQ(m.SixteenPalette()[1], kBlack);
}

}  // namespace
}  // namespace tc
