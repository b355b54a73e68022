/*
 * Applies the masking rule to text line by line. SecretWords gathers the fixed words plus every
 * dictionary name with code 2. MentionEnd finds where the earliest mention ends, and MaskLine
 * keeps the text up to there and the separators after it, then replaces the rest with the mask.
 * MaskSecrets splits text at each CR or LF and keeps every line end; NamesSecret and ShownValue
 * reuse MentionEnd for a single name.
 */
#include "core/secret_mask.h"

#include <vector>

#include "core/text_lines.h"

namespace radlink {
namespace {

constexpr int32_t kPasswordType = 2;

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

// The words whose mention hides the rest of a line.
std::vector<std::string_view> SecretWords(const Dictionary* dict) {
  std::vector<std::string_view> words = {"User-Password", "SECRET"};
  if (dict && dict->attrs) {
    for (auto* node = dict->attrs->head(); node; node = node->next) {
      const DictAttr& entry = *node->payload;
      if (entry.code == kPasswordType && !entry.name.empty()) words.push_back(entry.name);
    }
  }
  return words;
}

bool StartsWithIgnoreCase(std::string_view text, std::size_t at, std::string_view word) {
  // The remaining length is checked first, so a word longer than the rest of the line never
  // matches.
  return text.size() - at >= word.size() && EqualsIgnoreCase(text.substr(at, word.size()), word);
}

// Where the earliest mention in line ends, or npos when there is none.
std::size_t MentionEnd(std::string_view line, const std::vector<std::string_view>& words) {
  // The number 2 as the first word (quotes around it allowed).
  std::size_t first = 0;
  // Leading blanks and quotes are skipped, so "2" and 2 are both caught. The 2 must stand alone:
  // "2 x" matches, while "25 x" falls through to the word search.
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t' || IsQuote(line[first])))
    ++first;
  if (first < line.size() && line[first] == '2') {
    const std::size_t after = first + 1;
    if (after == line.size() || line[after] == ' ' || line[after] == '\t' || line[after] == '=' ||
        line[after] == ':' || IsQuote(line[after]))
      return after;
  }
  // The first position with any match wins, taking the longest word found there. For example, "a
  // SECRETKEY=v" ends the mention after SECRET and shows as "a SECRET********".
  for (std::size_t at = 0; at < line.size(); ++at) {
    std::size_t longest = 0;
    for (std::string_view word : words)
      if (word.size() > longest && StartsWithIgnoreCase(line, at, word)) longest = word.size();
    if (longest) return at + longest;
  }
  return std::string_view::npos;
}

std::string MaskLine(std::string_view line, const std::vector<std::string_view>& words) {
  std::size_t pos = MentionEnd(line, words);
  if (pos == std::string_view::npos) return std::string(line);
  // One quote after the mention is kept. For example, "User-Password" = "x" shows as
  // "User-Password" = followed by the mask.
  if (pos < line.size() && IsQuote(line[pos])) ++pos;
  while (pos < line.size() &&
         (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '=' || line[pos] == ':'))
    ++pos;
  // A mention with nothing after its separators is shown unchanged, since there is no value to
  // hide.
  if (pos == line.size()) return std::string(line);
  std::string shown(line.substr(0, pos));
  shown += kMaskedValue;
  return shown;
}

}  // namespace

std::string MaskSecrets(std::string_view text, const Dictionary* dict) {
  const std::vector<std::string_view> words = SecretWords(dict);
  std::string shown;
  shown.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    // CR and LF each end a line, so a CRLF pair yields an empty line between them, which passes
    // through as is.
    const std::size_t end = text.find_first_of("\r\n", start);
    shown += MaskLine(text.substr(start, end == std::string_view::npos ? end : end - start), words);
    if (end == std::string_view::npos) break;
    shown += text[end];
    start = end + 1;
  }
  return shown;
}

bool NamesSecret(std::string_view name, const Dictionary* dict) {
  return MentionEnd(name, SecretWords(dict)) != std::string_view::npos;
}

std::string ShownValue(std::string_view name, std::string_view value, const Dictionary* dict) {
  // A secret name hides the whole value; otherwise the value is masked by the same rule, which
  // catches any line in it that mentions a secret.
  return NamesSecret(name, dict) ? std::string(kMaskedValue) : MaskSecrets(value, dict);
}

}  // namespace radlink
