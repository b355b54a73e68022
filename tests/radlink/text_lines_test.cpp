/*
 * Tests radlink's text reading helpers: ReadLine splitting text into lines, NextToken reading one
 * name, word or value in each TokenMode, the token length limit, and ParseDecimal and ParseHex.
 * Each test wraps a string in a TextCursor, a view plus a read position that every call moves
 * forward.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_lines.h"

using namespace radlink;

namespace {

// Collects each line ReadLine yields until it returns false; the cursor views text, so text must
// outlive it.
std::vector<std::string> Lines(const std::string& text) {
  TextCursor cursor{std::string_view(text)};
  std::vector<std::string> lines;
  std::string line;
  while (ReadLine(&line, &cursor)) lines.push_back(line);
  return lines;
}

// Only a carriage return right before a line feed is dropped, so "a\r\r\n" keeps one; a last line
// without a line feed still counts, and empty text gives no lines.
TEST(ReadLine, SplitsAtLineFeedsAndDropsOneCarriageReturn) {
  EXPECT_EQ(Lines("a\nb\r\n\nlast"), (std::vector<std::string>{"a", "b", "", "last"}));
  EXPECT_EQ(Lines("a\r\r\n"), (std::vector<std::string>{"a\r"}));
  EXPECT_EQ(Lines("tail\r"), (std::vector<std::string>{"tail\r"}));  // no line feed: kept
  EXPECT_EQ(Lines(""), (std::vector<std::string>{}));
}

struct TokenCase {
  const char* line;
  TokenMode mode;
  Result result;
  const char* token;
};

// kName stops before '=' while kWord takes it; blank input gives kNone; kValue trims trailing
// blanks but keeps '#', quotes keep blanks, and quoted and bare pieces join: "'it''s'  x  " gives
// "its  x".
TEST(NextToken, ModesAndQuotes) {
  const TokenCase cases[] = {
      {"User-Name = guest", TokenMode::kName, Result::kOk, "User-Name"},
      {"User-Name= guest", TokenMode::kName, Result::kOk, "User-Name"},
      {"User-Name= guest", TokenMode::kWord, Result::kOk, "User-Name="},
      {"   \t", TokenMode::kWord, Result::kNone, ""},
      {"  \r\n", TokenMode::kName, Result::kNone, ""},
      {"text # note  ", TokenMode::kValue, Result::kOk, "text # note"},
      {"\"two blanks  \"", TokenMode::kValue, Result::kOk, "two blanks  "},
      {"two blanks  ", TokenMode::kValue, Result::kOk, "two blanks"},
      {"'it''s'  x  ", TokenMode::kValue, Result::kOk, "its  x"},
      {"=guest", TokenMode::kName, Result::kOk, ""},  // a name may be empty
  };
  for (const TokenCase& c : cases) {
    TextCursor cursor{std::string_view(c.line)};
    // Starts as "junk" so each case proves the call overwrites the output, clearing it on kNone.
    std::string out = "junk";
    EXPECT_EQ(NextToken(&out, &cursor, c.mode), c.result) << c.line;
    EXPECT_EQ(out, c.token) << c.line;
  }
  std::string out;
  // A null output or cursor, or a cursor with no text, is refused as kBadArgument.
  EXPECT_EQ(NextToken(nullptr, nullptr, TokenMode::kWord), Result::kBadArgument);
  TextCursor absent;
  EXPECT_EQ(NextToken(&out, &absent, TokenMode::kWord), Result::kBadArgument);
}

// 511 characters still fit; at 512 the call fails with kTooLong and leaves the cursor at 0.
TEST(NextToken, OverlongTokensAreRefused) {
  const std::string fits(511, 'x');
  const std::string tooLong(512, 'x');
  std::string out;
  TextCursor a{std::string_view(fits)};
  EXPECT_EQ(NextToken(&out, &a, TokenMode::kName), Result::kOk);
  TextCursor b{std::string_view(tooLong)};
  EXPECT_EQ(NextToken(&out, &b, TokenMode::kValue), Result::kTooLong);
  EXPECT_EQ(b.pos, 0u);
}

// Leading blanks and a sign are read, parsing stops at the first non-digit, no digits give 0, and
// overflow clamps to the int32 limits.
TEST(ParseDecimal, ReadsLikeAtoi) {
  const std::pair<const char*, int32_t> cases[] = {{"42", 42},
                                                   {"  -7", -7},
                                                   {"+3", 3},
                                                   {"12abc", 12},
                                                   {"abc", 0},
                                                   {"", 0},
                                                   {"99999999999", INT32_MAX},
                                                   {"-99999999999", INT32_MIN}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseDecimal(text), value) << text;
  bool digits = true;
  // The optional flag reports whether any digit was seen: "-" alone has none.
  ParseDecimal("-", &digits);
  EXPECT_FALSE(digits);
  // The 0x prefix is accepted in either case: 0x1A gives 26.
  EXPECT_EQ(ParseHex("0x1A"), 26u);
  EXPECT_EQ(ParseHex("0Xff"), 255u);
}

}  // namespace
