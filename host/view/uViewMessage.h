// An answer of the preview as an HTTP message: its status and headers, the
// range asked of it, and the body it writes (a view of the answer's bytes,
// never a copy). Whether it ends the connection is the session's to say.
#pragma once

#include "view/uViewAsio.h"
#include "view/uViewRange.h"
#include "view/uViewRoutes.h"

using TAnswerMessage = http::response<http::span_body<const char>>;

// Made's status, type, the headers every answer carries and its own; a 200
// cut to the range asked (206, or 416 with no body for a range outside it);
// no body for a 416 or a HEAD, but the length it would have.
TAnswerMessage AnswerMessage(const TViewAnswer& Made, const TRangeAsked& Range, bool Head);
