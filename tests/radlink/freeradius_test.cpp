// The request engine against real FreeRADIUS servers on loopback (started by
// the test fixtures; see tests/peers). Uses the shared library only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "radlink.h"
#include "support/packet_ptr.h"
#include "support/test_support.h"
#include "support/udp_peer.h"

using namespace radlink_test;

namespace {

struct Reply {
  int32_t result = 0;
  int32_t code = 0;
  std::string answer;
  std::string message;
};

// Zero-filled buffers of the library's sizes go in, and each is read back as a C string, so text
// stops at its first NUL; type defaults to 0 for the handle's configured request type.
Reply Send(RadiusHandle* handle, const std::string& attrs, int32_t type = 0) {
  Reply r;
  std::vector<char> answer(RADLINK_ANSWER_SIZE, '\0'), message(RADLINK_MESSAGE_SIZE, '\0');
  r.result = PacketSendRec(handle, nullptr, 0, nullptr, type, attrs.c_str(), &r.code, answer.data(),
                           message.data());
  r.answer = answer.data();
  r.message = message.data();
  return r;
}

class FreeRadius : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body; the port values go through std::stoi, and
  // the engine dictionary is written into the test's working directory before any handle is made.
  void SetUp() override {
    host_ = Env("RADIUS_HOST");
    if (host_.empty()) GTEST_FAIL() << "RADIUS_HOST is not set: run through ctest";
    authPort_ = std::stoi(Env("RADIUS_AUTH_PORT"));
    acctPort_ = std::stoi(Env("RADIUS_ACCT_PORT"));
    secret_ = Env("RADIUS_SECRET");
    WriteFile("dictionary.conf", kEngineDictionary);
  }
  void TearDown() override { PacketEnd(&handle_); }
  // ASSERT_EQ inside this void helper ends only MakeHandle, so the calling test goes on; the
  // message buffer carries PacketInitial's explanation into the failure output.
  void MakeHandle(const std::string& file) {
    WriteFile("PacketRC.conf", file);
    std::vector<char> message(RADLINK_MESSAGE_SIZE, '\0');
    ASSERT_EQ(PacketInitial(&handle_, "PacketRC.conf", message.data()), 0) << message.data();
  }
  // Builds the [CONFIG] section for the main FreeRADIUS server with SHOW-FLAG off, followed by the
  // test's own keys.
  std::string Primary(const std::string& extra) {
    return ServerSection("[CONFIG]", host_, authPort_, acctPort_, secret_,
                         "SHOW-FLAG = off\n" + extra);
  }
  ScopedWorkDir dir_;
  std::string host_, secret_;
  int authPort_ = 0, acctPort_ = 0;
  RadiusHandle* handle_ = nullptr;
};

// The "%s=%s" format yields one name=value line per reply attribute, as in
// "Session-Timeout=3600\n" in the expected answers.
const char* kOutput = "[OUTPUT-FORMAT]%s=%s\n\n[OUTPUT-FORMAT]\n";

// The [REQUEST] section adds NAS-IP-Address and NAS-Port to every request; an accept with
// attributes gives result 2, and a reject without any gives result 1 and a fixed message.
TEST_F(FreeRadius, AccessAcceptWithReplyAttributesAndReject) {
  MakeHandle(Primary("TYPE = 1\nTIMES = 2\nTIMEOUT = 2\n") + kOutput +
             "[REQUEST]\nNAS-IP-Address = 127.0.0.1\nNAS-Port = 1\n[REQUEST]\n");
  const Reply accept = Send(handle_, "User-Name = alice\nUser-Password = alicepw\n");
  EXPECT_EQ(accept.result, 2) << accept.message;
  EXPECT_EQ(accept.code, 2);
  EXPECT_EQ(accept.answer,
            "Reply-Message=Hello alice\n"
            "Session-Timeout=3600\n"
            "Framed-IP-Address=10.11.12.13\n"
            "Cisco-AVPair=shell:priv-lvl=15\n");

  const Reply reject = Send(handle_, "User-Name = alice\nUser-Password = wrong\n");
  EXPECT_EQ(reject.result, 1);  // FreeRADIUS's reject carries no attributes here
  EXPECT_EQ(reject.code, 3);
  EXPECT_EQ(reject.message, "respond type is : 3, no attribute in respond packet...");

  const Reply bob = Send(handle_, "User-Name = bob\nUser-Password = whatever\n");
  EXPECT_EQ(bob.code, 3);
}

