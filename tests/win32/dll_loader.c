/* Uses radlink.dll and msgkit.dll the way the product's main program does:
 * no import library, each DLL loaded with LoadLibraryA and every function
 * found by its plain name with GetProcAddress, called through pointers of
 * the caller's own types. A packet goes to a datagram and back, a set to its
 * byte form and back.
 *
 * The headers give the types of the arguments only; each pointer type below
 * is checked against the header's declaration when the compiler can. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "msgkit.h"
#include "radlink.h"

/* ---- The caller's view of the exports ------------------------------------ */

typedef void (*SetDictionaryBufferFn)(const char*);
/* Serves both Packinterface_init and Packinterface_end; the test expects 0 from each. */
typedef int32_t (*InitFn)(void);
typedef int32_t (*VerCheckFn)(int32_t, int32_t);
/* Takes the shared secret; Pak_FromRawPak must be given the same text to read the datagram back. */
typedef RadPak* (*MallocRadPakFn)(const char*);
typedef void (*FreeRadPakFn)(RadPak*);
typedef void (*SetTypeFn)(RadPak*, uint8_t);
typedef uint8_t (*GetTypeFn)(const RadPak*);
typedef uint8_t (*GetIdFn)(const RadPak*);
typedef int32_t (*AttrCountFn)(const RadPak*);
typedef int32_t (*AddAttrAtVtFn)(RadPak*, const char*, const char*);
typedef int32_t (*AddAttrIntFn)(RadPak*, int32_t, int32_t, int32_t, uint32_t);
typedef int32_t (*AddAttrTextFn)(RadPak*, int32_t, int32_t, int32_t, const char*);
/* Takes the packet, the output buffer, a pointer that receives the encoded length, and an
   identifier byte; the test expects 0 as the success result. */
typedef int32_t (*CreateRawFn)(RadPak*, uint8_t*, int32_t*, int32_t);
/* Only the datagram and the secret are passed; no length goes with them. */
typedef RadPak* (*FromRawFn)(const uint8_t*, const char*);
typedef int32_t (*GetAttrTextFn)(const RadPak*, int32_t, int32_t, int32_t, uint32_t, char*);
typedef int32_t (*GetAttrIntFn)(const RadPak*, int32_t, int32_t, int32_t, uint32_t, uint32_t*);

typedef TKVSet* (*SetMallocFn)(void);
typedef void (*SetFreeFn)(TKVSet*);
typedef int32_t (*PutIntFn)(TKVSet*, int32_t, int32_t);
typedef int32_t (*PutStringFn)(TKVSet*, int32_t, const char*);
typedef int32_t (*PutStringArrayFn)(TKVSet*, int32_t, const char* const*, int32_t);
typedef int32_t (*GetIntFn)(TKVSet*, int32_t, int32_t*);
typedef int32_t (*GetStringFn)(TKVSet*, int32_t, const char**);
/* Hands back both the array and its element count through the two out-parameters. */
typedef int32_t (*GetStringArrayFn)(TKVSet*, int32_t, const char* const**, int32_t*);
typedef uint32_t (*NumElementsFn)(const TKVSet*);
/* Returns the number of bytes written, which the test compares with the length field inside the
   byte form. */
typedef int32_t (*ToStringFn)(TKVSet*, uint8_t*, int32_t);
typedef int32_t (*FromStringFn)(TKVSet*, const uint8_t*, int32_t);

#if defined(__GNUC__)
/* Declares a char array of size 1 when the export's address type matches the pointer type and of
   size -1 otherwise, so a mismatch stops the build; compilers without these builtins skip the
   check. */
#define SAME_TYPE(function, type) \
  typedef char                    \
      same_type_##function[__builtin_types_compatible_p(__typeof__(&function), type) ? 1 : -1]
