/* Proves the public header is plain C: a C program that includes it, links
 * the library and checks one set string byte for byte. */
#include <stdio.h>
#include <string.h>

#include "msgkit.h"

/* Counts failed checks instead of stopping, so every check runs and main's exit code still reports
   any failure. */
static int failures = 0;

static void check(int condition, const char* what) {
  if (!condition) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

int main(void) {
  /* The exact encoding expected for the one-pair set built below, compared byte for byte with what
     TKVSet_KVSet2String writes. */
  static const uint8_t expected[20] = {0xFF, 0x00, 0x14, 0x01, 0x00, 0x20, 0x0C, 0x03, 0x00, 0x00,
                                       0x00, 0x0D, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05};
  uint8_t buffer[64];
  int32_t value = 0;
  TKVSet* set = TKVSet_Malloc();
  TKVSet* decoded = TKVSet_Malloc();
  CTtranInfo* msg;
  CTtranAddress address;
  TKVPair* head;

  check(set != NULL && decoded != NULL, "sets created");
  check(TKVSet_PutInt(set, 0x00200C03, 5) == TKV_OK, "put");
  /* TKVSet_KVSet2String answers the number of bytes it wrote, which must be 20 for this single int
     pair. */
  check(TKVSet_KVSet2String(set, buffer, (int32_t)sizeof buffer) == 20, "encode length");
  check(memcmp(buffer, expected, sizeof expected) == 0, "encoded bytes");
  check(TKVSet_String2KVSet(decoded, buffer, 20) == TKV_OK, "decode");
  check(TKVSet_GetInt(decoded, 0x00200C03, &value) == TKV_OK && value == 5, "decoded value");
  /* The stored pair is checked through head->next, so the head returned here is one step before
     the first pair record. */
  head = TKVSet_GetHead(decoded);
  check(head->next->key == 0x00200C03 && head->next->type == TKVType_Int && head->next->size == 4,
        "pair record");

  /* The message takes set as its data; its encoded length is checked next, and
     CTtranInfo_TranInfo2String must answer that same 52. */
  msg = CTtranInfo_Malloc(1, 2, 0x00200C01u, set, 0, 0, 0, 0);
  check(msg != NULL, "message created");
  check(CTtranInfo_GetLength(msg) == 52, "message length");
  /* Filling the address with 7s and reading back its last byte checks that CTtranAddress passes by
     value in both directions through the C interface. */
  memset(&address, 7, sizeof address);
  CTtranInfo_SetAddress(msg, address);
  check(CTtranInfo_GetAddress(msg).bytes[15] == 7, "address by value");
  check(CTtranInfo_TranInfo2String(msg, buffer, (int32_t)sizeof buffer) == 52,
        "transaction string");

  CTtranInfo_Free(msg);
  TKVSet_Free(decoded);
  TKVSet_Free(set);
  if (failures == 0) printf("c header test passed\n");
  return failures == 0 ? 0 : 1;
}
