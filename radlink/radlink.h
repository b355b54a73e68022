/*
 * radlink: a RADIUS client library (RFC 2865 authentication, RFC 2866
 * accounting) with two ways of use.
 *
 *   Packet interface (Pak_*):  load a dictionary from a text buffer, build
 *                              packets attribute by attribute, turn them into
 *                              datagrams and read datagrams back.
 *   Request engine (Packet*):  a handle made from a configuration file that
 *                              runs whole exchanges with a primary and a
 *                              backup server.
 *
 * Conventions, stated once for every declaration below:
 *
 *  1. Calling convention: plain C functions with the platform's default C
 *     calling convention, exported under their undecorated names.
 *  2. Objects are opaque. Every RadPak that Pak_MallocRadPak, Pak_FromRawPak
 *     or Pak_Copypacket returns belongs to the caller until Pak_FreeRadPak;
 *     every RadiusHandle that PacketInitial stores belongs to the caller
 *     until PacketEnd. The library never frees an object it handed out.
 *  3. Texts and buffers passed in are read or written only during the call
 *     and never kept, except the dictionary text given to
 *     Pak_SetDictionaryBuffer, which must stay readable until
 *     Packinterface_init has loaded it. Pointers that reading functions
 *     return point into the object and stay valid until it changes or is
 *     freed; the caller never frees them.
 *  4. Null policy: a null packet is accepted everywhere except Pak_SetId and
 *     Pak_GetId; null texts and buffers are accepted where a comment says
 *     so, otherwise they give -1. No function raises an exception.
 *  5. Results are plain integers.
 *       Pak_*          0 success, 1 nothing there (no matching attribute,
 *                      encoding refused), -1 bad argument or refused value.
 *       PacketInitial  0 handle made, 1 made from "./PacketRC.conf" because
 *                      no name was given, -1 failure.
 *       PacketSendRec  -1 failure, 1 an answer without attributes, otherwise
 *                      the answer's RADIUS code (2, 3, 5, 11, ...).
 *  6. Buffer sizes: attribute texts and octet buffers need 254 octets, the
 *     name and value buffers of Pak_GetAttr_at_vt 512, a datagram buffer
 *     RADLINK_MAX_DATAGRAM, the engine's message buffers RADLINK_MESSAGE_SIZE
 *     and answer buffers RADLINK_ANSWER_SIZE, terminators included.
 *  7. Addresses are 32-bit IPv4 addresses in network byte order; integers
 *     are in host byte order.
 *  8. Threads: the request engine may be called from any thread, also on one
 *     handle (but a handle is not ended while a call on it runs). The packet
 *     interface takes no lock: one packet is used by one thread at a time,
 *     and Packinterface_init, Packinterface_end and Pak_SetDictionaryBuffer
 *     run while no other packet-interface call runs.
 */
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#if defined(RADLINK_BUILDING)
#define RADLINK_API __declspec(dllexport)
#else
#define RADLINK_API __declspec(dllimport)
#endif
#elif defined(RADLINK_BUILDING)
#define RADLINK_API __attribute__((visibility("default")))
#else
#define RADLINK_API
#endif

#define RADLINK_MAX_DATAGRAM 2048
#define RADLINK_MESSAGE_SIZE 2048
#define RADLINK_ANSWER_SIZE 10496
#define RADLINK_ATTR_BUFFER 254
#define RADLINK_NAME_BUFFER 512

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RadPak RadPak;
typedef struct RadiusHandle RadiusHandle;

/* ---- Frame: the interface dictionary and versions ---------------------- */

/* Loads the dictionary text set with Pak_SetDictionaryBuffer once; 0 when a
 * dictionary is loaded (now or before), -1 when loading failed. */
RADLINK_API int32_t Packinterface_init(void);
/* Frees the interface dictionary; always 0. */
RADLINK_API int32_t Packinterface_end(void);
/* Stores the reference only (text may be null: the next load then fails). */
RADLINK_API void Pak_SetDictionaryBuffer(const char* text);
RADLINK_API const char* Pak_GetDictionaryBuffer(void);
/* "1.1 alpha23 Creation date: " followed by the build date and time. */
RADLINK_API const char* Pak_VersionInfo(void);
/* 0 same version (1.1), 1 older minor version served, -1 otherwise. */
RADLINK_API int32_t Pak_VerCheck(int32_t major, int32_t minor);

/* ---- Packets ------------------------------------------------------------ */

