// Exports: adding attributes.
#include "radlink.h"

#include "core/packet_interface.h"
#include "core/shield.h"

using radlink::Shielded;
namespace pi = radlink::packet_interface;

extern "C" {

// Each adder hands its arguments unchanged to the matching packet_interface call inside Shielded,
// with -1 as the value given to Shielded alongside the call.
int32_t Pak_AddAttr_text(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                         const char* text) {
  return Shielded(-1, [&] { return pi::AddText(packet, code, vendorId, vendorType, text); });
}

int32_t Pak_AddAttr_Int(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                        uint32_t value) {
  return Shielded(-1, [&] { return pi::AddInt(packet, code, vendorId, vendorType, value); });
}

int32_t Pak_AddAttr_Addr(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                         uint32_t address) {
  return Shielded(-1, [&] { return pi::AddAddr(packet, code, vendorId, vendorType, address); });
}

// The octets pointer and its signed length go through as given; any check of them is left to
// AddOctets.
int32_t Pak_AddAttr_Octets(RadPak* packet, int32_t code, int32_t vendorId, int32_t vendorType,
                           const uint8_t* octets, int32_t length) {
  return Shielded(
      -1, [&] { return pi::AddOctets(packet, code, vendorId, vendorType, octets, length); });
}

// The attribute is named by text here rather than by code, vendor id and vendor type; both strings
// go to AddByName as given.
int32_t Pak_AddAttr_at_vt(RadPak* packet, const char* name, const char* valueText) {
  return Shielded(-1, [&] { return pi::AddByName(packet, name, valueText); });
}

// No value is taken from the caller: EncodePacket computes a Message-Authenticator in place
// whatever its 16 octets hold.
int32_t Pak_AddAttr_MessageAuthenticator(RadPak* packet) {
  return Shielded(-1, [&] { return pi::AddMessageAuthenticator(packet); });
}

}  // extern "C"
