/* Multiplayer setup (not built yet: only the player configurations exist). */
#include "bootsvc.h"
#include "standin.h"

mpplayerconfig g_PlayerConfigsArray[MAX_MPPLAYERCONFIGS];
