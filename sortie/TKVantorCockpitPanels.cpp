// The 3D cockpit of camera modes 5, 7 and 11.
#include "sortie/TKVantor.h"

void TKVantor::renderF16CockpitPanels() {}

void TKVantor::renderF22CockpitPanels() {}
