// The built-in name tables: their size, order, end records and lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "name_tables.h"

using msgkit::AttributeNames;
using msgkit::FindAttributeName;
using msgkit::FindMessageName;
using msgkit::MessageNames;
using msgkit::NameRecord;

namespace {

// Counts records up to the first id of 0, the end record; it relies on every table having one.
size_t RecordsBeforeEnd(const NameRecord* table) {
  size_t n = 0;
  while (table[n].id != 0) ++n;
  return n;
}

// Checks that ids are unique and that each name is non-empty, shorter than 64, and zero-filled
// from its end to the end of the field.
void CheckWellFormed(const NameRecord* table, size_t count) {
  std::set<uint32_t> ids;
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(ids.insert(table[i].id).second) << "duplicate id";
    // strnlen is bounded by the field size, so a name with no NUL inside the field is measured
    // without reading past it.
    const size_t length = strnlen(table[i].name, sizeof table[i].name);
    EXPECT_GT(length, 0u);
    EXPECT_LT(length, 64u);
    for (size_t at = length; at < sizeof table[i].name; ++at) ASSERT_EQ(table[i].name[at], '\0');
  }
}

// The end record sits at the index equal to the record count and is named "NULL"; the counts here
// are the same ones the well-formed checks use.
TEST(NameTables, RecordsAre68BytesAndTablesHoldTheirCounts) {
  EXPECT_EQ(sizeof(NameRecord), 68u);
  EXPECT_EQ(RecordsBeforeEnd(MessageNames), 237u);
  EXPECT_EQ(RecordsBeforeEnd(AttributeNames), 161u);
  EXPECT_STREQ(MessageNames[237].name, "NULL");
  EXPECT_STREQ(AttributeNames[161].name, "NULL");
  CheckWellFormed(MessageNames, 237);
  CheckWellFormed(AttributeNames, 161);
}

// Pins the first and last entry of each run of ids. Inserting, dropping or reordering records
// moves a boundary index and fails here.
TEST(NameTables, MessageTableOrderAtRunBoundaries) {
  struct Entry {
    size_t index;
    uint32_t id;
    const char* name;
  };
  const Entry entries[] = {
      {0, 0x00200C01, "CM_AUTH_REQ"},         {18, 0x00200C13, "CM_USER_QUERY_REQ"},
      {19, 0x00200C21, "CM_GETPROXY_REQ"},    {55, 0x00200C81, "MS_UPLOAD_CONF_REQ"},
      {56, 0x00200D01, "CWL_AUTH_REQ"},       {71, 0x00200D10, "CWL_GET_SERVERTIME_REQ"},
      {72, 0x40200C01, "CM_AUTH_REP"},        {80, 0x40200C09, "CM_ADDEDFIREND_REP"},
      {83, 0x40200C0C, "CB_GETVERSION_REP"},  {140, 0x80200C01, "CM_OFFLINE_REP"},
      {236, 0x40900C01, "MVS_UPLOAD_VS_REP"},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(MessageNames[e.index].id, e.id);
    EXPECT_STREQ(MessageNames[e.index].name, e.name);
  }
}

TEST(NameTables, AttributeTableOrderAtRunBoundaries) {
  struct Entry {
    size_t index;
    uint32_t id;
    const char* name;
  };
  const Entry entries[] = {
      {0, 0x00200C03, "ATTR_Version_STS"},
      {1, 0x00200C04, "ATTR_MS_PORT"},
      {2, 0x00200C06, "ATTR_Auth_Fail_Code"},
      {51, 0x00200C37, "Attr_Max_Meeting_Member"},
      {52, 0x00200C39, "Attr_TextToAudio_SoundType"},
      {81, 0x00200C56, "ATTR_Msg_Status"},
      {82, 0x00200D01, "ATTR_User_ID"},
      {151, 0x00200D46, "ATTR_User_Topic"},
      {152, 0x00200E01, "ATTR_MS_IPaddr"},
      {158, 0x00200E21, "ATTR_User_Password"},
      {160, 0x00200E23, "ATTR_Pic_Connect"},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(AttributeNames[e.index].id, e.id);
    EXPECT_STREQ(AttributeNames[e.index].name, e.name);
  }
}

TEST(NameTables, LookupsFindNamesAndNeverTheEndRecord) {
  // Id 0 belongs to the end records and must never be found.
  EXPECT_EQ(FindMessageName(0), nullptr);
  EXPECT_EQ(FindAttributeName(0), nullptr);
  EXPECT_STREQ(FindMessageName(0x40200C09), "CM_ADDEDFIREND_REP");
  EXPECT_STREQ(FindMessageName(0x40200C0C), "CB_GETVERSION_REP");
  EXPECT_STREQ(FindMessageName(0x80200D03), "WLC_USER_STS_REPORT");
  EXPECT_STREQ(FindMessageName(0x00200C03), "CM_GETGROUP_REQ");
  EXPECT_STREQ(FindAttributeName(0x00200C03), "ATTR_Version_STS");  // separate number spaces
  EXPECT_EQ(FindAttributeName(0x00200C38), nullptr);                // between two runs
  EXPECT_EQ(FindMessageName(0x12), nullptr);
  EXPECT_EQ(FindMessageName(0x40200C64), nullptr);  // a request without a reply
  // Each lookup must answer the table's own name pointer, not a copy, and must find every record,
  // including those at run boundaries.
  for (size_t i = 0; i < 237; ++i)
    EXPECT_EQ(FindMessageName(MessageNames[i].id), MessageNames[i].name);
  for (size_t i = 0; i < 161; ++i)
    EXPECT_EQ(FindAttributeName(AttributeNames[i].id), AttributeNames[i].name);
}

// The top two bits of an id give its kind. For example, 0x00200C01 >> 30 is 0, a request that must
// end in _REQ; 0x40200C01 >> 30 is 1, a reply ending in _REP; 0x80200C01 >> 30 is 2, the only
// other kind allowed. 109 + 105 + 23 = 237, the table's full count.
TEST(NameTables, MessageIdentifiersFollowTheirBuildRules) {
  int requests = 0, replies = 0, unsolicited = 0;
  for (size_t i = 0; i < 237; ++i) {
    const std::string name = MessageNames[i].name;
    const uint32_t kind = MessageNames[i].id >> 30;
    if (kind == 0) {
      ++requests;
      EXPECT_EQ(name.substr(name.size() - 4), "_REQ") << name;
    } else if (kind == 1) {
      ++replies;
      EXPECT_EQ(name.substr(name.size() - 4), "_REP") << name;
    } else {
      ++unsolicited;
      EXPECT_EQ(kind, 2u) << name;
    }
  }
  EXPECT_EQ(requests, 109);
  EXPECT_EQ(replies, 105);
  EXPECT_EQ(unsolicited, 23);
}

}  // namespace
