#include "engine/request_exchange.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "core/attr_pair.h"
#include "core/log.h"
#include "core/secret_mask.h"
#include "core/text_lines.h"
#include "engine/attribute_lines.h"
#include "engine/message_log.h"
#include "engine/radius_handle.h"
#include "engine/server_config.h"
#include "engine/udp_transport.h"

namespace radlink {

namespace {

constexpr int32_t kAccessRequest = 1;
constexpr int32_t kAccountingRequest = 4;
constexpr int32_t kAcctStatusType = 40;

// The attribute name a line gives (its first token up to a blank, tab or
// "="), or empty for blank and comment lines.
std::string_view LineAttributeName(std::string_view line) {
  const KeySpan key = LineKey(line);
  if (key.start < line.size() && line[key.start] == '#') return {};
  return line.substr(key.start, key.end - key.start);
}

// True when a line of text already names attribute name (whole names,
// letter case counting).
bool NamesAttribute(std::string_view text, std::string_view name) {
  if (text.find(name) == std::string_view::npos) return false;  // no line can name it
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    if (LineAttributeName(text.substr(start, end - start)) == name) return true;
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return false;
}

// The third blank-separated token from the first occurrence of name to the
// end of that line.
std::string StatusValue(const std::string& workText, const std::string& name) {
  const std::size_t at = workText.find(name);
  const std::size_t feed = workText.find('\n', at);
  const std::string line =
      workText.substr(at, feed == std::string::npos ? std::string::npos : feed - at);
  TextCursor cursor{std::string_view(line)};
  std::string_view token;
  for (int i = 0; i < 3; ++i) token = NextWord(&cursor);
  return std::string(token);
}

struct RequestContext {
  MessageLog log;
  char* errText;

