// An owning pointer for packets the tests make: freed through
// Pak_FreeRadPak on every path, a failed assertion included.
#pragma once

#include <memory>

#include "radlink.h"

namespace radlink_test {

struct PakDeleter {
  void operator()(RadPak* packet) const { Pak_FreeRadPak(packet); }
};
using PakPtr = std::unique_ptr<RadPak, PakDeleter>;

}  // namespace radlink_test
