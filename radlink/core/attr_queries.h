// Finding, reading and deleting a packet's attributes by key and position.
// A key is (code, vendorId, vendorType): a standard pair matches on code, a
// vendor-specific pair on vendor number and vendor type.
#pragma once

#include <cstdint>

#include "core/rad_pak.h"

namespace radlink {
namespace queries {

struct Key {
  int32_t code;
  int32_t vendorId;
  int32_t vendorType;
};

int32_t GetText(const RadPak* packet, Key key, uint32_t index, char* text);
int32_t GetInt(const RadPak* packet, Key key, uint32_t index, uint32_t* value);
int32_t GetAddress(const RadPak* packet, Key key, uint32_t index, uint32_t* address);
int32_t GetOctets(const RadPak* packet, Key key, uint32_t index, uint8_t* buffer, uint32_t* length);
int32_t GetByIndex(const RadPak* packet, int32_t index, uint32_t* code, uint32_t* vendorId,
                   uint32_t* vendorType, uint32_t* type, uint8_t* buffer, uint32_t* length);
int32_t GetNameAndValue(const RadPak* packet, int32_t index, char* name, char* value);
int32_t CompareType(Key a, Key b);

int32_t DeleteByIndex(RadPak* packet, int32_t index);
int32_t DeleteByCode(RadPak* packet, Key key, uint32_t index);
int32_t DeleteText(RadPak* packet, Key key, const char* text, uint32_t index);
int32_t DeleteInt(RadPak* packet, Key key, uint32_t value, uint32_t index);
int32_t DeleteAddress(RadPak* packet, Key key, uint32_t address, uint32_t index);
int32_t DeleteOctets(RadPak* packet, Key key, const uint8_t* octets, int32_t length,
                     uint32_t index);

}  // namespace queries
}  // namespace radlink
