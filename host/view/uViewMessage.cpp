/*
 * Builds the HTTP response for one preview answer: the headers every answer carries, then the
 * answer's own headers, then a Range cut that applies only to a 200; a 416 from the routes
 * themselves also loses its body and type.
 */
#include "view/uViewMessage.h"

#include <string>

TAnswerMessage AnswerMessage(const TViewAnswer& Made, const TRangeAsked& Range, bool Head) {
  TAnswerMessage A;
  A.version(11);
  A.result(static_cast<unsigned>(Made.Status));
  A.set(http::field::content_type, Made.Type);
  A.set(http::field::cache_control, "no-store");
  A.set("X-Content-Type-Options", "nosniff");
  A.set("Content-Security-Policy", "default-src 'self'; img-src 'self' data:");
  for (const auto& [Name, Value] : Made.Headers) A.set(Name, Value);
  // The message body is a view into *Made.Body, so that string must stay alive until the message
  // has been written.
  const std::string& Body = *Made.Body;
  std::size_t First = 0, Length = Body.size();
  if (Made.Status == 200) {
    // Example: a 1000-byte body asked for bytes=-100 gives First 900 and Last 999, Content-Range
    // "bytes 900-999/1000", and Length 100.
    const TByteRange Part = RangeWithin(Range, Body.size());
    if (Part.Kind == TByteRange::Refused) {
      // No body at all: a refusal of ranges is not a copy of anything.
      A.result(http::status::range_not_satisfiable);
      A.erase(http::field::content_type);
      A.set(http::field::content_range, "bytes */" + std::to_string(Body.size()));
      Length = 0;
    } else if (Part.Kind == TByteRange::One) {
      A.result(http::status::partial_content);
      A.set(http::field::content_range, "bytes " + std::to_string(Part.First) + "-" + std::to_string(Part.Last) +
                                            "/" + std::to_string(Body.size()));
      First = Part.First;
      Length = Part.Last - Part.First + 1;
    }
  } else if (Made.Status == 416) {
    A.erase(http::field::content_type);
    Length = 0;
  }
  A.content_length(Length);  // HEAD: the length the body would have, and no body
  if (!Head) A.body() = {Body.data() + First, Length};
  return A;
}