  void Report(const std::string& text) { log.Report(errText, text); }
};

// Frees the per-request handle like PacketEnd on every path.
struct PerRequestHandle {
  RadiusHandle* handle = nullptr;
  ~PerRequestHandle() { End(&handle); }
};

}  // namespace

Result MergeTemplate(std::string* workText, const std::string& templateText) {
  TextCursor cursor{std::string_view(templateText)};
  std::string line;
  while (ReadLine(&line, &cursor)) {
    if (line.size() > kMaxToken) return Result::kLineTooLong;
    const std::string_view name = LineAttributeName(line);
    if (name.empty() || NamesAttribute(*workText, name)) continue;
    // A caller's text usually ends without a line feed (a C string literal):
    // its last line must not run on into the first template line.
    const bool needsFeed = !workText->empty() && workText->back() != '\n';
    if (workText->size() + needsFeed + line.size() + 1 > kWorkTextSize - 1) return Result::kTooLong;
    if (needsFeed) workText->push_back('\n');
    workText->append(line);
    workText->push_back('\n');
  }
  return Result::kOk;
}

void AppendOutputFormat(std::string* out, const std::string& format, const std::string& name,
                        const std::string& value) {
  std::size_t copied = 0;  // format characters before this are in out
  for (int used = 0; used < 2; ++used) {
    const std::size_t at = format.find("%s", copied);
    if (at == std::string::npos) break;
    out->append(format, copied, at - copied);
    out->append(used == 0 ? name : value);
    copied = at + 2;
  }
  out->append(format, copied, std::string::npos);
}

std::string ExpandOutputFormat(const std::string& format, const std::string& name,
                               const std::string& value) {
  std::string out;
  AppendOutputFormat(&out, format, name, value);
  return out;
}

bool GetAnswerAttribute(const RadiusHandle* handle, int64_t position, std::string* name,
                        std::string* value) {
  name->clear();
  value->clear();
  if (handle == nullptr || !handle->lastResult || !handle->responsePacket) return false;
  if (position < 1 || position > handle->lastResult->attributeCount) return false;
  if (handle->dictionary == nullptr) return false;
  AttrPair* pair = AttrAt(handle->responsePacket.get(), position);
  if (pair == nullptr) return false;
  pair->dict = handle->dictionary;
  const char* attrName = AttrName(pair, handle->dictionary);
  if (attrName == nullptr) return false;
  name->assign(attrName, std::min(std::strlen(attrName), kAnswerFieldMax));
  std::string text;
  if (!AttrValueText(pair, handle->dictionary, &text)) return false;
  // The value is printed as a text: it ends at its first zero octet.
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  if (text.size() > kAnswerFieldMax) text.resize(kAnswerFieldMax);
  *value = std::move(text);
  return true;
}

namespace {

// Steps of one request, in the order ARCHITECTURE.md's road of one request
// takes them. Each reports through ctx; false (or null) ends the request.

bool HasPrimary(RadiusHandle* handle, RequestContext* ctx) {
  if (handle == nullptr) {
    ctx->Report("input Radius handle is empty\nnot send!!!!");
    return false;
  }
  bool hasPrimary;
  {
    // ChangeServer swaps primary and backup under the lock on other threads.
    std::lock_guard<std::mutex> guard(handle->lock);
    hasPrimary = handle->primary != nullptr;
  }
  if (!hasPrimary) {
    ctx->Report("input Radius handle server config is empty\nnot send!!!!");
    return false;
  }
  return true;
}

// What step 2 settles for the rest of the request.
struct RequestSettings {
  std::unique_ptr<ServerConfig> server;
  std::pair<std::string, int32_t> destination;  // address and port
  bool learnSigning = false;  // a valid Message-Authenticator marks the destination
};

// Step 2: the next identifier and a copy of the primary's settings, with
// the caller's overrides applied and checked.
bool TakeSettings(RadiusHandle* handle, const char* serverIp, int32_t port, const char* secret,
                  int32_t type, RequestContext* ctx, RequestSettings* out) {
  std::unique_ptr<ServerConfig> settings;
  {
    std::lock_guard<std::mutex> guard(handle->lock);
    handle->primary->identifier = static_cast<uint8_t>(handle->primary->identifier + 1);
    settings = std::make_unique<ServerConfig>(*handle->primary);
  }
  settings->failTimesToChangeServer = 0;

  bool addressFits = true;
  if (serverIp) addressFits = settings->SetServerIp(serverIp);
  if (port != 0) settings->requestPort = port;
  if (secret) settings->SetSecret(secret);
  if (type != 0) settings->type = type;

  if (settings->requestPort == 0) {
    if (settings->type == kAccessRequest) {
      settings->requestPort = settings->authPort;
    } else if (settings->type == kAccountingRequest) {
      settings->requestPort = settings->acctPort;
    } else {
      settings->requestPort = settings->authPort;
      ctx->Report(
          "not input port and the packet type is not define in API, then use auth port !!!\n");
    }
  }

  if (!addressFits || std::strlen(settings->serverIp) < 7) {
    ctx->Report(Format("input Radius IP \"%s\" is invalid\nnot send!!!!",
                       addressFits ? settings->serverIp : serverIp));
    return false;
  }
  if (!settings->hasSecret || settings->secret.empty()) {
    ctx->Report("input Radius Secret key is empty\nnot send!!!!");
    return false;
  }
  // A port is 16 bits and a request code 8: anything outside is refused, never
  // cut to another port or code.
  if (settings->requestPort < 1 || settings->requestPort > kMaxPort) {
    ctx->Report(Format("input Radius port \"%d\" is invalid\nnot send!!!!", settings->requestPort));
    return false;
  }
  if (settings->type < 1 || settings->type > 255) {
    ctx->Report(
        Format("input Radius request packet type is \"%d\" invalid\nnot send!!!!", settings->type));
    return false;
  }

  // The destination is known now: auto requires a Message-Authenticator from
  // a server that has sent one before.
  out->destination = {settings->serverIp, settings->requestPort};
  out->learnSigning = settings->requireMessageAuthenticator == RequireMessageAuthenticator::kAuto &&
                      settings->type == kAccessRequest;
  if (out->learnSigning) {
    std::lock_guard<std::mutex> guard(handle->lock);
    if (handle->signingServers.count(out->destination) != 0)
      settings->requireMessageAuthenticator = RequireMessageAuthenticator::kYes;
  }
  out->server = std::move(settings);
  return true;
}

// Step 3: the private per-request handle with a fresh request packet.
bool MakeRequestHandle(std::unique_ptr<ServerConfig> server, RequestContext* ctx,
                       PerRequestHandle* request) {
  std::unique_ptr<RadiusHandle> made = CreateRadiusHandle(std::move(server), nullptr, nullptr);
  if (!made) {
    ctx->Report("initial Radius handle error !!!\nnot send!!!!");
    return false;
  }
  AddLiveHandle();
  request->handle = made.release();
  RenewRequestPacket(request->handle);
  return true;
}

// The template of the request's kind (null: none applies).
const std::string* ChooseTemplate(const RadiusHandle& handle, const RadiusHandle* work,
                                  const std::string& workText, RequestContext* ctx) {
  const ServerConfig& server = *work->primary;
  if (server.type == kAccessRequest) return &handle.requestTemplate;
  if (server.type != kAccountingRequest) return nullptr;
  const DictAttr* status = FindAttrByCode(work->dictionary, kAcctStatusType);
  if (status == nullptr) {
    ctx->Report("Radius dictionary.conf not contain Attriubte \"Acct-Status-Type\"");
    return nullptr;
  }
  if (workText.find(status->name) == std::string::npos) {
    ctx->Report("Radius request not contain Attriubte \"Acct-Status-Type\"");
    return nullptr;
  }
  const std::string value = StatusValue(workText, status->name);
  return EqualsIgnoreCase(value, "start") || EqualsIgnoreCase(value, "1")
             ? &handle.acctStartTemplate
             : &handle.acctStopTemplate;
}

// Step 4: the caller's lines, trimmed and merged with the template, become
// the request's attributes. The templates are read from the caller's handle:
// they never change after PacketInitial, so the request needs no copies.
bool BuildRequestAttributes(const RadiusHandle& handle, RadiusHandle* work, const char* attrText,
                            RequestContext* ctx) {
  const ServerConfig& server = *work->primary;
  if (attrText == nullptr) {
    ctx->Report("input Radius request attribute pair is empty\nnot send!!!!");
    return false;
  }
  std::string workText = TrimSpaces(attrText);
  if (workText.size() > kWorkTextSize - 1) {
    ctx->Report(
        "input Radius request attribute pair is too long (more than 10495 characters)\nnot "
        "send!!!!");
    return false;
  }
  if (workText.size() < 10) {
    ctx->Report(
        "input Radius request attribute pair's length is invalid (length<10)\nnot send!!!!");
    return false;
  }

  if (const std::string* chosen = ChooseTemplate(handle, work, workText, ctx)) {
    workText.reserve(workText.size() + chosen->size() + 1);
    const Result merged = MergeTemplate(&workText, *chosen);
    if (merged == Result::kLineTooLong) {
      ctx->Report("template line is too long (more than 511 characters)\nnot send!!!!");
      return false;
    }
    if (merged == Result::kTooLong) {
      ctx->Report(
          "request attributes with template lines are too long (more than 10495 characters)\nnot "
          "send!!!!");
      return false;
    }
  }

  LogPrint("Send : Request code=%d of id=%u to %s on udp port %d \n", server.type,
           static_cast<unsigned>(server.identifier), server.serverIp, server.requestPort);
  if (LogEnabled()) LogPrint("%s", MaskSecrets(workText, work->dictionary).c_str());
  LogPrint("\n\n");

  char scratch[kMessageSize];
  scratch[0] = '\0';
  if (AddAttributeLines(work, workText.c_str(), scratch) != 0) {
    ctx->Report(Format("radius attribute parse error (%s) !!! \nnot send!!!!", scratch));
    return false;
  }

  // Current servers expect the Message-Authenticator first.
  if (server.type == kAccessRequest && server.sendMessageAuthenticator)
    PutMessageAuthenticatorFirst(work->requestPacket.get(), work->dictionary);
  return true;
}

// Step 6, first half: the failure count moves by one; a destination that
// signed its answer joins signingServers.
void CountOutcome(RadiusHandle* handle, const RequestSettings& settings, bool answered,
                  const ExchangeNotes& notes) {
  std::lock_guard<std::mutex> guard(handle->lock);
  if (!answered) {
    ++handle->failCount;
    return;
  }
  if (handle->failCount > 0) --handle->failCount;
  if (settings.learnSigning && notes.messageAuthenticated)
    handle->signingServers.insert(settings.destination);
}

// Step 6, second half: the answer rendered through [OUTPUT-FORMAT] into the
// caller's fields. The answer's code, or 1 when it has no attributes.
int32_t RenderAnswer(const RadiusHandle& handle, const RadiusHandle* work,
                     const ResponseSummary& summary, int32_t* responseCode, char* responseText,
                     RequestContext* ctx) {
  const int32_t code = static_cast<int32_t>(summary.code);
  if (summary.attributeCount == 0) {
    if (responseCode) *responseCode = code;
    if (responseText) responseText[0] = '\0';
    ctx->Report(Format("respond type is : %d, no attribute in respond packet...", code));
    return 1;
  }

  std::string outText, name, value;
  uint32_t written = 0;
  for (uint32_t position = 1; position <= summary.attributeCount; ++position) {
    GetAnswerAttribute(work, position, &name, &value);
    const std::size_t before = outText.size();
    AppendOutputFormat(&outText, handle.outputFormat, name, value);
    if (outText.size() > kAnswerTextSize - 1) {  // this line does not fit: left out
      outText.resize(before);
      break;
    }
    ++written;
  }
  if (written < summary.attributeCount) {
    ctx->Report(Format("respond text is too long, %u of %u attributes written\n", written,
                       summary.attributeCount));
  }

  LogPrint("Recieve : Respone code=%d from host %s \n", code, work->primary->serverIp);
  LogPrint("%s", MaskSecrets(outText, work->dictionary).c_str());
  LogPrint("\n\n");

  if (responseCode) *responseCode = code;
  if (responseText) {
    std::memcpy(responseText, outText.data(), outText.size());
    responseText[outText.size()] = '\0';
  }
  return code;
}

}  // namespace

int32_t SendRequest(RadiusHandle* handle, const char* serverIp, int32_t port, const char* secret,
                    int32_t type, const char* attrText, int32_t* responseCode, char* responseText,
                    char* errText) {
  if (errText) errText[0] = '\0';
  if (responseCode) *responseCode = 0;
  RequestContext ctx{MessageLog(), errText};
  if (!HasPrimary(handle, &ctx)) return -1;

  ChangeServer(handle, errText);  // 1
  RequestSettings settings;
  if (!TakeSettings(handle, serverIp, port, secret, type, &ctx, &settings)) return -1;  // 2
  PerRequestHandle request;
  if (!MakeRequestHandle(std::move(settings.server), &ctx, &request)) return -1;  // 3
  RadiusHandle* work = request.handle;
  if (!BuildRequestAttributes(*handle, work, attrText, &ctx)) return -1;  // 4

  ResponseSummary summary;
  ExchangeNotes notes;
  const bool answered = ExchangeRequest(work, &summary, &notes) == Result::kOk;  // 5
  CountOutcome(handle, settings, answered, notes);                               // 6
  if (!answered) {
    if (notes.missingDropped > 0) ctx.Report("reply dropped: missing Message-Authenticator\n");
    if (notes.badDropped > 0) ctx.Report("reply dropped: bad Message-Authenticator\n");
    ctx.Report("send or recieve error, end...\n");
    return -1;
  }
  return RenderAnswer(*handle, work, summary, responseCode, responseText, &ctx);
}

}  // namespace radlink
