// PacketSendRec: one whole request for a Radius handle, from the caller's
// attribute lines to the rendered answer.
#pragma once

#include <cstdint>
#include <string>

#include "core/results.h"

struct RadiusHandle;

namespace radlink {

constexpr std::size_t kWorkTextSize = 10496;  // terminator included
constexpr std::size_t kAnswerTextSize = 10496;
constexpr std::size_t kAnswerFieldMax = 255;

int32_t SendRequest(RadiusHandle* handle, const char* serverIp, int32_t port, const char* secret,
                    int32_t type, const char* attrText, int32_t* responseCode, char* responseText,
                    char* errText);

// Name and value text of the answer attribute at position (from 1). False
// when it has no name or no value text; what was filled stays.
bool GetAnswerAttribute(const RadiusHandle* handle, int64_t position, std::string* name,
                        std::string* value);

// The template lines whose attribute workText does not name yet, appended to
// it: kOk, kLineTooLong (a template line is too long) or kTooLong (the
// result would not fit).
Result MergeTemplate(std::string* workText, const std::string& templateText);

// outputFormat with its first "%s" replaced by name and its second by value.
std::string ExpandOutputFormat(const std::string& format, const std::string& name,
                               const std::string& value);
// The same, appended to out.
void AppendOutputFormat(std::string* out, const std::string& format, const std::string& name,
                        const std::string& value);

}  // namespace radlink
