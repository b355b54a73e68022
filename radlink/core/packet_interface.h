// The packet interface: the process-wide interface dictionary and the
// operations behind the Pak_* exports.
#pragma once

#include <cstdint>

#include "core/dictionary.h"
#include "core/rad_pak.h"

namespace radlink {
namespace packet_interface {

const Dictionary* InterfaceDictionary();
// 0 when the dictionary loads or is already loaded; -1 when the buffer's text does not load.
int32_t Init();
// Returns 0 also when Init never ran or failed.
int32_t End();
void SetDictionaryBuffer(const char* text);
const char* GetDictionaryBuffer();
const char* VersionInfo();
int32_t VerCheck(int32_t major, int32_t minor);

int32_t AddText(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                const char* text);
int32_t AddInt(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType, uint32_t value);
int32_t AddAddr(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                uint32_t address);
int32_t AddOctets(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                  const uint8_t* octets, int32_t length);
int32_t AddByName(RadPak* packet, const char* name, const char* valueText);
int32_t AddMessageAuthenticator(RadPak* packet);

// 0 on success; -1 for null arguments; 1 when encoding fails, with *length set to the needed size
// only when the datagram is too long.
int32_t CreateRaw(RadPak* packet, uint8_t* buffer, int32_t* length, int32_t identifier);
// A new packet owned by the caller. Null for a null datagram, a Length field above the receive
// limit, or a failed decode.
RadPak* FromRaw(const uint8_t* datagram, const char* secret);
// 0 when reply is an accepted answer to request, 1 otherwise, and -1 for null pointers or a length
// below the header size.
int32_t CheckReply(const uint8_t* reply, int32_t length, const RadPak* request,
                   int32_t requireMessageAuthenticator);

}  // namespace packet_interface
}  // namespace radlink
