// PacketRC.conf: sections, server settings, attribute lines and the masks
// that keep secrets out of messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/secret_mask.h"
#include "engine/attribute_lines.h"
#include "engine/message_log.h"
#include "engine/radius_handle.h"
#include "engine/request_exchange.h"
#include "engine/server_config.h"

using namespace radlink;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Runs ParseServerConfig with a zero-filled error buffer of kMessageSize bytes, so a buffer the
// parser never writes reads back as an empty string. Anything printed to stderr is captured and
// dropped, and only the buffer text reaches the optional message.
std::unique_ptr<ServerConfig> Parse(const std::string& text, std::string* message = nullptr) {
  std::vector<char> err(kMessageSize, '\0');
  CaptureStderr();
  auto config = ParseServerConfig(text.c_str(), text.size(), err.data());
  GetCapturedStderr();
  if (message) *message = err.data();
  return config;
}

// A body is the text between the end of the first header and the start of the next one. It starts
// with the line feed that ends the header line and loses the line feed just before the closing
// header, so "[CONFIG]\n[CONFIG]" yields an empty body. A header seen once is kMalformed, and a
// header never seen is kAbsent.
TEST(FindSection, BodiesBetweenTwoHeaders) {
  const std::string file =
      "[CONFIG]\nTIMES = 5\n[CONFIG]\n[OUTPUT-FORMAT]%s=%s;\n[OUTPUT-FORMAT]\n[REQUEST]\nNAS-Port "
      "= 1\n";
  const Section config = FindSection(file, "[CONFIG]");
  ASSERT_EQ(config.state, Section::State::kFound);
  EXPECT_EQ(config.body, "\nTIMES = 5");
  EXPECT_EQ(FindSection(file, "[OUTPUT-FORMAT]").body, "%s=%s;");
  EXPECT_EQ(FindSection(file, "[REQUEST]").state, Section::State::kMalformed);
  EXPECT_EQ(FindSection(file, "[ACCOUNTING-stop]").state, Section::State::kAbsent);
  EXPECT_EQ(FindSection("[CONFIG]\n[CONFIG]", "[CONFIG]").body, "");
  // Headers are found by plain text search, so a header inside a comment line still opens the
  // section.
  EXPECT_EQ(FindSection("# see [REQUEST]\nUser-Name = x\n[REQUEST]", "[REQUEST]").body,
            "\nUser-Name = x");
  // The closing header must start at least one character past the opening one.
  EXPECT_EQ(FindSection("[CONFIG][CONFIG]", "[CONFIG]").state, Section::State::kMalformed);
}

// Key names ignore case and leading blanks, and a value ends at its first blank. When a key
// repeats, the last line wins. A non-numeric number reads as 0 rather than failing, and SENDtimes
// 0 is stored as 1.
TEST(ServerConfig, KeysDefaultsAndOddValues) {
  const auto config = Parse(
      " TIMES = 5\n"
      "server-ip = 192.0.2.10 primary server\n"
      "# comment\n"
      "RETRY = 7\n"
      "SECRET = first\n"
      "SECRET = second\n"
      "SENDtimes = 0\n"
      "TIMEOUT = abc\n"
      "FAIL_TIMES_TO_CHANGE_SERVER = -2\n");
  ASSERT_TRUE(config);
  EXPECT_STREQ(config->serverIp, "192.0.2.10");
  EXPECT_EQ(config->secret, "second");
  EXPECT_EQ(config->times, 5);
  // "abc" gives 0 here, not the default of 3 that an absent TIMEOUT gets.
  EXPECT_EQ(config->timeout, 0);
  EXPECT_EQ(config->sendTimes, 1);
  EXPECT_EQ(config->failTimesToChangeServer, -2);
  EXPECT_EQ(config->authPort, 0);
  EXPECT_EQ(config->type, 0);

  // Keys left out take their defaults: TIMES, TIMEOUT and FAIL_TIMES_TO_CHANGE_SERVER become 3,
  // ports and TYPE become 0, and hasSecret stays false. A negative SENDtimes is kept as written.
  const auto defaults = Parse("AUTH-PORT = 1812\nSENDtimes = -2\n");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->times, 3);
  EXPECT_EQ(defaults->timeout, 3);
  EXPECT_EQ(defaults->failTimesToChangeServer, 3);
  EXPECT_EQ(defaults->sendTimes, -2);
  EXPECT_FALSE(defaults->hasSecret);
}

