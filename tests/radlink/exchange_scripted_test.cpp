// PacketSendRec against a scripted responder on loopback: the cases a real
// server will not produce (forged, misdirected or malformed answers, late
// answers), request assembly and every refusal message.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/attr_pair.h"
#include "core/byte_io.h"
#include "core/codec.h"
#include "core/hmac_md5.h"
#include "core/log.h"
#include "core/md5.h"
#include "engine/radius_handle.h"
#include "radlink.h"
#include "support/authentic_reply.h"
#include "support/test_support.h"
#include "support/udp_peer.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#endif

using namespace radlink_test;
using Bytes = std::vector<uint8_t>;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The same secret goes into the handle's configuration and into every genuine answer. Answers made
// with any other secret act as forgeries.
const char* kSecret = "scripted-secret";

// An answer to request with the given code and attribute octets, carrying a
// correct Response Authenticator unless told otherwise.
Bytes Answer(const Bytes& request, uint8_t code, const Bytes& attributes,
             const std::string& secret = kSecret) {
  // Passing a different secret gives an answer whose Response Authenticator no longer matches the
  // handle's secret.
  return AuthenticReply(request, code, attributes, secret);
}

// The same answer with a Message-Authenticator first, one bit of it flipped
// when spoil is set.
Bytes SignedAnswer(const Bytes& request, uint8_t code, const Bytes& attributes,
                   bool spoil = false) {
  // The two trailing arguments ask for a Message-Authenticator and, when spoil is true, for one
  // bit of it to be flipped.
  return AuthenticReply(request, code, attributes, kSecret, true, spoil);
}

// Builds a type 18 attribute whose length octet is the text size plus 2. For example, "Welcome"
// gives {18, 9, ...}.
Bytes ReplyMessage(const std::string& text) {
  Bytes a = {18, static_cast<uint8_t>(text.size() + 2)};
  a.insert(a.end(), text.begin(), text.end());
  return a;
}

// One datagram to send back. delayMs is slept before sending, and fromOtherPort sends it from a
// second socket, so its source port differs from the one the request went to.
struct Action {
  Bytes datagram;
  int delayMs = 0;
  bool fromOtherPort = false;
};

// Answers each request it receives with what the script returns.
class ScriptedResponder {
 public:
  using Script = std::function<std::vector<Action>(const Bytes& request, int index)>;
  // The thread starts in the constructor body, after script_ has been moved in and every member
  // exists, so Run never sees a half-built object.
  explicit ScriptedResponder(Script script) : script_(std::move(script)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~ScriptedResponder() {
    stop_ = true;
    thread_.join();
  }
  uint16_t port() const { return peer_.port(); }
  int requests() const { return requests_; }
  // Returns a copy taken under the mutex, because Run appends to received_ on its own thread.
  std::vector<Bytes> received() {
    std::lock_guard<std::mutex> guard(mutex_);
    return received_;
  }

 private:
  void Run() {
    while (!stop_) {
      Bytes request;
      PeerAddress from;
      // Receive waits up to 100 ms, so stop_ is checked regularly and the destructor's join does
      // not hang.
      if (!peer_.Receive(&request, &from, 100)) continue;
      // index is 0 for the first request, 1 for the next and so on. It lets a script answer the
      // first request differently from later ones.
      const int index = requests_++;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        received_.push_back(request);
      }
      for (const Action& action : script_(request, index)) {
        // Delays run one after another, each before its own send. For example, 150 actions of 10
        // ms spread over at least 1.5 s.
        if (action.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(action.delayMs));
        (action.fromOtherPort ? other_ : peer_).Send(action.datagram, from);
      }
    }
  }
  Script script_;
  UdpPeer peer_;
  UdpPeer other_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::vector<Bytes> received_;
  std::thread thread_;
};

// code starts at -7, a value the call would not write, so a check of 0 shows that the call cleared
// it.
struct Outcome {
  int32_t result = 0;
  int32_t code = -7;
  std::string answer;
  std::string message;
  std::string printed;
};

class Scripted : public testing::Test {
 protected:
  void SetUp() override { WriteFile("dictionary.conf", kEngineDictionary); }
  // PacketEnd runs while stderr is captured, so its diagnostics do not reach the test output.
  void TearDown() override {
    CaptureStderr();
    PacketEnd(&handle_);
    GetCapturedStderr();
    radlink::SetShowFlag(-1);
  }
  // The extra sections are appended after the OUTPUT-FORMAT block. ASSERT_EQ here leaves only this
  // helper, so a caller goes on after a failed initialisation.
  void MakeHandle(uint16_t port, const std::string& settings, const std::string& sections = "") {
    WriteFile("c.conf", ServerSection("[CONFIG]", "127.0.0.1", port, port, kSecret, settings) +
                            "[OUTPUT-FORMAT]%s=%s\n\n[OUTPUT-FORMAT]\n" + sections);
    CaptureStderr();
    const int32_t r = PacketInitial(&handle_, "c.conf", nullptr);
    const std::string out = GetCapturedStderr();
    ASSERT_EQ(r, 0) << out;
  }
  // answer is filled with "untouched" before the call, so a test can tell whether the call wrote
  // into it. message starts empty, and stderr is captured to give printed.
  Outcome Send(const char* attrText, int32_t type = 0, const char* ip = nullptr, int32_t port = 0,
               const char* secret = nullptr) {
    Outcome o;
    std::vector<char> answer(RADLINK_ANSWER_SIZE, '\0');
    std::vector<char> message(RADLINK_MESSAGE_SIZE, '\0');
    std::strcpy(answer.data(), "untouched");
    CaptureStderr();
    o.result = PacketSendRec(handle_, ip, port, secret, type, attrText, &o.code, answer.data(),
                             message.data());
    o.printed = GetCapturedStderr();
    o.answer = answer.data();
    o.message = message.data();
    return o;
  }
  ScopedWorkDir dir_;
  RadiusHandle* handle_ = nullptr;
};

