/* msgkit: typed key-value sets, their big-endian byte form, and transaction
 * messages that carry such a set as their body.
 *
 * Conventions (every export below follows them; they are not repeated):
 *
 * 1. Calling convention. Plain C functions with the platform's default C
 *    calling convention (cdecl on 32-bit Windows) and undecorated names.
 *    The header is usable from C and C++.
 *
 * 2. Ownership. TKVSet_Malloc and CTtranInfo_Malloc hand out objects that
 *    belong to the caller until they are given to TKVSet_Free or
 *    CTtranInfo_Free. A message owns its body: the set returned by
 *    CTtranInfo_GetMessageData is never freed by the caller. Buffers and
 *    texts that a caller passes are only read or written during the call;
 *    the library keeps no pointer to them. Pointers that get operations hand
 *    out (texts, arrays, TKVSet_GetHead) point into the set and stay valid
 *    until that pair is removed or replaced, or the set is emptied, decoded
 *    into, or freed.
 *
 * 3. Null policy. A null object or a null required pointer never crashes:
 *    operations with a result code answer TKV_ERR_PARAM, counters and
 *    getters answer 0, TKVSet_isEmpty answers 1, operations without a result
 *    do nothing. The exceptions are written at the export.
 *
 * 4. Result codes. TKV_OK and the other TKV_* codes below; no export throws.
 *    Running out of memory answers TKV_ERR_MEMORY (null from the Malloc
 *    exports) and leaves the object as it was before the call, or empty
 *    after a failed decoding. Encoding allocates nothing.
 *
 * 5. Threads. No locks and no global mutable state. A set or message is
 *    used by one thread at a time, even for reading: lookups move the set's
 *    cursor.
 *
 * 6. Byte forms. Every multi-byte number in a set string or transaction
 *    string is big-endian; in memory values are in host order. Decoding
 *    never writes into the caller's input.
 *
 * 7. String arrays. A StringArray value is one block: a 32-bit count n, a
 *    table of n 4-byte slots, then the n strings with their NULs. Its size is
 *    4 + 4n + the sum of (characters + 1), in memory and on the wire alike,
 *    and TKVSet_Get and the first/next-key operations copy out exactly that
 *    block. Where pointers are 4 bytes wide (the 32-bit target) the slots
 *    hold the pointers to the strings. Where pointers are wider, each slot
 *    holds the string's byte offset from the start of the block, and the
 *    pointer table that TKVSet_GetStringArray hands out lives in the pair's
 *    own storage right after the block.
 */
#pragma once

#include <stdint.h>

#include "msgkit_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of every operation that answers one. */
enum TKVResult {
  TKV_OK = 0x01600C00,        /* success */
  TKV_ERR_PARAM = 0x01600C01, /* a required pointer is null, or a transaction input is shorter than
                                 its header */
  TKV_ERR_FORMAT =
      0x01600C02, /* a set string is malformed, or a stored value does not fit its type */
  TKV_ERR_TYPE = 0x01600C03,      /* the pair with that key has another type */
  TKV_ERR_NOT_FOUND = 0x01600C04, /* no pair has that key; for iteration: the set is empty */
  TKV_ERR_NO_KEY = 0x01600C05,    /* TKVSet_Remove found no pair with that key */
  TKV_ERR_MEMORY =
      0x01600C06,           /* memory ran out; the object is unchanged (or empty after decoding) */
  TKV_END = 0x01600C08,     /* iteration has passed the last pair */
  TKV_REPLACED = 0x01600C09 /* a put replaced an existing pair with the same key */
};

/* Type codes held in TKVPair.type. */
enum TKVType {
  TKVType_None = 10,
  TKVType_Byte = 11,
  TKVType_Short = 12,
  TKVType_Int = 13,
  TKVType_UInt = 14,
  TKVType_Bool = 15,
  TKVType_Float = 16,
  TKVType_Error = 17,
  TKVType_Status = 18,
  TKVType_Symbol = 19,
  TKVType_Time = 20,
  TKVType_UShort = 21,
  TKVType_String = 42,
  TKVType_ByteArray = 61,
  TKVType_ShortArray = 62,
  TKVType_IntArray = 63,
  TKVType_UIntArray = 64,
  TKVType_BoolArray = 65,
  TKVType_SymbolArray = 66,
  TKVType_FloatArray = 67,
  TKVType_StringArray = 68,
  TKVType_ErrorArray = 70,
  TKVType_StatusArray = 71,
  TKVType_UShortArray = 74
};

