// dictionary.conf grammar, one definition a line:
//
//   line      = blank* ( comment | definition )?
//   comment   = "#" anything
//   definition= keyword args            keyword ends at blank, tab, "=" or line end
//   ATTRIBUTE       name code type              code >= 1, type word known
//   VENDORATTR      vendor name vtype type      vendor != 0, vtype != 0 (0x = hex)
//   VENDORTYPESIZE  vendor size layout          vendor >= 1, size 1 or 4
//   VALUE           attrName valueName number   attrName defined above, number has digits
//
// Keywords and type words ignore letter case. Words past the needed ones are
// ignored. A word longer than kMaxToken makes its line a format error.
#include "core/dictionary.h"

#include <cstdio>
#include <vector>

#include "core/log.h"
#include "core/text_lines.h"

namespace radlink {
namespace {

const char* const kTypeWords[] = {"text", "string", "integer", "address", "time"};

// Takes up to count words; false when fewer are there or one is too long.
bool TakeWords(TextCursor* cursor, std::size_t count, std::vector<std::string_view>* words) {
  words->clear();
  while (words->size() < count) {
    const std::string_view word = NextWord(cursor);
    if (word.empty() || word.size() > kMaxToken) return false;
    words->push_back(word);
  }
  return true;
}

// The parsers of the keyword lines: each reads the words after its keyword
// and adds its entry; false (nothing added) when the line is malformed.
bool ParseAttribute(Dictionary* dict, TextCursor* cursor) {
  std::vector<std::string_view> w;
  if (!TakeWords(cursor, 3, &w)) return false;
  const int32_t code = ParseDecimal(w[1]);
  const int32_t type = AttrTypeFromWord(w[2]);
  if (code < 1 || type == 0) return false;
  auto entry = std::make_unique<DictAttr>();
  entry->name.assign(w[0]);
  entry->code = code;
  entry->type = type;
  dict->attrs->Append(std::move(entry));
  return true;
}

bool ParseVendorAttr(Dictionary* dict, TextCursor* cursor) {
  std::vector<std::string_view> w;
  if (!TakeWords(cursor, 4, &w)) return false;
  const int32_t vendor = ParseDecimal(w[0]);
  const bool hex = w[2].size() >= 2 && w[2][0] == '0' && (w[2][1] == 'x' || w[2][1] == 'X');
  const uint32_t vendorType = hex ? ParseHex(w[2]) : static_cast<uint32_t>(ParseDecimal(w[2]));
  const int32_t type = AttrTypeFromWord(w[3]);
  if (vendor == 0 || vendorType == 0 || type == 0) return false;
  auto entry = std::make_unique<DictAttr>();
  entry->name.assign(w[1]);
  entry->vendorId = static_cast<uint32_t>(vendor);
  entry->vendorType = vendorType;
  entry->type = type;
  dict->attrs->Append(std::move(entry));
  return true;
}

bool ParseVendorTypeSize(Dictionary* dict, TextCursor* cursor) {
  std::vector<std::string_view> w;
  if (!TakeWords(cursor, 3, &w)) return false;
  const int32_t vendor = ParseDecimal(w[0]);
  const int32_t size = ParseDecimal(w[1]);
  if (vendor < 1 || (size != 1 && size != 4)) return false;
  auto entry = std::make_unique<DictVendorCodeSize>();
  entry->vendorId = vendor;
  entry->codeSize = size;
  entry->nonStandard = EqualsIgnoreCase(w[2], "standard") ? 0 : 1;
  dict->vendorSizes->Append(std::move(entry));
  return true;
}

bool ParseValue(Dictionary* dict, TextCursor* cursor) {
  std::vector<std::string_view> w;
  if (!TakeWords(cursor, 3, &w)) return false;
  const std::string attrName(w[0]);
  const DictAttr* attr = FindAttrByName(dict, attrName.c_str());
  bool digits = false;
  const int32_t number = ParseDecimal(w[2], &digits);
  if (attr == nullptr || !digits) return false;
  auto entry = std::make_unique<DictValue>();
  entry->name.assign(w[1]);
  entry->attr = attr;
  entry->value = number;
  dict->values->Append(std::move(entry));
  return true;
}

struct KeywordLine {
  const char* keyword;
  bool (*parse)(Dictionary*, TextCursor*);
  const char* shownAs;  // the line kind the format error names
};

constexpr KeywordLine kKeywordLines[] = {
    {"ATTRIBUTE", ParseAttribute, "ATTRIBUTE"},
    {"VENDORATTR", ParseVendorAttr, "VENDORATTR"},
    {"VENDORTYPESIZE", ParseVendorTypeSize, "VENDORCODESIZE"},
    {"VALUE", ParseValue, "VALUE"},
};

// One line into dict: kOk (an entry, a blank or a comment line), kMalformed
// (its format error printed) or kNone (an unknown keyword, printed).
Result ParseLine(Dictionary* dict, std::string_view line, int32_t lineNumber) {
  const KeySpan key = LineKey(line);
  if (key.start == line.size() || line[key.start] == '\n' || line[key.start] == '\r')
    return Result::kOk;
  const std::string_view keyword = line.substr(key.start, key.end - key.start);
  if (!keyword.empty() && keyword[0] == '#') return Result::kOk;
  TextCursor cursor(line);
  cursor.pos = key.end;
  for (const KeywordLine& kind : kKeywordLines) {
    if (!EqualsIgnoreCase(keyword, kind.keyword)) continue;
    if (kind.parse(dict, &cursor)) return Result::kOk;
    LogPrint("%s format error in line %d of dictionary.conf!", kind.shownAs, lineNumber);
    return Result::kMalformed;
  }
  LogPrint("Unknown type config in line %d of dictionary.conf!", lineNumber);
  return Result::kNone;
}

void StartLoad(Dictionary* dict) {
  dict->lineCount = 0;
  dict->attrs = std::make_unique<Chain<DictAttr>>();
  dict->values = std::make_unique<Chain<DictValue>>();
  dict->vendorSizes = std::make_unique<Chain<DictVendorCodeSize>>();
}

// One line of the load; false (after the message) at a format error.
bool LoadLine(Dictionary* dict, std::string_view line) {
  ++dict->lineCount;
  return ParseLine(dict, line, dict->lineCount) == Result::kOk;
}

}  // namespace

int32_t AttrTypeFromWord(std::string_view word) {
  for (int32_t i = 0; i < 5; ++i)
    if (EqualsIgnoreCase(word, kTypeWords[i])) return i + 1;
  return 0;
}

int32_t IsVendorAttr(const DictAttr* entry) {
  if (entry == nullptr) return -1;
  if (entry->code != 0) return 0;
  return entry->vendorId != 0 ? 1 : 0;
}

int32_t LoadDictionaryText(Dictionary* dict, const char* text) {
  if (dict == nullptr || text == nullptr) return -1;
  StartLoad(dict);
  TextCursor cursor{std::string_view(text)};
  std::string line;
  while (ReadLine(&line, &cursor))
    if (!LoadLine(dict, line)) return -1;
  return 0;
}

int32_t LoadDictionaryFile(Dictionary* dict, const char* path) {
  if (dict == nullptr) return -1;
  std::FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (file == nullptr) {
    LogPrint("Can't open dictionary.conf!\n");
    return -1;
  }
  StartLoad(dict);
  // A read takes at most 1023 characters, so a longer physical line counts
  // as several lines.
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    if (!LoadLine(dict, std::string_view(buffer))) {
      std::fclose(file);
      return -1;
    }
  }
  std::fclose(file);
  return 0;
}

