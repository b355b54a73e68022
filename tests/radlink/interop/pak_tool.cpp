// radlink-pak-tool: the packet interface on the command line, for checks
// against other RADIUS implementations. Uses only the public header.
//
//   radlink-pak-tool encode DICTFILE SECRET
//       Builds a packet from the lines on standard input and prints its
//       datagram as one line of hex.
//   radlink-pak-tool decode DICTFILE SECRET HEX
//       Reads the datagram HEX and prints it as one JSON object:
//         {"code": C, "id": I, "authenticator": "hex", "attrs": [
//           {"code": C, "vendor": V, "vtype": T, "type": Y, "data": "hex",
//            "number": N (integer attributes only), "name": "...",
//            "value": "..."}, ...]}
//       code/vendor/vtype/type/data come from Pak_GetAttr_ByIndex (data is
//       the value without a vendor header; number is the host-order integer
//       it gives), name/value from Pak_GetAttr_at_vt. Text is JSON with every
//       octet outside printable ASCII written as \u00XX. The header has no
//       reader for the authenticator: "authenticator" repeats octets 4..19 of
//       HEX.
//   radlink-pak-tool reply DICTFILE SECRET REQUEST_HEX
//       Decodes the request, copies it (Pak_Copypacket keeps its
//       authenticator), empties the copy's attributes, sets code 2, applies
//       the lines on standard input and prints the encoded answer as hex:
//       its Response Authenticator is computed from the request's.
//   radlink-pak-tool check DICTFILE SECRET REQUEST_HEX REPLY_HEX REQUIRE
//       Decodes the request and prints what Pak_CheckReply says of the reply
//       (REQUIRE 0 or 1: whether a Message-Authenticator is required).
//
// Input lines (blank lines and lines starting with # are skipped):
//   code N                          Pak_SetType
//   id N                            Pak_SetId (0..255)
//   attr NAME VALUE                 Pak_AddAttr_at_vt (VALUE: rest of line)
//   text CODE VENDOR VTYPE VALUE    Pak_AddAttr_text (VALUE: rest of line)
//   int CODE VENDOR VTYPE N         Pak_AddAttr_Int
//   addr CODE VENDOR VTYPE A.B.C.D  Pak_AddAttr_Addr
//   octets CODE VENDOR VTYPE HEX    Pak_AddAttr_Octets
//   message-authenticator           Pak_AddAttr_MessageAuthenticator
//   encode-id N                     identifier argument of
//                                   Pak_CreateRawPak_Buffer (default 0: keep)
//
// Exit status: 0 done, 1 the library refused something (the message says
// what), 2 usage or input error.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "radlink.h"

namespace {

struct Failure {
  int status;
  std::string message;
};

[[noreturn]] void Fail(int status, const std::string& message) {
  throw Failure{status, message};
}

std::string ToHex(const uint8_t* data, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 0x0f]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<uint8_t> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) Fail(2, "hex text of odd length");
  std::vector<uint8_t> out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = HexDigit(text[2 * i]);
    const int lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) Fail(2, "not a hex digit in \"" + text + "\"");
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return out;
}

// A whole decimal number in [min, max].
long long ParseNumber(const std::string& text, long long min, long long max) {
  if (text.empty() || text.size() > 12) Fail(2, "not a number: \"" + text + "\"");
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] >= '0' && text[i] <= '9') && !(i == 0 && text[i] == '-'))
      Fail(2, "not a number: \"" + text + "\"");
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value < min || value > max) Fail(2, "number out of range: " + text);
  return value;
}

// A dotted quad as the 32-bit value in network byte order.
uint32_t ParseAddress(const std::string& text) {
  uint8_t octets[4];
  std::istringstream in(text);
  std::string part;
  int n = 0;
  while (std::getline(in, part, '.')) {
    if (n == 4) Fail(2, "not an IPv4 address: " + text);
    octets[n++] = static_cast<uint8_t>(ParseNumber(part, 0, 255));
  }
  if (n != 4) Fail(2, "not an IPv4 address: " + text);
  uint32_t address;
  std::memcpy(&address, octets, 4);
  return address;
}

std::string JsonText(const char* text, std::size_t size) {
  std::string out = "\"";
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    }
  }
  return out + "\"";
}

std::string JsonText(const char* text) {
  return JsonText(text, std::strlen(text));
}

// The interface dictionary, loaded from a file for the whole run.
class DictionaryScope {
 public:
  explicit DictionaryScope(const char* fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) Fail(2, std::string("cannot read ") + fileName);
    std::ostringstream all;
    all << in.rdbuf();
    text_ = all.str();
    Pak_SetDictionaryBuffer(text_.c_str());
    if (Packinterface_init() != 0) Fail(1, std::string("Packinterface_init refused ") + fileName);
  }
  ~DictionaryScope() { Packinterface_end(); }
  DictionaryScope(const DictionaryScope&) = delete;
  DictionaryScope& operator=(const DictionaryScope&) = delete;

 private:
  std::string text_;  // must outlive the load
};

