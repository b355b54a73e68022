/*
 * Owns a message's header fields, address and body set, and copies or swaps them between messages.
 * The body pointer belongs to the message and is destroyed with it.
 */
#include "tran_info.h"

#include <utility>

#include "memory.h"
#include "tkv_set.h"

CTtranInfo::CTtranInfo(TKVSet* body) : messageData(body) {}

CTtranInfo::~CTtranInfo() {
  msgkit::Destroy(messageData);
}

bool CTtranInfo::CopyFrom(CTtranInfo& source) {
  // The body is copied first, so a failed body copy returns before any header field or the address
  // changes.
  if (!messageData->CopyFrom(*source.messageData)) return false;
  version = source.version;
  sender = source.sender;
  receiver = source.receiver;
  messageID = source.messageID;
  tranID = source.tranID;
  status = source.status;
  qualifier = source.qualifier;
  errorData = source.errorData;
  address = source.address;
  return true;
}

void CTtranInfo::SwapWith(CTtranInfo& other) {
  std::swap(version, other.version);
  std::swap(sender, other.sender);
  std::swap(receiver, other.receiver);
  std::swap(messageID, other.messageID);
  std::swap(tranID, other.tranID);
  std::swap(status, other.status);
  std::swap(qualifier, other.qualifier);
  std::swap(errorData, other.errorData);
  std::swap(address, other.address);
  // Swapping body pointers also swaps ownership, so each destructor still destroys exactly one
  // body.
  SwapBodyWith(other);
}

void CTtranInfo::SwapBodyWith(CTtranInfo& other) {
  std::swap(messageData, other.messageData);
}

int32_t CTtranInfo::Length() const {
  // 32 is the header size; the body length comes from a 16-bit field, so it counts modulo 65536.
  return 32 + static_cast<int32_t>(messageData->length);
}
