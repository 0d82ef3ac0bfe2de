#include "view/uViewAnswerBytes.h"

#include <utility>

TAnswerBytes::TAnswerBytes(std::size_t Limit, std::function<void()> OnRelease)
    : Limit(Limit), OnRelease(std::move(OnRelease)) {}

std::shared_ptr<const std::string> TAnswerBytes::Hold(std::shared_ptr<const std::string> Body) {
  if (!Body) return Body;
  const std::size_t Size = Body->size();
  Bytes += Size;
  const std::string* Text = Body.get();
  // The original's own deleter (a mesh answer hands its storage back) runs
  // when the last copy of this one goes, then the count drops.
  return std::shared_ptr<const std::string>(Text, [this, Size, Body = std::move(Body)](const std::string*) mutable {
    Body.reset();
    Bytes -= Size;
    OnRelease();
  });
}
