/*
 * Joins both halves of one object's work; the flag is set after Append, so the object's own
 * remains.
 */
#include "formats/object_run.h"

namespace tc {

ObjectResult ObjectProduced(const CObjectFile& object, ObjectResult written) {
  ObjectResult result;
  for (const std::string& text : object.messages) result.ShowMessage(text);
  result.Append(std::move(written));
  result.wantsExternalNumbers = object.externalNumbersWanted;
  return result;
}

}  // namespace tc
