// The default car set-ups of both programs.
#include <cstring>

#include "resources/generator/design.h"

namespace gen {

namespace {

// Turns two constant tables of integers into the byte records of the default car set-ups.
// ForwardSetup looks a record up by resource id, while ReverseSetup has one fixed record and lays
// its fields out in order. Both append through the little-endian Put16 and Put32, so the result
// does not depend on the byte order of the machine that runs the generator.
struct Setup {
  unsigned id;
  // A row with fewer than 32 numbers still compiles, with zeros filled in at its end, so count the
  // values after editing one.
  int values[32];
};

// t2toblv2's records: 32 signed values each, by resource id.
constexpr Setup kForwardSetups[] = {
    {164, {0,  42, 0,  39, 0,    36,  0,   39,  1500, 1500, 1600,    0, -180, -130, -110, -180,
           50, 25, 25, 50, 1190, 910, 760, 640, 560,  520,  1114116, 4, 4,    775,  0,    930}},
    {165, {0,  42, 0,  39, 0,    36,  0,   39,  4000, 1500, 1600,    0, -180, -130, -110, -180,
           50, 25, 25, 50, 1190, 910, 760, 640, 560,  510,  1114116, 4, 4,    775,  0,    930}},
    {166, {0,  42, 0,  39, 0,    36,  0,   39,  4000, 1500, 1600,    0, -180, -130, -110, -180,
           50, 25, 25, 50, 1190, 910, 760, 640, 560,  510,  1114116, 4, 4,    775,  0,    930}},
    {167, {0,  35, 0,  38, 0,    38,  0,   36,  500, 345, 330,     700, -180, -130, 10, -70,
           65, 65, 70, 85, 1190, 810, 630, 530, 470, 430, 1048580, 6,   6,    775,  0,  930}},
    {168, {2,  35, 1,  38, 0,    38,  0,   36,  4000, 345, 330,     700, -170, -130, 10, -70,
           65, 65, 70, 85, 1190, 810, 630, 530, 470,  430, 1048580, 6,   6,    775,  0,  930}},
    {169, {2,  35, 1,  38, 0,    38,  0,   36,  4000, 350, 350,     700, -170, -130, 10, -70,
           65, 65, 70, 85, 1190, 810, 630, 530, 470,  440, 1048580, 6,   6,    775,  0,  930}},
    {170, {0,  36, 0,  34, 0,    37,  0,   41,  400, 1740, 1100,    1000, -170, -150, -10, -60,
           35, 75, 85, 95, 1190, 920, 790, 670, 600, 550,  1048580, 5,    6,    775,  0,   930}},
    {171, {2,  36, 1,  34, 0,    37,  0,   41,  4000, 1740, 1100,    1000, -170, -150, -10, -60,
           35, 75, 85, 95, 1190, 920, 790, 670, 600,  550,  1048580, 5,    6,    775,  0,   930}},
    {172, {2,  36, 1,  34, 0,    37,  0,   41,  4000, 1740, 1500,    1000, -170, -150, -10, -60,
           35, 75, 85, 95, 1190, 920, 790, 670, 610,  560,  1048580, 5,    6,    775,  0,   930}},
};

// BLV2TOT2's record: two 16-bit values, 31 32-bit values and a 16-byte name field.
constexpr int kReverseValues[31] = {980, 690,  580,  500, 370, 330,  65538, 65537, 50,  51, 50,
                                    49,  -240, -193, -84, -20, 90,   36,    35,    100, 2,  1,
                                    400, 7000, 1500, 5,   12,  2200, 1900,  1700,  25};

}  // namespace

// An id that is not in the table gives an empty result, not an error. The loop does not stop at a
// match, so ids must stay unique: a second row with the same id would append another 128 bytes.
// Negative values go out as two's complement, so -180 becomes 4C FF FF FF.
Bytes ForwardSetup(unsigned id) {
  Bytes out;
  for (const auto& s : kForwardSetups)
    if (s.id == id)
      for (int v : s.values) Put32(out, static_cast<std::uint32_t>(v));
  return out;
}

// The sizes add up as 2 + 2 + 31 × 4 + 16 = 144 bytes.
Bytes ReverseSetup() {
  Bytes out;
  Put16(out, 2);
  Put16(out, 52719);
  for (int v : kReverseValues) Put32(out, static_cast<std::uint32_t>(v));
  // The name field: "Easy" and its terminator; the rest of the field carries no meaning.
  const char name[16] = "Easy";
  // Copies the whole array, not just the text; the initialiser zeroes the bytes after "Easy", so
  // the output is the same on every run.
  out.insert(out.end(), name, name + 16);
  return out;
}

}  // namespace gen