SAME_TYPE(Pak_SetDictionaryBuffer, SetDictionaryBufferFn);
SAME_TYPE(Packinterface_init, InitFn);
SAME_TYPE(Packinterface_end, InitFn);
SAME_TYPE(Pak_VerCheck, VerCheckFn);
SAME_TYPE(Pak_MallocRadPak, MallocRadPakFn);
SAME_TYPE(Pak_FreeRadPak, FreeRadPakFn);
SAME_TYPE(Pak_SetType, SetTypeFn);
SAME_TYPE(Pak_GetType, GetTypeFn);
SAME_TYPE(Pak_GetId, GetIdFn);
SAME_TYPE(Pak_GetPacketAttrCount, AttrCountFn);
SAME_TYPE(Pak_AddAttr_at_vt, AddAttrAtVtFn);
SAME_TYPE(Pak_AddAttr_Int, AddAttrIntFn);
SAME_TYPE(Pak_AddAttr_text, AddAttrTextFn);
SAME_TYPE(Pak_CreateRawPak_Buffer, CreateRawFn);
SAME_TYPE(Pak_FromRawPak, FromRawFn);
SAME_TYPE(Pak_GetAttr_Text, GetAttrTextFn);
SAME_TYPE(Pak_GetAttr_Int, GetAttrIntFn);
SAME_TYPE(TKVSet_Malloc, SetMallocFn);
SAME_TYPE(TKVSet_Free, SetFreeFn);
SAME_TYPE(TKVSet_PutInt, PutIntFn);
SAME_TYPE(TKVSet_PutString, PutStringFn);
SAME_TYPE(TKVSet_PutStringArray, PutStringArrayFn);
SAME_TYPE(TKVSet_GetInt, GetIntFn);
SAME_TYPE(TKVSet_GetString, GetStringFn);
SAME_TYPE(TKVSet_GetStringArray, GetStringArrayFn);
SAME_TYPE(TKVSet_GetNumElements, NumElementsFn);
SAME_TYPE(TKVSet_KVSet2String, ToStringFn);
SAME_TYPE(TKVSet_String2KVSet, FromStringFn);
#endif

/* ---- Checks -------------------------------------------------------------- */

static int failures = 0;

/* Records the line and the expression, then carries on, so one run reports every broken check; the
   do-while lets it stand as a single statement after an if. */
