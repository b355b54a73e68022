// Exports: the packet interface frame and packets.
#include "radlink.h"

#include "core/packet_interface.h"
#include "core/rad_pak.h"
#include "core/shield.h"

using namespace radlink;
namespace pi = radlink::packet_interface;

extern "C" {

// End gives Shielded 0 where Init gives -1.
int32_t Packinterface_init(void) {
  return Shielded(-1, [] { return pi::Init(); });
}
int32_t Packinterface_end(void) {
  return Shielded(0, [] { return pi::End(); });
}
// The dictionary-text, version and check exports call straight through without Shielded.
void Pak_SetDictionaryBuffer(const char* text) {
  pi::SetDictionaryBuffer(text);
}
const char* Pak_GetDictionaryBuffer(void) {
  return pi::GetDictionaryBuffer();
}
const char* Pak_VersionInfo(void) {
  return pi::VersionInfo();
}
int32_t Pak_VerCheck(int32_t major, int32_t minor) {
  return pi::VerCheck(major, minor);
}

// The new packet is released to the caller, who owns it until Pak_FreeRadPak.
RadPak* Pak_MallocRadPak(const char* secret) {
  return Shielded<RadPak*>(nullptr, [&] { return NewRadPak(secret).release(); });
}

// delete on a null pointer does nothing, so a null packet is accepted.
void Pak_FreeRadPak(RadPak* packet) {
  delete packet;
}

// Resets the packet's attribute list; a null packet is ignored.
void Pak_EmptyRadPakAttrList(RadPak* packet) {
  if (packet) packet->attrs.reset();
}

void Pak_SetType(RadPak* packet, uint8_t code) {
  if (packet) packet->code = code;
}

// The 0 returned for a null packet cannot be told apart from a packet whose code is 0.
uint8_t Pak_GetType(const RadPak* packet) {
  return packet ? packet->code : 0;
}

// A packet is required; a null one is tolerated rather than dereferenced.
void Pak_SetId(RadPak* packet, uint8_t identifier) {
  if (packet) packet->id = identifier;
}

uint8_t Pak_GetId(const RadPak* packet) {
  return packet ? packet->id : 0;
}

void Pak_SetSecret(RadPak* packet, const char* secret) {
  if (packet) ShieldedVoid([&] { packet->SetSecretOrFallback(secret); });
}

// Null both for a null packet and for one without a secret; the returned text belongs to the
// packet, so it is usable only while the packet lives.
const char* Pak_GetSecret(const RadPak* packet) {
  return packet && packet->hasSecret ? packet->secret.c_str() : nullptr;
}

// -1 marks a null packet, kept apart from a real count of 0.
int32_t Pak_GetPacketAttrCount(const RadPak* packet) {
  return packet ? static_cast<int32_t>(packet->AttrCount()) : -1;
}

}  // extern "C"