TEST(ServerConfig, MalformedLinesAreReportedWithTheirNumber) {
  std::string message;
  EXPECT_FALSE(Parse("\nSERVER-IP=192.0.2.10\n", &message));
  EXPECT_EQ(message, "config setting format error : \n\tline 2: SERVER-IP=192.0.2.10\n\n");
  // Section headers are not settings, so a header inside the parsed text is refused like any other
  // malformed line.
  EXPECT_FALSE(Parse("[CONFIG-bak]\n", &message));
  EXPECT_EQ(message, "config setting format error : \n\tline 1: [CONFIG-bak]\n\n");
  EXPECT_FALSE(Parse("SERVER-IP = 192.168.100.200.1\n", &message));  // longer than 15
  EXPECT_EQ(message, "config setting format error : \n\tline 1: SERVER-IP = 192.168.100.200.1\n\n");
  EXPECT_FALSE(Parse("TIMES = " + std::string(600, '1') + "\n", &message));
}

// Ports are 16-bit (0: no port, as when the key is absent); TIMES and
// SENDtimes have upper bounds so that no configuration floods a server.
TEST(ServerConfig, ValuesOutOfTheirRangeAreFormatErrors) {
  // Accepted ranges, as the cases show: ports run from 0 to 65535, TIMES may be at most 100 and
  // SENDtimes at most 10, and negatives are accepted for both counts.
  const struct {
    const char* line;
    bool accepted;
  } cases[] = {
      {"AUTH-PORT = 65535", true},  {"AUTH-PORT = 0", true},
      {"AUTH-PORT = 99999", false}, {"AUTH-PORT = 65536", false},
      {"AUTH-PORT = -1", false},    {"ACCT-PORT = 1813", true},
      {"ACCT-PORT = 70000", false}, {"ACCT-PORT = -33724", false},
      {"TIMES = 100", true},        {"TIMES = 101", false},
      {"TIMES = 100000", false},    {"TIMES = 0", true},
      {"TIMES = -3", true},         {"SENDtimes = 10", true},
      {"SENDtimes = 11", false},    {"SENDtimes = 2147483647", false},
      {"SENDtimes = -2", true},
  };
  for (const auto& c : cases) {
    std::string message;
    const auto config = Parse("TYPE = 1\n" + std::string(c.line) + "\n", &message);
    EXPECT_EQ(config != nullptr, c.accepted) << c.line;
    if (!c.accepted) {
      EXPECT_EQ(message,
                "config setting format error : \n\tline 2: " + std::string(c.line) + "\n\n");
    }
  }
  // The second TIMES line overrides the first, and the negative -3 survives as the stored value.
  const auto bounds = Parse("AUTH-PORT = 65535\nTIMES = 100\nSENDtimes = 10\nTIMES = -3\n");
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->authPort, 65535);
  EXPECT_EQ(bounds->times, -3);
  EXPECT_EQ(bounds->sendTimes, 10);
}

