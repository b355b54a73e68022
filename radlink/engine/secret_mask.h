// Keeps secrets out of messages and diagnostics: the value of a User-Password
// attribute line and of a SECRET configuration line is shown as asterisks.
#pragma once

#include <string>
#include <string_view>

namespace radlink {

constexpr const char* kMaskedValue = "********";

bool IsPasswordAttribute(std::string_view name);
// The value text to show for attribute name.
std::string ShownValue(std::string_view name, std::string_view value);
// An attribute line (name, operator, value) with a password value masked.
std::string MaskAttributeLine(std::string_view line);
// Every line of an attribute text, masked as above; line ends kept.
std::string MaskAttributeText(std::string_view text);
// A configuration key line with a SECRET value masked.
std::string MaskConfigLine(std::string_view line);

}  // namespace radlink
