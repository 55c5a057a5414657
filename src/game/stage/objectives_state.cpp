/*
 * The objectives' stored statuses, on their own so that code reading the
 * statuses a server announced (the end screens) links without the
 * evaluation.
 */
#include "game/objectives.h"

extern "C" {

u32 g_ObjectiveStatuses[10];

} // extern "C"