TEST_F(Scripted, AnAuthenticAnswerIsRendered) {
  ScriptedResponder server([](const Bytes& req, int) {
    Bytes attrs = ReplyMessage("Welcome");
    // Session-Timeout with the four-octet value 0x00000e10, which is 3600 and is rendered below as
    // Session-Timeout=3600.
    const Bytes timeout = {27, 6, 0, 0, 0x0e, 0x10};
    attrs.insert(attrs.end(), timeout.begin(), timeout.end());
    return std::vector<Action>{{Answer(req, 2, attrs)}};
  });
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 1\n");
  const Outcome o = Send("User-Name = alice\nUser-Password = hunter2\n");
  EXPECT_EQ(o.result, 2);
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.answer, "Reply-Message=Welcome\nSession-Timeout=3600\n");
  // Even a successful call reports, through the message, that there is no backup server section.
  EXPECT_EQ(o.message, "not second server config !!!");
  EXPECT_NE(o.printed.find("Send : Request code=1 of id=2 to 127.0.0.1 on udp port " +
                           std::to_string(server.port())),
            std::string::npos);
  // The password never reaches the diagnostic output.
  EXPECT_EQ(o.printed.find("hunter2"), std::string::npos) << o.printed;
  EXPECT_NE(o.printed.find("User-Password = ********"), std::string::npos);
  EXPECT_NE(o.printed.find("Recieve : Respone code=2 from host 127.0.0.1 \n"), std::string::npos);
  EXPECT_EQ(handle_->primary->identifier, 1);
  EXPECT_EQ(handle_->failCount, 0);
}

struct DroppedCase {
  const char* what;
  std::function<std::vector<Action>(const Bytes&)> reply;
};

// Each case gives the only datagram the responder sends. With TIMES 1 and TIMEOUT 1 the call must
// then fail, leave the answer untouched and count one failure.
TEST_F(Scripted, AnswersThatDoNotMatchAreDropped) {
  const DroppedCase cases[] = {
      {"wrong identifier",
       [](const Bytes& req) {
         Bytes other = req;
         // The identifier is off by one. The answer is computed over this altered request, so it
         // is well formed but belongs to a different identifier.
         other[1] = static_cast<uint8_t>(req[1] + 1);
         return std::vector<Action>{{Answer(other, 2, ReplyMessage("x"))}};
       }},
      {"forged authenticator",
       [](const Bytes& req) {
         return std::vector<Action>{{Answer(req, 2, ReplyMessage("x"), "wrong-secret")}};
       }},
      {"another port",
       [](const Bytes& req) {
         return std::vector<Action>{{Answer(req, 2, ReplyMessage("x")), 0, true}};
       }},
      {"shorter than a header",
       [](const Bytes& req) {
         // Nineteen octets, one short of the 20-octet header.
         return std::vector<Action>{{Bytes(req.begin(), req.begin() + 19)}};
       }},
      {"length below 20",
       [](const Bytes& req) {
         Bytes reply = Answer(req, 2, {});
         // The stated length is set to 19, below the header size, although the datagram holds 20
         // octets.
         reply[3] = 19;
         return std::vector<Action>{{reply}};
       }},
      {"length past the datagram",
       [](const Bytes& req) {
         Bytes reply = Answer(req, 2, ReplyMessage("abc"));
         // The stated length claims one octet more than the datagram carries.
         reply[3] = static_cast<uint8_t>(reply[3] + 1);
         return std::vector<Action>{{reply}};
       }},
  };
  for (const DroppedCase& c : cases) {
    // A new responder and handle are made for each case, and the handle is ended at the end of the
    // loop, so MakeHandle starts clean every time.
    ScriptedResponder server([&](const Bytes& req, int) { return c.reply(req); });
    MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 1\nTYPE = 1\n");
    const Outcome o = Send("User-Name = alice\n");
    EXPECT_EQ(o.result, -1) << c.what;
    EXPECT_EQ(o.code, 0) << c.what;
    EXPECT_EQ(o.answer, "untouched") << c.what;
    EXPECT_EQ(o.message, "send or recieve error, end...\n") << c.what;
    EXPECT_EQ(handle_->failCount, 1) << c.what;
    CaptureStderr();
    PacketEnd(&handle_);
    GetCapturedStderr();
  }
}