// TYPE = 4 sends accounting; the start and stop sections act as templates picked by
// Acct-Status-Type, which the detail file bears out with NAS-Port 11 on the start record and 12 on
// the stop record; code 5 is Accounting-Response.
TEST_F(FreeRadius, AccountingStartAndStopReachTheDetailFile) {
  MakeHandle(
      Primary("TYPE = 4\nTIMES = 2\nTIMEOUT = 2\n") + kOutput +
      "[ACCOUNTING-start]\nNAS-Port = 11\nNAS-Identifier = start-template\n[ACCOUNTING-start]\n"
      "[ACCOUNTING-stop]\nNAS-Port = 12\nAcct-Session-Time = 60\n[ACCOUNTING-stop]\n");
  const Reply start =
      Send(handle_, "User-Name = alice\nAcct-Status-Type = Start\nAcct-Session-Id = kit-0001\n");
  EXPECT_EQ(start.result, 1) << start.message;
  EXPECT_EQ(start.code, 5);
  const Reply stop =
      Send(handle_, "User-Name = alice\nAcct-Status-Type = Stop\nAcct-Session-Id = kit-0001\n");
  EXPECT_EQ(stop.code, 5) << stop.message;

  // The server writes its detail record after it answers: wait a little.
  const std::string path = Env("RADIUS_DETAIL");
  std::string detail;
  // Up to 50 reads 100 ms apart, about 5 s in all; the loop stops once the stop record's
  // Acct-Session-Time shows up, because that record is written last.
  for (int i = 0; i < 50; ++i) {
    detail = ReadFile(path);
    if (detail.find("Acct-Session-Time = 60") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const size_t startAt = detail.find("Acct-Status-Type = Start");
  const size_t stopAt = detail.find("Acct-Status-Type = Stop");
  ASSERT_NE(startAt, std::string::npos) << detail;
  ASSERT_NE(stopAt, std::string::npos) << detail;
  EXPECT_NE(detail.find("NAS-Identifier = \"start-template\""), std::string::npos) << detail;
  EXPECT_NE(detail.find("NAS-Port = 11"), std::string::npos);
  EXPECT_NE(detail.find("NAS-Port = 12"), std::string::npos);
  EXPECT_NE(detail.find("Acct-Session-Id = \"kit-0001\""), std::string::npos);
}

// The primary is a bound peer that never answers; with TIMES = 1 and FAIL_TIMES_TO_CHANGE_SERVER =
// 2, sends one and two each fail with -1, and send three goes to [CONFIG-bak] and is accepted.
TEST_F(FreeRadius, FailoverToTheBackupServer) {
  UdpPeer silent;  // bound, never answers
  ASSERT_TRUE(silent.ok());
  const std::string backup = ServerSection(
      "[CONFIG-bak]", Env("RADIUS_BACKUP_HOST"), std::stoi(Env("RADIUS_BACKUP_AUTH_PORT")),
      std::stoi(Env("RADIUS_BACKUP_ACCT_PORT")), Env("RADIUS_BACKUP_SECRET"), "TYPE = 1\n");
  MakeHandle(
      ServerSection(
          "[CONFIG]", "127.0.0.1", silent.port(), silent.port(), "primary-unused",
          "SHOW-FLAG = off\nTYPE = 1\nTIMES = 1\nTIMEOUT = 1\nFAIL_TIMES_TO_CHANGE_SERVER = 2\n") +
      backup + kOutput);
  const std::string alice = "User-Name = alice\nUser-Password = alicepw\n";
  const Reply first = Send(handle_, alice);
  EXPECT_EQ(first.result, -1);
  EXPECT_EQ(first.message, "send or recieve error, end...\n");
  EXPECT_EQ(Send(handle_, alice).result, -1);
  const Reply third = Send(handle_, alice);
  EXPECT_EQ(third.result, 2) << third.message;
  EXPECT_NE(third.answer.find("Reply-Message=Hello alice"), std::string::npos);
}

// The sixteen threads share one handle, and each user gets its own password and reply, so a reply
// delivered to the wrong thread shows up as a mismatch; for example, t = 7 sends user07 with
// pass07 (user + 4 skips "user") and expects Session-Timeout=1007.
TEST_F(FreeRadius, SixteenThreadsOnOneHandle) {
  MakeHandle(Primary("TYPE = 1\nTIMES = 3\nTIMEOUT = 2\n") + kOutput);
  constexpr int kThreads = 16;
  constexpr int kRounds = 5;
  std::vector<std::string> problems(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      char user[16];
      std::snprintf(user, sizeof user, "user%02d", t);
      const std::string attrs =
          std::string("User-Name = ") + user + "\nUser-Password = pass" + (user + 4) + "\n";
      const std::string expected = std::string("Reply-Message=Hello ") + user +
                                   "\nSession-Timeout=" + std::to_string(1000 + t) + "\n";
      for (int i = 0; i < kRounds; ++i) {
        const Reply r = Send(handle_, attrs);
        // Each thread writes only its own problems slot, so no lock is needed; the slots are read
        // only after every join.
        if (r.result != 2 || r.answer != expected)
          problems[static_cast<size_t>(t)] +=
              std::to_string(r.result) + " " + r.answer + r.message + "\n";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(problems[static_cast<size_t>(t)], "") << "thread " << t;
}

// TIMES = 2 and TIMEOUT = 1 against a silent peer: the two one-second waits put a floor of about
// 1.9 s on the send, and 8 s bounds the worst case.
TEST_F(FreeRadius, ADeadServerEndsAfterItsAttempts) {
  UdpPeer silent;
  MakeHandle(ServerSection("[CONFIG]", "127.0.0.1", silent.port(), silent.port(), "x",
                           "SHOW-FLAG = off\nTYPE = 1\nTIMES = 2\nTIMEOUT = 1\n") +
             kOutput);
  const auto start = std::chrono::steady_clock::now();
  const Reply r = Send(handle_, "User-Name = alice\n");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.result, -1);
  // Two attempts of one one-second wait each; never longer than the worst case.
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_LT(took, std::chrono::seconds(8));
}

// The strict server: its client entry has require_message_authenticator =
// yes, and it signs every reply with a Message-Authenticator.
class FreeRadiusStrict : public FreeRadius {
 protected:
  void SetUp() override {
    FreeRadius::SetUp();
    // The default "0" turns an unset variable into port 0, which fails the test; Strict() below
    // uses strictPort_ + 1 as the accounting port.
    strictPort_ = std::stoi(Env("RADIUS_STRICT_AUTH_PORT", "0"));
    strictSecret_ = Env("RADIUS_STRICT_SECRET");
    if (strictPort_ == 0) GTEST_FAIL() << "RADIUS_STRICT_AUTH_PORT is not set: run through ctest";
  }
  std::string Strict(const std::string& extra) {
    return ServerSection("[CONFIG]", host_, strictPort_, strictPort_ + 1, strictSecret_,
                         "SHOW-FLAG = off\nTYPE = 1\n" + extra) +
           kOutput;
  }
  int strictPort_ = 0;
  std::string strictSecret_;
};

// Two handles are made in turn, and PacketEnd closes each one at the end of its pass before the
// next MakeHandle overwrites handle_.
TEST_F(FreeRadiusStrict, WithTheDefaultsAcceptAndRejectComeBack) {
  // No Message-Authenticator key: the defaults send one and check the
  // server's; require yes shows that the server's signature verifies.
  for (const char* extra : {"TIMES = 2\nTIMEOUT = 2\n",
                            "TIMES = 2\nTIMEOUT = 2\nREQUIRE-MESSAGE-AUTHENTICATOR = yes\n"}) {
    MakeHandle(Strict(extra));
    const Reply accept = Send(handle_, "User-Name = alice\nUser-Password = alicepw\n");
    EXPECT_EQ(accept.result, 2) << extra << accept.message;
    EXPECT_EQ(accept.answer,
              "Reply-Message=Hello alice\n"
              "Session-Timeout=3600\n"
              "Framed-IP-Address=10.11.12.13\n"
              "Cisco-AVPair=shell:priv-lvl=15\n");
    const Reply reject = Send(handle_, "User-Name = bob\nUser-Password = whatever\n");
    EXPECT_EQ(reject.result, 1) << extra << reject.message;  // the signature is not an attribute
    EXPECT_EQ(reject.code, 3);
    EXPECT_EQ(reject.message, "respond type is : 3, no attribute in respond packet...");
    PacketEnd(&handle_);
  }
}

// MESSAGE-AUTHENTICATOR = no leaves the signature off the request; the strict server drops it, so
// the single one-second attempt runs out and the send returns -1.
TEST_F(FreeRadiusStrict, WithoutAMessageAuthenticatorTheServerDropsTheRequest) {
  MakeHandle(Strict("TIMES = 1\nTIMEOUT = 1\nMESSAGE-AUTHENTICATOR = no\n"));
  const Reply r = Send(handle_, "User-Name = alice\nUser-Password = alicepw\n");
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.message, "send or recieve error, end...\n");
}

// Drives the packet interface directly, with its own three-attribute dictionary: it signs an
// Access-Request, encodes it with identifier 77 and sends it up to three times, waiting 2 s for
// each reply.
TEST_F(FreeRadiusStrict, PacketInterfaceChecksTheServersSignature) {
  static const char* kDictionary =
      "ATTRIBUTE User-Name 1 text\nATTRIBUTE User-Password 2 string\n"
      "ATTRIBUTE Reply-Message 18 text\n";
  Pak_SetDictionaryBuffer(kDictionary);
  ASSERT_EQ(Packinterface_init(), 0);
  PakPtr request(Pak_MallocRadPak(strictSecret_.c_str()));
  Pak_SetType(request.get(), 1);
  ASSERT_EQ(Pak_AddAttr_at_vt(request.get(), "User-Name", "alice"), 0);
  ASSERT_EQ(Pak_AddAttr_at_vt(request.get(), "User-Password", "alicepw"), 0);
  ASSERT_EQ(Pak_AddAttr_MessageAuthenticator(request.get()), 0);
  std::vector<uint8_t> datagram(RADLINK_MAX_DATAGRAM);
  int32_t length = 0;
  ASSERT_EQ(Pak_CreateRawPak_Buffer(request.get(), datagram.data(), &length, 77), 0);
  datagram.resize(static_cast<size_t>(length));

  UdpPeer client;
  ASSERT_TRUE(client.ok());
  PeerAddress server;
  const uint8_t loopback[4] = {127, 0, 0, 1};
  std::memcpy(&server.address, loopback, 4);
  server.port = static_cast<uint16_t>(strictPort_);
  std::vector<uint8_t> reply;
  PeerAddress from;
  for (int attempt = 0; attempt < 3 && reply.empty(); ++attempt) {
    ASSERT_TRUE(client.Send(datagram, server));
    client.Receive(&reply, &from, 2000);
  }
  // 20 octets is the RADIUS header; code 2 is Access-Accept, and require 1 asks Pak_CheckReply to
  // insist on a valid Message-Authenticator.
  ASSERT_GE(reply.size(), 20u);
  EXPECT_EQ(reply[0], 2);
  const auto size = static_cast<int32_t>(reply.size());
  EXPECT_EQ(Pak_CheckReply(reply.data(), size, request.get(), 1), 0);
  // The server put a Message-Authenticator into its reply.
  PakPtr answer(Pak_FromRawPak(reply.data(), strictSecret_.c_str()));
  ASSERT_NE(answer.get(), nullptr);
  uint8_t octets[RADLINK_ATTR_BUFFER];
  uint32_t octetCount = 0;
  // Type 80 is Message-Authenticator, whose value is always 16 octets.
  EXPECT_EQ(Pak_GetAttr_Octets(answer.get(), 80, 0, 0, 0, octets, &octetCount), 0);
  EXPECT_EQ(octetCount, 16u);
  // One flipped bit of it is refused.
  size_t at = 20;
  while (at + 1 < reply.size() && reply[at] != 80 && reply[at + 1] >= 2) at += reply[at + 1];
  ASSERT_LE(at + 18, reply.size());
  std::vector<uint8_t> spoiled = reply;
  // Flips the low bit of the signature's first octet; even with require 0, a signature that is
  // present but wrong must be refused, giving 1.
  spoiled[at + 2] ^= 1;
  EXPECT_EQ(Pak_CheckReply(spoiled.data(), size, request.get(), 0), 1);
  Packinterface_end();
}

}  // namespace
