// radlink-send: one RADIUS request through the request engine.
//
//   radlink-send [-c CONFIG] [-t CODE] [-s SERVER-IP] [-p PORT] [ATTRIBUTE-FILE]
//
// Reads attribute lines ("User-Name = alice") from ATTRIBUTE-FILE or standard
// input, sends them with PacketSendRec through a handle made from CONFIG
// (default ./PacketRC.conf; ./dictionary.conf must be in the current
// directory) and prints the result, the rendered answer and the messages.
// The exit status is 0 when an answer came, 1 otherwise, 2 for bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "radlink.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: radlink-send [-c CONFIG] [-t CODE] [-s SERVER-IP] [-p PORT] [ATTRIBUTE-FILE]\n");
  return 2;
}

bool ParseInt(const char* text, int32_t* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* config = nullptr;
  const char* serverIp = nullptr;
  const char* attributeFile = nullptr;
  int32_t code = 0, port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "-c" || arg == "-t" || arg == "-s" || arg == "-p") && i + 1 < argc) {
      const char* value = argv[++i];
      if (arg == "-c") config = value;
      if (arg == "-s") serverIp = value;
      if (arg == "-t" && !ParseInt(value, &code)) return Usage();
      if (arg == "-p" && !ParseInt(value, &port)) return Usage();
    } else if (!arg.empty() && arg[0] != '-' && attributeFile == nullptr) {
      attributeFile = argv[i];
    } else {
      return Usage();
    }
  }

  std::string attributes;
  if (attributeFile) {
    std::ifstream in(attributeFile, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "radlink-send: cannot read %s\n", attributeFile);
      return 2;
    }
    attributes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    attributes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }

  std::vector<char> message(RADLINK_MESSAGE_SIZE, '\0');
  RadiusHandle* handle = nullptr;
  if (PacketInitial(&handle, config, message.data()) < 0) {
    std::printf("PacketInitial failed:\n%s\n", message.data());
    return 1;
  }

  std::vector<char> answer(RADLINK_ANSWER_SIZE, '\0');
  std::fill(message.begin(), message.end(), '\0');
  int32_t responseCode = 0;
  const int32_t result = PacketSendRec(handle, serverIp, port, nullptr, code, attributes.c_str(),
                                       &responseCode, answer.data(), message.data());
  std::printf("result: %d\nresponse code: %d\nanswer:\n%s\nmessages:\n%s\n", result, responseCode,
              answer.data(), message.data());
  PacketEnd(&handle);
  return result > 0 ? 0 : 1;
}
