// Shared helpers of the radlink tests: a private working folder, files, the
// test dictionary, and the environment's RADIUS server settings.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_dictionary.h"

namespace radlink_test {

// The dictionary the engine tests write to ./dictionary.conf.
inline const char* kEngineDictionary = kTestDictionary;

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder that is the current directory while the object lives.
class ScopedWorkDir {
 public:
  ScopedWorkDir() : previous_(std::filesystem::current_path()) {
    static int counter = 0;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ =
          base / ("radlink-test-" + std::to_string(std::rand()) + "-" + std::to_string(++counter));
      if (std::filesystem::create_directory(path_)) break;
    }
    std::filesystem::current_path(path_);
  }
  ~ScopedWorkDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline std::string Env(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

// A PacketRC.conf text for one server section.
inline std::string ServerSection(const std::string& header, const std::string& ip, int authPort,
                                 int acctPort, const std::string& secret,
                                 const std::string& extra = "") {
  return header + "\nSERVER-IP = " + ip + "\nSECRET = " + secret +
         "\nAUTH-PORT = " + std::to_string(authPort) + "\nACCT-PORT = " + std::to_string(acctPort) +
         "\n" + extra + header + "\n";
}

}  // namespace radlink_test
