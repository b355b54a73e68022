// The engine under concurrent use: many requests on one handle, and handles
// made and ended from several threads while others send.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/byte_io.h"
#include "core/hmac_md5.h"
#include "core/log.h"
#include "core/md5.h"
#include "engine/radius_handle.h"
#include "radlink.h"
#include "support/authentic_reply.h"
#include "support/test_support.h"
#include "support/udp_peer.h"

using namespace radlink_test;
using Bytes = std::vector<uint8_t>;

namespace {

const char* kSecret = "thread-secret";

// Answers every Access-Request with a Reply-Message that repeats its
// User-Name, from a thread of its own; signed with a Message-Authenticator
// when the request carries one, as current servers do (so the handles learn,
// under concurrency, that this server signs).
class EchoServer {
 public:
  // thread_ is declared after every other member, so peer_, stop_ and answered_ are already
  // constructed when Run starts on the new thread.
  EchoServer() : thread_([this] { Run(); }) {}
  ~EchoServer() {
    // Run polls stop_ between receive waits of 50 ms, so the join below returns soon after the
    // flag is set.
    stop_ = true;
    thread_.join();
  }
  uint16_t port() const { return peer_.port(); }
  // The counter is atomic because Run increments it on the server thread while a test reads it
  // from its own thread.
  int answered() const { return answered_; }

 private:
  void Run() {
    while (!stop_) {
      Bytes req;
      PeerAddress from;
      // A receive that times out just loops round, so stop_ is checked about every 50 ms even when
      // nothing arrives.
      if (!peer_.Receive(&req, &from, 50)) continue;
      std::string user;
      bool signedRequest = false;
      // Walks the attributes after the 20-octet header as type, length and value. A length below 2
      // ends the walk, since such an attribute would never advance. For example, a User-Name "bob"
      // at offset 20 has length 5, so its value is octets 22 to 24 and the next attribute starts
      // at 25.
      for (size_t at = 20; at + 2 <= req.size() && req[at + 1] >= 2; at += req[at + 1]) {
        // An attribute whose stated length runs past the datagram ends the walk instead of reading
        // beyond the buffer.
        if (at + req[at + 1] > req.size()) break;
        if (req[at] == 1)
          user.assign(req.begin() + static_cast<long>(at) + 2,
                      req.begin() + static_cast<long>(at) + req[at + 1]);
        // Type 80 is the Message-Authenticator. Its presence decides whether the answer is signed
        // in turn.
        if (req[at] == 80) signedRequest = true;
      }
      // A request without a User-Name gets no answer at all, so its sender can only time out.
      if (user.empty()) continue;
      const std::string text = "echo " + user;
      // Builds a type 18 attribute whose length counts its two header octets. For example, "echo
      // user-0-0" has 13 characters, so the length octet is 15.
      Bytes message = {18, static_cast<uint8_t>(text.size() + 2)};
      message.insert(message.end(), text.begin(), text.end());
      // Answers with code 2, built over the request so that its identifier and authenticator match
      // it. It is signed only when the request was signed.
      const Bytes reply = AuthenticReply(req, 2, message, kSecret, signedRequest);
      peer_.Send(reply, from);
      // Counted only after the send, so answered() never runs ahead of what went out.
      ++answered_;
    }
  }
  UdpPeer peer_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

// The fixture writes the engine dictionary and a configuration whose two port arguments both name
// the echo server, so every request of these tests reaches it.
class Threads : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile("dictionary.conf", kEngineDictionary);
    WriteFile("c.conf",
              ServerSection("[CONFIG]", "127.0.0.1", server_.port(), server_.port(), kSecret,
                            "TIMES = 2\nTIMEOUT = 2\nTYPE = 1\nSHOW-FLAG = off\n") +
                  "[OUTPUT-FORMAT]%s=%s\n\n[OUTPUT-FORMAT]\n");
  }
  // Resets the show flag with -1 after each test, so a setting left by one test does not reach the
  // next.
  void TearDown() override { radlink::SetShowFlag(-1); }
  // dir_ is declared before server_, so the echo server stops and is joined before the working
  // directory goes away.
  ScopedWorkDir dir_;
  EchoServer server_;
};