#define CHECK(cond)                                             \
  do {                                                          \
    if (!(cond)) {                                              \
      printf("dll_loader.c:%d: failed: %s\n", __LINE__, #cond); \
      ++failures;                                               \
    }                                                           \
  } while (0)

/* A function of the DLL by its plain name; null (and a failure) if the
 * export table has no such name. */
static FARPROC find(HMODULE dll, const char* dllName, const char* name) {
  FARPROC p = GetProcAddress(dll, name);
  if (p == NULL) {
    printf("%s: no export named %s (error %lu)\n", dllName, name, (unsigned long)GetLastError());
    ++failures;
  }
  return p;
}

/* Converts the FARPROC to a generic function pointer type before the caller's type; a missing
   export stays null and find has already counted it. */
#define FIND(dll, dllName, type, name) ((type)(void (*)(void))find(dll, dllName, name))

/* ---- radlink: a packet to a datagram and back ---------------------------- */

static void packet_round_trip(HMODULE dll) {
  static const char dictionary[] =
      "ATTRIBUTE User-Name 1 text\n"
      "ATTRIBUTE NAS-Port 5 integer\n"
      "ATTRIBUTE Acct-Status-Type 40 integer\n"
      "VALUE Acct-Status-Type Start 1\n"
      "VENDORTYPESIZE 9 1 standard\n"
      "VENDORATTR 9 Cisco-AVPair 1 text\n";
  /* Both encodes and decodes the packet; a different secret is tried at the end. */
  static const char secret[] = "loader-s3cret";
  const char* d = "radlink.dll";
  SetDictionaryBufferFn setDictionary =
      FIND(dll, d, SetDictionaryBufferFn, "Pak_SetDictionaryBuffer");
  InitFn init = FIND(dll, d, InitFn, "Packinterface_init");
  InitFn end = FIND(dll, d, InitFn, "Packinterface_end");
  VerCheckFn verCheck = FIND(dll, d, VerCheckFn, "Pak_VerCheck");
  MallocRadPakFn makePacket = FIND(dll, d, MallocRadPakFn, "Pak_MallocRadPak");
  FreeRadPakFn freePacket = FIND(dll, d, FreeRadPakFn, "Pak_FreeRadPak");
  SetTypeFn setType = FIND(dll, d, SetTypeFn, "Pak_SetType");
  GetTypeFn getType = FIND(dll, d, GetTypeFn, "Pak_GetType");
  GetIdFn getId = FIND(dll, d, GetIdFn, "Pak_GetId");
  AttrCountFn attrCount = FIND(dll, d, AttrCountFn, "Pak_GetPacketAttrCount");
  AddAttrAtVtFn addByName = FIND(dll, d, AddAttrAtVtFn, "Pak_AddAttr_at_vt");
  AddAttrIntFn addInt = FIND(dll, d, AddAttrIntFn, "Pak_AddAttr_Int");
  AddAttrTextFn addText = FIND(dll, d, AddAttrTextFn, "Pak_AddAttr_text");
  CreateRawFn encode = FIND(dll, d, CreateRawFn, "Pak_CreateRawPak_Buffer");
  FromRawFn decode = FIND(dll, d, FromRawFn, "Pak_FromRawPak");
  GetAttrTextFn getText = FIND(dll, d, GetAttrTextFn, "Pak_GetAttr_Text");
  GetAttrIntFn getInt = FIND(dll, d, GetAttrIntFn, "Pak_GetAttr_Int");
  /* Both datagram buffers use the header's maximum, so either encode has room for a full datagram. */
  uint8_t datagram[RADLINK_MAX_DATAGRAM];
  uint8_t again[RADLINK_MAX_DATAGRAM];
  int32_t length = 0;
  int32_t againLength = 0;
  char text[RADLINK_ATTR_BUFFER + 1];
  uint32_t value = 0;
  RadPak* packet;
  RadPak* back;

  /* A missing export leaves a null pointer among those above, so the test stops before it calls
     any of them. */
  if (failures) return;
  setDictionary(dictionary);
  CHECK(init() == 0);
  CHECK(verCheck(1, 1) == 0);

  /* An Accounting-Request: its authenticator depends on the content only, so
   * encoding the decoded packet again must give the same datagram. */
  packet = makePacket(secret);
  CHECK(packet != NULL);
  if (packet == NULL) return;
  /* Type 4 is the Accounting-Request named above; it must come back in byte 0 and from getType. */
  setType(packet, 4);
  CHECK(addByName(packet, "User-Name", "loader") == 0);
  /* Given by its value name: the VALUE line maps Start to 1, which the decoded packet must return. */
  CHECK(addByName(packet, "Acct-Status-Type", "Start") == 0);
  /* Attribute 5 with both vendor fields 0 is the dictionary's NAS-Port, given as a number rather
     than by name. */
  CHECK(addInt(packet, 5, 0, 0, 0x01020304u) == 0);
  /* The attribute is 26, carrying vendor 9 and its attribute 1, as in the dictionary's VENDORATTR
     line. */
  CHECK(addText(packet, 26, 9, 1, "shell:priv-lvl=15") == 0);
  /* Two attributes added by name, one integer and one vendor text make four in all. */
  CHECK(attrCount(packet) == 4);
  /* 77 becomes the packet identifier; it is checked in byte 1 and again through getId after
     decoding. */
  CHECK(encode(packet, datagram, &length, 77) == 0);
  /* header 20, User-Name 2+6, Acct-Status-Type 6, NAS-Port 6, vendor 6+2+17 */
  CHECK(length == 20 + 8 + 6 + 6 + 25);
  CHECK(datagram[0] == 4 && datagram[1] == 77);
  /* Bytes 2 and 3 hold the length, high byte first; 65 fits in the low byte, so the high byte must
     be 0. */
  CHECK(datagram[2] == 0 && datagram[3] == (uint8_t)length);
  /* NAS-Port travels big-endian whatever the caller's byte order. */
  CHECK(memcmp(datagram + 20 + 8 + 6, "\x05\x06\x01\x02\x03\x04", 6) == 0);

  /* Decoding with the same secret must give back the type, the identifier and all four attributes. */
  back = decode(datagram, secret);
  CHECK(back != NULL);
  if (back != NULL) {
    CHECK(getType(back) == 4);
    CHECK(getId(back) == 77);
    CHECK(attrCount(back) == 4);
    CHECK(getText(back, 1, 0, 0, 0, text) == 0 && strcmp(text, "loader") == 0);
    CHECK(getInt(back, 40, 0, 0, 0, &value) == 0 && value == 1);
    CHECK(getInt(back, 5, 0, 0, 0, &value) == 0 && value == 0x01020304u);
    CHECK(getText(back, 26, 9, 1, 0, text) == 0 && strcmp(text, "shell:priv-lvl=15") == 0);
    /* Identifier 0 here must still give a datagram equal to the first, byte 1 included, so the
       test expects the decoded packet's own identifier to be kept. */
    CHECK(encode(back, again, &againLength, 0) == 0);
    CHECK(againLength == length && memcmp(again, datagram, (size_t)length) == 0);
    freePacket(back);
  }
  /* The wrong secret: the Request Authenticator does not verify. */
  back = decode(datagram, "another-secret");
  /* A decoder that returns no packet is accepted as well; only a returned packet is checked. */
  if (back != NULL) {
    CHECK(encode(back, again, &againLength, 0) == 0);
    /* Bytes 4 to 19 are the authenticator; computed with the other secret, they must differ from
       the original. */
    CHECK(memcmp(again + 4, datagram + 4, 16) != 0);
    freePacket(back);
  }
  /* The original packet is freed only now, after both decodes; each decoded copy was freed on its
     own. */
  freePacket(packet);
  /* The test expects 0 from end as well. */
  CHECK(end() == 0);
}

/* ---- msgkit: a set to its byte form and back ----------------------------- */

static void set_round_trip(HMODULE dll) {
  /* clang-format off */
  static const uint8_t intPair[20] = {
      0xFF, 0x00, 0x14, 0x01,  /* marker, length 20, one pair */
      0x00, 0x20, 0x0C, 0x03,  /* key */
      0x00, 0x00, 0x00, 0x0D,  /* type Int */
      0x00, 0x00, 0x00, 0x04,  /* size */
      0x00, 0x00, 0x00, 0x05}; /* value 5, big-endian */
  /* clang-format on */
  static const char* const names[3] = {"alpha", "", "gamma delta"};
  const char* d = "msgkit.dll";
  SetMallocFn makeSet = FIND(dll, d, SetMallocFn, "TKVSet_Malloc");
  SetFreeFn freeSet = FIND(dll, d, SetFreeFn, "TKVSet_Free");
  PutIntFn putInt = FIND(dll, d, PutIntFn, "TKVSet_PutInt");
  PutStringFn putString = FIND(dll, d, PutStringFn, "TKVSet_PutString");
  PutStringArrayFn putStrings = FIND(dll, d, PutStringArrayFn, "TKVSet_PutStringArray");
  GetIntFn getInt = FIND(dll, d, GetIntFn, "TKVSet_GetInt");
  GetStringFn getString = FIND(dll, d, GetStringFn, "TKVSet_GetString");
  GetStringArrayFn getStrings = FIND(dll, d, GetStringArrayFn, "TKVSet_GetStringArray");
  NumElementsFn count = FIND(dll, d, NumElementsFn, "TKVSet_GetNumElements");
  ToStringFn toString = FIND(dll, d, ToStringFn, "TKVSet_KVSet2String");
  FromStringFn fromString = FIND(dll, d, FromStringFn, "TKVSet_String2KVSet");
  /* Each buffer has 512 bytes, enough for all three pairs; every toString call is given the buffer
     size. */
  uint8_t bytes[512];
  uint8_t again[512];
  int32_t length;
  int32_t value = 0;
  int32_t n = 0;
  const char* textOut = NULL;
  const char* const* textsOut = NULL;
  TKVSet* set;
  TKVSet* back;

  /* An earlier failure from either DLL skips this test, so no null export is ever called. */
  if (failures) return;
  set = makeSet();
  back = makeSet();
  CHECK(set != NULL && back != NULL);
  if (set == NULL || back == NULL) return;

  /* One Int pair: the byte form is fixed. */
  CHECK(putInt(set, 0x00200C03, 5) == TKV_OK);
  /* The return value is the byte count: 20 for one Int pair, as in the table. */
  CHECK(toString(set, bytes, (int32_t)sizeof bytes) == 20);
  CHECK(memcmp(bytes, intPair, sizeof intPair) == 0);

  /* A text and a string array (a block of 4-byte pointers in a 32-bit
   * process) survive the trip. */
  CHECK(putInt(set, 0x00200C03, -123456) == TKV_REPLACED);
  CHECK(putString(set, 0x00200C04, "Hello, set") == TKV_OK);
  /* The empty middle name checks that an empty string keeps its place in the array. */
  CHECK(putStrings(set, 0x00200C05, names, 3) == TKV_OK);
  length = toString(set, bytes, (int32_t)sizeof bytes);
  /* Three pairs must take more than 20 bytes; byte 0 is the marker and byte 3 the pair count. */
  CHECK(length > 20 && bytes[0] == 0xFF && bytes[3] == 3);
  /* Bytes 1 and 2 carry the total length, high byte first. */
  CHECK(bytes[1] == (uint8_t)(length >> 8) && bytes[2] == (uint8_t)length);
  CHECK(fromString(back, bytes, length) == TKV_OK);
  /* The decoded set must hold exactly the three pairs put in. */
  CHECK(count(back) == 3);
  CHECK(getInt(back, 0x00200C03, &value) == TKV_OK && value == -123456);
  CHECK(getString(back, 0x00200C04, &textOut) == TKV_OK && textOut != NULL &&
        strcmp(textOut, "Hello, set") == 0);
  CHECK(getStrings(back, 0x00200C05, &textsOut, &n) == TKV_OK && n == 3 && textsOut != NULL);
  /* The element reads are guarded, so a failed lookup never indexes a null array. */
  if (n == 3 && textsOut != NULL) {
    CHECK(strcmp(textsOut[0], "alpha") == 0);
    CHECK(strcmp(textsOut[1], "") == 0);
    CHECK(strcmp(textsOut[2], "gamma delta") == 0);
  }
  /* The decoded set lists its pairs in reverse order; a second trip restores
   * the first byte form. */
  value = toString(back, again, (int32_t)sizeof again);
  CHECK(value == length);
  /* Decoding into set, which already holds the same three keys, and encoding again must reproduce
     the first bytes exactly. */
  CHECK(fromString(set, again, value) == TKV_OK);
  CHECK(toString(set, again, (int32_t)sizeof again) == length);
  CHECK(memcmp(again, bytes, (size_t)length) == 0);
  freeSet(back);
  freeSet(set);
}

int main(void) {
  HMODULE radlink = LoadLibraryA("radlink.dll");
  HMODULE msgkit = LoadLibraryA("msgkit.dll");

  /* The pointer size matters for the string array, whose byte form the comment above ties to
     4-byte pointers in a 32-bit process. */
  printf("pointer size %u\n", (unsigned)sizeof(void*));
  /* Every test calls through exports, so a missing DLL ends the run at once with exit code 1. */
  if (radlink == NULL || msgkit == NULL) {
    printf("LoadLibraryA failed: radlink.dll %s, msgkit.dll %s (error %lu)\n",
           radlink ? "loaded" : "missing", msgkit ? "loaded" : "missing",
           (unsigned long)GetLastError());
    return 1;
  }
  /* The two tests run in this order; the set test skips itself when the packet test has already
     failed. */
  packet_round_trip(radlink);
  set_round_trip(msgkit);
  /* FreeLibrary returns nonzero on success, so a failed unload also counts as a failure. */
  CHECK(FreeLibrary(msgkit));
  CHECK(FreeLibrary(radlink));
  if (failures == 0) printf("dll loader passed\n");
  /* The exit code is 0 only when every check and every lookup passed. */
  return failures == 0 ? 0 : 1;
}
