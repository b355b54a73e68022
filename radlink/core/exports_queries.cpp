// Exports: attribute queries.
#include "radlink.h"

#include "core/attr_queries.h"
#include "core/shield.h"

namespace q = radlink::queries;

extern "C" {

// The query exports pass code, vendor id and vendor type as one braced triple to the queries
// namespace; unlike the adders, most of them are not wrapped in Shielded.
int32_t Pak_GetAttr_Text(const RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                         uint32_t index, char* text) {
  return q::GetText(packet, {code, vendorId, vendorType}, index, text);
}

int32_t Pak_GetAttr_Int(const RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                        uint32_t index, uint32_t* value) {
  return q::GetInt(packet, {code, vendorId, vendorType}, index, value);
}

int32_t Pak_GetAttr_Address(const RadPak* packet, int32_t code, int32_t vendorId,
                            int32_t vendorType, uint32_t index, uint32_t* address) {
  return q::GetAddress(packet, {code, vendorId, vendorType}, index, address);
}

// buffer and length go through as given; length is a non-const pointer, so GetOctets may update
// it.
int32_t Pak_GetAttr_Octets(const RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                           uint32_t index, uint8_t* buffer, uint32_t* length) {
  return q::GetOctets(packet, {code, vendorId, vendorType}, index, buffer, length);
}

// Here index is signed and selects a position in the packet's attribute list rather than an
// occurrence of one type; every output pointer is passed through as given.
int32_t Pak_GetAttr_ByIndex(const RadPak* packet, int32_t index, uint32_t* code, uint32_t* vendorId,
                            uint32_t* vendorType, uint32_t* type, uint8_t* buffer,
                            uint32_t* length) {
  return q::GetByIndex(packet, index, code, vendorId, vendorType, type, buffer, length);
}

// The only query export wrapped in Shielded, with -1 as its fallback.
int32_t Pak_GetAttr_at_vt(const RadPak* packet, int32_t index, char* name, char* value) {
  return radlink::Shielded(-1, [&] { return q::GetNameAndValue(packet, index, name, value); });
}

// Two triples are compared by CompareType; no packet is involved.
int32_t Pak_CompareAttrType(int32_t code1, int32_t vendorId1, int32_t vendorType1, int32_t code2,
                            int32_t vendorId2, int32_t vendorType2) {
  return q::CompareType({code1, vendorId1, vendorType1}, {code2, vendorId2, vendorType2});
}

// Deletes by list position; index is signed here, while the code-keyed deletes take an unsigned
// index.
int32_t Pak_DelAttr_ByIndex(RadPak* packet, int32_t index) {
  return q::DeleteByIndex(packet, index);
}

int32_t Pak_DelAttr_ByCode(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                           uint32_t index) {
  return q::DeleteByCode(packet, {code, vendorId, vendorType}, index);
}

// The value-matched deletes take the value before index, the reverse of the getters' order, and
// callers must follow it.
int32_t Pak_DelAttr_Text(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                         const char* text, uint32_t index) {
  return q::DeleteText(packet, {code, vendorId, vendorType}, text, index);
}

int32_t Pak_DelAttr_Int(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                        uint32_t value, uint32_t index) {
  return q::DeleteInt(packet, {code, vendorId, vendorType}, value, index);
}

int32_t Pak_DelAttr_Address(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                            uint32_t address, uint32_t index) {
  return q::DeleteAddress(packet, {code, vendorId, vendorType}, address, index);
}

// length is signed here, as in Pak_AddAttr_Octets.
int32_t Pak_DelAttr_Octets(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                           const uint8_t* octets, int32_t length, uint32_t index) {
  return q::DeleteOctets(packet, {code, vendorId, vendorType}, octets, length, index);
}

}  // extern "C"
