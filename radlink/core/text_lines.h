// Line-oriented reading of text held in memory and the readers of one line.
// The parsers take their lines through ReadLine (a dictionary text, a server
// section, a request's attribute lines, a template); the dictionary file
// comes a line at a time through fgets. Code that only looks through a text
// without parsing it (does a line name an attribute, masking secrets in a
// message) splits it at line feeds itself and keeps carriage returns. Within
// a line each grammar takes what fits it:
//   LineKey    the key: a dictionary keyword, a template line's attribute
//              name, the key whose value a message masks
//   NextWord   white-space separated words: dictionary definitions,
//              configuration settings
//   NextToken  attribute lines "name op value" (quote characters dropped
//              from the value)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/results.h"

namespace radlink {

// Words and tokens are at most this long; longer ones are refused, never cut.
constexpr std::size_t kMaxToken = 511;

struct TextCursor {
  std::string_view text;
  std::size_t pos = 0;

  explicit TextCursor(std::string_view t = {}) : text(t) {}
  bool AtEnd() const { return pos >= text.size(); }
  char Peek() const { return AtEnd() ? '\0' : text[pos]; }
};

// Copies the next line (without its line feed and one carriage return before
// it) into out and moves behind it. False when the text is used up.
bool ReadLine(std::string* out, TextCursor* cursor);

enum class TokenMode {
  kName,   // up to a blank, tab, line end or '='
  kWord,   // up to a blank, tab or line end
  kValue,  // the rest of the line without quote characters, trailing blanks cut
};

// The next token into out: kOk, kNone (only blanks or the line end remain),
// kTooLong (longer than kMaxToken: refused) or kBadArgument.
Result NextToken(std::string* out, TextCursor* cursor, TokenMode mode);

// Skips blanks and tabs.
void SkipBlanks(TextCursor* cursor);

// The next run of characters other than white space (space, tab, line feed,
// carriage return, vertical tab, form feed); empty when none is left.
std::string_view NextWord(TextCursor* cursor);

// Decimal number as the C library's atoi reads it (leading white space, a
// sign, digits up to the first other character; no digits give 0), clamped
// to the 32-bit range. hasDigits tells whether any digit was read.
int32_t ParseDecimal(std::string_view text, bool* hasDigits = nullptr);
// Hexadecimal the same way, an "0x" prefix allowed.
uint32_t ParseHex(std::string_view text);

// Where the key of a "key = value" line lies: after leading blanks and tabs,
// up to a blank, tab, "=" or line end. end is also where the rest begins.
struct KeySpan {
  std::size_t start = 0;
  std::size_t end = 0;
};
KeySpan LineKey(std::string_view line);

// text without its leading and trailing spaces (tabs and line ends stay).
std::string TrimSpaces(std::string_view text);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool IsWhiteSpace(char c);

}  // namespace radlink