/* One pair, as TKVSet_GetHead shows it. Walk `next` from the head sentinel;
 * the walk ends at the pair whose `next` points to itself (the tail
 * sentinel, which holds no data). The list runs from the newest pair to the
 * oldest. */
typedef struct TKVPair {
  int32_t key;
  int32_t type;  /* a TKVType code */
  uint32_t size; /* number of value bytes */
  void* value;   /* the set's own copy; null when size is 0 */
  struct TKVPair* next;
} TKVPair;

/* The 16 bytes a caller attaches to a message; copied, never interpreted. */
typedef struct CTtranAddress {
  uint8_t bytes[16];
} CTtranAddress;

#ifdef __cplusplus
class TKVSet;
class CTtranInfo;
#else
typedef struct TKVSet TKVSet;
typedef struct CTtranInfo CTtranInfo;
#endif

/* ---- Key-value set: lifetime and bookkeeping ---- */

MSGKIT_API TKVSet* TKVSet_Malloc(void);
MSGKIT_API void TKVSet_Free(TKVSet* set);
MSGKIT_API int32_t TKVSet_Clear(TKVSet* set);
/* Makes dst hold copies of src's pairs in reverse order; dst == src is
 * allowed. On memory exhaustion dst is left as it was. */
MSGKIT_API void TKVSet_Copy(TKVSet* dst, TKVSet* src);
MSGKIT_API int32_t TKVSet_Remove(TKVSet* set, int32_t key);
MSGKIT_API int32_t TKVSet_isEmpty(const TKVSet* set);
/* Bytes of the set string: 4 + sum of (12 + size), modulo 65536. */
MSGKIT_API uint32_t TKVSet_GetLength(const TKVSet* set);
/* Number of pairs, modulo 256. */
MSGKIT_API uint32_t TKVSet_GetNumElements(const TKVSet* set);
MSGKIT_API TKVPair* TKVSet_GetHead(TKVSet* set);

/* ---- Puts: TKV_OK for a new key, TKV_REPLACED when a pair with that key
 * was replaced (whatever its type). Item counts n must not be negative. ---- */

MSGKIT_API int32_t TKVSet_PutByte(TKVSet* set, int32_t key, uint8_t value);
MSGKIT_API int32_t TKVSet_PutShort(TKVSet* set, int32_t key, int16_t value);
MSGKIT_API int32_t TKVSet_PutUShort(TKVSet* set, int32_t key, uint16_t value);
MSGKIT_API int32_t TKVSet_PutInt(TKVSet* set, int32_t key, int32_t value);
MSGKIT_API int32_t TKVSet_PutUInt(TKVSet* set, int32_t key, uint32_t value);
MSGKIT_API int32_t TKVSet_PutBool(TKVSet* set, int32_t key, int32_t value);
MSGKIT_API int32_t TKVSet_PutFloat(TKVSet* set, int32_t key, float value);
MSGKIT_API int32_t TKVSet_PutError(TKVSet* set, int32_t key, int32_t value);
MSGKIT_API int32_t TKVSet_PutStatus(TKVSet* set, int32_t key, int32_t value);
MSGKIT_API int32_t TKVSet_PutSymbol(TKVSet* set, int32_t key, int32_t value);
MSGKIT_API int32_t TKVSet_PutTime(TKVSet* set, int32_t key, int32_t value);
MSGKIT_API int32_t TKVSet_PutString(TKVSet* set, int32_t key, const char* text);
MSGKIT_API int32_t TKVSet_PutByteArray(TKVSet* set, int32_t key, const uint8_t* items, int32_t n);
MSGKIT_API int32_t TKVSet_PutShortArray(TKVSet* set, int32_t key, const int16_t* items, int32_t n);
MSGKIT_API int32_t TKVSet_PutUShortArray(TKVSet* set, int32_t key, const uint16_t* items,
                                         int32_t n);
