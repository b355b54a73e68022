// Exports: datagrams.
#include "radlink.h"

#include "core/packet_interface.h"
#include "core/rad_pak.h"
#include "core/shield.h"

using radlink::Shielded;
namespace pi = radlink::packet_interface;

extern "C" {

// Shielded gets 1 here rather than -1; buffer and the pointer to length go to CreateRaw as given.
int32_t Pak_CreateRawPak_Buffer(RadPak* packet, uint8_t* buffer, int32_t* length,
                                int32_t identifier) {
  return Shielded(1, [&] { return pi::CreateRaw(packet, buffer, length, identifier); });
}

// No size comes with the datagram; FromRaw receives only the pointer and the secret.
RadPak* Pak_FromRawPak(const uint8_t* datagram, const char* secret) {
  return Shielded<RadPak*>(nullptr, [&] { return pi::FromRaw(datagram, secret); });
}

// release hands ownership of the copy to the caller, who frees it with Pak_FreeRadPak.
RadPak* Pak_Copypacket(const RadPak* packet) {
  return Shielded<RadPak*>(nullptr, [&] { return radlink::CopyRadPak(packet).release(); });
}

int32_t Pak_CheckReply(const uint8_t* reply, int32_t length, const RadPak* request,
                       int32_t requireMessageAuthenticator) {
  return Shielded(
      -1, [&] { return pi::CheckReply(reply, length, request, requireMessageAuthenticator); });
}

}  // extern "C"
