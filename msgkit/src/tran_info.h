// CTtranInfo: one application message. Eight routing and status fields
// travel in a 32-byte header; the address never travels; the body is a
// TKVSet that the message owns.
#pragma once

#include <cstdint>

#include "msgkit.h"

class CTtranInfo final {
 public:
  // Takes ownership of body, which must not be null.
  explicit CTtranInfo(TKVSet* body);
  ~CTtranInfo();
  CTtranInfo(const CTtranInfo&) = delete;
  CTtranInfo& operator=(const CTtranInfo&) = delete;

  // Copies header, address and body; false (nothing changed) when memory
  // ran out.
  bool CopyFrom(CTtranInfo& source);
  void SwapWith(CTtranInfo& other);
  void SwapBodyWith(CTtranInfo& other);
  int32_t Length() const;

  // Byte forms (tran_codec.cpp).
  int32_t ToString(uint8_t* buffer, int32_t capacity);
  int32_t ToFramedString(uint8_t tag, uint8_t* buffer, int32_t capacity);
  int32_t FromString(const CTtranAddress& from, const uint8_t* input, int32_t length);
  int32_t FromFramedString(const CTtranAddress& from, const uint8_t* input, int32_t length);

  // The readable log block (tran_print.cpp).
  void Print(const char* path);

  int32_t version = 0x200;
  uint32_t sender = 0;
  uint32_t receiver = 0;
  uint32_t messageID = 0;
  int32_t tranID = 0;
  int32_t status = 0;
  int32_t qualifier = 0;
  int32_t errorData = 0;
  CTtranAddress address = {};
  TKVSet* messageData;
};
