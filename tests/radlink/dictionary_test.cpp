/*
 * Loads dictionary text and files into a Dictionary and checks lookups of attributes by name, code
 * and vendor, of vendor code sizes, and of named values. Each load runs through Load, which
 * captures what the loader prints, into a Loaded whose destructor frees the dictionary, so
 * whatever a failed load left behind is also released. The loader counts every line it reads,
 * stops at the first bad line with -1 and one message naming the keyword and line, and keeps the
 * lines that came before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/dictionary.h"
#include "support/test_support.h"

using namespace radlink;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

struct Loaded {
  Dictionary dict;
  int32_t result = 0;
  std::string messages;
  ~Loaded() { FreeDictionary(&dict); }
};

void Load(Loaded* loaded, const char* text) {
  CaptureStderr();
  loaded->result = LoadDictionaryText(&loaded->dict, text);
  loaded->messages = GetCapturedStderr();
}

TEST(Dictionary, BlankAndCommentLinesLoadNothingButCount) {
  Loaded d;
  // Blank lines, lines of blanks and comment lines all count toward lineCount, and they leave an
  // attribute chain that exists but is empty.
  Load(&d, "\n   \n# comment\n\t# indented comment\n\n");
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.dict.lineCount, 5);
  ASSERT_TRUE(d.dict.attrs);
  EXPECT_TRUE(d.dict.attrs->empty());
  EXPECT_EQ(d.messages, "");
}

// Keywords, type words and value names ignore case, and a trailing "# remark" is skipped. Vendor
// codes with 0x or 0X are hex, so 0x1A is 26 and 0X1b is 27. The size word STANDARD gives
// nonStandard 0, and custom gives 1.
TEST(Dictionary, KeywordsAndTypeWordsIgnoreCaseAndRemarksAreIgnored) {
  Loaded d;
  Load(&d,
       "attribute User-Name 1 TEXT\n"
       "Attribute Session-Timeout 27 Integer # seconds\n"
       "VendorTypeSize 9 4 STANDARD\n"
       "vendorattr 9 Cisco-AVPair 0x1A text\n"
       "VENDORATTR 9 Other 0X1b integer\n"
       "VENDORATTR 9 Decimal 1A integer\n"
       "VENDORTYPESIZE 10 1 custom\n"
       "value Session-Timeout Long 3600\n");
  ASSERT_EQ(d.result, 0) << d.messages;
  const DictAttr* name = FindAttrByName(&d.dict, "user-name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->code, 1);
  EXPECT_EQ(name->type, kTypeText);
  const DictAttr* avpair = FindAttrByVendor(&d.dict, 9, 26);
  ASSERT_NE(avpair, nullptr);
  EXPECT_EQ(avpair->name, "Cisco-AVPair");
  EXPECT_EQ(IsVendorAttr(avpair), 1);
  EXPECT_EQ(FindAttrByVendor(&d.dict, 9, 27)->name, "Other");
  EXPECT_EQ(FindAttrByVendor(&d.dict, 9, 1)->name, "Decimal");  // digits without 0x read as decimal
  const DictVendorCodeSize* nine = FindVendorCodeSize(&d.dict, 9);
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->codeSize, 4);
  EXPECT_EQ(nine->nonStandard, 0);
  EXPECT_EQ(FindVendorCodeSize(&d.dict, 10)->nonStandard, 1);
  const DictValue* value = FindValueByName(&d.dict, FindAttrByCode(&d.dict, 27), "LONG");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->value, 3600);
}

struct BadLine {
  const char* line;
  const char* message;
};

TEST(Dictionary, FormatErrorsNameTheirKeywordAndLine) {
  const BadLine cases[] = {
      {"ATTRIBUTE Zero 0 text", "ATTRIBUTE format error in line 2 of dictionary.conf!"},
      {"ATTRIBUTE Negative -3 text", "ATTRIBUTE format error in line 2 of dictionary.conf!"},
      {"ATTRIBUTE NoDigits abc text", "ATTRIBUTE format error in line 2 of dictionary.conf!"},
      {"ATTRIBUTE Octets 5 octets", "ATTRIBUTE format error in line 2 of dictionary.conf!"},
      {"ATTRIBUTE Short 5 # remark", "ATTRIBUTE format error in line 2 of dictionary.conf!"},
      {"ATTRIBUTE Short 5", "ATTRIBUTE format error in line 2 of dictionary.conf!"},
      {"VENDORATTR 0 X 1 text", "VENDORATTR format error in line 2 of dictionary.conf!"},
      {"VENDORATTR 9 X 0 text", "VENDORATTR format error in line 2 of dictionary.conf!"},
      {"VENDORATTR 9 X 0x0 text", "VENDORATTR format error in line 2 of dictionary.conf!"},
      {"VENDORTYPESIZE 9 2 standard", "VENDORCODESIZE format error in line 2 of dictionary.conf!"},
      {"VENDORTYPESIZE 0 1 standard", "VENDORCODESIZE format error in line 2 of dictionary.conf!"},
      {"VALUE Later Name 1", "VALUE format error in line 2 of dictionary.conf!"},
      {"VALUE First Name none", "VALUE format error in line 2 of dictionary.conf!"},
      {"BEGIN-VENDOR x", "Unknown type config in line 2 of dictionary.conf!"},
  };
  for (const BadLine& c : cases) {
    Loaded d;
    const std::string text =
        std::string("ATTRIBUTE First 1 integer\n") + c.line + "\nATTRIBUTE Later 3 text\n";
    Load(&d, text.c_str());
    EXPECT_EQ(d.result, -1) << c.line;
    EXPECT_EQ(d.messages, c.message) << c.line;
    // The line above the faulty one stays loaded until the caller frees it.
    EXPECT_NE(FindAttrByName(&d.dict, "First"), nullptr) << c.line;
    EXPECT_EQ(FindAttrByName(&d.dict, "Later"), nullptr) << c.line;
  }
}

TEST(Dictionary, UnknownKeywordOnLineSevenStopsTheLoad) {
  Loaded d;
  Load(&d, "ATTRIBUTE A 1 text\n\n#\nATTRIBUTE B 2 text\n\n\nPROTOCOL x\nATTRIBUTE C 3 text\n");
  EXPECT_EQ(d.result, -1);
  EXPECT_EQ(d.messages, "Unknown type config in line 7 of dictionary.conf!");
  EXPECT_EQ(d.dict.attrs->Count(), 2u);
}

TEST(Dictionary, ValueZeroIsValidAndBindsToTheEarlierOfTwoDefinitions) {
  Loaded d;
  // Both definitions of Twice load, name lookup returns the earlier one (code 5), and value 0 is
  // accepted.
  Load(&d, "ATTRIBUTE Twice 5 integer\nATTRIBUTE Twice 6 integer\nVALUE Twice Nothing 0\n");
  ASSERT_EQ(d.result, 0);
  const DictValue* v = FindValueByNumber(&d.dict, FindAttrByCode(&d.dict, 5), 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->name, "Nothing");
  EXPECT_EQ(FindAttrByName(&d.dict, "Twice")->code, 5);
}

TEST(Dictionary, OverlongWordsAreRefusedNotCut) {
  const std::string longName(600, 'N');
  Loaded d;
  const std::string text = "ATTRIBUTE " + longName + " 1 text\n";
  Load(&d, text.c_str());
  EXPECT_EQ(d.result, -1);
  EXPECT_EQ(d.messages, "ATTRIBUTE format error in line 1 of dictionary.conf!");
  // Nothing cut down to 511 characters is stored in place of the refused name.
  EXPECT_EQ(FindAttrByName(&d.dict, longName.substr(0, 511).c_str()), nullptr);

  Loaded fits;
  // 511 characters is the longest name accepted.
  const std::string ok = "ATTRIBUTE " + std::string(511, 'N') + " 1 text\n";
  Load(&fits, ok.c_str());
  EXPECT_EQ(fits.result, 0);
}

TEST(Dictionary, CrLfAndMissingFinalLineFeed) {
  Loaded d;
  // The carriage return is removed before the type word is read, and a final line without a line
  // feed is still loaded.
  Load(&d, "ATTRIBUTE A 1 text\r\nATTRIBUTE B 2 address");
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(FindAttrByName(&d.dict, "A")->code, 1);
  EXPECT_EQ(FindAttrByName(&d.dict, "B")->type, kTypeAddress);
}

TEST(Dictionary, LookupMessagesForAbsentChainsAndBadArguments) {
  // On a never-loaded dictionary, the empty-chain message comes before any argument check, as
  // FindValueByNumber with a null attribute shows.
  Dictionary never;  // never loaded: every chain absent
  struct Case {
    std::function<bool()> lookupFindsNothing;
    const char* message;
  };
  Loaded empty;
  Load(&empty, "");
  const Case cases[] = {
      {[&] { return FindAttrByName(&never, "x") == nullptr; },
       "Take DictAttr from an empty chain!\n"},
      {[&] { return FindAttrByCode(&never, 1) == nullptr; },
       "Take DictAttr from an empty chain!\n"},
      {[&] { return FindValueByNumber(&never, nullptr, 1) == nullptr; },
       "Take DictValue from an empty chain!\n"},
      {[&] { return FindVendorCodeSize(&never, 9) == nullptr; },
       "Take DictVendorCodeSize from an empty chain!\n"},
      {[&] { return FindAttrByCode(&empty.dict, 0) == nullptr; },
       "Invalid attribute code argument in FindAttr!\n"},
      {[&] { return FindAttrByName(&empty.dict, nullptr) == nullptr; },
       "Invalid attribute name argument in FindAttr!\n"},
      {[&] { return FindAttrByVendor(&empty.dict, 0, 1) == nullptr; },
       "Invalid VSA id or code argument in FindAttr!\n"},
      {[&] { return FindValueByName(&empty.dict, nullptr, "x") == nullptr; },
       "Invalid attr or name argument in FindValue!\n"},
      {[&] { return FindValueByNumber(&empty.dict, nullptr, 1) == nullptr; },
       "Invalid attr or value argument in FindValue!\n"},
      {[&] { return FindVendorCodeSize(&empty.dict, -1) == nullptr; },
       "Invalid vendor id argument in FindVendorCodeSize!\n"},
      {[&] { return FindAttrByCode(&empty.dict, 1) == nullptr; }, ""},  // loaded but empty: silent
      {[&] { return FindAttrByCode(nullptr, 1) == nullptr; }, ""},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    const bool nothing = c.lookupFindsNothing();
    EXPECT_TRUE(nothing);
    EXPECT_EQ(GetCapturedStderr(), c.message);
  }
}

TEST(Dictionary, FileLoaderSplitsLinesLongerThan1023Characters) {
  radlink_test::ScopedWorkDir dir;
  // 1100 characters: the first 1023 are one line (a comment), the rest a
  // second line that is read on its own.
  const std::string longComment = "#" + std::string(1022, 'c') + "ATTRIBUTE Tail 9 text\n";
  radlink_test::WriteFile("dictionary.conf", longComment + "ATTRIBUTE Next 10 text\n");
  Dictionary dict;
  EXPECT_EQ(LoadDictionaryFile(&dict, "./dictionary.conf"), 0);
  EXPECT_EQ(dict.lineCount, 3);
  ASSERT_NE(FindAttrByName(&dict, "Tail"), nullptr);
  EXPECT_NE(FindAttrByName(&dict, "Next"), nullptr);
  FreeDictionary(&dict);

  Dictionary missing;
  CaptureStderr();
  EXPECT_EQ(LoadDictionaryFile(&missing, "./no-such-file.conf"), -1);
  EXPECT_EQ(GetCapturedStderr(), "Can't open dictionary.conf!\n");
  // A failed open leaves attrs unset, as on a dictionary that was never loaded.
  EXPECT_FALSE(missing.attrs);
}

}  // namespace
