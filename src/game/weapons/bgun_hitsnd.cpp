/*
 * Impact sounds of shots, blades, fists and projectiles. A hit plays up to
 * two sounds: one for the kind of hit (flesh, shield, ricochet, blade,
 * laser) and one for the material of the texture at the hit point, its
 * sound surface type (the low nibble of the texture entry) indexing
 * g_SurfaceTypes. Each takes one of eight handles; a full pool drops the
 * sound, so a burst of hits in one frame sounds no more than eight times.
 *
 * Both random numbers of a prop or background hit are drawn before any
 * test, so the generator advances the same way whether a sound plays.
 */
#include "game/bgun_shot.h"

#include "bootsvc.h"
#include "game/chr.h"
#include "game/prop.h"
#include "game/propshot.h"
#include "game/propsnd.h"
#include "game/tex.h"
#include "lib/rng.h"
#include "lib/snd.h"
#include "lib/vars.h"

namespace {

constexpr s32 HIT_NUMTEXTURES = 3502;
constexpr s32 TEXTURE_SHIELD = 10000;

constexpr s16 SFX_CLOAK_ON = 91;
constexpr s16 SFX_CLOAK_OFF = 92;
constexpr s16 SFX_SHIELD_DAMAGE = 100;
constexpr s16 SFX_05F6 = 1526;
constexpr s16 SFX_HIT_CHR = (s16)32886;
constexpr s16 SFX_HIT_GLASS = (s16)32887;
constexpr s16 SFX_HIT_METAL_8079 = (s16)32889;
constexpr s16 SFX_80AA = (s16)32938;

const s16 s_PropBulletSounds[20] = {27, 28, 29, 30, 27, 28, 29, 30, 27, 28, 29, 30, 35, 36, 37, 38, 39, 40, 41, 42};
const s16 s_BgBulletSounds[36] = {19, 20, 21, 22, 23, 24, 25, 26, 23, 24, 25, 26, 23, 24, 25, 26, 31, 32, 32, 33, 31,
	32, 32, 33, 31, 32, 32, 33, 35, 36, 37, 38, 39, 40, 41, 42};
const s16 s_BlowSounds[3] = {47, 48, 49};

bool s_isStickOn(s32 weaponnum)
{
	return weaponnum == WEAPON_TIMEDMINE || weaponnum == WEAPON_PROXIMITYMINE || weaponnum == WEAPON_REMOTEMINE ||
		weaponnum == WEAPON_ECMMINE || weaponnum == WEAPON_COMMSRIDER || weaponnum == WEAPON_TRACERBUG ||
		weaponnum == WEAPON_TARGETAMPLIFIER;
}

bool s_isBlade(s32 weaponnum)
{
	return weaponnum == WEAPON_COMBATKNIFE || weaponnum == WEAPON_BOLT;
}

bool s_inTable(s32 texturenum)
{
	return texturenum >= 0 && texturenum <= HIT_NUMTEXTURES && g_Textures && texturenum < g_TexNumTextures;
}

/* The material record of a texture number; null outside the table or for an index without one. */
const surfacetype *s_surface(s32 texturenum)
{
	if (!s_inTable(texturenum)) {
		return nullptr;
	}
	const u32 type = g_Textures[texturenum].soundsurfacetype;
	return type < SURFACETYPE_COUNT ? g_SurfaceTypes[type] : nullptr;
}

bool s_hasSounds(const surfacetype *s)
{
	return s && s->sounds && s->numsounds > 0;
}

void s_playAtProp(sndstate **handle, s16 sound, prop *prop)
{
	s32 vol = 0, pan = 0;
	psGetTheoreticalVolPan(&prop->pos, prop->rooms, sound, &vol, &pan);
	if (vol != 0 && sndStart(0, sound, handle, -1, -1, -1.0f, -1, -1)) {
		sndAdjust(handle, 0, vol, pan, sound, 1.0f, 1, -1, 1);
	}
}

void s_playAtPoint(sndstate **handle, s16 sound, coord *pos, RoomNum *rooms)
{
	if (sndStart(0, sound, handle, -1, -1, -1.0f, -1, -1)) {
		psApplyVolPan(handle, pos, 400, 2500, 3000, rooms, sound, 32767, nullptr);
	}
}

/* The material's sound at a point, into a fresh handle. */
void s_playSurface(s32 texturenum, u32 r2, coord *pos, RoomNum *rooms)
{
	const surfacetype *s = s_surface(texturenum);
	if (!s) {
		return;
	}
	sndstate **handle = bgunAllocateAudioHandle();
	if (!handle || !s_hasSounds(s)) {
		return;
	}
	const u16 sound = s->sounds[r2 % (u32)s->numsounds];
	if (sound != 0xffff) {
		s_playAtPoint(handle, (s16)sound, pos, rooms);
	}
}

/* The Laser's hiss: silent with either low bit of the shot state on the secondary, else half the time. */
bool s_laserSounds(const gset *gset)
{
	if (gset->weaponfunc == 1) {
		if (gset->unk063a & 3) {
			return false;
		}
		if ((rngRandom() & 1) == 0) {
			return false;
		}
	}
	return true;
}

/*
 * The common start: nothing without frame time or on a silent material. A
 * texture number with no entry in the table has no material at all, which
 * is not a silent one: the kind of hit still sounds. The world's own hit
 * test names no texture (-1), and every shot at a wall would be mute.
 */
bool s_mayPlay(s32 texturenum)
{
	if (g_Vars.lvupdate240 <= 0) {
		return false;
	}
	return !s_inTable(texturenum) || s_hasSounds(s_surface(texturenum));
}

} // namespace

