/* The public header compiles as C and the library links from C. */
#include <stdio.h>
#include <string.h>

#include "radlink.h"

/* Counts failed CHECKs; main turns a nonzero count into exit status 1. */
static int failures = 0;

/* Reports file, line and condition text on stderr and carries on, so one run lists every failing
   check. */
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                \
    }                                                            \
  } while (0)

int main(void) {
  static const char dictionary[] = "ATTRIBUTE User-Name 1 text\nATTRIBUTE NAS-Port 5 integer\n";
  uint8_t datagram[RADLINK_MAX_DATAGRAM];
  int32_t length = 0;
  uint32_t port = 0;
  RadPak* packet;
  RadPak* back;

  /* The dictionary is handed over before init, the same order the C++ fixture follows. */
  Pak_SetDictionaryBuffer(dictionary);
  CHECK(Packinterface_init() == 0);
  CHECK(Pak_VerCheck(1, 1) == 0);
  packet = Pak_MallocRadPak("c-secret");
  CHECK(packet != NULL);
  Pak_SetType(packet, 4);
  CHECK(Pak_AddAttr_at_vt(packet, "User-Name", "from-c") == 0);
  CHECK(Pak_AddAttr_Int(packet, 5, 0, 0, 77) == 0);
  CHECK(Pak_CreateRawPak_Buffer(packet, datagram, &length, 12) == 0);
  /* 20 header octets, then User-Name with 2+6 and NAS-Port with 2+4. The second octet carries
     identifier 12, as passed to the encoder. */
  CHECK(length == 20 + 8 + 6);
  CHECK(datagram[0] == 4 && datagram[1] == 12);
  back = Pak_FromRawPak(datagram, "c-secret");
  CHECK(back != NULL);
  CHECK(Pak_GetAttr_Int(back, 5, 0, 0, 0, &port) == 0 && port == 77);
  Pak_FreeRadPak(back);
  /* A Message-Authenticator goes first; the request is no answer to itself. */
  Pak_SetType(packet, 1);
  CHECK(Pak_AddAttr_MessageAuthenticator(packet) == 0);
  CHECK(Pak_CreateRawPak_Buffer(packet, datagram, &length, 13) == 0);
  CHECK(length == 20 + 18 + 8 + 6);
  /* Although it was added after the other two attributes, the Message-Authenticator (type 80, 18
     octets) sits right after the header at offset 20. */
  CHECK(datagram[20] == 80 && datagram[21] == 18);
  CHECK(Pak_CheckReply(datagram, length, packet, 0) == 1);
  /* A null datagram is an error (-1), unlike a readable datagram that fails the check (1). */
  CHECK(Pak_CheckReply(NULL, length, packet, 0) == -1);
  Pak_FreeRadPak(packet);
  CHECK(Packinterface_end() == 0);
  if (failures == 0) printf("C header test passed\n");
  return failures == 0 ? 0 : 1;
}
