/*
 * Mod utility contract: for every kind of typed asset archive a modder works
 * with, the archive extension and root descriptor, the modding-hub tool that
 * handles it, its noun in tool commands and the mod-utility operations the
 * system supports for it. The modding hub lists this table and asks it which
 * operations to offer. Tool archives (".qvtool") are listed here but have no
 * family rule: the archive policy does not treat them as typed archives.
 */
#include "asset_archive_policy.h"

#include <string.h>

// Holds a fixed table that ties each typed archive kind to its extension, descriptor, hub tool,
// command noun and a bit mask of permitted operations. Callers fetch a row by index, type or
// extension, then test its mask with assetModUtilitySupports. The functions that return a row hand
// out pointers into the constant table, so these stay readable for the whole run and nobody frees
// them. A failed lookup gives null, which assetModUtilitySupports accepts and answers with 0.
#define OPS_ALL_TEN 1023u                               /* everything but secure-tool */
// 1023 sets bits 0 to 9, and clearing the preview bit leaves the other nine operations set.
#define OPS_NO_PREVIEW (OPS_ALL_TEN & ~(u32)ASSET_MOD_UTIL_PREVIEW)
#define OPS_TOOL ((u32)ASSET_MOD_UTIL_VALIDATE | ASSET_MOD_UTIL_PACKAGE | ASSET_MOD_UTIL_SECURE_TOOL)

// Row order matters where a type has several rows: ASSET_AUDIO appears as sfx, voice and song, and
// a lookup by type stops at the first. The name and the command noun are separate columns because
// they can differ, as with bot_profile and bot-profile.
static const asset_mod_utility_contract s_Contracts[] = {
	{ ASSET_WEAPON, "weapon", ".qvweapon", "weapon.ini", "Weapons", "weapon", OPS_ALL_TEN },
	{ ASSET_PROJECTILE, "projectile", ".qvprojectile", "projectile.ini", "Projectiles", "projectile", OPS_NO_PREVIEW },
	{ ASSET_ENTITY, "entity", ".qventity", "entity.ini", "Entities", "entity", OPS_NO_PREVIEW },
	{ ASSET_CHARACTER, "character", ".qvcharacter", "character.ini", "Characters", "character", OPS_ALL_TEN },
	{ ASSET_HEAD, "head", ".qvhead", "head.ini", "Characters", "head", OPS_ALL_TEN },
	{ ASSET_BODY, "body", ".qvbody", "body.ini", "Characters", "body", OPS_ALL_TEN },
	{ ASSET_ARENA, "arena", ".qvarena", "arena.ini", "Scenarios", "arena", OPS_ALL_TEN },
	{ ASSET_SCENARIO, "scenario", ".qvscenario", "scenario.ini", "Scenarios", "scenario", OPS_ALL_TEN },
	{ ASSET_MISSION, "mission", ".qvmission", "mission.ini", "Scenarios", "mission", OPS_NO_PREVIEW },
	{ ASSET_MODEL, "mesh", ".qvmesh", "mesh.ini", "Geometry", "mesh", OPS_ALL_TEN },
	{ ASSET_ANIMATION, "animation", ".qvanim", "animation.ini", "Animation", "animation", OPS_ALL_TEN },
	{ ASSET_TEXTURE, "texture", ".qvtexture", "texture.ini", "Materials", "texture", OPS_ALL_TEN },
	{ ASSET_MATERIAL, "material", ".qvmaterial", "material.ini", "Materials", "material", OPS_ALL_TEN },
	{ ASSET_SKIN, "skin", ".qvskin", "skin.ini", "Skin Editor", "skin", OPS_ALL_TEN },
	{ ASSET_EFFECT, "effect", ".qveffect", "effect.ini", "Effects", "effect", OPS_ALL_TEN },
	{ ASSET_PROP, "prop", ".qvprop", "prop.ini", "Props", "prop", OPS_ALL_TEN },
	{ ASSET_VEHICLE, "vehicle", ".qvvehicle", "vehicle.ini", "Props", "vehicle", OPS_ALL_TEN },
	{ ASSET_AUDIO, "sfx", ".qvsfx", "sound.ini", "Audio Mods", "sfx", OPS_ALL_TEN },
	{ ASSET_AUDIO, "voice", ".qvvoice", "voice.ini", "Audio Mods", "voice", OPS_ALL_TEN },
	{ ASSET_AUDIO, "song", ".qvsong", "music.ini", "Audio Mods", "song", OPS_ALL_TEN },
	{ ASSET_UI, "ui", ".qvui", "ui.ini", "UI", "ui", OPS_ALL_TEN },
	{ ASSET_FONT, "font", ".qvfont", "font.ini", "Font Mod", "font", OPS_ALL_TEN },
	{ ASSET_LANG, "language", ".qvlang", "lang.ini", "Language", "language", OPS_NO_PREVIEW },
	{ ASSET_GAMEMODE, "gamemode", ".qvgamemode", "gamemode.ini", "Rules", "gamemode", OPS_NO_PREVIEW },
	{ ASSET_BOT_PROFILE, "bot_profile", ".qvbotprofile", "botprofile.ini", "Rules", "bot-profile", OPS_NO_PREVIEW },
	{ ASSET_HUD, "hud", ".qvhud", "hud.ini", "UI", "hud", OPS_ALL_TEN },
	{ ASSET_THEME, "theme", ".qvtheme", "theme.ini", "Menu Style", "theme", OPS_ALL_TEN },
	{ ASSET_TOOL, "tool", ".qvtool", "tool.ini", "Tools", "tool", OPS_TOOL },
};

