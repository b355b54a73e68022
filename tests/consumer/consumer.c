/* A customer's program: includes the installed public headers and links the
 * installed libraries (import libraries on Windows). Makes a RADIUS packet
 * into a datagram and back, and a key-value set into its byte form and back. */
#include <stdio.h>
#include <string.h>

#include "msgkit.h"
#include "radlink.h"

static int failures = 0;

/* Reports a failed check and counts it without stopping, so every later check still runs and
   prints its own result. */
static void Expect(int condition, const char* what) {
  if (!condition) {
    printf("consumer: %s failed\n", what);
    ++failures;
  }
}

static void UseRadlink(void) {
  uint8_t datagram[RADLINK_MAX_DATAGRAM];
  int32_t length = 0;
  uint32_t port = 0;
  RadPak* packet;
  RadPak* decoded;

  Expect(Pak_VerCheck(1, 1) == 0, "Pak_VerCheck(1, 1)");
  packet = Pak_MallocRadPak("consumer-secret");
  Expect(packet != NULL, "Pak_MallocRadPak");
  /* Without a packet the remaining checks are skipped; there is nothing to free. */
  if (packet == NULL) return;
  Pak_SetType(packet, 4); /* Accounting-Request */
  Expect(Pak_AddAttr_Int(packet, 5, 0, 0, 1812) == 0, "Pak_AddAttr_Int(NAS-Port)");
  /* Identifier 9 lies in 1..254, so the encoder makes it the packet's identifier and the header
     check below can expect it. */
  Expect(Pak_CreateRawPak_Buffer(packet, datagram, &length, 9) == 0, "Pak_CreateRawPak_Buffer");
  /* 26 octets is the 20-octet header plus NAS-Port: type, length and a 4-octet integer, 6 octets. */
  Expect(length == 26 && datagram[0] == 4 && datagram[1] == 9, "datagram header");
  decoded = Pak_FromRawPak(datagram, "consumer-secret");
  Expect(decoded != NULL, "Pak_FromRawPak");
  if (decoded != NULL) {
    /* NAS-Port is a standard attribute, so the vendor fields are 0; index 0 picks its first and
       only occurrence. */
    Expect(Pak_GetAttr_Int(decoded, 5, 0, 0, 0, &port) == 0 && port == 1812, "NAS-Port read back");
    Pak_FreeRadPak(decoded);
  }
  Pak_FreeRadPak(packet);
}

static void UseMsgkit(void) {
  uint8_t bytes[64];
  int32_t value = 0;
  int32_t size;
  TKVSet* set = TKVSet_Malloc();
  TKVSet* decoded = TKVSet_Malloc();

  Expect(set != NULL && decoded != NULL, "TKVSet_Malloc");
  if (set != NULL && decoded != NULL) {
    Expect(TKVSet_PutInt(set, 0x00200C03, -42) == TKV_OK, "TKVSet_PutInt");
    size = TKVSet_KVSet2String(set, bytes, (int32_t)sizeof bytes);
    Expect(size == 20, "TKVSet_KVSet2String");
    Expect(TKVSet_String2KVSet(decoded, bytes, size) == TKV_OK, "TKVSet_String2KVSet");
    Expect(TKVSet_GetInt(decoded, 0x00200C03, &value) == TKV_OK && value == -42, "value read back");
  }
  TKVSet_Free(decoded);
  TKVSet_Free(set);
}

int main(void) {
  UseRadlink();
  UseMsgkit();
  if (failures == 0) printf("consumer: radlink and msgkit work\n");
  /* The exit status is 0 only when no check failed. */
  return failures == 0 ? 0 : 1;
}