// An absent MESSAGE-AUTHENTICATOR means send, and an absent REQUIRE-MESSAGE-AUTHENTICATOR means
// kAuto. The words yes, no and (for the require key) auto are matched without regard to case, and
// a repeated key takes its last value.
TEST(ServerConfig, MessageAuthenticatorKeys) {
  const auto defaults = Parse("TIMES = 1\n");
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->sendMessageAuthenticator);
  EXPECT_EQ(defaults->requireMessageAuthenticator, RequireMessageAuthenticator::kAuto);

  const struct {
    const char* text;
    bool send;
    RequireMessageAuthenticator require;
  } cases[] = {
      {"MESSAGE-AUTHENTICATOR = no\n", false, RequireMessageAuthenticator::kAuto},
      {"message-authenticator = YES\nREQUIRE-MESSAGE-AUTHENTICATOR = yes\n", true,
       RequireMessageAuthenticator::kYes},
      {"MESSAGE-AUTHENTICATOR = No\nrequire-message-authenticator = NO\n", false,
       RequireMessageAuthenticator::kNo},
      {"REQUIRE-MESSAGE-AUTHENTICATOR = yes\nREQUIRE-MESSAGE-AUTHENTICATOR = Auto\n", true,
       RequireMessageAuthenticator::kAuto},
  };
  for (const auto& c : cases) {
    const auto config = Parse(c.text);
    ASSERT_TRUE(config) << c.text;
    EXPECT_EQ(config->sendMessageAuthenticator, c.send) << c.text;
    EXPECT_EQ(config->requireMessageAuthenticator, c.require) << c.text;
    // The per-request copy keeps both.
    const ServerConfig copy(*config);
    EXPECT_EQ(copy.sendMessageAuthenticator, c.send) << c.text;
    EXPECT_EQ(copy.requireMessageAuthenticator, c.require) << c.text;
  }

  std::string message;
  // Any other word, including "on", "maybe" or "1", is a format error rather than a fallback to
  // the default.
  EXPECT_FALSE(Parse("TIMES = 1\nMESSAGE-AUTHENTICATOR = on\n", &message));
  EXPECT_EQ(message, "config setting format error : \n\tline 2: MESSAGE-AUTHENTICATOR = on\n\n");
  EXPECT_FALSE(Parse("REQUIRE-MESSAGE-AUTHENTICATOR = maybe\n", &message));
  EXPECT_EQ(message,
            "config setting format error : \n\tline 1: REQUIRE-MESSAGE-AUTHENTICATOR = maybe\n\n");
  EXPECT_FALSE(Parse("MESSAGE-AUTHENTICATOR = 1\n", &message));
}

TEST(ServerConfig, SecretsNeverAppearInMessages) {
  std::string message;
  EXPECT_FALSE(Parse("SECRET=hunter2\n", &message));
  // Even in the error text, everything after the "=" of a SECRET line is replaced by eight
  // asterisks.
  EXPECT_EQ(message, "config setting format error : \n\tline 1: SECRET=********\n\n");
  EXPECT_EQ(message.find("hunter2"), std::string::npos);
  // For an exact key, the separator and its blanks are kept, and the rest of the line, blanks
  // inside the value included, becomes the mask.
  EXPECT_EQ(MaskSecrets("  secret = a b c"), "  secret = ********");
  // A key that only contains SECRET may be a typo of it: masked all the same.
  EXPECT_EQ(MaskSecrets("SECRETS = x"), "SECRET********");
}

// SHOW-FLAG sets a process-wide flag, so parsing a config changes logging for every caller. "ON"
// gives 1 and "yes" gives 0. With 0, LogPrint prints nothing, but ReportMessage still copies its
// text into the buffer, and a "%" in it is kept as written.
TEST(ServerConfig, ShowFlagSwitchesTheWholeLibrary) {
  ASSERT_TRUE(Parse("show-flag = ON\n"));
  EXPECT_EQ(ShowFlag(), 1);
  ASSERT_TRUE(Parse("SHOW-FLAG = yes\n"));
  EXPECT_EQ(ShowFlag(), 0);
  CaptureStderr();
  LogPrint("silent %d\n", 1);
  std::vector<char> buffer(kMessageSize, '\0');
  ReportMessage(buffer.data(), "100% copied");
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_STREQ(buffer.data(), "100% copied");
  // After SetShowFlag(-1), ReportMessage also echoes its text plus a line feed to stderr, and "%s"
  // in that text is still not expanded.
  SetShowFlag(-1);
  CaptureStderr();
  ReportMessage(buffer.data(), "second %s");
  EXPECT_EQ(GetCapturedStderr(), "second %s\n");
  EXPECT_STREQ(buffer.data(), "second %s");
}

// The User-Password key matches in any case, and its quotes are masked along with the value. In
// multi-line text only the password line changes, and its "\r\n" ending survives.
TEST(SecretMask, PasswordLinesAreMasked) {
  EXPECT_EQ(MaskSecrets("User-Password = \"s3cret\""), "User-Password = ********");
  EXPECT_EQ(MaskSecrets("  user-password=s3cret"), "  user-password=********");
  EXPECT_EQ(MaskSecrets("User-Name = alice"), "User-Name = alice");
  EXPECT_EQ(MaskSecrets("User-Name = a\nUser-Password = b\r\nNAS-Port = 1"),
            "User-Name = a\nUser-Password = ********\r\nNAS-Port = 1");
  EXPECT_EQ(ShownValue("User-Password", "pw"), "********");
  EXPECT_EQ(ShownValue("Reply-Message", "pw"), "pw");
}

