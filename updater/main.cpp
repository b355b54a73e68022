// PellacordUpdate: finishes an update downloaded into the "tmp" folder beside
// this program. It takes no arguments and shows no window.
#include "update_platform.h"
#include "update_steps.h"

int main() {
  const auto platform = pellacord_update::MakeSystemPlatform();
  return pellacord_update::RunUpdate(*platform);
}
