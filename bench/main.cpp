// kit_bench: how close radlink's request engine comes to a bare socket loop,
// and what the packet interface and msgkit's set codec cost next to the work
// they cannot avoid (MD5, memcpy). Run through scripts/bench.sh.
//
//   kit_bench [--out FILE] [--rounds N] [--seconds S] [--work FOLDER]
//   kit_bench --count KIND N PORT     (one workload N times; for callgrind)
//
// Every figure is a ratio against a reference measured in the same round,
// because the machine is shared; exchanges/s and nanoseconds are shown for
// orientation only.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "workloads.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Takes values by copy, so sorting leaves the caller's per-round order alone. For an even count it
// averages the middle two: {3,1,4,2} sorts to {1,2,3,4} and gives 2.5. It needs at least one
// value; main's vectors get one per round, and rounds is never below 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Result of TimedRate: successful units per second, and the failed units counted separately.
struct Rate {
  double perSecond = 0;
  long failures = 0;
};

// Units per second of work with threads threads for about seconds seconds.
Rate TimedRate(bench::Workload& work, int threads, double seconds) {
  // ready acts as a start barrier: every worker waits until all have been created. stop is read
  // relaxed because workers only need to see it eventually.
  std::atomic<bool> stop{false};
  std::atomic<int> ready{0};
  std::atomic<long> done{0}, failed{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    // Each worker counts in locals and adds them to the shared atomics once at exit, so the timed
    // loop writes nothing shared outside work.Once.
    pool.emplace_back([&] {
      ++ready;
      while (ready.load() < threads) std::this_thread::yield();
      long n = 0, bad = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        if (work.Once())
          ++n;
        else
          ++bad;
      }
      done += n;
      failed += bad;
    });
  }
  while (ready.load() < threads) std::this_thread::yield();
  // The clock starts only after every worker has checked in, so thread creation is not timed.
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : pool) t.join();
  // Elapsed time includes the joins, so a unit still in flight when stop is set, such as a floor
  // exchange waiting in poll, stretches the divisor, and its result is still counted.
  const double elapsed = Seconds(Clock::now() - start);
  // Failures do not enter the rate: 50000 successes over 0.5 s give 100000 /s.
  return Rate{static_cast<double>(done.load()) / elapsed, failed.load()};
}

// Nanoseconds per unit over a batch sized to last about seconds seconds.
double TimedUnit(bench::Workload& work, double seconds) {
  // The batch grows until one batch lasts at least seconds; only that last batch is reported, and
  // the shorter ones before it act as warm-up.
  long batch = 1;
  for (;;) {
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < batch; ++i) work.Once();
    const double elapsed = Seconds(Clock::now() - start);
    // The 2^30 cap ends the loop for a unit so cheap that no batch reaches seconds. For example,
    // 1000000 units in 0.125 s give 125 ns.
    if (elapsed >= seconds || batch > (1L << 30)) return elapsed * 1e9 / static_cast<double>(batch);
    // A batch far short of the target (under 1/16) grows eightfold, otherwise it doubles. With a
    // target of 0.125 s, a batch taking 0.001 s is multiplied by 8, and one taking 0.1 s doubles
    // to about 0.2 s.
    batch *= elapsed < seconds / 16 ? 8 : 2;
  }
}

// Fixed(0.9134, 2) gives "0.91", and Fixed(Median(...), 0) gives whole units.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// One table line, with every cell already formatted as text.
struct Row {
  std::string measure, figure, ratio, goal;
};