// Owns one RadPak.
class Packet {
 public:
  explicit Packet(RadPak* packet) : packet_(packet) {}
  ~Packet() { Pak_FreeRadPak(packet_); }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;
  RadPak* get() const { return packet_; }

 private:
  RadPak* packet_;
};

void Check(int32_t result, int lineNumber, const std::string& line) {
  if (result != 0)
    Fail(1, "line " + std::to_string(lineNumber) + " (" + line + "): the library returned " +
                std::to_string(result));
}

// Applies the input lines to the packet; returns the identifier argument for
// the encoding.
int32_t ApplyLines(RadPak* packet, std::istream& in) {
  int32_t encodeId = 0;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    // The rest of the line after `count` more words, the single separating
    // blank removed.
    auto rest = [&](std::string* out) {
      std::string remainder;
      std::getline(words, remainder);
      if (remainder.empty() || remainder[0] != ' ')
        Fail(2, "line " + std::to_string(lineNumber) + ": value missing");
      *out = remainder.substr(1);
    };
    auto word = [&]() {
      std::string w;
      if (!(words >> w)) Fail(2, "line " + std::to_string(lineNumber) + ": too few words");
      return w;
    };
    if (verb == "code") {
      Pak_SetType(packet, static_cast<uint8_t>(ParseNumber(word(), 0, 255)));
    } else if (verb == "id") {
      Pak_SetId(packet, static_cast<uint8_t>(ParseNumber(word(), 0, 255)));
    } else if (verb == "message-authenticator") {
      Check(Pak_AddAttr_MessageAuthenticator(packet), lineNumber, line);
    } else if (verb == "encode-id") {
      encodeId = static_cast<int32_t>(ParseNumber(word(), -1, 1000));
    } else if (verb == "attr") {
      const std::string name = word();
      std::string value;
      rest(&value);
      Check(Pak_AddAttr_at_vt(packet, name.c_str(), value.c_str()), lineNumber, line);
    } else if (verb == "text" || verb == "int" || verb == "addr" || verb == "octets") {
      const auto code = static_cast<int32_t>(ParseNumber(word(), 0, 255));
      const auto vendor = static_cast<int32_t>(ParseNumber(word(), 0, 0x7fffffff));
      const auto vtype = static_cast<int32_t>(ParseNumber(word(), 0, 0x7fffffff));
      if (verb == "text") {
        std::string value;
        rest(&value);
        Check(Pak_AddAttr_text(packet, code, vendor, vtype, value.c_str()), lineNumber, line);
      } else if (verb == "int") {
        const auto number = static_cast<uint32_t>(ParseNumber(word(), 0, 0xffffffffLL));
        Check(Pak_AddAttr_Int(packet, code, vendor, vtype, number), lineNumber, line);
      } else if (verb == "addr") {
        Check(Pak_AddAttr_Addr(packet, code, vendor, vtype, ParseAddress(word())), lineNumber,
              line);
      } else {
        const std::vector<uint8_t> octets = FromHex(word());
        Check(Pak_AddAttr_Octets(packet, code, vendor, vtype, octets.data(),
                                 static_cast<int32_t>(octets.size())),
              lineNumber, line);
      }
    } else {
      Fail(2, "line " + std::to_string(lineNumber) + ": unknown word \"" + verb + "\"");
    }
  }
  return encodeId;
}

void PrintDatagram(RadPak* packet, int32_t identifier) {
  uint8_t buffer[RADLINK_MAX_DATAGRAM];
  int32_t length = 0;
  const int32_t result = Pak_CreateRawPak_Buffer(packet, buffer, &length, identifier);
  if (result != 0)
    Fail(1, "Pak_CreateRawPak_Buffer returned " + std::to_string(result) + " (length " +
                std::to_string(length) + ")");
  if (length < 20 || length > RADLINK_MAX_DATAGRAM)
    Fail(1, "Pak_CreateRawPak_Buffer gave the length " + std::to_string(length));
  std::cout << ToHex(buffer, static_cast<std::size_t>(length)) << "\n";
}

// The datagram of HEX, checked against its own Length field so the library
// is never handed fewer octets than the header claims.
std::vector<uint8_t> DatagramFromHex(const std::string& hex) {
  std::vector<uint8_t> datagram = FromHex(hex);
  if (datagram.size() < 20) Fail(2, "a datagram has at least 20 octets");
  const std::size_t length = static_cast<std::size_t>(datagram[2]) * 256u + datagram[3];
  if (length > datagram.size()) Fail(2, "the Length field exceeds the octets given");
  return datagram;
}

