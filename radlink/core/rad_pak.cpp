/*
 * Creates packets, copies them and sets their secrets. Every path that replaces or drops a secret
 * goes through ClearSecret, which wipes the old text before clearing hasSecret. The destructor
 * calls ClearSecret too, so a secret is wiped when its packet dies. NewRadPak falls back to the
 * build's secret for null or empty text, while SetClientSecret refuses such text.
 */
#include "core/rad_pak.h"

#include <cstring>
#include <new>

#include "core/log.h"
#include "core/secure.h"

#ifndef RADLINK_FALLBACK_SECRET
#error "RADLINK_FALLBACK_SECRET must be set by the build"
#endif

namespace radlink {

const char* FallbackSecret() {
  return RADLINK_FALLBACK_SECRET;
}

std::unique_ptr<RadPak> NewRadPak(const char* secret) {
  auto packet = std::make_unique<RadPak>();
  packet->SetSecretOrFallback(secret);
  return packet;
}

int32_t SetClientSecret(RadPak* packet, const char* secret) {
  if (packet == nullptr) return -1;
  if (secret == nullptr || secret[0] == '\0') {
    LogPrint("Secret must not be empty in clients.conf!\n");
    packet->ClearSecret();
    return -1;
  }
  // The old secret is wiped before the new one is copied in, so a shorter new secret leaves none
  // of the old one behind.
  packet->ClearSecret();
  packet->secret.assign(secret);
  packet->hasSecret = true;
  return 0;
}

// The copy's pairs are fresh objects chained in source order. attrs stays null in the copy exactly
// when it is null in the source.
std::unique_ptr<RadPak> CopyRadPak(const RadPak* source) {
  if (source == nullptr) return nullptr;
  auto copy = std::make_unique<RadPak>();
  copy->code = source->code;
  copy->id = source->id;
  std::memcpy(copy->authenticator, source->authenticator, sizeof copy->authenticator);
  if (source->hasSecret) {
    copy->secret = source->secret;
    copy->hasSecret = true;
  }
  if (source->attrs) {
    copy->attrs = std::make_unique<AttrChain>();
    for (auto* node = source->attrs->head(); node; node = node->next) {
      const AttrPair& from = *node->payload;
      auto pair = std::make_unique<AttrPair>();
      pair->code = from.code;
      pair->type = from.type;
      pair->value = from.value;
      pair->length = from.length;
      pair->vendorSize = from.vendorSize;
      pair->dict = from.dict;
      AttrPair* raw = pair.get();
      // raw is taken before the move because pair is empty afterwards; node ties the new pair to
      // its own place in the copy's chain.
      raw->node = copy->attrs->Append(std::move(pair));
    }
  }
  return copy;
}

}  // namespace radlink

RadPak::~RadPak() {
  ClearSecret();
}

void RadPak::ClearSecret() {
  radlink::SecureWipe(secret);
  hasSecret = false;
}

void RadPak::SetSecretOrFallback(const char* text) {
  ClearSecret();
  if (text == nullptr || text[0] == '\0') text = radlink::FallbackSecret();
  secret.assign(text);
  hasSecret = true;
}