/* secret may be null or empty: the library's fallback secret is used. */
RADLINK_API RadPak* Pak_MallocRadPak(const char* secret);
RADLINK_API void Pak_FreeRadPak(RadPak* packet);
RADLINK_API void Pak_EmptyRadPakAttrList(RadPak* packet);
RADLINK_API void Pak_SetType(RadPak* packet, uint8_t code);
RADLINK_API uint8_t Pak_GetType(const RadPak* packet);
RADLINK_API void Pak_SetId(RadPak* packet, uint8_t identifier);
RADLINK_API uint8_t Pak_GetId(const RadPak* packet);
RADLINK_API void Pak_SetSecret(RadPak* packet, const char* secret);
RADLINK_API const char* Pak_GetSecret(const RadPak* packet);
/* -1 for a null packet, else the number of attributes. */
RADLINK_API int32_t Pak_GetPacketAttrCount(const RadPak* packet);

/* ---- Adding attributes ----------------------------------------------------
 * vendorId and vendorType count only when code is 26 (vendor-specific). */

RADLINK_API int32_t Pak_AddAttr_text(RadPak* packet, int32_t code, int32_t vendorId,
                                     int32_t vendorType, const char* text);
RADLINK_API int32_t Pak_AddAttr_Int(RadPak* packet, int32_t code, int32_t vendorId,
                                    int32_t vendorType, uint32_t value);
RADLINK_API int32_t Pak_AddAttr_Addr(RadPak* packet, int32_t code, int32_t vendorId,
                                     int32_t vendorType, uint32_t address);
RADLINK_API int32_t Pak_AddAttr_Octets(RadPak* packet, int32_t code, int32_t vendorId,
                                       int32_t vendorType, const uint8_t* octets, int32_t length);
/* Builds the attribute from its dictionary name and a value text. */
RADLINK_API int32_t Pak_AddAttr_at_vt(RadPak* packet, const char* name, const char* valueText);
/* Puts a Message-Authenticator (type 80, RFC 3579 section 3.2) first among
 * the packet's attributes, in place of any it held; no dictionary needed.
 * Pak_CreateRawPak_Buffer computes its value: HMAC-MD5 keyed with the
 * packet's secret over the whole datagram, taken with the Request
 * Authenticator (Access-Request), 16 zero octets (Accounting-Request) or the
 * packet's authenticator, which for a reply must be the request's, in the
 * Authenticator field, before the Response or Accounting authenticator.
 * (Any attribute of type 80 with 16 octets is computed so; encoding refuses
 * a packet with more than one, or one of another size.) 0, -1 null packet. */
RADLINK_API int32_t Pak_AddAttr_MessageAuthenticator(RadPak* packet);

/* ---- Datagrams ------------------------------------------------------------ */

/* buffer holds RADLINK_MAX_DATAGRAM octets. An identifier of 1..254 becomes
 * the packet's identifier; others keep it. 0 written, 1 encoding refused
 * (length then holds the size reached), -1 bad argument. */
RADLINK_API int32_t Pak_CreateRawPak_Buffer(RadPak* packet, uint8_t* buffer, int32_t* length,
                                            int32_t identifier);
/* datagram holds at least 20 octets and as many as its Length field says
 * (at most 4096). secret may be null. Null when an attribute is malformed,
 * also when it holds more than one Message-Authenticator or one that is not
 * 18 octets long. */
RADLINK_API RadPak* Pak_FromRawPak(const uint8_t* datagram, const char* secret);
RADLINK_API RadPak* Pak_Copypacket(const RadPak* packet);
/* Checks that reply (length octets as received) answers request as it was
 * encoded and sent (its identifier, authenticator and secret): the
 * Identifier, a Length of 20 up to length, the Response Authenticator, and a
 * Message-Authenticator, which must verify when there is one and must be
 * there when requireMessageAuthenticator is not 0. Both authenticators are
 * compared in constant time. 0 the reply answers the request; 1 it does not
 * (forged, misdirected, a bad or missing Message-Authenticator, malformed
 * attributes); -1 null reply or request, or length below 20. After 0, a
 * Message-Authenticator that Pak_FromRawPak finds in the reply was valid. */
RADLINK_API int32_t Pak_CheckReply(const uint8_t* reply, int32_t length, const RadPak* request,
                                   int32_t requireMessageAuthenticator);

/* ---- Queries -------------------------------------------------------------
 * A key is (code, vendorId, vendorType): a standard attribute matches on
 * code, a vendor-specific one on vendor number and vendor type. index counts
 * from 0 among the matching attributes. 0 found, 1 not found, -1 bad
 * argument. */

RADLINK_API int32_t Pak_GetAttr_Text(const RadPak* packet, int32_t code, int32_t vendorId,
                                     int32_t vendorType, uint32_t index, char* text);
RADLINK_API int32_t Pak_GetAttr_Int(const RadPak* packet, int32_t code, int32_t vendorId,
                                    int32_t vendorType, uint32_t index, uint32_t* value);