RadPak* Decode(const std::vector<uint8_t>& datagram, const char* secret) {
  RadPak* packet = Pak_FromRawPak(datagram.data(), secret);
  if (packet == nullptr) Fail(1, "Pak_FromRawPak refused the datagram");
  return packet;
}

int RunEncode(const char* secret) {
  Packet packet(Pak_MallocRadPak(secret));
  if (packet.get() == nullptr) Fail(1, "Pak_MallocRadPak failed");
  const int32_t encodeId = ApplyLines(packet.get(), std::cin);
  PrintDatagram(packet.get(), encodeId);
  return 0;
}

int RunDecode(const char* secret, const std::string& hex) {
  const std::vector<uint8_t> datagram = DatagramFromHex(hex);
  Packet packet(Decode(datagram, secret));
  RadPak* p = packet.get();
  std::cout << "{\"code\": " << static_cast<unsigned>(Pak_GetType(p))
            << ", \"id\": " << static_cast<unsigned>(Pak_GetId(p)) << ", \"authenticator\": \""
            << ToHex(datagram.data() + 4, 16) << "\", \"attrs\": [";
  const int32_t count = Pak_GetPacketAttrCount(p);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t code = 0, vendor = 0, vtype = 0, type = 0, length = 0;
    uint8_t data[RADLINK_NAME_BUFFER];
    if (Pak_GetAttr_ByIndex(p, i, &code, &vendor, &vtype, &type, data, &length) != 0)
      Fail(1, "Pak_GetAttr_ByIndex failed at index " + std::to_string(i) + " of " +
                  std::to_string(count));
    if (length > 253) Fail(1, "Pak_GetAttr_ByIndex gave the length " + std::to_string(length));
    char name[RADLINK_NAME_BUFFER];
    char value[RADLINK_NAME_BUFFER];
    if (Pak_GetAttr_at_vt(p, i, name, value) != 0)
      Fail(1, "Pak_GetAttr_at_vt failed at index " + std::to_string(i));
    std::cout << (i ? ", " : "") << "{\"code\": " << code << ", \"vendor\": " << vendor
              << ", \"vtype\": " << vtype << ", \"type\": " << type << ", \"data\": \""
              << ToHex(data, length) << "\"";
    if (type == 3 && length == 4) {  // integer: ByIndex gives it in host order
      uint32_t number;
      std::memcpy(&number, data, 4);
      std::cout << ", \"number\": " << number;
    }
    std::cout << ", \"name\": " << JsonText(name) << ", \"value\": " << JsonText(value) << "}";
  }
  std::cout << "]}\n";
  return 0;
}

int RunReply(const char* secret, const std::string& hex) {
  const std::vector<uint8_t> datagram = DatagramFromHex(hex);
  Packet request(Decode(datagram, secret));
  Packet reply(Pak_Copypacket(request.get()));
  if (reply.get() == nullptr) Fail(1, "Pak_Copypacket failed");
  Pak_EmptyRadPakAttrList(reply.get());
  Pak_SetType(reply.get(), 2);
  const int32_t encodeId = ApplyLines(reply.get(), std::cin);
  PrintDatagram(reply.get(), encodeId);
  return 0;
}

int RunCheck(const char* secret, const std::string& requestHex, const std::string& replyHex,
             const std::string& require) {
  const std::vector<uint8_t> request = DatagramFromHex(requestHex);
  const std::vector<uint8_t> reply = FromHex(replyHex);
  Packet packet(Decode(request, secret));
  std::cout << Pak_CheckReply(reply.data(), static_cast<int32_t>(reply.size()), packet.get(),
                              static_cast<int32_t>(ParseNumber(require, 0, 1)))
            << "\n";
  return 0;
}

int Usage() {
  std::cerr << "usage: radlink-pak-tool encode DICTFILE SECRET   (lines on stdin)\n"
               "       radlink-pak-tool decode DICTFILE SECRET HEX\n"
               "       radlink-pak-tool reply DICTFILE SECRET REQUEST_HEX   (lines on stdin)\n"
               "       radlink-pak-tool check DICTFILE SECRET REQUEST_HEX REPLY_HEX REQUIRE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const bool known = (command == "encode" && argc == 4) ||
                     ((command == "decode" || command == "reply") && argc == 5) ||
                     (command == "check" && argc == 7);
  if (!known) return Usage();
  try {
    DictionaryScope dictionary(argv[2]);
    const char* secret = argv[3];
    if (command == "encode") return RunEncode(secret);
    if (command == "decode") return RunDecode(secret, argv[4]);
    if (command == "check") return RunCheck(secret, argv[4], argv[5], argv[6]);
    return RunReply(secret, argv[4]);
  } catch (const Failure& failure) {
    std::cerr << "radlink-pak-tool: " << failure.message << "\n";
    return failure.status;
  }
}
