// The attribute dictionary: attribute, value and vendor-layout definitions
// read from dictionary.conf text, and the lookups over them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/chain.h"

namespace radlink {

// Value types.
enum AttrType : int32_t {
  kTypeUndefined = 0,
  kTypeText = 1,
  kTypeString = 2,
  kTypeInteger = 3,
  kTypeAddress = 4,
  kTypeTime = 5,
};

struct DictAttr {
  std::string name;
  uint32_t vendorId = 0;
  uint32_t vendorType = 0;
  int32_t code = 0;
  int32_t type = 0;
};

struct DictValue {
  std::string name;
  const DictAttr* attr = nullptr;
  int32_t value = 0;
};

struct DictVendorCodeSize {
  int32_t vendorId = 0;
  int32_t codeSize = 0;     // width of the vendor type field: 1 or 4
  int32_t nonStandard = 0;  // 1 when the vendor's attributes carry no length octet
};

// A new Dictionary has no chains. A load creates all three (empty at first).
// An absent chain and an empty one behave differently in the lookups.
struct Dictionary {
  int32_t lineCount = 0;
  std::unique_ptr<Chain<DictAttr>> attrs;
  std::unique_ptr<Chain<DictValue>> values;
  std::unique_ptr<Chain<DictVendorCodeSize>> vendorSizes;
};

// 0 when the whole text was read, -1 on failure (with its message). Entries of
// the lines before a faulty line stay; callers then free the dictionary.
int32_t LoadDictionaryText(Dictionary* dict, const char* text);
int32_t LoadDictionaryFile(Dictionary* dict, const char* path);
void FreeDictionary(Dictionary* dict);

int32_t AttrTypeFromWord(std::string_view word);
int32_t IsVendorAttr(const DictAttr* entry);

const DictAttr* FindAttrByName(const Dictionary* dict, const char* name);
const DictAttr* FindAttrByCode(const Dictionary* dict, int32_t code);
const DictAttr* FindAttrByVendor(const Dictionary* dict, int32_t vendorId, uint32_t vendorType);
const DictValue* FindValueByName(const Dictionary* dict, const DictAttr* attr, const char* name);
const DictValue* FindValueByNumber(const Dictionary* dict, const DictAttr* attr, int32_t value);
const DictVendorCodeSize* FindVendorCodeSize(const Dictionary* dict, int32_t vendorId);

}  // namespace radlink
