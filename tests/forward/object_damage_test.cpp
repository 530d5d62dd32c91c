// Damaged objects: every sample object cut short and with single bytes changed goes through the
// reader and the writers without a crash, and whatever file is written is a whole BLV2 file.
#include <gtest/gtest.h>

#include "convert/converter_base.h"
#include "forward/object_translation.h"
#include "platform/text.h"
#include "samples/sample_writer.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

// Converts one damaged buffer and checks only what comes out. Having no file of that name is an
// accepted outcome; a file that was made must parse as complete BLV2, and HasObjectToWrite must
// agree that there was something to write. The ASSERT leaves only this helper, so the caller's
// loops go on to the next damage.
void WriteDamaged(CConverterBase& converter, const std::string& name, ByteBuffer bytes) {
  test::LoadedObject loaded(std::move(bytes), Flavour::Forward, &converter, name);
  loaded.object.SetTrackGeometry(0x321234);
  const CObjectOutput out = WriteTranslated(loaded.object, name);
  const ObjectResult::File* made = out.result.FileNamed(name);
  if (!made) return;
  EXPECT_TRUE(HasObjectToWrite(loaded.object)) << name;
  const test::Blv2File file = test::ParseBlv2File(made->bytes);
  ASSERT_TRUE(file.ok) << name << " of " << loaded.bytes.size() << " bytes";
}

TEST(DamagedObjects, CutAndChangedObjectsNeverBreakTheWriters) {
  test::RecordingNotifier notifier;
  CConverterBase converter(Flavour::Forward, {&notifier, nullptr, nullptr});
  converter.trackName = "brambel";
  int objects = 0;
  for (const SampleFile& member : MakeSampleT2().members) {
    if (!Contains(ToLower(member.name), ".3do")) continue;
    ++objects;
    const std::string name = ToLower(member.name);
    // Starts with an empty buffer and stops short of the full length, so the undamaged object is
    // not among the cuts.
    for (std::size_t length = 0; length < member.bytes.size(); length += 3)
      WriteDamaged(converter, name, ByteBuffer(member.bytes.begin(), member.bytes.begin() + length));
    for (std::size_t at = 0; at < member.bytes.size(); ++at) {
      for (std::uint8_t value : {0x00, 0x80, 0xFF}) {
        ByteBuffer changed = member.bytes;
        // A byte that already holds the value would leave the object undamaged.
        if (changed[at] == value) continue;
        changed[at] = value;
        WriteDamaged(converter, name, std::move(changed));
      }
    }
  }
  // Guards against a name filter that matches too little, which would let the loops pass without
  // testing anything.
  EXPECT_GE(objects, 7);
  // The notifier is shared by all runs, so one message from any damaged object fails here.
  EXPECT_TRUE(notifier.messages.empty());
}

}  // namespace
}  // namespace tc