// A template line is appended only when no line already in work has the same whole attribute name.
// So "Name" is not blocked by "User-Name", and "NAS-Port" is not blocked by "NAS-Port-Type".
// Comment lines are dropped, leading blanks are kept, and the second Service-Type is skipped
// because the first one is now in work.
TEST(TemplateMerge, WholeNamesDecideAndTheCallerWins) {
  std::string work = "User-Name = bob\nNAS-Port-Type = Virtual";
  ASSERT_EQ(MergeTemplate(&work,
                          "# preset\n"
                          "User-Name = guest\n"
                          "  NAS-Port = 7\n"
                          "Service-Type = Login-User\n"
                          "Service-Type = Framed-User\n"
                          "Name = x\n"),
            Result::kOk);
  // The caller's last line gets its line feed before the first appended line.
  EXPECT_EQ(work,
            "User-Name = bob\nNAS-Port-Type = Virtual\n  NAS-Port = 7\n"
            "Service-Type = Login-User\nName = x\n");
  // Nothing appended: the caller's text stays as it was.
  std::string named = "NAS-Port = 1";
  // The template adds nothing here, so no line feed is added to the unterminated caller line.
  ASSERT_EQ(MergeTemplate(&named, "NAS-Port = 7\n"), Result::kOk);
  EXPECT_EQ(named, "NAS-Port = 1");
}

TEST(TemplateMerge, LimitsAreRefusedNotOverrun) {
  std::string work = "User-Name = bob\n";
  // A template line longer than the line limit yields kLineTooLong instead of being cut short.
  EXPECT_EQ(MergeTemplate(&work, "Reply-Message = " + std::string(600, 'x') + "\n"),
            Result::kLineTooLong);
  std::string big(kWorkTextSize - 10, 'x');
  // Appending 17 more characters to kWorkTextSize - 10 would pass the limit, so kTooLong is
  // returned and work keeps its size.
  EXPECT_EQ(MergeTemplate(&big, "NAS-Port = 12345\n"), Result::kTooLong);
  EXPECT_EQ(big.size(), kWorkTextSize - 10);
}

// The first %s receives the name and the second the value. Every other sequence, including %d, %%
// and a third %s, stays as written.
TEST(OutputFormat, FirstTwoConversionsOnly) {
  EXPECT_EQ(ExpandOutputFormat("%s=%s;", "A", "1"), "A=1;");
  EXPECT_EQ(ExpandOutputFormat("[%s]", "A", "1"), "[A]");
  EXPECT_EQ(ExpandOutputFormat("--\n", "A", "1"), "--\n");
  EXPECT_EQ(ExpandOutputFormat("%d %s %s %s %%", "A", "1"), "%d A 1 %s %%");
}

// Each case gets its own four-attribute dictionary loaded from text and a fresh request packet, so
// attribute counts start at zero.
class AttributeLines : public testing::Test {
 protected:
  void SetUp() override {
    dict_ = std::make_unique<Dictionary>();
    ASSERT_EQ(LoadDictionaryText(dict_.get(),
                                 "ATTRIBUTE User-Name 1 text\nATTRIBUTE User-Password 2 string\n"
                                 "ATTRIBUTE NAS-Port 5 integer\nATTRIBUTE Reply-Message 18 text\n"),
              0);
    handle_.dictionary = dict_.get();
    handle_.requestPacket = std::make_unique<RadPak>();
  }
  void TearDown() override {
    handle_.dictionary = nullptr;  // not counted as a user of the engine dictionary
    FreeDictionary(dict_.get());
  }
  // Returns AddAttributeLines' 0 or -1, hands back the error buffer text, and optionally hands
  // back what was printed to stderr.
  int32_t Add(const char* text, std::string* message, std::string* printed = nullptr) {
    std::vector<char> err(kMessageSize, '\0');
    CaptureStderr();
    const int32_t result = AddAttributeLines(&handle_, text, err.data());
    const std::string out = GetCapturedStderr();
    if (printed) *printed = out;
    *message = err.data();
    return result;
  }
  std::unique_ptr<Dictionary> dict_;
  RadiusHandle handle_;
};