#define CONTRACT_COUNT ((u32)(sizeof(s_Contracts) / sizeof(s_Contracts[0])))
// Adding or removing a row stops the build until this number is changed too.
static_assert(sizeof(s_Contracts) / sizeof(s_Contracts[0]) == 28, "one row per archive kind a modder handles");

u32 assetModUtilityContractCount(void)
{
	return CONTRACT_COUNT;
}

// Valid indexes run from 0 to 27; 28 or more gives null. A caller can walk the table with
// assetModUtilityContractCount as its bound.
const asset_mod_utility_contract *assetModUtilityContractAt(u32 index)
{
	return index < CONTRACT_COUNT ? &s_Contracts[index] : nullptr;
}

// Returns the first row of the type, so ASSET_AUDIO yields the sfx row. Voice and song rows have
// to be reached by extension or index.
const asset_mod_utility_contract *assetModUtilityContractForType(asset_type_e type)
{
	for (const asset_mod_utility_contract &c : s_Contracts) {
		if (c.type == type) {
			return &c;
		}
	}
	return nullptr;
}

// Folds A to Z only and leaves other bytes alone, so the result does not depend on the locale.
static char s_lower(char c)
{
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// The extension must include its leading dot and match a whole row entry, with letter case
// ignored.
const asset_mod_utility_contract *assetModUtilityContractForExtension(const char *extension)
{
	if (!extension) {
		return nullptr;
	}
	for (const asset_mod_utility_contract &c : s_Contracts) {
		size_t i = 0;
		// A shorter input stops the loop at its own terminator, so nothing past either string is
		// read.
		while (c.extension[i] && s_lower(c.extension[i]) == s_lower(extension[i])) {
			i++;
		}
		// Both strings must end together. For ".QVWEAPONS" the weapon row ends at index 9 while
		// the input still has an S, so it does not match.
		if (c.extension[i] == '\0' && extension[i] == '\0') {
			return &c;
		}
	}
	return nullptr;
}

// Every requested bit must be in the row. Asking the mission row for validate and preview together
// gives 0, since its mask lacks preview; an empty request on a non-null row gives 1.
s32 assetModUtilitySupports(const asset_mod_utility_contract *contract, u32 ops)
{
	return contract && (contract->ops & ops) == ops ? 1 : 0;
}

const char *assetModUtilityOperationName(u32 op)
{
	static const char *const names[] = {
		"create", "import", "clone", "edit", "validate", "package", "preview", "hot-enable",
		"embed-dependencies", "template", "secure-tool",
	};
	// The position in the names array is the bit number, so the array order has to follow the
	// operation bits. An op of 1024 is bit 10 and gives "secure-tool"; 0 or a combined mask such
	// as 3 equals no single bit and gives "unknown".
	for (u32 bit = 0; bit < sizeof(names) / sizeof(names[0]); bit++) {
		if (op == (1u << bit)) {
			return names[bit];
		}
	}
	return "unknown";
}
