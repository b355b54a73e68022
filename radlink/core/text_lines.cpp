/*
 * Splits text held in memory into lines, and a line into a key, tokens or words, and reads decimal
 * and hexadecimal numbers from text. A TextCursor holds the text and a position. ReadLine moves
 * one cursor from line to line, and SkipBlanks, NextToken and NextWord move a second cursor over
 * the copied line. LineKey and TrimSpaces work on a view without any cursor.
 */
#include "core/text_lines.h"

namespace radlink {

// These are the six characters of the C locale's isspace, compared directly so that no locale
// setting changes the answer.
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

namespace {
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// For "  User-Name = x" the key runs from 2 to 11. A blank line gives start == end == its size,
// and a comment line keeps its "#" as the key.
KeySpan LineKey(std::string_view line) {
  KeySpan key;
  std::size_t pos = 0;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  key.start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '=' &&
         !IsLineEnd(line[pos]))
    ++pos;
  key.end = pos;
  return key;
}

std::string TrimSpaces(std::string_view text) {
  // Only spaces are cut, e.g. "  ab\t " becomes "ab\t", and a text of nothing but spaces gives an
  // empty string.
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string();
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(start, end - start + 1));
}

bool ReadLine(std::string* out, TextCursor* cursor) {
  out->clear();
  if (cursor->AtEnd()) return false;
  const std::string_view rest = cursor->text.substr(cursor->pos);
  const std::size_t feed = rest.find('\n');
  if (feed == std::string_view::npos) {
    out->assign(rest);
    cursor->pos = cursor->text.size();
    return true;
  }
  std::size_t length = feed;
  // Only one carriage return is dropped: "a\r\r\n" gives "a\r".
  if (length > 0 && rest[length - 1] == '\r') --length;
  out->assign(rest.substr(0, length));
  // For "ab\r\ncd" the first call gives "ab" and pos 4, and the second gives "cd" and pos 6.
  cursor->pos += feed + 1;
  return true;
}

void SkipBlanks(TextCursor* cursor) {
  while (!cursor->AtEnd() && (cursor->Peek() == ' ' || cursor->Peek() == '\t')) ++cursor->pos;
}

Result NextToken(std::string* out, TextCursor* cursor, TokenMode mode) {
  if (out == nullptr || cursor == nullptr || cursor->text.data() == nullptr)
    return Result::kBadArgument;
  out->clear();
  std::size_t pos = cursor->pos;
  const std::string_view text = cursor->text;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos >= text.size() || IsLineEnd(text[pos])) return Result::kNone;

  // The token is built in out, which keeps its room from call to call.
  if (mode == TokenMode::kValue) {
    std::size_t keep = 0;  // characters before the last removed quote are never cut
    std::size_t run = pos;
    // Each quote ends a run: the run before it is appended and the next run starts after it. For
    // the text "ab  " followed by a blank, out becomes ab and three blanks with keep 4, and the
    // trim leaves ab and two blanks.
    for (; pos < text.size() && !IsLineEnd(text[pos]); ++pos) {
      const char c = text[pos];
      if (c == '"' || c == '\'') {
        out->append(text, run, pos - run);
        keep = out->size();
        run = pos + 1;
      }
    }
    out->append(text, run, pos - run);
    std::size_t end = out->size();
    while (end > keep && ((*out)[end - 1] == ' ' || (*out)[end - 1] == '\t')) --end;
    out->resize(end);
  } else {
    const std::size_t start = pos;
    for (; pos < text.size(); ++pos) {
      const char c = text[pos];
      if (c == ' ' || c == '\t' || IsLineEnd(c)) break;
      // As kName, "User-Name=bob" gives "User-Name" and leaves the cursor on "="; as kWord the
      // same text is one token.
      if (mode == TokenMode::kName && c == '=') break;
    }
    out->assign(text, start, pos - start);
  }
  if (out->size() > kMaxToken) {
    out->clear();
    return Result::kTooLong;
  }
  cursor->pos = pos;
  return Result::kOk;
}

std::string_view NextWord(TextCursor* cursor) {
  while (!cursor->AtEnd() && IsWhiteSpace(cursor->Peek())) ++cursor->pos;
  const std::size_t start = cursor->pos;
  while (!cursor->AtEnd() && !IsWhiteSpace(cursor->Peek())) ++cursor->pos;
  return cursor->text.substr(start, cursor->pos - start);
}

int32_t ParseDecimal(std::string_view text, bool* hasDigits) {
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    // Once value reaches 2^40, further digits are still consumed but no longer added, so the int64
    // cannot overflow. The result then clamps, e.g. "-99999999999" gives INT32_MIN.
    if (value < (int64_t{1} << 40)) value = value * 10 + (text[i] - '0');
  }
  if (hasDigits) *hasDigits = digits;
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

uint32_t ParseHex(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = LowerAscii(text[i]);
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      break;
    value = value * 16 + static_cast<uint64_t>(digit);
    // Saturating after each digit keeps the 64-bit value from overflowing, so "1FFFFFFFF" gives
    // 0xFFFFFFFF.
    if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace radlink