TEST_F(AttributeLines, LinesBecomeAttributes) {
  std::string message;
  // "NAS-Port= 5" is accepted without a blank before "=", while both refused lines below lack a
  // blank after it.
  ASSERT_EQ(
      Add("User-Name = guest\n# c\n\n  NAS-Port= 5\nReply-Message = \"two  \" # kept\n", &message),
      0)
      << message;
  EXPECT_EQ(handle_.requestPacket->AttrCount(), 3u);
  const AttrPair* reply = handle_.requestPacket->attrs->tail()->payload.get();
  // The quotes are removed and the blanks inside them kept, and the trailing "# kept" becomes part
  // of the value: "two  " plus " # kept".
  EXPECT_EQ(std::string(reply->value.begin(), reply->value.end()), "two   # kept");
}

TEST_F(AttributeLines, FormatErrorsAndRefusalsMaskPasswords) {
  std::string message, printed;
  EXPECT_EQ(Add("User-Name=guest\n", &message), -1);
  EXPECT_EQ(message, "attribute setting format error : \n\tUser-Name=guest\n\n");
  EXPECT_EQ(Add("User-Password =s3cret\n", &message), -1);
  EXPECT_EQ(message, "attribute setting format error : \n\tUser-Password =********\n\n");
  // A value that fails its dictionary type is refused with a bracketed message, and a
  // RC_PARAMETER_ERR line is printed as well.
  EXPECT_EQ(Add("NAS-Port = many\n", &message, &printed), -1);
  EXPECT_EQ(message, "arrtibute error [NAS-Port = \"many\"] !!!\n\n");
  EXPECT_NE(printed.find("RC_PARAMETER_ERR NAS-Port many !!! \n"), std::string::npos);
  // A name missing from the dictionary gets the same bracketed message as a bad value.
  EXPECT_EQ(Add("Unknown-Attr = x\n", &message), -1);
  EXPECT_EQ(message, "arrtibute error [Unknown-Attr = \"x\"] !!!\n\n");
  EXPECT_EQ(Add(nullptr, &message), -1);
  EXPECT_EQ(message, "not input would sen attribute .......\n\n");
  std::vector<char> err(kMessageSize, '\0');
  CaptureStderr();
  EXPECT_EQ(AddAttributeLines(nullptr, "User-Name = x", err.data()), -1);
  GetCapturedStderr();
  EXPECT_STREQ(err.data(), "have not initial radius handle .......\n\n");
}

TEST_F(AttributeLines, OverlongTokensAreRefusedAndMessagesStayWithinTheBuffer) {
  std::string message;
  const std::string longValue = "Reply-Message = " + std::string(600, 'v') + "\n";
  EXPECT_EQ(Add(longValue.c_str(), &message), -1);
  EXPECT_EQ(message.rfind("attribute setting format error : \n\t", 0), 0u);
  // The refused line adds no attribute, so the packet stays empty.
  EXPECT_EQ(handle_.requestPacket->AttrCount(), 0u);
  const std::string huge = std::string(3000, 'N') + " = x\n";
  EXPECT_EQ(Add(huge.c_str(), &message), -1);
  // A line far longer than the buffer still yields a message that is cut to fit kMessageSize with
  // room for its terminator.
  EXPECT_LE(message.size(), static_cast<size_t>(kMessageSize - 1));
}

TEST_F(AttributeLines, RefusedPasswordNeverPrintsItsValue) {
  // A dictionary whose User-Password is an integer makes the value refuse.
  handle_.dictionary = nullptr;
  FreeDictionary(dict_.get());
  dict_ = std::make_unique<Dictionary>();
  ASSERT_EQ(LoadDictionaryText(dict_.get(), "ATTRIBUTE User-Password 2 integer\n"), 0);
  handle_.dictionary = dict_.get();
  std::string message, printed;
  EXPECT_EQ(Add("User-Password = hunter2\n", &message, &printed), -1);
  // The mask replaces the password both in the returned message and in the printed
  // RC_PARAMETER_ERR line.
  EXPECT_EQ(message, "arrtibute error [User-Password = \"********\"] !!!\n\n");
  EXPECT_EQ(printed.find("hunter2"), std::string::npos) << printed;
  EXPECT_NE(printed.find("RC_PARAMETER_ERR User-Password ******** !!! \n"), std::string::npos);
}

}  // namespace
