// Running out of memory in the middle of an operation: each operation is
// retried with one more allocation allowed until it succeeds, and after
// every failure the object must be intact and its counters must match the
// pairs it really holds.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "memory.h"
#include "test_support.h"

using namespace msgkit_test;

namespace {

// TearDown clears the injected allocation limit, so a test that stops mid-way cannot leave later
// tests with allocations still failing.
class MemoryExhaustion : public ::testing::Test {
 protected:
  void TearDown() override { msgkit::testing::ResetAllocationFailure(); }
};

// Compares the set's own length and count with ExpectedLength and ExpectedCount, which are worked
// out from the pairs the set really holds.
void ExpectCountersMatch(TKVSet* set) {
  EXPECT_EQ(TKVSet_GetLength(set), ExpectedLength(set));
  EXPECT_EQ(TKVSet_GetNumElements(set), ExpectedCount(set));
}

// Four pairs of four value kinds (int, string, string array, short array), so copies, encodes and
// decodes go through more than one kind of value.
SetPtr FilledSet() {
  SetPtr set = NewSet();
  TKVSet_PutInt(set.get(), 1, 1);
  TKVSet_PutString(set.get(), 2, "two");
  const char* texts[2] = {"a", "b"};
  TKVSet_PutStringArray(set.get(), 3, texts, 2);
  const int16_t shorts[3] = {1, 2, 3};
  TKVSet_PutShortArray(set.get(), 4, shorts, 3);
  return set;
}

// Runs `attempt` with 0, 1, 2 ... allocations allowed; `onFailure` checks the
// state after each failed attempt. Answers how many attempts failed.
int RetryUntilSuccess(const std::function<bool()>& attempt,
                      const std::function<void()>& onFailure) {
  // Stops after 100 attempts. The answer equals the number of allocations the first successful
  // attempt needed; for example, an operation that needs 2 fails at 0 and 1 and answers 2.
  for (long allowed = 0; allowed < 100; ++allowed) {
    msgkit::testing::FailAllocationsAfter(allowed);
    const bool succeeded = attempt();
    // The limit is cleared before onFailure, so the checks' own allocations, such as Encode, are
    // not failed by the injection.
    msgkit::testing::ResetAllocationFailure();
    if (succeeded) return static_cast<int>(allowed);
    onFailure();
  }
  ADD_FAILURE() << "never succeeded";
  return -1;
}

TEST_F(MemoryExhaustion, AFailedPutLeavesTheSetAsItWas) {
  SetPtr set = FilledSet();
  const Bytes before = Encode(set.get());
  // Replacing key 2 with a longer string needs new memory. Every failed attempt must leave the
  // encoded bytes identical to those taken before.
  const int failures = RetryUntilSuccess(
      [&] { return TKVSet_PutString(set.get(), 2, "replacement") == TKV_REPLACED; },
      [&] {
        ExpectCountersMatch(set.get());
        EXPECT_EQ(Encode(set.get()), before);
      });
  EXPECT_EQ(failures, 2);  // the pair record and its value
  // A new key 9 with three strings; after each failure only the counters are checked, since the
  // set gained nothing.
  const char* texts[3] = {"x", "y", "z"};
  RetryUntilSuccess([&] { return TKVSet_PutStringArray(set.get(), 9, texts, 3) == TKV_OK; },
                    [&] { ExpectCountersMatch(set.get()); });
  ExpectCountersMatch(set.get());
}

// With zero allocations allowed, a put answers TKV_ERR_MEMORY and both creators answer null.
// Afterwards the set must still be empty.
TEST_F(MemoryExhaustion, AFailedPutAnswersTheMemoryCode) {
  SetPtr set = NewSet();
  msgkit::testing::FailAllocationsAfter(0);
  EXPECT_EQ(TKVSet_PutInt(set.get(), 1, 1), TKV_ERR_MEMORY);
  EXPECT_EQ(TKVSet_Malloc(), nullptr);
  EXPECT_EQ(CTtranInfo_Malloc(1, 2, 3, nullptr, 0, 0, 0, 0), nullptr);
  msgkit::testing::ResetAllocationFailure();
  EXPECT_EQ(TKVSet_isEmpty(set.get()), 1);
}

// dst starts with key 77, and success needs exactly 4 elements, so a finished copy replaces dst's
// pair rather than adding to it. More than 4 failures means the copy needs at least five
// allocations for four pairs.
TEST_F(MemoryExhaustion, AFailedCopyLeavesTheDestinationAsItWas) {
  SetPtr source = FilledSet();
  SetPtr dst = NewSet();
  TKVSet_PutInt(dst.get(), 77, 77);
  const int failures = RetryUntilSuccess(
      [&] {
        TKVSet_Copy(dst.get(), source.get());
        return TKVSet_GetNumElements(dst.get()) == 4;
      },
      [&] {
        ExpectCountersMatch(dst.get());
        EXPECT_EQ(Keys(dst.get()), (std::vector<int32_t>{77}));
      });
  EXPECT_GT(failures, 4);
  EXPECT_EQ(Keys(dst.get()), (std::vector<int32_t>{1, 2, 3, 4}));
}

// Each attempt puts key 77 first. A failed decode must leave the set empty, so 77 is dropped as
// well. On success the encoded size matches wire, so 77 is gone there too.
TEST_F(MemoryExhaustion, AFailedDecodeLeavesAnEmptyConsistentSet) {
  SetPtr source = FilledSet();
  const Bytes wire = Encode(source.get());
  SetPtr set = NewSet();
  RetryUntilSuccess(
      [&] {
        TKVSet_PutInt(set.get(), 77, 77);
        const int32_t result =
            TKVSet_String2KVSet(set.get(), wire.data(), static_cast<int32_t>(wire.size()));
        EXPECT_TRUE(result == TKV_OK || result == TKV_ERR_MEMORY) << result;
        return result == TKV_OK;
      },
      [&] {
        EXPECT_EQ(TKVSet_isEmpty(set.get()), 1);
        ExpectCountersMatch(set.get());
      });
  EXPECT_EQ(Encode(set.get()).size(), wire.size());
}

// Key 5 holds an int that the nested set replaces. After each failure key 5 must still read as
// that int.
TEST_F(MemoryExhaustion, AFailedNestedPutChangesNothing) {
  SetPtr inner = FilledSet();
  SetPtr outer = NewSet();
  TKVSet_PutInt(outer.get(), 5, 5);
  RetryUntilSuccess(
      [&] {
        const int32_t result = TKVSet_PutKVSet(outer.get(), 5, inner.get());
        EXPECT_TRUE(result == TKV_REPLACED || result == TKV_ERR_MEMORY) << result;
        return result == TKV_REPLACED;
      },
      [&] {
        int32_t value = 0;
        EXPECT_EQ(TKVSet_GetInt(outer.get(), 5, &value), TKV_OK);
        ExpectCountersMatch(outer.get());
      });
}

// Three stages each run under memory exhaustion: building a message from body, copying it into a
// fresh message, and decoding it from its own encoding.
TEST_F(MemoryExhaustion, MessagesStayWholeWhenMemoryRunsOut) {
  SetPtr body = FilledSet();
  MessagePtr made;
  RetryUntilSuccess(
      [&] {
        made.reset(CTtranInfo_Malloc(1, 2, 3, body.get(), 0, 0, 0, 0));
        return made != nullptr;
      },
      [] {});
  EXPECT_EQ(TKVSet_GetNumElements(CTtranInfo_GetMessageData(made.get())), 4u);

  MessagePtr dst = NewMessage();
  RetryUntilSuccess(
      [&] {
        CTtranInfo_Copy(dst.get(), made.get());
        return CTtranInfo_GetSender(dst.get()) == 1u;
      },
      [&] {
        // 0x00200005 is the sender a fresh NewMessage reports, so a failed copy leaves dst's
        // header and data untouched.
        EXPECT_EQ(CTtranInfo_GetSender(dst.get()), 0x00200005u);  // nothing copied
        EXPECT_EQ(TKVSet_isEmpty(CTtranInfo_GetMessageData(dst.get())), 1);
      });
  EXPECT_EQ(TKVSet_GetNumElements(CTtranInfo_GetMessageData(dst.get())), 4u);

  // The buffer is sized from CTtranInfo_GetLength, so the encoder has exactly the room it reports
  // needing.
  std::vector<uint8_t> wire(static_cast<size_t>(CTtranInfo_GetLength(made.get())));
  ASSERT_GT(CTtranInfo_TranInfo2String(made.get(), wire.data(), static_cast<int32_t>(wire.size())),
            0);
  MessagePtr received = NewMessage();
  RetryUntilSuccess(
      [&] {
        return CTtranInfo_String2TranInfo(received.get(), CTtranAddress{}, wire.data(),
                                          static_cast<int32_t>(wire.size())) == TKV_OK;
      },
      [&] { ExpectCountersMatch(CTtranInfo_GetMessageData(received.get())); });
}

}  // namespace