TEST_F(Scripted, AMalformedAuthenticAnswerEndsTheExchange) {
  ScriptedResponder server([](const Bytes& req, int) {
    // An attribute length of 1 is below the 2-octet minimum. The answer is authentic but cannot be
    // decoded, and the exchange ends at once instead of trying again.
    return std::vector<Action>{{Answer(req, 2, {18, 1, 'x'})}};  // attribute length 1
  });
  MakeHandle(server.port(), "TIMES = 3\nTIMEOUT = 3\nTYPE = 1\n");
  const auto start = std::chrono::steady_clock::now();
  const Outcome o = Send("User-Name = alice\n");
  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(o.message, "send or recieve error, end...\n");
  EXPECT_EQ(server.requests(), 1);  // no further attempt
  // Finishing under 3 s shows that the call did not go on waiting after the malformed answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(Scripted, AnAnswerInTheSecondWaitNeedsNoNewSend) {
  ScriptedResponder server([](const Bytes& req, int) {
    // The answer comes 1300 ms late. This is after the first wait has timed out but during the
    // second, so the call takes it without sending again.
    return std::vector<Action>{{Answer(req, 2, ReplyMessage("late")), 1300}};
  });
  MakeHandle(server.port(), "TIMES = 2\nTIMEOUT = 3\nTYPE = 1\n");
  const Outcome o = Send("User-Name = alice\n");
  EXPECT_EQ(o.result, 2);
  EXPECT_EQ(server.requests(), 1);
  EXPECT_NE(o.printed.find("Timeout reading from socket"), std::string::npos);
  EXPECT_EQ(o.answer, "Reply-Message=late\n");
}

TEST_F(Scripted, NoAnswerRunsEveryAttemptAndCountsOneFailure) {
  ScriptedResponder server([](const Bytes&, int) { return std::vector<Action>{}; });
  // TIMES 2 with SENDtimes 2 sends two copies per attempt, so the server sees four datagrams.
  MakeHandle(server.port(), "TIMES = 2\nTIMEOUT = 1\nSENDtimes = 2\nTYPE = 1\n");
  const Outcome o = Send("User-Name = alice\n");
  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(server.requests(), 4);  // two attempts of two copies
  const std::vector<Bytes> copies = server.received();
  for (const Bytes& copy : copies) EXPECT_EQ(copy, copies[0]);  // same identifier and authenticator
  EXPECT_EQ(handle_->failCount, 1);
  // A success balances one failure, never below zero.
}

TEST_F(Scripted, AnswerWithoutAttributes) {
  ScriptedResponder server(
      [](const Bytes& req, int) { return std::vector<Action>{{Answer(req, 5, {})}}; });
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 4\n");
  // failCount is preset to 2 so that the check below shows a success taking away exactly one.
  handle_->failCount = 2;
  const Outcome o = Send("User-Name = alice\nAcct-Session-Id = s1\n");
  // An answer without attributes gives result 1 instead of 2. The message also notes that this
  // accounting request has no Acct-Status-Type.
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.code, 5);
  EXPECT_EQ(o.answer, "");
  EXPECT_EQ(o.message,
            "Radius request not contain Attriubte \"Acct-Status-Type\""
            "respond type is : 5, no attribute in respond packet...");
  EXPECT_EQ(handle_->failCount, 1);
}

// The attribute names of a request as the server saw it.
std::vector<std::string> RequestNames(const Bytes& datagram) {
  radlink::Dictionary dict;
  radlink::LoadDictionaryText(&dict, kEngineDictionary);
  RadPak packet;
  std::vector<std::string> names;
  if (radlink::DecodePacket(&packet, datagram.data(), datagram.size(), &dict) == 0) {
    for (auto* node = packet.attrs->head(); node; node = node->next) {
      std::string value;
      radlink::AttrValueText(node->payload.get(), &dict, &value);
      const char* name = radlink::AttrName(node->payload.get(), &dict);
      names.push_back((name ? std::string(name) : "#" + std::to_string(node->payload->code)) + "=" +
                      value);
    }
  }
  // The dictionary is freed on both paths, whether or not decoding succeeded.
  radlink::FreeDictionary(&dict);
  return names;
}

TEST_F(Scripted, TemplatesByRequestKind) {
  ScriptedResponder server([](const Bytes& req, int) {
    // Code 4 requests get a code 5 answer and all others get code 2, both without attributes, so
    // every case expects result 1.
    return std::vector<Action>{{Answer(req, req[0] == 4 ? 5 : 2, {})}};
  });
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 4\n",
             "[REQUEST]\nNAS-Port = 1\nService-Type = Login-User\n[REQUEST]\n"
             "[ACCOUNTING-start]\nNAS-Port = 2\nAcct-Session-Time = 0\n[ACCOUNTING-start]\n"
             "[ACCOUNTING-stop]\nNAS-Port = 3\n[ACCOUNTING-stop]\n");
  const struct {
    const char* attrText;
    int32_t type;
    std::vector<std::string> names;
  } cases[] = {
      // An Access-Request carries a Message-Authenticator (type 80) first.
      {"User-Name = alice\n",
       1,
       {"#80=", "User-Name=alice", "NAS-Port=1", "Service-Type=Login-User"}},
      {"User-Name = alice\nAcct-Status-Type = Start\n",
       4,
       {"User-Name=alice", "Acct-Status-Type=Start", "NAS-Port=2", "Acct-Session-Time=0"}},
      {"User-Name = alice\nAcct-Status-Type = 1\n",
       4,
       {"User-Name=alice", "Acct-Status-Type=Start", "NAS-Port=2", "Acct-Session-Time=0"}},
      {"User-Name = alice\nAcct-Status-Type = Stop\n",
       4,
       {"User-Name=alice", "Acct-Status-Type=Stop", "NAS-Port=3"}},
      {"Acct-Status-Type= START\nUser-Name = alice\n",
       4,
       {"Acct-Status-Type=Start", "User-Name=alice", "NAS-Port=3"}},
      {"User-Name = alice\nNAS-Port = 9\nAcct-Status-Type = start\n",
       4,
       {"User-Name=alice", "NAS-Port=9", "Acct-Status-Type=Start", "Acct-Session-Time=0"}},
      {"User-Name = alice\nNAS-Port-Type = Virtual\n",
       1,
       {"#80=", "User-Name=alice", "NAS-Port-Type=Virtual", "NAS-Port=1",
        "Service-Type=Login-User"}},
  };
  // One request is sent per case, so after case n the responder holds n datagrams and back() is
  // the datagram of this case.
  int index = 0;
  for (const auto& c : cases) {
    const Outcome o = Send(c.attrText, c.type);
    ASSERT_EQ(o.result, 1) << c.attrText << "\n" << o.message;
    const std::vector<Bytes> received = server.received();
    // The count check makes sure received.back() belongs to this case before its names are
    // compared.
    ASSERT_EQ(received.size(), static_cast<size_t>(++index));
    EXPECT_EQ(RequestNames(received.back()), c.names) << c.attrText;
  }
}