void FreeDictionary(Dictionary* dict) {
  if (dict == nullptr) return;
  dict->values.reset();  // values refer to attributes: free them first
  dict->attrs.reset();
  dict->vendorSizes.reset();
}

namespace {

template <typename T, typename Match>
const T* Walk(const Chain<T>* chain, Match match) {
  for (auto* node = chain->head(); node; node = node->next)
    if (match(*node->payload)) return node->payload.get();
  return nullptr;
}

bool AttrsAbsent(const Dictionary* dict) {
  if (dict->attrs) return false;
  LogPrint("Take DictAttr from an empty chain!\n");
  return true;
}

bool ValuesAbsent(const Dictionary* dict) {
  if (dict->values) return false;
  LogPrint("Take DictValue from an empty chain!\n");
  return true;
}

}  // namespace

const DictAttr* FindAttrByName(const Dictionary* dict, const char* name) {
  if (dict == nullptr || AttrsAbsent(dict)) return nullptr;
  if (name == nullptr) {
    LogPrint("Invalid attribute name argument in FindAttr!\n");
    return nullptr;
  }
  const std::string_view wanted(name);
  return Walk(dict->attrs.get(),
              [&](const DictAttr& a) { return EqualsIgnoreCase(a.name, wanted); });
}

const DictAttr* FindAttrByCode(const Dictionary* dict, int32_t code) {
  if (dict == nullptr || AttrsAbsent(dict)) return nullptr;
  if (code <= 0) {
    LogPrint("Invalid attribute code argument in FindAttr!\n");
    return nullptr;
  }
  return Walk(dict->attrs.get(), [&](const DictAttr& a) { return a.code == code; });
}

const DictAttr* FindAttrByVendor(const Dictionary* dict, int32_t vendorId, uint32_t vendorType) {
  if (dict == nullptr || AttrsAbsent(dict)) return nullptr;
  if (vendorId < 1 || vendorType == 0) {
    LogPrint("Invalid VSA id or code argument in FindAttr!\n");
    return nullptr;
  }
  return Walk(dict->attrs.get(), [&](const DictAttr& a) {
    return a.vendorId == static_cast<uint32_t>(vendorId) && a.vendorType == vendorType;
  });
}

const DictValue* FindValueByName(const Dictionary* dict, const DictAttr* attr, const char* name) {
  if (dict == nullptr || ValuesAbsent(dict)) return nullptr;
  if (attr == nullptr || name == nullptr) {
    LogPrint("Invalid attr or name argument in FindValue!\n");
    return nullptr;
  }
  const std::string_view wanted(name);
  return Walk(dict->values.get(), [&](const DictValue& v) {
    return v.attr == attr && EqualsIgnoreCase(v.name, wanted);
  });
}

const DictValue* FindValueByNumber(const Dictionary* dict, const DictAttr* attr, int32_t value) {
  if (dict == nullptr || ValuesAbsent(dict)) return nullptr;
  if (attr == nullptr || value < 0) {
    LogPrint("Invalid attr or value argument in FindValue!\n");
    return nullptr;
  }
  return Walk(dict->values.get(),
              [&](const DictValue& v) { return v.attr == attr && v.value == value; });
}

const DictVendorCodeSize* FindVendorCodeSize(const Dictionary* dict, int32_t vendorId) {
  if (dict == nullptr) return nullptr;
  if (!dict->vendorSizes) {
    LogPrint("Take DictVendorCodeSize from an empty chain!\n");
    return nullptr;
  }
  if (vendorId < 0) {
    LogPrint("Invalid vendor id argument in FindVendorCodeSize!\n");
    return nullptr;
  }
  return Walk(dict->vendorSizes.get(),
              [&](const DictVendorCodeSize& v) { return v.vendorId == vendorId; });
}

}  // namespace radlink