std::string Table(const std::vector<Row>& rows) {
  // The starting widths are the header lengths ("measure" 7, "figure" 6, "ratio" 5, "goal" 4), so
  // no padding count can go negative.
  std::size_t w[4] = {7, 6, 5, 4};
  for (const Row& r : rows) {
    w[0] = std::max(w[0], r.measure.size());
    w[1] = std::max(w[1], r.figure.size());
    w[2] = std::max(w[2], r.ratio.size());
    w[3] = std::max(w[3], r.goal.size());
  }
  auto line = [&](const std::string& a, const std::string& b, const std::string& c,
                  const std::string& d) {
    // measure and goal are padded on the right, figure and ratio on the left, so the numbers line
    // up on their last digit.
    std::string s = "| " + a + std::string(w[0] - a.size(), ' ') + " | ";
    s += std::string(w[1] - b.size(), ' ') + b + " | ";
    s += std::string(w[2] - c.size(), ' ') + c + " | " + d + std::string(w[3] - d.size(), ' ');
    return s + " |\n";
  };
  std::string out = line("measure", "figure", "ratio", "goal");
  // Each dash run equals the column width plus its surrounding spaces. The colon ending the figure
  // and ratio columns marks them right-aligned in Markdown; with w[1] of 6, for example, the
  // separator is seven dashes and a colon.
  out += "|" + std::string(w[0] + 2, '-') + "|" + std::string(w[1] + 1, '-') + ":|" +
         std::string(w[2] + 1, '-') + ":|" + std::string(w[3] + 2, '-') + "|\n";
  for (const Row& r : rows) out += line(r.measure, r.figure, r.ratio, r.goal);
  return out;
}

// User-space instructions of one unit of kind: callgrind totals of two run
// lengths, differenced so that start-up and set-up cancel out. -1 when
// callgrind failed.
double InstructionsPerUnit(const std::string& kind, long shortRun, long longRun, uint16_t port) {
  double totals[2] = {0, 0};
  const long counts[2] = {shortRun, longRun};
  for (int i = 0; i < 2; ++i) {
    // The file name carries kind and count so the two runs do not overwrite each other. Removing
    // it first keeps a stale file from being read if callgrind writes none.
    const std::string out = "callgrind." + kind + "." + std::to_string(counts[i]) + ".out";
    std::remove(out.c_str());
    // The child is this same program in --count mode, so it builds one workload and runs it
    // counts[i] times. It inherits the work folder as its current folder and gets the port, so
    // floor and engine reach the running responder.
    const int rc = bench::RunQuietly({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                                      bench::ProgramPath(), "--count", kind,
                                      std::to_string(counts[i]), std::to_string(port)});
    if (rc != 0) return -1;
    std::ifstream file(out);
    std::string line;
    bool found = false;
    while (std::getline(file, line)) {
      // Takes the number after the colon on a line starting with "totals:" or "summary:"; if
      // several lines match, the last one read wins.
      if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) {
        totals[i] = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
        found = true;
      }
    }
    if (!found) return -1;
  }
  // Fixed costs cancel: totals of 2000000 at 100 units and 4500000 at 600 give 2500000 / 500 =
  // 5000 per unit.
  return (totals[1] - totals[0]) / static_cast<double>(longRun - shortRun);
}