MSGKIT_API int32_t TKVSet_PutIntArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n);
MSGKIT_API int32_t TKVSet_PutUIntArray(TKVSet* set, int32_t key, const uint32_t* items, int32_t n);
MSGKIT_API int32_t TKVSet_PutBoolArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n);
MSGKIT_API int32_t TKVSet_PutFloatArray(TKVSet* set, int32_t key, const float* items, int32_t n);
MSGKIT_API int32_t TKVSet_PutSymbolArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n);
MSGKIT_API int32_t TKVSet_PutErrorArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n);
MSGKIT_API int32_t TKVSet_PutStatusArray(TKVSet* set, int32_t key, const int32_t* items, int32_t n);
/* texts[0] must be non-null even when n is 0. */
MSGKIT_API int32_t TKVSet_PutStringArray(TKVSet* set, int32_t key, const char* const* texts,
                                         int32_t n);
/* Stores any type code and size bytes unchecked; a StringArray must be a
 * well-formed block (convention 7). */
MSGKIT_API int32_t TKVSet_Put(TKVSet* set, int32_t key, int32_t type, uint32_t size,
                              const void* value);

/* ---- Gets: TKV_OK, TKV_ERR_NOT_FOUND, TKV_ERR_TYPE (no conversion between
 * types), TKV_ERR_FORMAT when the stored value does not fit its type (a
 * value stored with TKVSet_Put, or a scalar of another size read from a set
 * string, which keeps value bytes as they came). Outputs are written only on TKV_OK. A lookup
 * leaves the cursor on the pair found, or at the end after a miss. ---- */

MSGKIT_API int32_t TKVSet_GetByte(TKVSet* set, int32_t key, uint8_t* value);
MSGKIT_API int32_t TKVSet_GetShort(TKVSet* set, int32_t key, int16_t* value);
MSGKIT_API int32_t TKVSet_GetUShort(TKVSet* set, int32_t key, uint16_t* value);
MSGKIT_API int32_t TKVSet_GetInt(TKVSet* set, int32_t key, int32_t* value);
MSGKIT_API int32_t TKVSet_GetUInt(TKVSet* set, int32_t key, uint32_t* value);
MSGKIT_API int32_t TKVSet_GetBool(TKVSet* set, int32_t key, int32_t* value);
MSGKIT_API int32_t TKVSet_GetFloat(TKVSet* set, int32_t key, float* value);
MSGKIT_API int32_t TKVSet_GetError(TKVSet* set, int32_t key, int32_t* value);
MSGKIT_API int32_t TKVSet_GetStatus(TKVSet* set, int32_t key, int32_t* value);
MSGKIT_API int32_t TKVSet_GetSymbol(TKVSet* set, int32_t key, int32_t* value);
MSGKIT_API int32_t TKVSet_GetTime(TKVSet* set, int32_t key, int32_t* value);
MSGKIT_API int32_t TKVSet_GetString(TKVSet* set, int32_t key, const char** text);
/* Arrays: the set's own items and their count (size / item width). A pair
 * of size 0 gives a null item pointer and count 0. */
MSGKIT_API int32_t TKVSet_GetByteArray(TKVSet* set, int32_t key, const uint8_t** items, int32_t* n);
MSGKIT_API int32_t TKVSet_GetShortArray(TKVSet* set, int32_t key, const int16_t** items,
                                        int32_t* n);
MSGKIT_API int32_t TKVSet_GetUShortArray(TKVSet* set, int32_t key, const uint16_t** items,
                                         int32_t* n);
MSGKIT_API int32_t TKVSet_GetIntArray(TKVSet* set, int32_t key, const int32_t** items, int32_t* n);
MSGKIT_API int32_t TKVSet_GetUIntArray(TKVSet* set, int32_t key, const uint32_t** items,
                                       int32_t* n);
