// No secret in any message or diagnostic: each shape of a line that carries a
// password or a shared secret, well or badly formed, goes through every path
// that can print it, and the secret appears neither in the caller's message
// buffer nor on the standard error stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dictionary.h"
#include "core/log.h"
#include "core/secret_mask.h"
#include "radlink.h"
#include "support/packet_ptr.h"
#include "support/test_support.h"
#include "support/udp_peer.h"

using namespace radlink_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

const char* kSecret = "Sw0rdf1sh";  // the password or shared secret of every case

// What a call showed: its message buffer and its diagnostic output.
struct Shown {
  std::string message;
  std::string printed;
  std::string all() const { return message + "\n" + printed; }
};

void ExpectHidden(const Shown& shown, const std::string& what) {
  EXPECT_EQ(shown.all().find(kSecret), std::string::npos) << what << "\n" << shown.all();
  // The path did print the line, with the mask in place of the secret.
  EXPECT_NE(shown.all().find("********"), std::string::npos) << what << "\n" << shown.all();
}

std::string WithSecret(const char* shape) {
  std::string text = shape;
  const std::size_t at = text.find("%S");
  return text.replace(at, 2, kSecret);
}

TEST(SecretMaskRule, TheRuleByShape) {
  radlink::Dictionary dict;
  ASSERT_EQ(radlink::LoadDictionaryText(&dict, "ATTRIBUTE Passwort 2 string\n"), 0);
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"User-Password = \"s\"", "User-Password = ********"},
      {"User-Password: s", "User-Password: ********"},
      {"User-Password:s x y", "User-Password:********"},
      {"\"User-Password\" = s", "\"User-Password\" = ********"},
      {"'user-password'=s", "'user-password'=********"},
      {"User-Name = a\rUser-Password = s\rNAS-Port = 1",
       "User-Name = a\rUser-Password = ********\rNAS-Port = 1"},
      {"Passwort = s", "Passwort = ********"},
      {"2 = s", "2 = ********"},
      {" \"2\" = s", " \"2\" = ********"},
      {"SECRET:s", "SECRET:********"},
      {"  secret = s t", "  secret = ********"},
      {"User-Password =", "User-Password ="},
      {"NAS-Port = 2", "NAS-Port = 2"},
      {"User-Name = alice\n20 = x", "User-Name = alice\n20 = x"},
  };
  for (const auto& c : cases) EXPECT_EQ(radlink::MaskSecrets(c.line, &dict), c.shown) << c.line;
  EXPECT_EQ(radlink::ShownValue("Passwort", "s", &dict), "********");
  EXPECT_EQ(radlink::ShownValue("Passwort", "s"), "s");  // only that dictionary names it
  radlink::FreeDictionary(&dict);
}

// ---- The packet interface: Pak_AddAttr_at_vt refusing a value ------------

const char* kInterfaceDictionary =
    "ATTRIBUTE User-Name 1 text\n"
    "ATTRIBUTE User-Password 2 string\n"
    "ATTRIBUTE Password 2 string\n";

TEST(SecretMaskPaths, PacketInterfaceRefusals) {
  const std::string longSecret = kSecret + std::string(250, 'x');  // 254 characters or more
  const struct {
    bool dictionary;
    std::string name;
    std::string value;
  } cases[] = {
      {false, "User-Password", kSecret},
      {true, "User-Password", longSecret},
      {true, "user-password", longSecret},
      {true, "Password", longSecret},
      {true, "User-Password:", kSecret},
      {true, "\"User-Password\"", kSecret},
      {true, "2", kSecret},
      {true, std::string("User-Password:") + kSecret, "x"},
      {false, "SECRET", kSecret},
  };
  for (const auto& c : cases) {
    Packinterface_end();
    Pak_SetDictionaryBuffer(c.dictionary ? kInterfaceDictionary : "");
    if (c.dictionary) {
      ASSERT_EQ(Packinterface_init(), 0);
    }
    PakPtr packet(Pak_MallocRadPak("s"));
    Shown shown;
    CaptureStderr();
    EXPECT_EQ(Pak_AddAttr_at_vt(packet.get(), c.name.c_str(), c.value.c_str()), -1) << c.name;
    shown.printed = GetCapturedStderr();
    EXPECT_NE(shown.printed.find("Pak_AddAttr_at_vt: ERR "), std::string::npos);
    ExpectHidden(shown, c.name);
  }
  Packinterface_end();
  Pak_SetDictionaryBuffer("");
}

// ---- The request engine: the caller's attribute lines --------------------