RADLINK_API int32_t Pak_GetAttr_Address(const RadPak* packet, int32_t code, int32_t vendorId,
                                        int32_t vendorType, uint32_t index, uint32_t* address);
RADLINK_API int32_t Pak_GetAttr_Octets(const RadPak* packet, int32_t code, int32_t vendorId,
                                       int32_t vendorType, uint32_t index, uint8_t* buffer,
                                       uint32_t* length);
RADLINK_API int32_t Pak_GetAttr_ByIndex(const RadPak* packet, int32_t index, uint32_t* code,
                                        uint32_t* vendorId, uint32_t* vendorType, uint32_t* type,
                                        uint8_t* buffer, uint32_t* length);
/* Writes "NULL" where there is no name or value; 0 unless an argument is null. */
RADLINK_API int32_t Pak_GetAttr_at_vt(const RadPak* packet, int32_t index, char* name, char* value);
RADLINK_API int32_t Pak_CompareAttrType(int32_t code1, int32_t vendorId1, int32_t vendorType1,
                                        int32_t code2, int32_t vendorId2, int32_t vendorType2);
RADLINK_API int32_t Pak_DelAttr_ByIndex(RadPak* packet, int32_t index);
RADLINK_API int32_t Pak_DelAttr_ByCode(RadPak* packet, int32_t code, int32_t vendorId,
                                       int32_t vendorType, uint32_t index);
RADLINK_API int32_t Pak_DelAttr_Text(RadPak* packet, int32_t code, int32_t vendorId,
                                     int32_t vendorType, const char* text, uint32_t index);
RADLINK_API int32_t Pak_DelAttr_Int(RadPak* packet, int32_t code, int32_t vendorId,
                                    int32_t vendorType, uint32_t value, uint32_t index);
RADLINK_API int32_t Pak_DelAttr_Address(RadPak* packet, int32_t code, int32_t vendorId,
                                        int32_t vendorType, uint32_t address, uint32_t index);
RADLINK_API int32_t Pak_DelAttr_Octets(RadPak* packet, int32_t code, int32_t vendorId,
                                       int32_t vendorType, const uint8_t* octets, int32_t length,
                                       uint32_t index);

/* ---- Request engine ------------------------------------------------------
 * errText buffers hold RADLINK_MESSAGE_SIZE characters and may be null.
 * Neither they nor the diagnostic output ever show a password or a shared
 * secret. In PacketRC.conf, AUTH-PORT and ACCT-PORT take 0..65535, TIMES at
 * most 100 and SENDtimes at most 10; a value outside is a "config setting
 * format error". A TIMEOUT below 1 sends one attempt and waits for nothing. */

/* outHandle must not be null; it is set to null first. fileName may be null
 * or blank: "./PacketRC.conf" is used and the result is 1.
 *
 * Message-Authenticator keys of [CONFIG] and [CONFIG-bak] (letter case of
 * key and value ignored; another value is a "config setting format error"):
 *   MESSAGE-AUTHENTICATOR = yes|no     (default yes) yes: every Access-Request
 *       carries a Message-Authenticator as its first attribute; no: none is
 *       added.
 *   REQUIRE-MESSAGE-AUTHENTICATOR = yes|no|auto   (default auto) whether an
 *       answer to an Access-Request must carry one. auto: once a server
 *       (address and port) has answered this handle with a valid one, its
 *       answers without one are dropped; yes: always; no: never.
 * A reply with a Message-Authenticator that does not verify is always
 * dropped. Dropped replies never reach the caller; when the exchange then
 * fails, errText says "reply dropped: missing Message-Authenticator" or
 * "reply dropped: bad Message-Authenticator" before "send or recieve error". */
RADLINK_API int32_t PacketInitial(RadiusHandle** outHandle, const char* fileName, char* errText);
/* Applies the failover rule; 1 without a handle or backup server, else 0. */
RADLINK_API int32_t PacketChangeServer(RadiusHandle* handle, char* errText);
/* Frees *handleVariable and sets it to null; null is accepted. */
RADLINK_API void PacketEnd(RadiusHandle** handleVariable);
/* One whole request. serverIp, secret may be null (no override); port and
 * type 0 mean no override, others must be 1..65535 and 1..255 (else refused).
 * responseCode and responseText (which holds RADLINK_ANSWER_SIZE characters)
 * may be null. */
RADLINK_API int32_t PacketSendRec(RadiusHandle* handle, const char* serverIp, int32_t port,
                                  const char* secret, int32_t type, const char* attrText,
                                  int32_t* responseCode, char* responseText, char* errText);

#ifdef __cplusplus
}
#endif