// Every case fails a check before any datagram is built. So the server sees nothing and the
// handle's failure count stays at zero.
TEST_F(Scripted, CallsThatAreRefusedBeforeSending) {
  ScriptedResponder server([](const Bytes&, int) { return std::vector<Action>{}; });
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 1\n");
  const struct {
    const char* attrText;
    int32_t type;
    const char* ip;
    int32_t port;
    const char* secret;
    const char* message;
  } cases[] = {
      {"User-Name = alice", 1, "1.2.3.", 0, nullptr,
       "input Radius IP \"1.2.3.\" is invalid\nnot send!!!!"},
      {"User-Name = alice", 1, "192.168.100.200.1", 0, nullptr,
       "input Radius IP \"192.168.100.200.1\" is invalid\nnot send!!!!"},
      {"User-Name = alice", 1, nullptr, 0, "", "input Radius Secret key is empty\nnot send!!!!"},
      {"User-Name = alice", 0, nullptr, 0, nullptr,
       "not input port and the packet type is not define in API, then use auth port !!!\n"
       "input Radius request packet type is \"0\" invalid\nnot send!!!!"},
      {nullptr, 1, nullptr, 0, nullptr,
       "input Radius request attribute pair is empty\nnot send!!!!"},
      {"  a = b  ", 1, nullptr, 0, nullptr,
       "input Radius request attribute pair's length is invalid (length<10)\nnot send!!!!"},
      {"User-Name alice", 1, nullptr, 0, nullptr,
       "radius attribute parse error (attribute setting format error : \n\tUser-Name alice\n\n) "
       "!!! \nnot send!!!!"},
      {"User-Password =hunter2", 1, nullptr, 0, nullptr,
       "radius attribute parse error (attribute setting format error : \n\tUser-Password "
       "=********\n\n) !!! \nnot send!!!!"},
      // A port is 16 bits and a request code 8: never cut to another one.
      {"User-Name = alice", 1, nullptr, -33724, nullptr,
       "input Radius port \"-33724\" is invalid\nnot send!!!!"},
      {"User-Name = alice", 1, nullptr, 65536, nullptr,
       "input Radius port \"65536\" is invalid\nnot send!!!!"},
      {"User-Name = alice", 1, nullptr, 99999, nullptr,
       "input Radius port \"99999\" is invalid\nnot send!!!!"},
      {"User-Name = alice", -1, nullptr, 0, nullptr,
       "not input port and the packet type is not define in API, then use auth port !!!\n"
       "input Radius request packet type is \"-1\" invalid\nnot send!!!!"},
      {"User-Name = alice", 256, nullptr, 0, nullptr,
       "not input port and the packet type is not define in API, then use auth port !!!\n"
       "input Radius request packet type is \"256\" invalid\nnot send!!!!"},
  };
  for (const auto& c : cases) {
    const Outcome o = Send(c.attrText, c.type, c.ip, c.port, c.secret);
    EXPECT_EQ(o.result, -1) << c.message;
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.answer, "untouched");
    // Even the parse error that quotes the caller's line shows the password masked.
    EXPECT_EQ(o.printed.find("hunter2"), std::string::npos);
  }
  EXPECT_EQ(server.requests(), 0);
  EXPECT_EQ(handle_->failCount, 0);  // only exchanges count for failover
  EXPECT_EQ(radlink::LiveHandleCount(), 1);
  // A text too long for the working area is refused, not overrun.
  const std::string huge = "User-Name = " + std::string(20000, 'x');
  const Outcome o = Send(huge.c_str(), 1);
  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(
      o.message,
      "input Radius request attribute pair is too long (more than 10495 characters)\nnot send!!!!");
}

