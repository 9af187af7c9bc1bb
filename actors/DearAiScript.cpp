#include "actors/DearAiScript.h"

#include "level/sniperLevelScript.h"

// The sniper deer's behaviour is all in the template; this unit instantiates it where the
// controller's type is complete.
template class DeerBehaviour<sniperLevelScript>;