MSGKIT_API int32_t TKVSet_GetBoolArray(TKVSet* set, int32_t key, const int32_t** items, int32_t* n);
MSGKIT_API int32_t TKVSet_GetFloatArray(TKVSet* set, int32_t key, const float** items, int32_t* n);
MSGKIT_API int32_t TKVSet_GetSymbolArray(TKVSet* set, int32_t key, const int32_t** items,
                                         int32_t* n);
MSGKIT_API int32_t TKVSet_GetErrorArray(TKVSet* set, int32_t key, const int32_t** items,
                                        int32_t* n);
MSGKIT_API int32_t TKVSet_GetStatusArray(TKVSet* set, int32_t key, const int32_t** items,
                                         int32_t* n);
/* The set's own table of n string pointers; with n = 0 *texts is left as it
 * was. */
MSGKIT_API int32_t TKVSet_GetStringArray(TKVSet* set, int32_t key, const char* const** texts,
                                         int32_t* n);
/* Any type: copies the size value bytes into buffer, which must hold them. */
MSGKIT_API int32_t TKVSet_Get(TKVSet* set, int32_t key, int32_t* type, uint32_t* size,
                              void* buffer);

/* ---- Iteration, newest pair first: a first-key call, then next-key calls
 * until TKV_END. TKV_ERR_NOT_FOUND when the set is empty. The *1 forms also
 * copy the pair's value bytes into buffer, which must hold any pair. ---- */

MSGKIT_API int32_t TKVSet_GetFirstKey2(TKVSet* set, int32_t* key, int32_t* type, uint32_t* size);
MSGKIT_API int32_t TKVSet_GetNextKey2(TKVSet* set, int32_t* key, int32_t* type, uint32_t* size);
MSGKIT_API int32_t TKVSet_GetFirstKey1(TKVSet* set, int32_t* key, int32_t* type, uint32_t* size,
                                       void* buffer);
MSGKIT_API int32_t TKVSet_GetNextKey1(TKVSet* set, int32_t* key, int32_t* type, uint32_t* size,
                                      void* buffer);

/* ---- Set string: marker 0xFF, 16-bit length, 8-bit count, then records of
 * key, type, size (32-bit each) and the value. At most 32767 bytes and 255
 * pairs. ---- */

/* Answers the bytes written (the set's length) or 0 when the set cannot be
 * encoded or does not fit; TKV_ERR_PARAM for a null set or buffer. Never
 * writes beyond capacity. */
MSGKIT_API int32_t TKVSet_KVSet2String(TKVSet* set, uint8_t* buffer, int32_t capacity);
/* Replaces the set's content: TKV_OK, or TKV_ERR_FORMAT with the set left
 * empty (unchanged when the first byte is not 0xFF). The input is only
 * read. The decoded set lists the pairs in reverse input order. */
MSGKIT_API int32_t TKVSet_String2KVSet(TKVSet* set, const uint8_t* input, int32_t length);
/* Writes a text dump; the caller provides room for all of it (about
 * 60 + per pair 90 + 3 per value byte). Nothing happens for null arguments. */
MSGKIT_API void TKVSet_printLog(TKVSet* set, char* text);
/* Stores other's set string (plus one spare byte) as a ByteArray under key;
 * TKV_ERR_FORMAT and no change when other cannot be encoded. */
MSGKIT_API int32_t TKVSet_PutKVSet(TKVSet* set, int32_t key, TKVSet* other);
/* Decodes the ByteArray under key into dst and answers what the decoding
 * answered. */
MSGKIT_API int32_t TKVSet_GetKVSet(TKVSet* set, int32_t key, TKVSet* dst);

/* ---- Transaction message: a 32-byte header of eight big-endian 32-bit
 * fields (version, sender, receiver, messageID, tranID, status, qualifier,
 * errorData), an address that never travels, and a TKVSet body. ---- */

/* New message with version 0x200, a zero address and a body copied from body
 * (reverse pair order) or empty; the caller keeps body. */
MSGKIT_API CTtranInfo* CTtranInfo_Malloc(uint32_t sender, uint32_t receiver, uint32_t messageID,
                                         TKVSet* body, int32_t errorData, int32_t status,
                                         int32_t tranID, int32_t qualifier);