// Every override is used at once: the call's address, port, secret and type 1 take the place of
// the handle's port 9 and TYPE 4.
TEST_F(Scripted, OverridesAddressPortSecretAndCode) {
  ScriptedResponder server([](const Bytes& req, int) {
    return std::vector<Action>{{Answer(req, 2, ReplyMessage("ok"), "override-secret")}};
  });
  // The handle points at a port where nobody answers; the call overrides it.
  MakeHandle(9, "TIMES = 1\nTIMEOUT = 2\nTYPE = 4\n");
  const Outcome o = Send("User-Name = alice\n", 1, "127.0.0.1", server.port(), "override-secret");
  EXPECT_EQ(o.result, 2) << o.message;
  ASSERT_EQ(server.received().size(), 1u);
  // The first octet of the request is its code, and it is 1, the type given in the call, not the
  // handle's TYPE 4.
  EXPECT_EQ(server.received()[0][0], 1);
}

// Seven Reply-Messages of 250 characters each.
TEST_F(Scripted, AnswersTooLargeForTheBufferAreCutAtWholeLines) {
  ScriptedResponder server([](const Bytes& req, int) {
    Bytes attrs;
    for (int i = 0; i < 7; ++i) {
      const Bytes one = ReplyMessage(std::string(250, static_cast<char>('a' + i)));
      attrs.insert(attrs.end(), one.begin(), one.end());
    }
    return std::vector<Action>{{Answer(req, 2, attrs)}};
  });
  // Each rendered line is 2 kB: five fit into 10495 characters.
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 1\n", "");
  handle_->outputFormat = "%s=%s" + std::string(1750, '.');
  const Outcome o = Send("User-Name = alice\n");
  EXPECT_EQ(o.result, 2);
  EXPECT_EQ(o.answer.size(), 5u * (13 + 1 + 250 + 1750));
  EXPECT_EQ(o.message, "respond text is too long, 5 of 7 attributes written\n");
}

// Datagrams that are not the answer are dropped without using up a wait:
// with TIMEOUT 2, three of them before the genuine answer still let the
// first wait take it.
TEST_F(Scripted, JunkBeforeTheAnswerDoesNotUseUpTheWaits) {
  const struct {
    const char* what;
    std::function<Action(const Bytes& request)> junk;
  } cases[] = {
      {"wrong identifier",
       [](const Bytes& req) {
         Bytes other = req;
         other[1] = static_cast<uint8_t>(req[1] + 1);
         return Action{Answer(other, 2, ReplyMessage("forged"))};
       }},
      {"forged authenticator",
       [](const Bytes& req) { return Action{Answer(req, 3, ReplyMessage("forged"), "guess")}; }},
      {"another port",
       [](const Bytes& req) {
         // A code 3 answer sent from the responder's second socket, so it comes from a port the
         // request did not go to.
         return Action{Answer(req, 3, {}), 0, true};
       }},
      {"shorter than a header",
       [](const Bytes& req) { return Action{Bytes(req.begin(), req.begin() + 12)}; }},
      {"larger than a datagram", [](const Bytes&) { return Action{Bytes(2100, 0x55)}; }},
      {"length past the datagram",
       [](const Bytes& req) {
         Bytes reply = Answer(req, 2, ReplyMessage("abc"));
         // The stated length is raised by 9, past the octets actually sent.
         reply[3] = static_cast<uint8_t>(reply[3] + 9);
         return Action{reply};
       }},
  };
  for (const auto& c : cases) {
    ScriptedResponder server([&](const Bytes& req, int) {
      // Three copies of the same junk go out before the genuine answer, all with no delay.
      std::vector<Action> actions(3, c.junk(req));
      actions.push_back({Answer(req, 2, ReplyMessage("genuine"))});
      return actions;
    });
    MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 1\n");
    const Outcome o = Send("User-Name = alice\n");
    EXPECT_EQ(o.result, 2) << c.what << "\n" << o.printed;
    EXPECT_EQ(o.answer, "Reply-Message=genuine\n") << c.what;
    // One request shows that the junk caused no new attempt. A failure count of 0 shows the
    // exchange counted as a success.
    EXPECT_EQ(server.requests(), 1) << c.what;
    EXPECT_EQ(handle_->failCount, 0) << c.what;
    CaptureStderr();
    PacketEnd(&handle_);
    GetCapturedStderr();
  }
}

// A stream of junk cannot stretch a wait either: each wait ends when its
// second is over, however much is still waiting to be read.
TEST_F(Scripted, AFloodOfJunkEndsEachWaitOnTime) {
  // Each junk datagram carries the wrong identifier. 150 of them, 10 ms apart, keep arriving for
  // at least 1.5 s, longer than the single one-second wait.
  ScriptedResponder server([](const Bytes& req, int) {
    Bytes other = req;
    other[1] = static_cast<uint8_t>(req[1] + 1);
    std::vector<Action> flood(150, Action{Answer(other, 2, {}), 10});
    return flood;
  });
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 1\nTYPE = 1\n");
  const Outcome o = Send("User-Name = alice\n");
  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(o.message, "send or recieve error, end...\n");
  std::size_t timeouts = 0;
  for (std::size_t at = o.printed.find("Timeout reading from socket"); at != std::string::npos;
       at = o.printed.find("Timeout reading from socket", at + 1))
    ++timeouts;
  // Exactly one timeout shows that the wait ended on time, not restarted by each junk datagram.
  EXPECT_EQ(timeouts, 1u) << o.printed;
}

