/*
 * Masks secret values in attribute text and configuration lines for display. MaskAfterKey finds a
 * line's key with LineKey and asks a predicate whether it is secret. If it is, the blanks, tabs
 * and '=' after the key stay, and the rest of the line becomes kMaskedValue. MaskAttributeText
 * applies the same masking line by line.
 */
#include "engine/secret_mask.h"

#include "core/text_lines.h"

namespace radlink {
namespace {

// Keeps leading blanks and the key (up to a blank, tab or '='); when keyIsSecret
// says so, keeps the separator characters after it and masks the rest.
template <typename IsSecret>
std::string MaskAfterKey(std::string_view line, IsSecret keyIsSecret) {
  const KeySpan key = LineKey(line);
  if (!keyIsSecret(line.substr(key.start, key.end - key.start))) return std::string(line);
  std::size_t pos = key.end;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '=')) ++pos;
  std::size_t end = line.size();
  // A trailing carriage return is kept outside the mask, so CRLF lines keep their ending.
  if (end > pos && line[end - 1] == '\r') --end;
  std::string shown(line.substr(0, pos));
  // A secret key with no value text, such as "User-Password = ", is shown without a mask.
  if (end > pos) shown += kMaskedValue;
  shown.append(line.substr(end));
  return shown;
}

}  // namespace

bool IsPasswordAttribute(std::string_view name) {
  return EqualsIgnoreCase(name, "User-Password");
}

std::string ShownValue(std::string_view name, std::string_view value) {
  return IsPasswordAttribute(name) ? std::string(kMaskedValue) : std::string(value);
}

std::string MaskAttributeLine(std::string_view line) {
  return MaskAfterKey(line, IsPasswordAttribute);
}

std::string MaskAttributeText(std::string_view text) {
  std::string shown;
  std::size_t start = 0;
  // The loop runs while start equals text.size(), so "a\n" yields "a", "\n", then an empty last
  // line.
  while (start <= text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    shown += MaskAttributeLine(text.substr(start, end - start));
    if (feed == std::string_view::npos) break;
    shown += '\n';
    start = feed + 1;
  }
  return shown;
}

std::string MaskConfigLine(std::string_view line) {
  return MaskAfterKey(line, [](std::string_view key) { return EqualsIgnoreCase(key, "SECRET"); });
}

}  // namespace radlink