class EnginePaths : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sink_.ok());
    WriteFile("dictionary.conf", std::string(kEngineDictionary) + "ATTRIBUTE Password 2 string\n");
  }
  void TearDown() override {
    CaptureStderr();
    PacketEnd(&handle_);
    GetCapturedStderr();
    radlink::SetShowFlag(-1);
  }
  // A handle whose exchanges end at once (TIMEOUT 0) against a silent peer.
  void MakeHandle(const std::string& sections = "") {
    WriteFile("c.conf", ServerSection("[CONFIG]", "127.0.0.1", sink_.port(), sink_.port(), "s",
                                      "TIMES = 1\nTIMEOUT = 0\nTYPE = 1\n") +
                            sections);
    CaptureStderr();
    const int32_t r = PacketInitial(&handle_, "c.conf", nullptr);
    GetCapturedStderr();
    ASSERT_EQ(r, 0);
  }
  Shown Send(const std::string& attrText) {
    std::vector<char> answer(RADLINK_ANSWER_SIZE, '\0'), message(RADLINK_MESSAGE_SIZE, '\0');
    Shown shown;
    CaptureStderr();
    PacketSendRec(handle_, nullptr, 0, nullptr, 0, attrText.c_str(), nullptr, answer.data(),
                  message.data());
    shown.printed = GetCapturedStderr();
    shown.message = message.data();
    return shown;
  }
  ScopedWorkDir dir_;
  UdpPeer sink_;
  RadiusHandle* handle_ = nullptr;
};

// Each shape reaches the "Send :" diagnostic, and the malformed ones also the
// parse error messages (errText and standard error) and RC_PARAMETER_ERR.
const char* kAttributeShapes[] = {
    "User-Password = %S",
    "User-Password: %S",
    "User-Password:%S x y",
    "\"User-Password\" = %S",
    "'User-Password' = %S",
    "user-password=%S",
    "User-Password %S",
    "User-Password == %S",
    "User-Password\t=\t%S",
    "User-Password = \"%S with blanks\"",
    "USER-PASSWORD = %S",
    "Password = %S",
    "Password: %S",
    "2 = %S",
    "User-Name = alice\rUser-Password = %S\rNAS-Port = 1",
    "User-Name = alice\rUser-Password: %S",
};

TEST_F(EnginePaths, AttributeLinesOfTheCaller) {
  MakeHandle();
  for (const char* shape : kAttributeShapes) {
    const std::string line = WithSecret(shape);
    for (const std::string& text : {line, "User-Name = alice\n" + line + "\n",
                                    "User-Name = alice\n" + line + "\nNAS-Port = x\n"})
      ExpectHidden(Send(text), shape);
  }
}

TEST_F(EnginePaths, TemplateLines) {
  std::string sections = "[REQUEST]\n";
  for (const char* shape : kAttributeShapes) sections += WithSecret(shape) + "\n";
  sections += "[REQUEST]\n";
  MakeHandle(sections);
  ExpectHidden(Send("User-Name = alice\n"), "template");
}

// ---- The configuration file: [CONFIG] and [CONFIG-bak] lines -------------

TEST(SecretMaskPaths, ConfigurationLines) {
  const char* shapes[] = {
      "SECRET:%S", "SECRET: %S",    "secret:%S",  "SECRET=%S",   "SECRET =%S",
      "SECRET %S", "\"SECRET\" %S", "SECRET\t%S", "Secret:%S x",
  };
  for (const char* shape : shapes) {
    const std::string line = WithSecret(shape);
    ScopedWorkDir dir;
    WriteFile("dictionary.conf", kEngineDictionary);
    const std::string good = "SERVER-IP = 127.0.0.1\nSECRET = good\nAUTH-PORT = 1812\n";
    // In [CONFIG] alone (the call fails and reports it), and in [CONFIG-bak]
    // beside a good [CONFIG] (the handle is made; the line is printed only).
    const std::string files[] = {
        "[CONFIG]\n" + good + line + "\n[CONFIG]\n",
        "[CONFIG]\n" + good + "[CONFIG]\n[CONFIG-bak]\n" + good + line + "\n[CONFIG-bak]\n",
    };
    for (const std::string& file : files) {
      WriteFile("c.conf", file);
      std::vector<char> message(RADLINK_MESSAGE_SIZE, '\0');
      RadiusHandle* handle = nullptr;
      Shown shown;
      CaptureStderr();
      PacketInitial(&handle, "c.conf", message.data());
      PacketEnd(&handle);
      shown.printed = GetCapturedStderr();
      shown.message = message.data();
      EXPECT_NE(shown.printed.find("config setting format error"), std::string::npos) << line;
      ExpectHidden(shown, line);
    }
  }
}

}  // namespace