// With no wait there is nothing to gain from another attempt: one attempt
// is sent, whatever TIMES says, and the exchange ends without an answer.
TEST_F(Scripted, ATimeoutBelowOneSendsOneAttemptOnly) {
  // With a TIMEOUT of 0 or below, only one attempt is sent. The datagram count is then the
  // SENDtimes copies of that attempt: 1 by default and 3 here.
  const struct {
    const char* settings;
    std::size_t datagrams;
  } cases[] = {
      {"TIMES = 100\nTIMEOUT = 0\nTYPE = 1\n", 1},
      {"TIMES = 50\nTIMEOUT = -5\nSENDtimes = 3\nTYPE = 1\n", 3},
  };
  for (const auto& c : cases) {
    // A bare peer with no thread behind it receives the datagrams but never answers.
    UdpPeer sink;
    ASSERT_TRUE(sink.ok());
    MakeHandle(sink.port(), c.settings);
    const Outcome o = Send("User-Name = alice\n");
    EXPECT_EQ(o.result, -1) << c.settings;
    EXPECT_EQ(o.message, "send or recieve error, end...\n") << c.settings;
    std::size_t received = 0;
    Bytes datagram;
    PeerAddress from;
    while (sink.Receive(&datagram, &from, 300)) ++received;
    EXPECT_EQ(received, c.datagrams) << c.settings;
    CaptureStderr();
    PacketEnd(&handle_);
    GetCapturedStderr();
  }
}

// The usual C string literal ends without a line feed; its last value must
// not run on into the template's first line.
TEST_F(Scripted, ACallerTextWithoutAFinalLineFeedKeepsItsLastValue) {
  ScriptedResponder server(
      [](const Bytes& req, int) { return std::vector<Action>{{Answer(req, 2, {})}}; });
  // Without the Message-Authenticator the request holds exactly the merged lines.
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 1\nMESSAGE-AUTHENTICATOR = no\n",
             "[REQUEST]\nNAS-IP-Address = 127.0.0.1\nNAS-IP-Address = 10.9.8.7\n[REQUEST]\n");
  // The second line has no final line feed. It must still end up as User-Name=alice, not merged
  // with the template's first line.
  const Outcome o = Send("User-Password = pw\nUser-Name = alice");
  ASSERT_EQ(o.result, 1) << o.message;
  ASSERT_EQ(server.received().size(), 1u);
  const std::vector<std::string> names = RequestNames(server.received()[0]);
  // Three names are expected: User-Password, User-Name and the first NAS-IP-Address of the
  // template. The template's second NAS-IP-Address is not in the request.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], "User-Name=alice");
  EXPECT_EQ(names[2], "NAS-IP-Address=127.0.0.1");
  // The printed request text shows the line feed put in between the caller's last line and the
  // template line.
  EXPECT_NE(o.printed.find("User-Name = alice\nNAS-IP-Address = 127.0.0.1\n"), std::string::npos)
      << o.printed;
}

#if !defined(_WIN32)

// A large host process has descriptors of 1024 and more; the socket of an
// exchange may be one of them.
TEST_F(Scripted, ASocketNumberAbove1023StillExchanges) {
  ScriptedResponder server([](const Bytes& req, int) {
    return std::vector<Action>{{Answer(req, 2, ReplyMessage("high"))}};
  });
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 1\n");
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit saved = limit;
  // The soft limit is raised to 1100 only if it is lower. The test is skipped when the hard limit
  // does not allow this.
  if (limit.rlim_cur < 1100) {
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1100)
      GTEST_SKIP() << "descriptor limit " << limit.rlim_max << " is below 1100";
    limit.rlim_cur = 1100;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  // Fill every descriptor below 1030, so the exchange's socket gets one above.
  std::vector<int> filler;
  // open returns the lowest free descriptor, so opening until one is at least 1030 fills every
  // free number below it.
  for (;;) {
    const int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    filler.push_back(fd);
    if (fd >= 1030) break;
  }
  const Outcome o = Send("User-Name = alice\n");
  // Descriptors and the limit are restored before the checks, so a failed check leaves neither
  // behind.
  for (int fd : filler) close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(o.result, 2) << o.printed;
  EXPECT_EQ(o.answer, "Reply-Message=high\n");
}

// The handler only does an atomic add, which is all it needs to count signals.
std::atomic<int> alarms{0};
extern "C" void CountAlarm(int) {
  alarms.fetch_add(1);
}

