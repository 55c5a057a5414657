/*
 * Weak null forms of the graph runtime entry points the catalog calls
 * (activation, unload, the weapon walker), so executables that link the
 * core library without qv_weapongraph_runtime still link. They register
 * nothing and say so; the program links the real runtime.
 */
#include <stdio.h>

#include "weapon_graph_registry.h"

// Functions that return a status fail through s_noRuntime with -1 and a fixed message, and the
// void ones do nothing, so a caller sees registration fail while its clean-up calls pass quietly.
// The linker prefers an ordinary definition over a weak one, so these signatures have to stay in
// step with the header.
#define QV_WEAK __attribute__((weak))

static s32 s_noRuntime(char *err, s32 errSize)
{
	// A null buffer is allowed. The size test also keeps a negative errSize from becoming a huge
	// size_t; a short buffer gets a cut but terminated message.
	if (err && errSize > 0) {
		snprintf(err, (size_t)errSize, "graph runtime not available");
	}
	return -1;
}

QV_WEAK s32 weaponGraphRuntimeRegisterWeaponArchive(s32 weaponnum, const char *archive_path, char *err, s32 err_cap)
{
	(void)weaponnum, (void)archive_path;
	return s_noRuntime(err, err_cap);
}

// With no error buffer or result, the missing runtime shows only when a registration call returns
// -1.
QV_WEAK void weaponGraphRuntimeCompileWeaponArchiveAhead(const char *archive_path)
{
	(void)archive_path;
}

QV_WEAK void weaponGraphRuntimeDropCompiledAhead(void)
{
}

// Reads none of its inputs, so the JSON pointers and sizes may hold anything.
QV_WEAK s32 weaponGraphRuntimeRegisterWeaponSourceJson(s32 weaponnum, const char *asset_id, const char *primary_json,
	u32 primary_size, const char *secondary_json, u32 secondary_size, const char *shared_json, u32 shared_size,
	const char *settings_json, u32 settings_size, const char *variables_json, u32 variables_size,
	const char *presentation_json, u32 presentation_size, char *err, s32 err_cap)
{
	(void)weaponnum, (void)asset_id, (void)primary_json, (void)primary_size, (void)secondary_json;
	(void)secondary_size, (void)shared_json, (void)shared_size, (void)settings_json, (void)settings_size;
	(void)variables_json, (void)variables_size, (void)presentation_json, (void)presentation_size;
	return s_noRuntime(err, err_cap);
}

QV_WEAK s32 weaponGraphRuntimeRegisterBehaviorGraphJson(s32 graph_type, const char *asset_id, const char *json,
	u32 json_size, char *err, s32 err_cap)
{
	(void)graph_type, (void)asset_id, (void)json, (void)json_size;
	return s_noRuntime(err, err_cap);
}

// Has nothing to undo, since the stubs above store no weapon.
QV_WEAK void weaponGraphRuntimeClearWeapon(s32 weaponnum)
{
	(void)weaponnum;
}

QV_WEAK void weaponGraphRuntimeClearAsset(const char *asset_id)
{
	(void)asset_id;
}

QV_WEAK s32 effectGraphRuntimeRegisterGraphJson(const char *asset_id, const char *json, u32 json_size, char *err,
	s32 err_cap)
{
	(void)asset_id, (void)json, (void)json_size;
	return s_noRuntime(err, err_cap);
}

QV_WEAK s32 effectGraphRuntimeRegisterArchive(const char *archive_path, char *err, s32 err_cap)
{
	(void)archive_path;
	return s_noRuntime(err, err_cap);
}

QV_WEAK void effectGraphRuntimeClearAsset(const char *asset_id)
{
	(void)asset_id;
}
