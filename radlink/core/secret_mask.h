// Keeps secrets out of everything the library shows: the messages copied
// into a caller's buffer and the diagnostic output alike. One rule, applied
// to every caller, file or network text before it is shown:
//
//   A line (ended by a line feed or a carriage return) that mentions a
//   password attribute or a SECRET key shows everything up to that mention
//   and the separators after it (blanks, tabs, "=", ":" and one closing
//   quote); the rest of the line becomes "********".
//
// A password attribute is attribute type 2 by any name: "User-Password",
// every name the dictionary in use gives type 2, or the number 2 as the
// line's first word. Mentions are found anywhere in the line, in any letter
// case, also inside a longer word: however badly formed a line is, and
// whether or not it is a key line at all, its secret is not shown.
#pragma once

#include <string>
#include <string_view>

#include "core/dictionary.h"

namespace radlink {

constexpr const char* kMaskedValue = "********";

// text with the rule applied to each of its lines; line ends kept. dict is
// the dictionary in use (may be null: the standard name and the number are
// known without one).
std::string MaskSecrets(std::string_view text, const Dictionary* dict = nullptr);

// True when name mentions a password attribute or a SECRET key.
bool NamesSecret(std::string_view name, const Dictionary* dict = nullptr);

// The value text to show beside attribute name: the mask when the name
// names a secret, else the value with the rule applied.
std::string ShownValue(std::string_view name, std::string_view value,
                       const Dictionary* dict = nullptr);

}  // namespace radlink
