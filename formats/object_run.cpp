#include "formats/object_run.h"

namespace tc {

void CDeferredObjectRun::Replay(IObjectRun& run) const {
  for (const Effect& effect : kept_) {
    switch (effect.kind) {
      case Kind::Output:
        run.RegisterOutput(effect.text);
        break;
      case Kind::EntryValue:
        run.SetEntryValue(effect.text, effect.value);
        break;
      case Kind::Message:
        run.ShowMessage(effect.text);
        break;
    }
  }
}

}  // namespace tc