extern "C" {

sndstate *g_BgunAudioHandles[8];

sndstate **bgunAllocateAudioHandle(void)
{
	for (sndstate *&h : g_BgunAudioHandles) {
		if (!h) {
			return &h;
		}
	}
	return nullptr;
}

void bgunPlayPropHitSound(gset *gset, prop *prop, s32 texturenum)
{
	const u32 r1 = rngRandom();
	const u32 r2 = rngRandom();
	if (!gset || !prop || !s_mayPlay(texturenum)) {
		return;
	}
	const s32 weaponnum = gset->weaponnum;
	if (s_isStickOn(weaponnum)) {
		psCreate(nullptr, prop, SFX_80AA, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
		return;
	}
	bool surface = true;
	if (sndstate **handle = bgunAllocateAudioHandle()) {
		s32 sound = 0; // sound numbers are nonzero
		if (prop->type == PROPTYPE_CHR || prop->type == PROPTYPE_PLAYER) {
			const bool blow = weaponnum == WEAPON_UNARMED ||
				(gset->weaponfunc == 1 &&
					((weaponnum >= WEAPON_RADUVU2 && weaponnum <= WEAPON_RADUVU2_SCOPE) ||
						weaponnum == WEAPON_RO357MAGNUM || weaponnum == WEAPON_RO357LX));
			if (prop->chr && chrGetShield(prop->chr) > 0.0f) {
				sound = SFX_SHIELD_DAMAGE;
			} else if (s_isBlade(weaponnum)) {
				sound = SFX_05F6;
				surface = false;
			} else if (blow) {
				sound = s_BlowSounds[r1 % 3];
			} else {
				sound = SFX_HIT_CHR;
			}
		} else if (texturenum == TEXTURE_SHIELD) {
			sound = SFX_SHIELD_DAMAGE;
		} else if (weaponnum == WEAPON_LASER) {
			surface = false;
			if (s_laserSounds(gset)) {
				sound = (rngRandom() & 1) ? SFX_CLOAK_OFF : SFX_CLOAK_ON;
			}
		} else if (s_isBlade(weaponnum)) {
			sound = SFX_HIT_METAL_8079;
			surface = false;
		} else {
			sound = s_PropBulletSounds[r1 % 20];
		}
		if (sound != 0) {
			s_playAtProp(handle, (s16)sound, prop);
		}
	}
	if (surface) {
		s_playSurface(texturenum, r2, &prop->pos, prop->rooms);
	}
}

void bgunPlayBgHitSound(gset *gset, coord *pos, s32 texturenum, RoomNum *rooms)
{
	const u32 r1 = rngRandom();
	const u32 r2 = rngRandom();
	if (!gset || !pos || !s_mayPlay(texturenum)) {
		return;
	}
	const s32 weaponnum = gset->weaponnum;
	bool surface = true;
	if (sndstate **handle = bgunAllocateAudioHandle()) {
		s32 sound = 0; // sound numbers are nonzero
		if (weaponnum == WEAPON_LASER) {
			surface = false;
			if (s_laserSounds(gset)) {
				sound = (r1 & 1) == 0 ? SFX_CLOAK_ON : SFX_CLOAK_OFF;
			}
		} else if (s_isBlade(weaponnum)) {
			sound = SFX_HIT_METAL_8079;
			surface = false;
		} else if (s_isStickOn(weaponnum)) {
			sound = SFX_80AA;
			surface = false;
		} else {
			sound = s_BgBulletSounds[r1 % 36];
		}
		if (sound != 0) {
			s_playAtPoint(handle, (s16)sound, pos, rooms);
		}
	}
	if (surface) {
		s_playSurface(texturenum, r2, pos, rooms);
	}
}

void bgunPlayGlassHitSound(coord *pos, RoomNum *rooms, s32 texturenum)
{
	(void)texturenum;
	if (g_Vars.lvupdate240 <= 0 || !pos) {
		return;
	}
	if (sndstate **handle = bgunAllocateAudioHandle()) {
		s_playAtPoint(handle, SFX_HIT_GLASS, pos, rooms);
	}
}

} // extern "C"
