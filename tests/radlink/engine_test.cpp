// Radius handles: PacketInitial, PacketChangeServer and PacketEnd, each test
// in a private working folder (the engine reads ./dictionary.conf).
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/log.h"
#include "engine/radius_handle.h"
#include "radlink.h"
#include "support/test_support.h"

using namespace radlink_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Holds a primary and a backup server section plus every other section the engine reads, each
// closed by a repeated header. The request template keeps its comment line.
const std::string kTwoServers = ServerSection("[CONFIG]", "192.0.2.10", 1812, 1813, "one",
                                              "TIMES = 3\nTIMEOUT = 3\nTYPE = 1\n") +
                                ServerSection("[CONFIG-bak]", "192.0.2.11", 1812, 1813, "two") +
                                "[REQUEST]\n# comment\nNAS-Port = 1\n[REQUEST]\n"
                                "[ACCOUNTING-start]\nNAS-Port = 2\n[ACCOUNTING-start]\n"
                                "[ACCOUNTING-stop]\nNAS-Port = 3\n[ACCOUNTING-stop]\n"
                                "[OUTPUT-FORMAT]%s=%s;\n[OUTPUT-FORMAT]\n";

class Engine : public testing::Test {
 protected:
  // PacketInitial reads ./dictionary.conf from the current folder, so each test writes it into its
  // own folder first.
  void SetUp() override { WriteFile("dictionary.conf", kEngineDictionary); }
  void TearDown() override {
    PacketEnd(&handle_);
    // Restores the process-wide show flag so that a setting from one test does not carry into the
    // next.
    radlink::SetShowFlag(-1);
  }
  // Returns PacketInitial's result and keeps both what was printed and the buffer text, with the
  // 'X' marker left in place when nothing was written.
  int32_t Initial(const char* name, std::string* message = nullptr) {
    errText_.assign(RADLINK_MESSAGE_SIZE, '\0');
    errText_[0] = 'X';  // shows whether the buffer was written
    CaptureStderr();
    const int32_t r = PacketInitial(&handle_, name, errText_.data());
    printed_ = GetCapturedStderr();
    if (message) *message = errText_.data();
    return r;
  }
  ScopedWorkDir dir_;
  RadiusHandle* handle_ = nullptr;
  std::vector<char> errText_;
  std::string printed_;
};

TEST_F(Engine, HandleFromACompleteFile) {
  WriteFile("radius.conf", kTwoServers);
  std::string message;
  ASSERT_EQ(Initial("radius.conf", &message), 0);
  EXPECT_EQ(message, "X");  // a plain success leaves the buffer alone
  EXPECT_NE(printed_.find("config file \"radius.conf\" is using!\n"), std::string::npos);
  ASSERT_NE(handle_, nullptr);
  EXPECT_STREQ(handle_->primary->serverIp, "192.0.2.10");
  ASSERT_TRUE(handle_->backup);
  EXPECT_STREQ(handle_->backup->serverIp, "192.0.2.11");
  EXPECT_EQ(handle_->backup->times, 3);
  EXPECT_EQ(handle_->requestTemplate, "\n# comment\nNAS-Port = 1");
  EXPECT_EQ(handle_->outputFormat, "%s=%s;");
  // This fits the rule worked at the end of FailoverRule: (3 + 1.5) * 3 * 1.5 = 20.25, kept as 20.
  EXPECT_EQ(handle_->switchHoldSeconds, 20);
  EXPECT_EQ(handle_->requestPacket->code, 1);
  EXPECT_EQ(radlink::LiveHandleCount(), 1);
}

