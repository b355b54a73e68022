// The readable block that a message appends to a log file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"

using namespace msgkit_test;

namespace {

// Each test writes to its own log named after the test and deletes it before and after, so the
// file holds only what that test's CTtranInfo_Print calls appended.
class TranPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::string("msgkit_print_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    // A leftover file must go because printing appends: a block from an earlier run would
    // otherwise come before the expected text.
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // Reads the whole log into one string. When the file was never created the stream fails and the
  // result is empty.
  std::string ReadLog() const {
    std::ifstream in(path_);  // text mode, as the log was written
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string path_;
};

// Each printed block is framed by these two strings. Two prints in a row give top, fields, bottom,
// top, fields, bottom, with nothing between the blocks.
const char kTop[] = "\n---------------------------\nTranInfo MSG:\n";
const char kBottom[] = "---------------------------\n\n";

// The expectations show how identifiers and arguments print: 0x00200005 prints as [2:5] and
// 0x00500007 as [5:7]. The sixth Malloc argument shows up as status and the seventh as tranID. An
// empty body still prints the Key Value line.
TEST_F(TranPrint, HeaderLinesUseNamesWhereKnown) {
  MessagePtr msg(CTtranInfo_Malloc(0x00200005u, 0x00500007u, 0x00200C01u, nullptr, 0, -3, 17, 0));
  CTtranInfo_Print(msg.get(), path_.c_str());
  EXPECT_EQ(ReadLog(), std::string(kTop) +
                           "\tsender\t\t= [2:5]\n"
                           "\treceiver\t= [5:7]\n"
                           "\tmessageID\t= CM_AUTH_REQ\n"
                           "\ttranID\t\t= 17\n"
                           "\tstatus\t\t= -3\n"
                           "Key Value:\n" +
                           kBottom);
}

TEST_F(TranPrint, UnknownIdentifiersPrintAsNumbersAndBlocksAppend) {
  // Nothing names 0x12, so the message identifier prints as hex padded to four digits, and
  // 0xFFF000FF prints as [4095:127].
  MessagePtr msg(CTtranInfo_Malloc(0xFFF000FFu, 0, 0x12, nullptr, 0, 0, 0, 0));
  CTtranInfo_Print(msg.get(), path_.c_str());
  // 0x80200D03 has a message name, yet the body key 0x00200D03 prints as ATTR_Client_VER in the
  // next test. Message names and attribute names therefore come from different lookups.
  CTtranInfo_SetMessageID(msg.get(), 0x80200D03u);
  CTtranInfo_Print(msg.get(), path_.c_str());
  const std::string first = std::string(kTop) +
                            "\tsender\t\t= [4095:127]\n"
                            "\treceiver\t= [0:0]\n"
                            "\tmessageID\t= 0x0012\n"
                            "\ttranID\t\t= 0\n"
                            "\tstatus\t\t= 0\n"
                            "Key Value:\n" +
                            kBottom;
  const std::string second = std::string(kTop) +
                             "\tsender\t\t= [4095:127]\n"
                             "\treceiver\t= [0:0]\n"
                             "\tmessageID\t= WLC_USER_STS_REPORT\n"
                             "\ttranID\t\t= 0\n"
                             "\tstatus\t\t= 0\n"
                             "Key Value:\n" +
                             kBottom;
  // The two blocks come in order, which shows the second print was appended to the file instead of
  // replacing it.
  EXPECT_EQ(ReadLog(), first + second);
}

// Each typed put yields lines in a fixed form. Arrays print one line per element under the same
// key name, floats print with six decimals, and a ushort 0xFFFF or a uint 0xFFFFFFFF prints as -1.
TEST_F(TranPrint, BodyLinesFollowEachValueType) {
  MessagePtr msg(CTtranInfo_Malloc(0, 0, 0x40200C09u, nullptr, 0, 0, 0, 0));
  // The body belongs to the message, so whatever is put here is what Print walks.
  TKVSet* body = CTtranInfo_GetMessageData(msg.get());
  // Put in reverse so the list (newest first) reads top to bottom.
  const uint8_t none[1] = {0};
  TKVSet_Put(body, 0x00200C10, 30, 1, none);       // unknown type: nothing
  TKVSet_PutByteArray(body, 0x00200C11, none, 0);  // size 0: nothing
  const char* texts[2] = {"red", "blue"};
  TKVSet_PutStringArray(body, 0x00200D02, texts, 2);
  const float floats[2] = {0.5f, -2.0f};
  TKVSet_PutFloatArray(body, 0x00200D03, floats, 2);
  const int32_t ints[2] = {7, -8};
  TKVSet_PutIntArray(body, 0x00200D04, ints, 2);
  const uint16_t ushorts[2] = {1, 0xFFFF};
  TKVSet_PutUShortArray(body, 0x00200D05, ushorts, 2);
  TKVSet_PutFloat(body, 0x00200D06, 1.5f);
  // A key without a name prints as lowercase hex with no padding, here 0x200c38.
  TKVSet_PutUShort(body, 0x00200C38, 0xFFFF);  // between two runs: no name
  TKVSet_PutUInt(body, 0x00200C06, 0xFFFFFFFFu);
  const uint8_t bytes[4] = {'h', 'i', 0, 'x'};
  TKVSet_PutByteArray(body, 0x00200C04, bytes, 4);  // text stops at the NUL
  TKVSet_PutString(body, 0x00200C03, "v1.2");
  CTtranInfo_Print(msg.get(), path_.c_str());
  EXPECT_EQ(ReadLog(), std::string(kTop) +
                           "\tsender\t\t= [0:0]\n"
                           "\treceiver\t= [0:0]\n"
                           "\tmessageID\t= CM_ADDEDFIREND_REP\n"
                           "\ttranID\t\t= 0\n"
                           "\tstatus\t\t= 0\n"
                           "Key Value:\n"
                           "\tATTR_Version_STS\t = v1.2\n"
                           "\tATTR_MS_PORT\t = hi\n"
                           "\tATTR_Auth_Fail_Code\t = -1\n"
                           "\t0x200c38\t = -1\n"
                           "\tATTR_Auth_Fail_Msg\t = 1.500000\n"
                           "\tATTR_User_Balance\t = 1\n"
                           "\tATTR_User_Balance\t = -1\n"
                           "\tATTR_Client_Down_URL\t = 7\n"
                           "\tATTR_Client_Down_URL\t = -8\n"
                           "\tATTR_Client_VER\t = 0.500000\n"
                           "\tATTR_Client_VER\t = -2.000000\n"
                           "\tATTR_User_Session_ID\t = red\n"
                           "\tATTR_User_Session_ID\t = blue\n" +
                           kBottom);
}

TEST_F(TranPrint, AStringWithoutNulPrintsBoundedByItsSize) {
  MessagePtr msg(CTtranInfo_Malloc(0, 0, 0x12, nullptr, 0, 0, 0, 0));
  TKVSet* body = CTtranInfo_GetMessageData(msg.get());
  // Stored with its size only: the value's three octets and no terminator,
  // followed in memory by whatever the set keeps behind it.
  const char abc[3] = {'a', 'b', 'c'};
  // Type 42 under key 0x00200C03 prints with the same name as the PutString in the previous test.
  // The expected "abc" shows that the value is bounded by its stored size of 3 rather than by a
  // terminator.
  ASSERT_EQ(TKVSet_Put(body, 0x00200C03, 42, 3, abc), TKV_OK);
  CTtranInfo_Print(msg.get(), path_.c_str());
  EXPECT_EQ(ReadLog(), std::string(kTop) +
                           "\tsender\t\t= [0:0]\n"
                           "\treceiver\t= [0:0]\n"
                           "\tmessageID\t= 0x0012\n"
                           "\ttranID\t\t= 0\n"
                           "\tstatus\t\t= 0\n"
                           "Key Value:\n"
                           "\tATTR_Version_STS\t = abc\n" +
                           kBottom);
}

// Printing to a path whose directory does not exist must return without creating anything; the
// test only checks that no file can be read back.
TEST_F(TranPrint, AFileThatCannotBeOpenedIsIgnored) {
  MessagePtr msg = NewMessage();
  CTtranInfo_Print(msg.get(), "no_such_directory_for_msgkit/log.txt");
  std::ifstream in("no_such_directory_for_msgkit/log.txt");
  EXPECT_FALSE(in.good());
}

}  // namespace
