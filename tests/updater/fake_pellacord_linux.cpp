// Stand-in main program for the Linux end-to-end test, installed as
// "Pellacord.exe". It appends "started PID" to started.log beside itself,
// runs until SIGTERM, then appends "stopped PID" and exits 0. It ends by
// itself after a while so a failed test can never leave it behind for long.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

constexpr auto kLifetimeLimit = std::chrono::seconds(120);
constexpr auto kCheckInterval = std::chrono::milliseconds(20);

volatile std::sig_atomic_t termRequested = 0;

void OnTerm(int) {
  termRequested = 1;
}

void Record(const std::string& event) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  std::ofstream(self.parent_path() / "started.log", std::ios::app)
      << event << ' ' << ::getpid() << '\n';
}

}  // namespace

int main() {
  std::signal(SIGTERM, OnTerm);
  Record("started");
  const auto deadline = std::chrono::steady_clock::now() + kLifetimeLimit;
  while (termRequested == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      Record("expired");
      return 1;
    }
    std::this_thread::sleep_for(kCheckInterval);
  }
  Record("stopped");
  return 0;
}
