#include "actors/DearAiScript.h"

#include "level/assaultLevelPlayerScript.h"
#include "level/sniperLevelScript.h"

// The deer's behaviour is all in the template; this unit instantiates it for both modes where the
// controllers' types are complete.
template class DeerBehaviour<sniperLevelScript>;
template class DeerBehaviour<assaultLevelPlayerScript>;