TEST_F(Engine, CrLfFilesReadTheSame) {
  std::string crlf;
  for (char c : kTwoServers) {
    // Every line feed gets a carriage return before it. The values and sections below still match
    // the plain file, so the carriage returns are dropped while reading.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  WriteFile("crlf.conf", crlf);
  ASSERT_EQ(Initial("crlf.conf"), 0) << printed_;
  EXPECT_STREQ(handle_->primary->serverIp, "192.0.2.10");
  EXPECT_EQ(handle_->primary->secret, "one");
  EXPECT_EQ(handle_->requestTemplate, "\n# comment\nNAS-Port = 1");
  EXPECT_EQ(handle_->outputFormat, "%s=%s;");
}

TEST_F(Engine, DefaultFileName) {
  std::string message;
  // A name of only blanks counts as no name. The default-name notice and the not-found message are
  // joined with no separator.
  EXPECT_EQ(Initial("   ", &message), -1);
  EXPECT_EQ(message,
            "not config file name input, use default config file name \"./PacketRC.conf\""
            "config file \"./PacketRC.conf\" is not exist !!!");
  WriteFile("PacketRC.conf", kTwoServers);
  // A successful load through the default name returns 1 instead of 0, and the notice stays in the
  // buffer.
  EXPECT_EQ(Initial(nullptr, &message), 1);
  EXPECT_EQ(message,
            "not config file name input, use default config file name \"./PacketRC.conf\"");
  ASSERT_NE(handle_, nullptr);
}

struct FailureCase {
  const char* file;
  const char* message;
};

TEST_F(Engine, FailuresReportTheirMessageAndMakeNoHandle) {
  // A [CONFIG] section that is missing, empty or unparsable, and any other section whose header
  // appears only once, all fail with -1 and no handle. A parser message comes before the engine's
  // own.
  const FailureCase cases[] = {
      {"[CONFIG]\nSERVER-IP = 192.0.2.1\n", "config file \"c.conf\" [CONFIG] format error !!!"},
      {"[CONFIG]\nTIMES = 1\n[CONFIG]\n[CONFIG-bak]\n",
       "config file \"c.conf\" [CONFIG-bak] format error !!!"},
      {"# nothing here\n", "config file \"c.conf\" [CONFIG] options format error !!!"},
      {"[CONFIG]\n[CONFIG]\n", "config file \"c.conf\" [CONFIG] options format error !!!"},
      {"[CONFIG]\nTIMES = 1\n[CONFIG]\n[REQUEST]\nNAS-Port = 1\n",
       "config file \"c.conf\" [REQUEST] format error !!!"},
      {"[CONFIG]\nTIMES = 1\n[CONFIG]\n[OUTPUT-FORMAT]%s\n",
       "config file \"c.conf\" [OUTPUT-FORMAT] format error !!!"},
      {"[CONFIG]\nTIMES=1\n[CONFIG]\n",
       "config setting format error : \n\tline 2: TIMES=1\n\nconfig file \"c.conf\" [CONFIG] "
       "options format error !!!"},
  };
  for (const FailureCase& c : cases) {
    WriteFile("c.conf", c.file);
    std::string message;
    EXPECT_EQ(Initial("c.conf", &message), -1) << c.file;
    EXPECT_EQ(message, c.message) << c.file;
    EXPECT_EQ(handle_, nullptr);
  }
  // None of the failed attempts leaves a live handle behind.
  EXPECT_EQ(radlink::LiveHandleCount(), 0);
}

TEST_F(Engine, BackupAloneBecomesThePrimary) {
  WriteFile("c.conf", "[CONFIG]\nSERVER-IP=bad\n[CONFIG]\n" +
                          ServerSection("[CONFIG-bak]", "192.0.2.11", 1, 2, "two"));
  std::string message;
  // [CONFIG] fails to parse but [CONFIG-bak] parses, so the backup becomes the primary and there
  // is no backup. The [CONFIG] error is only printed, and 0 is still returned.
  ASSERT_EQ(Initial("c.conf", &message), 0);
  EXPECT_EQ(message, "X");  // the [CONFIG] message was printed only
  EXPECT_NE(printed_.find("config setting format error"), std::string::npos);
  EXPECT_STREQ(handle_->primary->serverIp, "192.0.2.11");
  EXPECT_FALSE(handle_->backup);
  CaptureStderr();
  std::vector<char> err(RADLINK_MESSAGE_SIZE, '\0');
  // With no backup, a change cannot happen: the result is 1 with a message.
  EXPECT_EQ(PacketChangeServer(handle_, err.data()), 1);
  GetCapturedStderr();
  EXPECT_STREQ(err.data(), "not second server config !!!");
}

TEST_F(Engine, DictionaryProblems) {
  WriteFile("c.conf", kTwoServers);
  std::remove("dictionary.conf");
  std::string message;
  EXPECT_EQ(Initial("c.conf", &message), -1);
  EXPECT_EQ(message, "dictionary file \"./dictionary.conf\" is not exist !!!");

  WriteFile("dictionary.conf", "ATTRIBUTE User-Name 1 text\nATTRIBUTE Bad 0 text\n");
  EXPECT_EQ(Initial("c.conf", &message), -1);
  EXPECT_EQ(message,
            "not exist file dictionary.conf(c.conf) or other error during initial Radius handle "
            "(Can't read radius dictionary file!\n)!!!");
  EXPECT_NE(printed_.find("ATTRIBUTE format error in line 2 of dictionary.conf!"),
            std::string::npos);
  // After a failed dictionary load, the engine holds no dictionary.
  EXPECT_FALSE(radlink::EngineDictionaryLoaded());
}

TEST_F(Engine, TheLastHandleReleasesTheDictionary) {
  WriteFile("c.conf", kTwoServers);
  RadiusHandle *first = nullptr, *second = nullptr;
  CaptureStderr();
  ASSERT_EQ(PacketInitial(&first, "c.conf", nullptr), 0);
  ASSERT_EQ(PacketInitial(&second, "c.conf", nullptr), 0);
  // All handles share one engine dictionary. PacketEnd sets the caller's pointer to null, and only
  // the end of the last handle frees the dictionary and prints the release line.
  EXPECT_EQ(first->dictionary, second->dictionary);
  PacketEnd(&first);
  EXPECT_EQ(first, nullptr);
  const std::string afterFirst = GetCapturedStderr();
  EXPECT_TRUE(radlink::EngineDictionaryLoaded());
  EXPECT_EQ(afterFirst.find("release dictionary memory"), std::string::npos);
  CaptureStderr();
  PacketEnd(&second);
  EXPECT_EQ(GetCapturedStderr(), "\n\nrelease dictionary memory -----------\n\n");
  EXPECT_FALSE(radlink::EngineDictionaryLoaded());
  EXPECT_EQ(radlink::LiveHandleCount(), 0);
}

TEST_F(Engine, FailedInitialAfterHandleCreationKeepsTheDictionaryUntilTheNextEnd) {
  WriteFile("bad.conf", "[CONFIG]\nTIMES = 1\n[CONFIG]\n[REQUEST]\n");
  WriteFile("good.conf", kTwoServers);
  // The dictionary is loaded before the [REQUEST] section fails, and it stays loaded with no
  // handle until a later handle ends.
  ASSERT_EQ(Initial("bad.conf"), -1);
  EXPECT_TRUE(radlink::EngineDictionaryLoaded());
  ASSERT_EQ(Initial("good.conf"), 0);
  CaptureStderr();
  PacketEnd(&handle_);
  GetCapturedStderr();
  EXPECT_FALSE(radlink::EngineDictionaryLoaded());
}

TEST_F(Engine, FailoverRule) {
  WriteFile("c.conf", kTwoServers);
  ASSERT_EQ(Initial("c.conf"), 0);
  std::vector<char> err(RADLINK_MESSAGE_SIZE, '\0');
  CaptureStderr();
  // The primary's threshold is the default of 3, so a count of 2 changes nothing.
  handle_->failCount = 2;
  EXPECT_EQ(PacketChangeServer(handle_, err.data()), 0);
  EXPECT_STREQ(handle_->primary->serverIp, "192.0.2.10");  // not yet at 3
  handle_->failCount = 3;
  EXPECT_EQ(PacketChangeServer(handle_, err.data()), 0);
  EXPECT_STREQ(handle_->primary->serverIp, "192.0.2.11");
  EXPECT_STREQ(err.data(), "change server config !!!\n\n");
  EXPECT_EQ(handle_->failCount, 0);
  // The switch time is set to the current time, and later steps move it back to simulate elapsed
  // time.
  const int32_t switched = handle_->lastSwitchTime;
  EXPECT_GE(switched, static_cast<int32_t>(std::time(nullptr)) - 2);
  // Within the hold time reaching the count only resets it.
  err[0] = '\0';
  handle_->failCount = 3;
  EXPECT_EQ(PacketChangeServer(handle_, err.data()), 0);
  EXPECT_STREQ(handle_->primary->serverIp, "192.0.2.11");
  EXPECT_EQ(handle_->failCount, 0);
  EXPECT_STREQ(err.data(), "");
  // Once the hold time has passed the servers change back.
  handle_->lastSwitchTime = switched - 100;
  handle_->failCount = 3;
  EXPECT_EQ(PacketChangeServer(handle_, err.data()), 0);
  EXPECT_STREQ(handle_->primary->serverIp, "192.0.2.10");
  // A count within one of the threshold refreshes the hold time from the new primary.
  handle_->primary->timeout = 1;
  handle_->primary->times = 2;
  handle_->lastSwitchTime = switched - 100;
  handle_->failCount = 2;
  EXPECT_EQ(PacketChangeServer(handle_, err.data()), 0);
  EXPECT_EQ(handle_->switchHoldSeconds, 7);  // (1 + 1.5) * 2 * 1.5
  GetCapturedStderr();
}

TEST_F(Engine, FailoverThresholdZeroNeverChangesAndNegativeAlwaysDoes) {
  WriteFile("c.conf", kTwoServers);
  ASSERT_EQ(Initial("c.conf"), 0);
  CaptureStderr();
  // Threshold 0 never swaps servers, and the failure count is left as it was.
  handle_->primary->failTimesToChangeServer = 0;
  handle_->failCount = 50;
  EXPECT_EQ(PacketChangeServer(handle_, nullptr), 0);
  EXPECT_STREQ(handle_->primary->serverIp, "192.0.2.10");
  EXPECT_EQ(handle_->failCount, 50);
  // A negative threshold swaps servers even at count 0, because a switch time of 0 is long past
  // the hold.
  handle_->primary->failTimesToChangeServer = -1;
  handle_->failCount = 0;
  handle_->lastSwitchTime = 0;
  EXPECT_EQ(PacketChangeServer(handle_, nullptr), 0);
  EXPECT_STREQ(handle_->primary->serverIp, "192.0.2.11");
  GetCapturedStderr();
  EXPECT_EQ(PacketChangeServer(nullptr, nullptr), 1);
}

TEST_F(Engine, RenewRequestPacketAdvancesTheIdentifier) {
  WriteFile("c.conf", kTwoServers);
  ASSERT_EQ(Initial("c.conf"), 0);
  // Each renewal adds one to the identifier, wrapping 255 to 1 and turning 0 into 1. The fresh
  // packet carries the primary's secret and no attributes.
  const std::pair<uint8_t, uint8_t> cases[] = {{254, 255}, {255, 1}, {0, 1}, {7, 8}};
  for (const auto& [before, after] : cases) {
    handle_->primary->identifier = before;
    radlink::RenewRequestPacket(handle_);
    EXPECT_EQ(handle_->primary->identifier, after);
    EXPECT_EQ(handle_->requestPacket->secret, "one");
    EXPECT_EQ(handle_->requestPacket->AttrCount(), 0u);
  }
}

}  // namespace
