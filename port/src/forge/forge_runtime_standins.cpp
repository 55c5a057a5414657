/*
 * Least forms of play mode's calls that the editor core makes (play mode is
 * not built yet): nothing runs, nothing is live, nothing is spawned.
 */
#include "forgecore.h"
#include "standin.h"

extern "C" {

void forgeRuntimeTick(void)
{
	STANDIN();
}

struct prop *forgeRuntimeFindPropByUid(u32 uid)
{
	STANDIN();
	(void)uid;
	return nullptr;
}

struct doorobj *forgeRuntimeFindDoorByUid(u32 uid)
{
	STANDIN();
	(void)uid;
	return nullptr;
}

void forgeRuntimeSpawnBotAt(u32 forge_uid)
{
	STANDIN();
	(void)forge_uid;
}

void forgeGametypeTriggerWave(s32 wave_index)
{
	STANDIN();
	(void)wave_index;
}

} // extern "C"