// A caller with a sub-second interval timer and no SA_RESTART: every wait
// is interrupted several times, and each goes on with the time that is left.
TEST_F(Scripted, SignalsDoNotRestartTheWaits) {
  // Only this thread takes the signals: the threads made below inherit a
  // mask that blocks them.
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  // SIGALRM is blocked before the sink and the stopper thread are made, and new threads inherit
  // the mask. So only this thread can take the signal once it unblocks it.
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &alarm, nullptr), 0);
  struct sigaction action {};
  action.sa_handler = CountAlarm;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART, a blocking wait interrupted by the signal returns early instead of
  // resuming by itself.
  action.sa_flags = 0;  // no SA_RESTART
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);

  UdpPeer sink;  // never answers
  ASSERT_TRUE(sink.ok());
  MakeHandle(sink.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 1\n");
  // The timer stops after kLimit signals, so that a wait that starts anew at
  // every signal still ends; the exchange must end while it still runs.
  constexpr int kLimit = 40;
  std::atomic<bool> done{false};
  // The stopper turns the timer off once the exchange is done or after kLimit signals, so a wait
  // that restarts at every signal still comes to an end.
  std::thread stopper([&] {
    while (!done && alarms < kLimit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
  });
  alarms = 0;
  itimerval every300ms{};
  every300ms.it_interval.tv_usec = 300000;
  every300ms.it_value.tv_usec = 300000;
  // The signal is unblocked before the timer starts, so the first alarm, due 300 ms later, already
  // reaches this thread.
  ASSERT_EQ(pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr), 0);
  ASSERT_EQ(setitimer(ITIMER_REAL, &every300ms, nullptr), 0);
  const Outcome o = Send("User-Name = alice\n");
  // The count is read before the stopper is released, so it covers only signals received during
  // the exchange.
  const int seen = alarms;
  done = true;
  stopper.join();
  itimerval off{};
  // The timer, mask and handler are put back, so later tests run without the alarm.
  setitimer(ITIMER_REAL, &off, nullptr);
  pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
  sigaction(SIGALRM, &previous, nullptr);

  EXPECT_EQ(o.result, -1);
  EXPECT_EQ(o.message, "send or recieve error, end...\n");
  EXPECT_GT(seen, 0);  // the waits were interrupted
  // TIMEOUT 2 gives two one-second waits. At one signal every 300 ms that is about six signals,
  // well under kLimit.
  EXPECT_LT(seen, kLimit);
  std::size_t timeouts = 0;
  for (std::size_t at = o.printed.find("Timeout reading from socket"); at != std::string::npos;
       at = o.printed.find("Timeout reading from socket", at + 1))
    ++timeouts;
  // Two timeout lines show that each of the two waits ended once, on time, despite being
  // interrupted.
  EXPECT_EQ(timeouts, 2u) << o.printed;
}

#endif

// ---- Message-Authenticator ------------------------------------------------

TEST_F(Scripted, AccessRequestsCarryAValidMessageAuthenticatorFirst) {
  ScriptedResponder server(
      [](const Bytes& req, int) { return std::vector<Action>{{Answer(req, 2, {})}}; });
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 1\n");
  // An Access-Request and then an Accounting-Request (type 4) are sent on the same handle.
  ASSERT_EQ(Send("User-Name = alice\nUser-Password = pw\n").result, 1);
  ASSERT_EQ(Send("User-Name = bob\n", 4).result, 1);
  const std::vector<Bytes> received = server.received();
  ASSERT_EQ(received.size(), 2u);
  const Bytes& access = received[0];
  // At least 38 octets: the 20-octet header plus an 18-octet Message-Authenticator attribute.
  ASSERT_GE(access.size(), 38u);
  // The attribute must come first, right after the header, as type 80 with length 18.
  EXPECT_EQ(access[20], 80);
  EXPECT_EQ(access[21], 18);
  Bytes zeroed = access;
  // The 16 octets of its value, at offsets 22 to 37, are zeroed. The HMAC-MD5 over the whole
  // datagram with the secret must then equal the value that was sent.
  std::fill(zeroed.begin() + 22, zeroed.begin() + 38, 0);
  uint8_t mac[16];
  radlink::HmacMd5(kSecret, std::strlen(kSecret), zeroed.data(), zeroed.size(), mac);
  EXPECT_EQ(Bytes(access.begin() + 22, access.begin() + 38), Bytes(mac, mac + 16));
  // Accounting-Requests stay as they were.
  EXPECT_EQ(RequestNames(received[1]), (std::vector<std::string>{"User-Name=bob"}));
}

TEST_F(Scripted, MessageAuthenticatorNoSendsTheDatagramsOfBefore) {
  ScriptedResponder server(
      [](const Bytes& req, int) { return std::vector<Action>{{Answer(req, 2, {})}}; });
  MakeHandle(server.port(), "TIMES = 1\nTIMEOUT = 2\nTYPE = 1\nMESSAGE-AUTHENTICATOR = no\n");
  ASSERT_EQ(Send("User-Name = alice\n").result, 1);
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(RequestNames(server.received()[0]), (std::vector<std::string>{"User-Name=alice"}));
  // 27 octets is the 20-octet header plus a User-Name "alice" of 7 octets, with no
  // Message-Authenticator.
  EXPECT_EQ(server.received()[0].size(), 27u);
}

struct SignatureCase {
  const char* what;
  const char* settings;
  std::function<std::vector<Action>(const Bytes&)> reply;
  int32_t result;
  const char* message;  // errText
  // A line that must appear in the captured stderr, or nullptr when no line is checked.
  const char* printed;  // a diagnostic line, or nullptr
};