MSGKIT_API void CTtranInfo_Free(CTtranInfo* msg);
/* Copies header and address, and the body (reverse pair order). */
MSGKIT_API void CTtranInfo_Copy(CTtranInfo* dst, CTtranInfo* src);
MSGKIT_API void CTtranInfo_Swap(CTtranInfo* a, CTtranInfo* b);
MSGKIT_API void CTtranInfo_SwapKVSet(CTtranInfo* a, CTtranInfo* b);

MSGKIT_API int32_t CTtranInfo_GetVersion(const CTtranInfo* msg);
MSGKIT_API uint32_t CTtranInfo_GetSender(const CTtranInfo* msg);
MSGKIT_API uint32_t CTtranInfo_GetReceiver(const CTtranInfo* msg);
MSGKIT_API uint32_t CTtranInfo_GetMessageID(const CTtranInfo* msg);
MSGKIT_API int32_t CTtranInfo_GetTranID(const CTtranInfo* msg);
MSGKIT_API int32_t CTtranInfo_GetStatus(const CTtranInfo* msg);
MSGKIT_API int32_t CTtranInfo_GetQualifier(const CTtranInfo* msg);
MSGKIT_API int32_t CTtranInfo_GetErrorData(const CTtranInfo* msg);
MSGKIT_API void CTtranInfo_SetVersion(CTtranInfo* msg, int32_t value);
MSGKIT_API void CTtranInfo_SetSender(CTtranInfo* msg, uint32_t value);
MSGKIT_API void CTtranInfo_SetReceiver(CTtranInfo* msg, uint32_t value);
MSGKIT_API void CTtranInfo_SetMessageID(CTtranInfo* msg, uint32_t value);
MSGKIT_API void CTtranInfo_SetTranID(CTtranInfo* msg, int32_t value);
MSGKIT_API void CTtranInfo_SetStatus(CTtranInfo* msg, int32_t value);
MSGKIT_API void CTtranInfo_SetQualifier(CTtranInfo* msg, int32_t value);
MSGKIT_API void CTtranInfo_SetErrorData(CTtranInfo* msg, int32_t value);
MSGKIT_API CTtranAddress CTtranInfo_GetAddress(const CTtranInfo* msg);
MSGKIT_API void CTtranInfo_SetAddress(CTtranInfo* msg, CTtranAddress address);
/* The body, owned by the message; never free it. */
MSGKIT_API TKVSet* CTtranInfo_GetMessageData(CTtranInfo* msg);
/* Length of the transaction string: 32 + the body's length (36 for an empty
 * body). The framed string is 4 bytes longer. */
MSGKIT_API int32_t CTtranInfo_GetLength(const CTtranInfo* msg);

/* Transaction string: header, then the body's set string. Answers the bytes
 * written, or 0 when the capacity is below 32, or when the body holds pairs
 * and cannot be written in full. A body without pairs that does not fit is
 * left out (answer 32). */
MSGKIT_API int32_t CTtranInfo_TranInfo2String(CTtranInfo* msg, uint8_t* buffer, int32_t capacity);
/* TKV_OK, TKV_ERR_PARAM (input shorter than 32; message unchanged) or the
 * body's TKV_ERR_FORMAT (header and address already set, body empty). */
MSGKIT_API int32_t CTtranInfo_String2TranInfo(CTtranInfo* msg, CTtranAddress address,
                                              const uint8_t* input, int32_t length);
/* Framed string: tag byte, one untouched byte, 16-bit total length, then the
 * transaction string. Same answers with 36 in place of 32. */
MSGKIT_API int32_t CTtranInfo_TranInfo2HString(CTtranInfo* msg, uint8_t tag, uint8_t* buffer,
                                               int32_t capacity);
MSGKIT_API int32_t CTtranInfo_HString2TranInfo(CTtranInfo* msg, CTtranAddress address,
                                               const uint8_t* input, int32_t length);
/* Appends a readable block to the text file at path; silent when the file
 * cannot be opened. */
MSGKIT_API void CTtranInfo_Print(CTtranInfo* msg, const char* path);

#ifdef __cplusplus
}
#endif
