// Exports: the request engine.
#include "radlink.h"

#include "core/shield.h"
#include "engine/radius_handle.h"
#include "engine/request_exchange.h"

using radlink::Shielded;

extern "C" {

// The first argument of Shielded is the result these exports use for failure: -1 here and in
// PacketSendRec, 1 in PacketChangeServer. These are the same values the engine calls return on
// their own failures.
int32_t PacketInitial(RadiusHandle** outHandle, const char* fileName, char* errText) {
  return Shielded(-1, [&] { return radlink::Initial(outHandle, fileName, errText); });
}

int32_t PacketChangeServer(RadiusHandle* handle, char* errText) {
  return Shielded(1, [&] { return radlink::ChangeServer(handle, errText); });
}

// End sets the caller's variable to null, so a second PacketEnd on it does nothing.
void PacketEnd(RadiusHandle** handleVariable) {
  radlink::ShieldedVoid([&] { radlink::End(handleVariable); });
}

int32_t PacketSendRec(RadiusHandle* handle, const char* serverIp, int32_t port, const char* secret,
                      int32_t type, const char* attrText, int32_t* responseCode, char* responseText,
                      char* errText) {
  return Shielded(-1, [&] {
    return radlink::SendRequest(handle, serverIp, port, secret, type, attrText, responseCode,
                                responseText, errText);
  });
}

}  // extern "C"
