// Inside orvexp: the brackets of component list properties, kept by the
// property so that a bracket of a list seen before is one push.
#pragma once

namespace orvexp_detail {

// Pushes the bracket kept for `property` and true, when one is kept and the
// list links have not moved since; false, with nothing pushed, otherwise.
bool PushKeptBracket(const void* property);
// Keeps the bracket on top of the stack for `property`, at the links now.
void KeepTopBracket(const void* property);
// The property goes: its bracket is not kept any longer.
void ForgetBracket(const void* property);

}  // namespace orvexp_detail
