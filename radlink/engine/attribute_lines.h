// Turning attribute lines ("name operator value") into attributes of a Radius
// handle's request packet, by name through the handle's dictionary.
#pragma once

#include <cstdint>

#include "core/results.h"

struct RadiusHandle;

namespace radlink {

// kOk added; kBadArgument when an argument is absent or the value does not
// parse (after "RC_PARAMETER_ERR %s %s !!! \n"), or when the handle has no
// request packet.
Result AddAttrFromText(RadiusHandle* handle, const char* name, const char* valueText);

// 0 when every line was added, -1 at the first problem (reported into errText).
int32_t AddAttributeLines(RadiusHandle* handle, const char* text, char* errText);

}  // namespace radlink
