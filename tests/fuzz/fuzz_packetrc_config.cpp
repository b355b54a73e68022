// Fuzz target: PacketRC.conf text through the request engine's internal
// entry points: section finding, server settings, attribute lines with a
// loaded dictionary, the template merge and the output format.
//
// The input is the whole file text. Its [CONFIG] and [CONFIG-bak] bodies go
// to ParseServerConfig (and so does the whole text); the [REQUEST] body is
// merged into the [ACCOUNTING-start] body as a caller's attribute text, and
// the [REQUEST] body, the merged text and the whole text go to
// AddAttributeLines on a handle built by hand.
//
// Masking: the text with a line that carries a known secret appended (after
// a line feed, or a bare carriage return) goes through the masking rule,
// AddAttributeLines and ParseServerConfig; the secret may show up in what
// they produce only as often as the fuzzed text itself holds it.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictionary.h"
#include "core/rad_pak.h"
#include "core/secret_mask.h"
#include "engine/attribute_lines.h"
#include "engine/message_log.h"
#include "engine/radius_handle.h"
#include "engine/request_exchange.h"
#include "engine/server_config.h"
#include "radlink_fuzz_support.h"

using namespace radlink;

namespace {

const char* const kHeaders[] = {"[CONFIG]",           "[CONFIG-bak]",      "[REQUEST]",
                                "[ACCOUNTING-start]", "[ACCOUNTING-stop]", "[OUTPUT-FORMAT]"};

const Dictionary* LoadedDictionary() {
  static const std::unique_ptr<Dictionary> dict = [] {
    auto d = std::make_unique<Dictionary>();
    FUZZ_CHECK(LoadDictionaryText(d.get(), radlink_test::kTestDictionary) == 0);
    return d;
  }();
  return dict.get();
}

bool Within(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void CheckServerConfig(std::string_view body) {
  std::vector<char> err(kMessageSize, '\0');
  const auto config = ParseServerConfig(body.data(), body.size(), err.data());
  FUZZ_CHECK(fuzz::Terminated(err));
  if (config) {
    const std::string ip(config->serverIp, sizeof config->serverIp);
    FUZZ_CHECK(ip.find('\0') != std::string::npos);
    FUZZ_CHECK(config->sendTimes != 0);
    const ServerConfig copy(*config);
    FUZZ_CHECK(copy.secret == config->secret);
  }
  SetShowFlag(0);  // a SHOW-FLAG line may have switched the diagnostics on
}

// A hand-built handle whose dictionary is not the engine's.
struct ScratchHandle {
  RadiusHandle handle;
  ScratchHandle() {
    handle.dictionary = LoadedDictionary();
    handle.requestPacket = std::make_unique<RadPak>();
  }
  ~ScratchHandle() { handle.dictionary = nullptr; }  // not a user of the engine dictionary
};

void CheckAttributeLines(const std::string& text) {
  ScratchHandle scratch;
  std::vector<char> err(kMessageSize, '\0');
  const int32_t added = AddAttributeLines(&scratch.handle, text.c_str(), err.data());
  FUZZ_CHECK(added == 0 || added == -1);
  FUZZ_CHECK(fuzz::Terminated(err));
  fuzz::QueryEverything(scratch.handle.requestPacket.get());
  std::vector<uint8_t> out(RADLINK_MAX_DATAGRAM);
  int32_t written = 0;
  Pak_SetType(scratch.handle.requestPacket.get(), 4);
  const int32_t encoded =
      Pak_CreateRawPak_Buffer(scratch.handle.requestPacket.get(), out.data(), &written, 1);
  FUZZ_CHECK(encoded == 0 || encoded == 1);
}

std::size_t Count(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
    ++n;
  return n;
}

void CheckMasking(const std::string& file) {
  static const char kCanary[] = "Kq7Vz3Wj";
  // Server sections are read before any dictionary: there only the names
  // known without one count.
  static const struct {
    const char* start;
    bool byDictionary;
  } kShapes[] = {{"User-Password = ", false},
                 {"User-Password:", false},
                 {"\"User-Password\" ", false},
                 {"passwort=", true},
                 {"SECRET:", false},
                 {"SECRET ", false},
                 {"2 = ", false}};
  const std::size_t inFile = Count(file, kCanary);
  for (const char* end : {"\n", "\r"}) {
    for (const auto& shape : kShapes) {
      const std::string text = file + end + shape.start + kCanary;
      const std::string masked = MaskSecrets(text, LoadedDictionary());
      FUZZ_CHECK(Count(masked, kCanary) <= inFile);
      FUZZ_CHECK(MaskSecrets(masked, LoadedDictionary()) == masked);

      ScratchHandle scratch;
      std::vector<char> err(kMessageSize, '\0');
      (void)AddAttributeLines(&scratch.handle, text.c_str(), err.data());
      FUZZ_CHECK(Count(err.data(), kCanary) <= inFile);
      std::fill(err.begin(), err.end(), '\0');
      (void)ParseServerConfig(text.data(), text.size(), err.data());
      if (!shape.byDictionary) FUZZ_CHECK(Count(err.data(), kCanary) <= inFile);
      SetShowFlag(0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::QuietRadlink(), true);
  (void)quiet;
  const std::string file(reinterpret_cast<const char*>(data), size);

  Section sections[6];
  for (std::size_t i = 0; i < 6; ++i) {
    sections[i] = FindSection(file, kHeaders[i]);
    FUZZ_CHECK(Within(sections[i].body, file));
    if (sections[i].state != Section::State::kFound) FUZZ_CHECK(sections[i].body.empty());
  }

  CheckServerConfig(file);
  for (std::size_t i = 0; i < 2; ++i)
    if (sections[i].state == Section::State::kFound) CheckServerConfig(sections[i].body);

  const std::string request(sections[2].body);
  std::string work(sections[3].body);
  const std::string before = work;
  const Result merged = MergeTemplate(&work, request);
  if (merged == Result::kOk) {
    FUZZ_CHECK(work.size() < kWorkTextSize);
    FUZZ_CHECK(work.compare(0, before.size(), before) == 0);  // the caller's text stays in front
  } else if (before.size() < kWorkTextSize) {
    FUZZ_CHECK(work.size() < kWorkTextSize);
  }

  CheckAttributeLines(request);
  CheckAttributeLines(work);
  CheckAttributeLines(file);

  CheckMasking(file);

  const std::string format(sections[5].body);
  const std::string shown = ExpandOutputFormat(format, "User-Name", "guest");
  FUZZ_CHECK(shown.size() <= format.size() + 18);
  SetShowFlag(0);
  return 0;
}
