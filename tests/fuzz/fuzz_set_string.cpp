// Fuzz target: set strings through TKVSet_String2KVSet, then everything a
// decoded set offers: encoding, iteration, typed gets, the dump, copies and
// nested sets.
//
// Round trips that must hold for every set string the decoder accepts:
//   decode(input) = A; encode(A) = E1 has A's length; decode(E1) = B lists
//   A's pairs reversed; encode(B) = E2 has the input's declared length, and
//   decode(E2) lists A's pairs in A's order; encode of that is E1 again.
//   A set put into another with TKVSet_PutKVSet comes back through
//   TKVSet_GetKVSet reversed, as decode(E1) does; TKVSet_Copy reverses.
// A ByteArray that decodes as a set string is checked the same way, nested
// up to a few levels.
#include <cstddef>
#include <memory>

#include "msgkit_fuzz_support.h"

namespace {

using fuzz::Pair;

struct SetDeleter {
  void operator()(TKVSet* set) const { TKVSet_Free(set); }
};
using SetPtr = std::unique_ptr<TKVSet, SetDeleter>;

SetPtr NewSet() {
  SetPtr set(TKVSet_Malloc());
  FUZZ_CHECK(set != nullptr);
  return set;
}

std::vector<uint8_t> CheckDecodedSet(TKVSet* a, int depth);

// Answers E2, the set string in the order the set was decoded from.
std::vector<uint8_t> CheckRoundTrips(TKVSet* a, const std::vector<Pair>& pairs) {
  const std::vector<uint8_t> e1 = fuzz::Encode(a);
  SetPtr b = NewSet();
  FUZZ_CHECK(TKVSet_String2KVSet(b.get(), e1.data(), static_cast<int32_t>(e1.size())) == TKV_OK);
  FUZZ_CHECK(fuzz::Pairs(b.get()) == fuzz::Reversed(pairs));
  const std::vector<uint8_t> e2 = fuzz::Encode(b.get());
  FUZZ_CHECK(e2.size() == e1.size());
  SetPtr c = NewSet();
  FUZZ_CHECK(TKVSet_String2KVSet(c.get(), e2.data(), static_cast<int32_t>(e2.size())) == TKV_OK);
  FUZZ_CHECK(fuzz::Pairs(c.get()) == pairs);
  FUZZ_CHECK(fuzz::Encode(c.get()) == e1);

  // Copies list the pairs in reverse order; a copy onto itself too.
  SetPtr copy = NewSet();
  TKVSet_PutInt(copy.get(), 1, 1);  // replaced by the copy
  TKVSet_Copy(copy.get(), a);
  FUZZ_CHECK(fuzz::Pairs(copy.get()) == fuzz::Reversed(pairs));
  TKVSet_Copy(copy.get(), copy.get());
  FUZZ_CHECK(fuzz::Pairs(copy.get()) == pairs);

  // A nested set travels as its set string, so it comes back reversed.
  SetPtr outer = NewSet();
  if (e1.size() < static_cast<std::size_t>(fuzz::kMaxSetString) - 16) {
    FUZZ_CHECK(TKVSet_PutKVSet(outer.get(), 7, a) == TKV_OK);
    SetPtr inner = NewSet();
    FUZZ_CHECK(TKVSet_GetKVSet(outer.get(), 7, inner.get()) == TKV_OK);
    FUZZ_CHECK(fuzz::Pairs(inner.get()) == fuzz::Reversed(pairs));
  }
  return e2;
}

void CheckNestedSets(TKVSet* a, const std::vector<Pair>& pairs, int depth) {
  if (depth >= fuzz::kMaxNesting) return;
  for (const Pair& p : pairs) {
    if (p.type != TKVType_ByteArray || p.value.empty() || p.value[0] != 0xFF) continue;
    SetPtr inner = NewSet();
    const int32_t result = TKVSet_GetKVSet(a, p.key, inner.get());
    // A key held twice finds its newest pair, which may have another type.
    const auto holders =
        std::count_if(pairs.begin(), pairs.end(), [&](const Pair& q) { return q.key == p.key; });
    FUZZ_CHECK(result == TKV_OK || result == TKV_ERR_FORMAT ||
               (holders > 1 && result == TKV_ERR_TYPE));
    if (result == TKV_OK)
      CheckDecodedSet(inner.get(), depth + 1);
    else
      FUZZ_CHECK(TKVSet_isEmpty(inner.get()) == 1);
  }
}

std::vector<uint8_t> CheckDecodedSet(TKVSet* a, int depth) {
  const std::vector<Pair> pairs = fuzz::Pairs(a);
  FUZZ_CHECK(pairs.size() <= 255);
  FUZZ_CHECK(TKVSet_GetLength(a) <= static_cast<uint32_t>(fuzz::kMaxSetString));
  fuzz::CheckReading(a, pairs);
  std::vector<uint8_t> e2 = CheckRoundTrips(a, pairs);
  CheckNestedSets(a, pairs, depth);
  return e2;
}

bool HoldsStringArray(const std::vector<Pair>& pairs) {
  for (const Pair& p : pairs)
    if (p.type == TKVType_StringArray) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  // Exactly the input's octets, so reading past them is seen.
  const std::vector<uint8_t> input(data, data + size);
  SetPtr set = NewSet();
  TKVSet_PutString(set.get(), 99, "before");
  // An empty input still comes with a valid pointer, as the fuzzer gives it.
  const uint8_t* bytes = input.empty() ? data : input.data();
  const int32_t result = TKVSet_String2KVSet(set.get(), bytes, static_cast<int32_t>(input.size()));
  if (result != TKV_OK) {
    FUZZ_CHECK(result == TKV_ERR_FORMAT);
    // Left empty, or unchanged when the first octet is not the marker.
    const bool marked = !input.empty() && input[0] == 0xFF;
    FUZZ_CHECK(TKVSet_isEmpty(set.get()) == (marked ? 1 : 0));
    return 0;
  }
  FUZZ_CHECK(size >= 4);
  const uint32_t declared = (uint32_t{input[1]} << 8) | input[2];
  FUZZ_CHECK(TKVSet_GetLength(set.get()) == declared);
  FUZZ_CHECK(TKVSet_GetNumElements(set.get()) == input[3]);
  const std::vector<uint8_t> e2 = CheckDecodedSet(set.get(), 0);
  // Written again in input order, the set string is the input's declared
  // octets (StringArray slots, written as zeros, aside).
  if (!HoldsStringArray(fuzz::Pairs(set.get())))
    FUZZ_CHECK(std::equal(e2.begin(), e2.end(), input.begin(),
                          input.begin() + static_cast<std::ptrdiff_t>(declared)));
  return 0;
}
