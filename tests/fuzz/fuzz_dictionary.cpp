// Fuzz target: dictionary text through Pak_SetDictionaryBuffer and
// Packinterface_init, then Packinterface_end.
//
// The input is the dictionary text (a NUL-terminated copy is loaded). When it
// loads, the words of the text are tried as attribute names and values with
// Pak_AddAttr_at_vt, the packet is encoded and read back, and every attribute
// is named and shown through the new dictionary; a fixed datagram with
// standard and vendor attributes is read and shown the same way.
#include <string>
#include <string_view>
#include <vector>

#include "radlink_fuzz_support.h"

namespace {

constexpr std::size_t kMaxWordsTried = 24;

// Access-Accept with standard attributes and vendor-specific ones for the
// vendor numbers and layouts a dictionary is likely to name.
// clang-format off
const uint8_t kDatagram[] = {
    0x02, 0x07, 0x00, 0x5c,                          // [0:4) code, identifier, length 92
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,  // [4:20) authenticator
    0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
    0x01, 0x07, 'g', 'u', 'e', 's', 't',             // [20:27) User-Name
    0x05, 0x06, 0x00, 0x00, 0x00, 0x07,              // [27:33) NAS-Port 7
    0x06, 0x06, 0x00, 0x00, 0x00, 0x01,              // [33:39) Service-Type 1
    0x04, 0x06, 0xc0, 0x00, 0x02, 0x01,              // [39:45) NAS-IP-Address
    0x1a, 0x0c, 0x00, 0x00, 0x00, 0x09,              // [45:57) Vendor 9, type 1, "a=b"
    0x01, 0x06, 'a', '=', 'b', 0x00,
    0x1a, 0x0c, 0x00, 0x00, 0x7e, 0xd9,              // [57:69) Vendor 32473, type 1, integer 5
    0x01, 0x06, 0x00, 0x00, 0x00, 0x05,
    0x1a, 0x0e, 0x00, 0x00, 0x01, 0xad,              // [69:83) Vendor 429, type 1 (4 octets), integer 9
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x09,
    0x1a, 0x09, 0x00, 0x00, 0x15, 0xbf,              // [83:92) Vendor 5567, type 2, no length, "x"
    0x02, 'x', 0x00,
};
// clang-format on

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size() && words.size() < kMaxWordsTried) {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
      ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\n' &&
           text[at] != '\r')
      ++at;
    if (at > start) words.emplace_back(text.substr(start, at - start));
  }
  return words;
}

void ExerciseLoadedDictionary(const std::string& text) {
  RadPak* packet = Pak_MallocRadPak("s3cret");
  FUZZ_CHECK(packet != nullptr);
  Pak_SetType(packet, 4);
  const std::vector<std::string> words = Words(text);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    const int32_t added = Pak_AddAttr_at_vt(packet, words[i].c_str(), words[i + 1].c_str());
    FUZZ_CHECK(added == 0 || added == -1);
  }
  fuzz::QueryEverything(packet);

  std::vector<uint8_t> out(RADLINK_MAX_DATAGRAM);
  int32_t written = 0;
  if (Pak_CreateRawPak_Buffer(packet, out.data(), &written, 9) == 0) {
    out.resize(static_cast<std::size_t>(written));
    RadPak* again = Pak_FromRawPak(out.data(), "s3cret");
    FUZZ_CHECK(again != nullptr);
    fuzz::QueryEverything(again);
    Pak_FreeRadPak(again);
  }
  Pak_FreeRadPak(packet);

  const std::vector<uint8_t> fixed(kDatagram, kDatagram + sizeof kDatagram);
  RadPak* received = Pak_FromRawPak(fixed.data(), nullptr);
  FUZZ_CHECK(received != nullptr);
  fuzz::QueryEverything(received);
  Pak_FreeRadPak(received);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::QuietRadlink(), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);  // adds the terminator
  Pak_SetDictionaryBuffer(text.c_str());
  const int32_t loaded = Packinterface_init();
  FUZZ_CHECK(loaded == 0 || loaded == -1);
  // A second call with a dictionary in place loads nothing.
  if (loaded == 0) {
    FUZZ_CHECK(Packinterface_init() == 0);
    ExerciseLoadedDictionary(text);
  }
  FUZZ_CHECK(Packinterface_end() == 0);
  Pak_SetDictionaryBuffer("");
  return 0;
}