// Exits 2 for an unknown kind, 1 when any unit failed and 0 otherwise; RunQuietly hands this
// status back, and InstructionsPerUnit treats anything but 0 as failure.
int CountMode(const std::string& kind, long n, uint16_t port) {
  std::unique_ptr<bench::Workload> work = bench::MakeWorkload(kind, port);
  if (!work) return 2;
  long failed = 0;
  for (long i = 0; i < n; ++i)
    if (!work->Once()) ++failed;
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outPath = "bench-results.txt";
  std::string workFolder = "bench-work";
  int rounds = 5;
  double seconds = 0.5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // --count returns as soon as it is met, ignores later arguments, and needs three values after
    // it.
    if (arg == "--count" && i + 3 < argc) {
      return CountMode(argv[i + 1], std::strtol(argv[i + 2], nullptr, 10),
                       static_cast<uint16_t>(std::strtoul(argv[i + 3], nullptr, 10)));
    } else if (arg == "--out" && i + 1 < argc) {
      outPath = argv[++i];
    } else if (arg == "--work" && i + 1 < argc) {
      workFolder = argv[++i];
    } else if (arg == "--rounds" && i + 1 < argc) {
      // A count under 3, including a non-number that atoi reads as 0, becomes 3.
      rounds = std::max(3, std::atoi(argv[++i]));
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: kit_bench [--out FILE] [--rounds N] [--seconds S] [--work DIR]\n");
      return 2;
    }
  }
  // The results file is named from where the program was started.
  if (!outPath.empty() && outPath[0] != '/') {
    // Made absolute before the chdir below, which would otherwise put a relative --out inside the
    // work folder.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) outPath = std::string(cwd) + "/" + outPath;
  }
  // A failing mkdir, for example because the folder exists, is ignored; chdir alone decides. The
  // engine files and callgrind outputs are written into this folder.
  mkdir(workFolder.c_str(), 0700);
  if (chdir(workFolder.c_str()) != 0) {
    std::fprintf(stderr, "kit_bench: cannot use folder %s\n", workFolder.c_str());
    return 1;
  }

  // The responder: bounded in answers and time, stopped by its id at the end.
  std::string portLine;
  // The responder is found next to this program, its arguments are secret, answer cap and seconds
  // cap, and its first output line is its port.
  const pid_t responder = bench::StartReadingFirstLine(
      bench::ProgramFolder() + "/bench_responder", {bench::kSecret, "100000000", "900"}, &portLine);
  // An empty or non-numeric line parses as 0, and port 0 is treated as a failed start, just like
  // an id of -1.
  const uint16_t port = static_cast<uint16_t>(std::strtoul(portLine.c_str(), nullptr, 10));
  if (responder < 0 || port == 0) {
    std::fprintf(stderr, "kit_bench: the responder did not start\n");
    // Stop returns at once for an id of zero or below, so it can be called after a failed start
    // too.
    bench::Stop(responder);
    return 1;
  }
  // Must come before MakeEngine, because the Engine constructor reads PacketRC.conf.
  if (!bench::WriteEngineFiles(port)) {
    std::fprintf(stderr, "kit_bench: cannot write the engine's files\n");
    bench::Stop(responder);
    return 1;
  }

  std::unique_ptr<bench::Workload> floor = bench::MakeFloor(port);
  std::unique_ptr<bench::Workload> engine = bench::MakeEngine();
  std::unique_ptr<bench::Workload> codec = bench::MakeCodec();
  std::unique_ptr<bench::Workload> codecMd5 = bench::MakeCodecMd5();
  std::unique_ptr<bench::Workload> msgkit = bench::MakeMsgkit();
  std::unique_ptr<bench::Workload> memcpyRef = bench::MakeMsgkitMemcpy();
  // One call each before any timing; codecMd5 and memcpyRef are not tried because their Once
  // always returns true.
  if (!engine->Once() || !floor->Once() || !codec->Once() || !msgkit->Once()) {
    std::fprintf(stderr, "kit_bench: a workload fails before measuring\n");
    bench::Stop(responder);
    return 1;
  }

  // Interleaved rounds: each ratio compares runs next to each other in time.
  std::vector<double> floor1, engine1, floor8, engine8, ratio1, ratio8;
  std::vector<double> codecNs, md5Ns, codecRatio, msgkitNs, memcpyNs, msgkitRatio;
  long failures = 0;
  // Within a round the floor runs right before the engine at each thread count, and each unit
  // workload right after its reference, so each pair is measured close together in time.
  for (int r = 0; r < rounds; ++r) {
    std::fprintf(stderr, "round %d of %d\n", r + 1, rounds);
    const Rate f1 = TimedRate(*floor, 1, seconds);
    const Rate e1 = TimedRate(*engine, 1, seconds);
    const Rate f8 = TimedRate(*floor, 8, seconds);
    const Rate e8 = TimedRate(*engine, 8, seconds);
    failures += f1.failures + e1.failures + f8.failures + e8.failures;
    floor1.push_back(f1.perSecond);
    engine1.push_back(e1.perSecond);
    floor8.push_back(f8.perSecond);
    engine8.push_back(e8.perSecond);
    // Ratios are taken per round and their median reported, rather than a ratio of medians, so
    // each ratio compares runs seconds apart.
    ratio1.push_back(e1.perSecond / f1.perSecond);
    ratio8.push_back(e8.perSecond / f8.perSecond);
    // The four unit workloads get a quarter of seconds each.
    const double c = TimedUnit(*codec, seconds / 4), m = TimedUnit(*codecMd5, seconds / 4);
    codecNs.push_back(c);
    md5Ns.push_back(m);
    codecRatio.push_back(c / m);
    const double k = TimedUnit(*msgkit, seconds / 4), y = TimedUnit(*memcpyRef, seconds / 4);
    msgkitNs.push_back(k);
    memcpyNs.push_back(y);
    msgkitRatio.push_back(k / y);
  }
  // Ends the handle made at start-up; the callgrind children make their own.
  engine.reset();

  std::vector<Row> rows;
  // Reference rows show a fixed ratio of 1.00; the row after each shows the median ratio against
  // it, and goal is only displayed text.
  rows.push_back({"floor: socket, sendto, poll, recvfrom, close; 1 thread",
                  Fixed(Median(floor1), 0) + " /s", "1.00", ""});
  rows.push_back({"radlink PacketSendRec, 1 thread", Fixed(Median(engine1), 0) + " /s",
                  Fixed(Median(ratio1), 2), ">= 0.90"});
  rows.push_back({"floor, 8 threads", Fixed(Median(floor8), 0) + " /s", "1.00", ""});
  rows.push_back({"radlink PacketSendRec, 8 threads on one handle",
                  Fixed(Median(engine8), 0) + " /s", Fixed(Median(ratio8), 2), ">= 0.90"});
  // The byte count comes from the same encoded request the floor sends and CodecMd5 hashes.
  const std::string requestSize = std::to_string(bench::RequestDatagramSize());
  rows.push_back(
      {"MD5 of one exchange: hiding + Response Authenticator over " + requestSize + " octets",
       Fixed(Median(md5Ns), 0) + " ns", "1.00", ""});
  rows.push_back({"packet interface: encode + decode, 5 attributes, hidden password",
                  Fixed(Median(codecNs), 0) + " ns", Fixed(Median(codecRatio), 2), "<= 2"});
  const std::string setSize = std::to_string(bench::SetStringSize());
  rows.push_back({"memcpy of the set string's " + setSize + " octets, out and back",
                  Fixed(Median(memcpyNs), 0) + " ns", "1.00", ""});
  rows.push_back({"msgkit: encode + decode of a 20-pair set", Fixed(Median(msgkitNs), 0) + " ns",
                  Fixed(Median(msgkitRatio), 2), "<= 3"});

  std::string notes;
  if (bench::OnPath("valgrind")) {
    std::fprintf(stderr, "callgrind runs\n");
    struct Counted {
      const char* kind;
      const char* measure;
      long shortRun, longRun;
    };
    // Order matters: each reference row comes right before the row whose ratio uses it (codec-md5
    // before codec, msgkit-memcpy before msgkit), because previous carries the last count. The
    // cheaper units get longer run lengths.
    const Counted counted[] = {
        {"floor", "instructions per floor exchange", 100, 600},
        {"engine", "instructions per PacketSendRec exchange", 100, 600},
        {"codec-md5", "instructions of that MD5", 1000, 6000},
        {"codec", "instructions per packet encode + decode", 1000, 6000},
        {"msgkit-memcpy", "instructions of that memcpy", 1000, 6000},
        {"msgkit", "instructions per msgkit encode + decode", 1000, 6000},
    };
    double previous = 0;
    for (const Counted& c : counted) {
      const double n = InstructionsPerUnit(c.kind, c.shortRun, c.longRun, port);
      std::string ratio, goal;
      if (std::strcmp(c.kind, "engine") == 0) goal = "<= 8000";
      // Ratios against the reference row above; the floor's count is no
      // budget for the engine, which does more work on purpose.
      if (std::strcmp(c.kind, "codec") == 0 || std::strcmp(c.kind, "msgkit") == 0)
        ratio = previous > 0 && n > 0 ? Fixed(n / previous, 2) : "";
      rows.push_back(
          {std::string("callgrind: ") + c.measure, n < 0 ? "failed" : Fixed(n, 0), ratio, goal});
      // previous is updated after every row, failed ones included, so a failed reference leaves
      // the next ratio blank.
      previous = n;
    }
  } else {
    notes += "valgrind not found: no instruction counts.\n";
  }
  // The responder is stopped only after the callgrind runs, whose floor and engine children still
  // send to it.
  bench::Stop(responder);

  std::ostringstream report;
  report << "kit_bench: median of " << rounds << " interleaved rounds of " << seconds
         << " s per run; ratios against the reference of the same round\n\n"
         << Table(rows);
  // The failure line appears only when some timed unit failed.
  if (failures) report << "\n" << failures << " exchanges failed during the timed runs.\n";
  report << notes;
  std::fputs(report.str().c_str(), stdout);
  // The same text goes to standard output and to the absolute outPath.
  std::ofstream out(outPath);
  out << report.str();
  std::printf("\nwritten to %s\n", outPath.c_str());
  return 0;
}
