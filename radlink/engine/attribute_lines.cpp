// Attribute line grammar:
//
//   line = blank* ( "#" anything | name operator value )?
//   name     up to a blank, tab or "="          (at most 511 characters)
//   operator up to a blank or tab; not looked at
//   value    the rest of the line, quotes removed, trailing blanks cut
//            except those a closing quote protects
#include "engine/attribute_lines.h"

#include <memory>
#include <string>

#include "core/attr_pair.h"
#include "core/log.h"
#include "core/secret_mask.h"
#include "core/text_lines.h"
#include "engine/message_log.h"
#include "engine/radius_handle.h"

namespace radlink {

Result AddAttrFromText(RadiusHandle* handle, const char* name, const char* valueText) {
  auto pair = std::make_unique<AttrPair>();
  if (handle && name && valueText) {
    pair->dict = handle->dictionary;
    if (ParseAttrText(pair.get(), name, valueText) == 0) {
      if (!handle->requestPacket) return Result::kBadArgument;
      AttachPair(handle->requestPacket.get(), std::move(pair));
      return Result::kOk;
    }
  }
  const Dictionary* dict = handle ? handle->dictionary : nullptr;
  LogPrint("RC_PARAMETER_ERR %s %s !!! \n", name ? MaskSecrets(name, dict).c_str() : "(null)",
           name && valueText ? ShownValue(name, valueText, dict).c_str() : "(null)");
  return Result::kBadArgument;
}

int32_t AddAttributeLines(RadiusHandle* handle, const char* text, char* errText) {
  if (text == nullptr) {
    ReportMessage(errText, "not input would sen attribute .......\n\n");
    return -1;
  }
  if (handle == nullptr) {
    ReportMessage(errText, "have not initial radius handle .......\n\n");
    return -1;
  }
  TextCursor cursor{std::string_view(text)};
  std::string line, name, op, value;  // reused from line to line
  while (ReadLine(&line, &cursor)) {
    TextCursor tokens{std::string_view(line)};
    SkipBlanks(&tokens);
    if (tokens.AtEnd() || tokens.Peek() == '#') continue;
    if (NextToken(&name, &tokens, TokenMode::kName) != Result::kOk ||
        NextToken(&op, &tokens, TokenMode::kWord) != Result::kOk ||
        NextToken(&value, &tokens, TokenMode::kValue) != Result::kOk) {
      ReportMessage(errText, Format("attribute setting format error : \n\t%s\n\n",
                                    MaskSecrets(line, handle->dictionary).c_str())
                                 .c_str());
      return -1;
    }
    if (AddAttrFromText(handle, name.c_str(), value.c_str()) != Result::kOk) {
      ReportMessage(errText, Format("arrtibute error [%s = \"%s\"] !!!\n\n",
                                    MaskSecrets(name, handle->dictionary).c_str(),
                                    ShownValue(name, value, handle->dictionary).c_str())
                                 .c_str());
      return -1;
    }
  }
  return 0;
}

}  // namespace radlink
