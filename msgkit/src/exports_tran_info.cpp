// The CTtranInfo_* exports: argument checks and forwarding to CTtranInfo.
#include "memory.h"
#include "msgkit.h"
#include "tkv_set.h"
#include "tran_info.h"

namespace {

// Makes a new, separate body: an empty set when source is null, otherwise a copy of source. That
// body is handed to the CTtranInfo constructor. Null comes back when any step fails, and by then
// the new body has been released.
CTtranInfo* CreateMessage(TKVSet* source) {
  TKVSet* body = msgkit::Create<TKVSet>();
  if (body == nullptr) return nullptr;
  // A failed copy releases the new empty body, so a message is never built around a partial copy.
  if (source != nullptr && !body->CopyFrom(*source)) {
    msgkit::Destroy(body);
    return nullptr;
  }
  CTtranInfo* msg = msgkit::Create<CTtranInfo>(body);
  // The body is released here only when the message itself could not be created.
  if (msg == nullptr) msgkit::Destroy(body);
  return msg;
}

}  // namespace

extern "C" {

// The caller's body is only read and copied, so the caller keeps and must still free its own set.
// Version is not set here; it keeps whatever value CTtranInfo's constructor gave it.
CTtranInfo* CTtranInfo_Malloc(uint32_t sender, uint32_t receiver, uint32_t messageID, TKVSet* body,
                              int32_t errorData, int32_t status, int32_t tranID,
                              int32_t qualifier) {
  // Header fields are assigned only after creation succeeded. On failure the caller gets null and
  // nothing else.
  CTtranInfo* msg = CreateMessage(body);
  if (msg != nullptr) {
    msg->sender = sender;
    msg->receiver = receiver;
    msg->messageID = messageID;
    msg->errorData = errorData;
    msg->status = status;
    msg->tranID = tranID;
    msg->qualifier = qualifier;
  }
  return msg;
}

// Destroy ignores null, so freeing a null message is harmless.
void CTtranInfo_Free(CTtranInfo* msg) {
  msgkit::Destroy(msg);
}

// Copy and both swaps do nothing when either side is null, with no error reported.
void CTtranInfo_Copy(CTtranInfo* dst, CTtranInfo* src) {
  if (dst != nullptr && src != nullptr) dst->CopyFrom(*src);
}

void CTtranInfo_Swap(CTtranInfo* a, CTtranInfo* b) {
  if (a != nullptr && b != nullptr) a->SwapWith(*b);
}

void CTtranInfo_SwapKVSet(CTtranInfo* a, CTtranInfo* b) {
  if (a != nullptr && b != nullptr) a->SwapBodyWith(*b);
}

// Each getter answers 0 for a null message, which looks the same as a stored 0.
int32_t CTtranInfo_GetVersion(const CTtranInfo* msg) {
  return msg ? msg->version : 0;
}
uint32_t CTtranInfo_GetSender(const CTtranInfo* msg) {
  return msg ? msg->sender : 0;
}
uint32_t CTtranInfo_GetReceiver(const CTtranInfo* msg) {
  return msg ? msg->receiver : 0;
}
uint32_t CTtranInfo_GetMessageID(const CTtranInfo* msg) {
  return msg ? msg->messageID : 0;
}
int32_t CTtranInfo_GetTranID(const CTtranInfo* msg) {
  return msg ? msg->tranID : 0;
}
int32_t CTtranInfo_GetStatus(const CTtranInfo* msg) {
  return msg ? msg->status : 0;
}
int32_t CTtranInfo_GetQualifier(const CTtranInfo* msg) {
  return msg ? msg->qualifier : 0;
}
int32_t CTtranInfo_GetErrorData(const CTtranInfo* msg) {
  return msg ? msg->errorData : 0;
}

// Each setter silently ignores a null message.
void CTtranInfo_SetVersion(CTtranInfo* msg, int32_t value) {
  if (msg) msg->version = value;
}
void CTtranInfo_SetSender(CTtranInfo* msg, uint32_t value) {
  if (msg) msg->sender = value;
}
void CTtranInfo_SetReceiver(CTtranInfo* msg, uint32_t value) {
  if (msg) msg->receiver = value;
}
void CTtranInfo_SetMessageID(CTtranInfo* msg, uint32_t value) {
  if (msg) msg->messageID = value;
}
void CTtranInfo_SetTranID(CTtranInfo* msg, int32_t value) {
  if (msg) msg->tranID = value;
}
void CTtranInfo_SetStatus(CTtranInfo* msg, int32_t value) {
  if (msg) msg->status = value;
}
void CTtranInfo_SetQualifier(CTtranInfo* msg, int32_t value) {
  if (msg) msg->qualifier = value;
}
void CTtranInfo_SetErrorData(CTtranInfo* msg, int32_t value) {
  if (msg) msg->errorData = value;
}

// A null message yields a value-initialized address.
CTtranAddress CTtranInfo_GetAddress(const CTtranInfo* msg) {
  return msg ? msg->address : CTtranAddress{};
}
void CTtranInfo_SetAddress(CTtranInfo* msg, CTtranAddress address) {
  if (msg) msg->address = address;
}

// Answers the body pointer held by the message itself, not a copy, so changes through it change
// the message.
TKVSet* CTtranInfo_GetMessageData(CTtranInfo* msg) {
  return msg ? msg->messageData : nullptr;
}
int32_t CTtranInfo_GetLength(const CTtranInfo* msg) {
  return msg ? msg->Length() : 0;
}

// The encoders answer 0 when msg or buffer is null. The decoders below answer TKV_ERR_PARAM
// instead.
int32_t CTtranInfo_TranInfo2String(CTtranInfo* msg, uint8_t* buffer, int32_t capacity) {
  return msg && buffer ? msg->ToString(buffer, capacity) : 0;
}

int32_t CTtranInfo_String2TranInfo(CTtranInfo* msg, CTtranAddress address, const uint8_t* input,
                                   int32_t length) {
  return msg && input ? msg->FromString(address, input, length) : TKV_ERR_PARAM;
}

int32_t CTtranInfo_TranInfo2HString(CTtranInfo* msg, uint8_t tag, uint8_t* buffer,
                                    int32_t capacity) {
  return msg && buffer ? msg->ToFramedString(tag, buffer, capacity) : 0;
}

int32_t CTtranInfo_HString2TranInfo(CTtranInfo* msg, CTtranAddress address, const uint8_t* input,
                                    int32_t length) {
  return msg && input ? msg->FromFramedString(address, input, length) : TKV_ERR_PARAM;
}

// Printing happens only when both the message and the path are given.
void CTtranInfo_Print(CTtranInfo* msg, const char* path) {
  if (msg != nullptr && path != nullptr) msg->Print(path);
}

}  // extern "C"