// Twelve threads share one handle and send ten requests each. Every reply must echo its own
// User-Name, so an answer handed to the wrong caller would show up as a mismatch.
TEST_F(Threads, ManyRequestsOnOneHandleEachGetTheirOwnAnswer) {
  RadiusHandle* handle = nullptr;
  ASSERT_EQ(PacketInitial(&handle, "c.conf", nullptr), 0);
  constexpr int kThreads = 12;
  constexpr int kRequestsEach = 10;
  std::atomic<int> correct{0};
  // Each thread appends only to its own entry, indexed by t, so the vector needs no lock while the
  // threads run.
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRequestsEach; ++i) {
        const std::string user = "user-" + std::to_string(t) + "-" + std::to_string(i);
        const std::string attrs = "User-Name = " + user + "\n";
        std::vector<char> answer(RADLINK_ANSWER_SIZE), message(RADLINK_MESSAGE_SIZE);
        int32_t code = 0;
        // A call counts as correct only with result 2, code 2 and the reply text that names this
        // thread's user.
        const int32_t r = PacketSendRec(handle, nullptr, 0, nullptr, 0, attrs.c_str(), &code,
                                        answer.data(), message.data());
        if (r == 2 && code == 2 &&
            std::string(answer.data()) == "Reply-Message=echo " + user + "\n") {
          ++correct;
        } else {
          failures[static_cast<size_t>(t)] +=
              user + ": " + std::to_string(r) + " " + message.data() + "\n";
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  EXPECT_EQ(correct, kThreads * kRequestsEach);
  EXPECT_EQ(server_.answered(), kThreads * kRequestsEach);
  // Every call advanced the shared identifier exactly once.
  EXPECT_EQ(handle->primary->identifier, (kThreads * kRequestsEach) % 256);
  EXPECT_EQ(handle->failCount, 0);
  // The signed answers taught the handle that this server signs.
  EXPECT_EQ(handle->signingServers.size(), 1u);
  EXPECT_EQ(radlink::LiveHandleCount(), 1);
  // Ending the only live handle brings the count to zero and unloads the engine's shared
  // dictionary, as the next two checks confirm.
  PacketEnd(&handle);
  EXPECT_EQ(radlink::LiveHandleCount(), 0);
  EXPECT_FALSE(radlink::EngineDictionaryLoaded());
}

// A failover threshold below zero and a hold time that has always passed:
// every call swaps primary and backup while the other threads read them.
TEST_F(Threads, SixteenThreadsSwapServersOnEveryCall) {
  // Both the primary and the backup section name the same echo server, so every swap still reaches
  // a server that answers. The threshold of -1 is the part of the setup that calls for a swap on
  // every call.
  WriteFile("swap.conf",
            ServerSection("[CONFIG]", "127.0.0.1", server_.port(), server_.port(), kSecret,
                          "TIMES = 2\nTIMEOUT = 2\nTYPE = 1\nSHOW-FLAG = off\n"
                          "FAIL_TIMES_TO_CHANGE_SERVER = -1\n") +
                ServerSection("[CONFIG-bak]", "127.0.0.1", server_.port(), server_.port(), kSecret,
                              "TIMES = 2\nTIMEOUT = 2\nTYPE = 1\n"
                              "FAIL_TIMES_TO_CHANGE_SERVER = -1\n") +
                "[OUTPUT-FORMAT]%s=%s\n\n[OUTPUT-FORMAT]\n");
  RadiusHandle* handle = nullptr;
  ASSERT_EQ(PacketInitial(&handle, "swap.conf", nullptr), 0);
  // A hold time of -1 has always passed, so no earlier swap can hold back the next one.
  handle->switchHoldSeconds = -1;
  constexpr int kThreads = 16;
  constexpr int kRequestsEach = 4;
  std::atomic<int> correct{0}, swaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRequestsEach; ++i) {
        const std::string user = "swap-" + std::to_string(t) + "-" + std::to_string(i);
        const std::string attrs = "User-Name = " + user + "\n";
        std::vector<char> answer(RADLINK_ANSWER_SIZE), message(RADLINK_MESSAGE_SIZE);
        const int32_t r = PacketSendRec(handle, nullptr, 0, nullptr, 0, attrs.c_str(), nullptr,
                                        answer.data(), message.data());
        if (r == 2 && std::string(answer.data()) == "Reply-Message=echo " + user + "\n") ++correct;
        // The swap notice arrives through the message buffer, apart from the answer. All 64 calls
        // must report one, while every answer must still be correct.
        if (std::string(message.data()) == "change server config !!!\n\n") ++swaps;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(correct, kThreads * kRequestsEach);
  EXPECT_EQ(swaps, kThreads * kRequestsEach);
  PacketEnd(&handle);
  EXPECT_EQ(radlink::LiveHandleCount(), 0);
}

// Four threads only make and end handles, and four others make a handle, send once and end it.
// This checks that shared engine state holds up under both.
TEST_F(Threads, HandlesMadeAndEndedWhileOthersSend) {
  constexpr int kChurners = 4;
  constexpr int kSenders = 4;
  constexpr int kRounds = 40;
  std::atomic<int> initialFailures{0}, sendFailures{0}, sends{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kChurners; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        RadiusHandle* h = nullptr;
        // A handle counts as usable only if its dictionary and that dictionary's attributes exist,
        // even while other threads end their handles.
        if (PacketInitial(&h, "c.conf", nullptr) != 0 || h == nullptr || h->dictionary == nullptr ||
            h->dictionary->attrs == nullptr) {
          ++initialFailures;
          continue;
        }
        PacketEnd(&h);
      }
    });
  }
  for (int t = 0; t < kSenders; ++t) {
    threads.emplace_back([&, t] {
      // kRounds / 4 = 10 rounds per sender, so 4 × 10 = 40 sends in all.
      for (int i = 0; i < kRounds / 4; ++i) {
        RadiusHandle* h = nullptr;
        if (PacketInitial(&h, "c.conf", nullptr) != 0) {
          ++initialFailures;
          continue;
        }
        const std::string attrs = "User-Name = sender" + std::to_string(t) + "\n";
        std::vector<char> answer(RADLINK_ANSWER_SIZE);
        // The message buffer is nullptr here. The test expects the call to succeed with result 2
        // all the same.
        if (PacketSendRec(h, nullptr, 0, nullptr, 0, attrs.c_str(), nullptr, answer.data(),
                          nullptr) != 2)
          ++sendFailures;
        // Counted whether or not the send succeeded, so the total shows that every round got as
        // far as sending.
        ++sends;
        PacketEnd(&h);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(initialFailures, 0);
  EXPECT_EQ(sendFailures, 0);
  EXPECT_EQ(sends, kSenders * kRounds / 4);
  // Once every thread has ended its handles, none are live and the shared dictionary is no longer
  // loaded.
  EXPECT_EQ(radlink::LiveHandleCount(), 0);
  EXPECT_FALSE(radlink::EngineDictionaryLoaded());
}

}  // namespace