TEST_F(Scripted, RepliesAreCheckedForTheirMessageAuthenticator) {
  const Bytes hello = ReplyMessage("hello");
  // All cases use TIMES 1 and TIMEOUT 1 unless settings add to that, and each expects exactly one
  // request.
  const SignatureCase cases[] = {
      {"valid", "",
       [&](const Bytes& req) { return std::vector<Action>{{SignedAnswer(req, 2, hello)}}; }, 2,
       "not second server config !!!", nullptr},
      {"valid, required", "REQUIRE-MESSAGE-AUTHENTICATOR = yes\n",
       [&](const Bytes& req) { return std::vector<Action>{{SignedAnswer(req, 3, hello)}}; }, 3,
       "not second server config !!!", nullptr},
      {"wrong one", "REQUIRE-MESSAGE-AUTHENTICATOR = no\n",
       [&](const Bytes& req) { return std::vector<Action>{{SignedAnswer(req, 2, hello, true)}}; },
       -1,
       "reply dropped: bad Message-Authenticator\n"
       "send or recieve error, end...\n",
       "Drop a reply: bad Message-Authenticator!\n"},
      {"wrong one, then a valid one", "TIMEOUT = 2\n",
       [&](const Bytes& req) {
         // A spoiled answer and then a valid one: the first is dropped, and the second is still
         // taken within the same exchange.
         return std::vector<Action>{{SignedAnswer(req, 2, hello, true)},
                                    {SignedAnswer(req, 2, hello)}};
       },
       2, "not second server config !!!", "Drop a reply: bad Message-Authenticator!\n"},
      {"missing, required", "REQUIRE-MESSAGE-AUTHENTICATOR = yes\n",
       [&](const Bytes& req) { return std::vector<Action>{{Answer(req, 2, hello)}}; }, -1,
       "reply dropped: missing Message-Authenticator\n"
       "send or recieve error, end...\n",
       "Drop a reply: missing Message-Authenticator!\n"},
      {"missing, not required", "REQUIRE-MESSAGE-AUTHENTICATOR = no\n",
       [&](const Bytes& req) { return std::vector<Action>{{Answer(req, 2, hello)}}; }, 2,
       "not second server config !!!", nullptr},
      {"missing, auto, nothing learned yet", "",
       [&](const Bytes& req) { return std::vector<Action>{{Answer(req, 2, hello)}}; }, 2,
       "not second server config !!!", nullptr},
      {"two of them", "",
       [&](const Bytes& req) {
         // An extra all-zero Message-Authenticator put in front. With two of them the answer is
         // rejected as malformed.
         Bytes twice = {80, 18};
         twice.insert(twice.end(), 16, 0);
         twice.insert(twice.end(), hello.begin(), hello.end());
         return std::vector<Action>{{SignedAnswer(req, 2, twice)}};
       },
       -1, "send or recieve error, end...\n", "The answer is malformed!\n"},
  };
  for (const SignatureCase& c : cases) {
    // The responder captures c by reference, and c lives for the whole loop body, so the reference
    // stays valid.
    ScriptedResponder server([&](const Bytes& req, int) { return c.reply(req); });
    MakeHandle(server.port(), std::string("TIMES = 1\nTIMEOUT = 1\nTYPE = 1\n") + c.settings);
    const Outcome o = Send("User-Name = alice\n");
    EXPECT_EQ(o.result, c.result) << c.what;
    EXPECT_EQ(o.message, c.message) << c.what;
    // Failed calls must leave the answer untouched, and successful ones render the single
    // Reply-Message.
    EXPECT_EQ(o.answer, c.result < 0 ? "untouched" : "Reply-Message=hello\n") << c.what;
    if (c.printed) {
      EXPECT_NE(o.printed.find(c.printed), std::string::npos) << c.what << o.printed;
    }
    EXPECT_EQ(server.requests(), 1) << c.what;
    // The secret is never shown.
    EXPECT_EQ(o.printed.find(kSecret), std::string::npos) << c.what;
    CaptureStderr();
    PacketEnd(&handle_);
    GetCapturedStderr();
  }
}

TEST_F(Scripted, AutoRequiresItFromAServerOnceThatServerSentOne) {
  // The first answer is signed, the later ones are not.
  ScriptedResponder signing([](const Bytes& req, int index) {
    return std::vector<Action>{
        {index == 0 ? SignedAnswer(req, 2, ReplyMessage("a")) : Answer(req, 2, ReplyMessage("b"))}};
  });
  ScriptedResponder plain([](const Bytes& req, int) {
    return std::vector<Action>{{Answer(req, 2, ReplyMessage("c"))}};
  });
  MakeHandle(signing.port(), "TIMES = 1\nTIMEOUT = 1\nTYPE = 1\n");
  EXPECT_EQ(Send("User-Name = alice\n").answer, "Reply-Message=a\n");
  // After the first signed answer, this handle requires a signature from that server, so the
  // unsigned answer is dropped.
  const Outcome dropped = Send("User-Name = alice\n");
  EXPECT_EQ(dropped.result, -1);
  EXPECT_EQ(dropped.message,
            "reply dropped: missing Message-Authenticator\n"
            "send or recieve error, end...\n");
  // Another server (here: another port) has taught this handle nothing.
  EXPECT_EQ(Send("User-Name = alice\n", 0, nullptr, plain.port()).answer, "Reply-Message=c\n");
  // Accounting answers are not required to carry one.
  EXPECT_EQ(Send("User-Name = alice\nAcct-Status-Type = Start\n", 4).result, 2);
  // A new handle starts without what this one learned.
  CaptureStderr();
  PacketEnd(&handle_);
  GetCapturedStderr();
  MakeHandle(signing.port(), "TIMES = 1\nTIMEOUT = 1\nTYPE = 1\n");
  // The fresh handle accepts the signing server's unsigned reply. The learned requirement ended
  // with the previous handle.
  EXPECT_EQ(Send("User-Name = alice\n").answer, "Reply-Message=b\n");
}

}  // namespace
