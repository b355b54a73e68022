// Address text and the strong random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/attr_pair.h"
#include "core/platform.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The direct reading of plain dotted quads must agree with inet_addr on
// every text, those it reads itself and those it hands on.
TEST(AddressFromText, AgreesWithInetAddr) {
  const char* texts[] = {"127.0.0.1", "0.0.0.0", "255.255.255.255", "10.1.22.255", "192.168.1.100",
                         "1.2.3.256",  // part out of range
                         "1.2.3.04",   // a leading zero makes the part octal
                         "010.0.0.1", "0x7f.0.0.1", "127.1", "127.0.1",
                         "2130706433",  // short and
                                        // numeric forms
                         "1.2.3.4.5", "1.2.3.", ".1.2.3", "1..2.3", "1.2.3.4 ", "1.2.3.4x", "",
                         "a.b.c.d", "1234.1.1.1", "1.2.3.0004"};
  for (const char* text : texts)
    EXPECT_EQ(radlink::AddressFromText(text), radlink::platform::InetAddr(text)) << text;
  EXPECT_EQ(radlink::AddressFromText(nullptr), 0xFFFFFFFFu);
}

TEST(SecureRandom, DrawsDoNotRepeatAcrossBatches) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {  // many more bytes than one batch holds
    uint8_t bytes[16] = {};
    ASSERT_TRUE(radlink::platform::SecureRandom(bytes, sizeof bytes));
    seen.insert(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  }
  EXPECT_EQ(seen.size(), 200u);
  std::vector<uint8_t> large(1000, 0);  // more than a batch in one draw
  ASSERT_TRUE(radlink::platform::SecureRandom(large.data(), large.size()));
  EXPECT_NE(std::count(large.begin(), large.end(), 0), static_cast<long>(large.size()));
}

#if !defined(_WIN32)
// A forked child must not hand out the bytes its parent hands out next.
TEST(SecureRandom, ForkedChildDrawsOtherBytes) {
  uint8_t first[16];
  ASSERT_TRUE(radlink::platform::SecureRandom(first, sizeof first));  // the batch is filled
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    uint8_t bytes[16] = {};
    const bool ok = radlink::platform::SecureRandom(bytes, sizeof bytes);
    const ssize_t n = write(fds[1], bytes, sizeof bytes);
    _exit(ok && n == static_cast<ssize_t>(sizeof bytes) ? 0 : 1);
  }
  close(fds[1]);
  uint8_t fromChild[16] = {};
  ASSERT_EQ(read(fds[0], fromChild, sizeof fromChild), static_cast<ssize_t>(sizeof fromChild));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  uint8_t next[16];
  ASSERT_TRUE(radlink::platform::SecureRandom(next, sizeof next));
  EXPECT_NE(std::memcmp(fromChild, next, sizeof next), 0);
}
#endif

}  // namespace
