/*
 * Stand-ins for what the prop walks call of subsystems not built yet: the
 * object and alarm ticks and drawing, the characters' and players' beams,
 * bodies and geometry, simulants and the network's sync-id map. Each is
 * weak, returns 0, null, its display list unchanged or TICKOP_NONE and
 * changes nothing; the real one replaces it wherever it is linked.
 *
 * The smoke, spark and prop-sound forms here are not stand-ins: the effects
 * library (qv_effects) holds the real ones, and these null forms serve the
 * programs and tests that link the engine without it.
 */
#include "game/prop.h"

#include "game/chr.h"
#include "game/player_tick.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/smoke.h"
#include "game/sparks.h"
#include "game/chraction.h"
#include "prop_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* The server's next sync id, where networking is not linked. */
QV_WEAK u32 g_NetNextSyncId = 1;
/* The auto-aim scale the stage loop owns, where it is not linked. */
QV_WEAK f32 g_AutoAimScale = 1.0f;

QV_WEAK s32 objTick(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
	return TICKOP_NONE;
}

QV_WEAK s32 objTickPlayer(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
	return TICKOP_NONE;
}

QV_WEAK Gfx *objRender(prop *prop, Gfx *gdl, s32 xlupass)
{
	LINK_FALLBACK();
	(void)prop;
	(void)xlupass;
	return gdl;
}

QV_WEAK void objGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin)
{
	LINK_FALLBACK();
	(void)prop;
	*radius = 0;
	*ymax = 0;
	*ymin = 0;
}

QV_WEAK s32 objUpdateGeometry(prop *prop, u8 **start, u8 **end)
{
	LINK_FALLBACK();
	(void)prop;
	*start = NULL;
	*end = NULL;
	return 0;
}

QV_WEAK void objFreeEmbedmentOrProjectile(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
}

QV_WEAK void psTick(void)
{
}

QV_WEAK s32 psGetRandomSparkSound(void)
{
	return 0;
}

QV_WEAK void sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum)
{
	(void)room;
	(void)prop;
	(void)pos;
	(void)dir;
	(void)normal;
	(void)typenum;
}

QV_WEAK s32 smokeTick(prop *prop)
{
	(void)prop;
	return TICKOP_NONE;
}

QV_WEAK s32 smokeTickPlayer(prop *prop)
{
	(void)prop;
	return TICKOP_NONE;
}

QV_WEAK Gfx *smokeRender(prop *prop, Gfx *gdl, s32 xlupass)
{
	(void)prop;
	(void)xlupass;
	return gdl;
}

QV_WEAK s32 smokeCreateAtPadEffect(struct padeffectobj *effect, coord *pos, RoomNum *rooms, s16 type)
{
	(void)effect;
	(void)pos;
	(void)rooms;
	(void)type;
	return 0;
}

QV_WEAK void smokesInit(void)
{
}

/* Programs without the character library have no beams or simulants to tick. */
QV_WEAK s32 chrTickBeams(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
	return TICKOP_NONE;
}

/* The character library's shield hits; programs without it have none to age. */
QV_WEAK void shieldhitsTick(void)
{
	LINK_FALLBACK();
}

QV_WEAK s32 botTick(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
	return TICKOP_NONE;
}

QV_WEAK s32 playerTickBeams(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
	return TICKOP_NONE;
}

QV_WEAK s32 playerTickThirdPerson(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
	return TICKOP_NONE;
}

QV_WEAK Gfx *playerRender(prop *prop, Gfx *gdl, s32 xlupass)
{
	LINK_FALLBACK();
	(void)prop;
	(void)xlupass;
	return gdl;
}

QV_WEAK void playerGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin)
{
	LINK_FALLBACK();
	(void)prop;
	*radius = 0;
	*ymax = 0;
	*ymin = 0;
}

QV_WEAK s32 playerUpdateGeometry(prop *prop, u8 **start, u8 **end)
{
	LINK_FALLBACK();
	(void)prop;
	*start = NULL;
	*end = NULL;
	return 0;
}



QV_WEAK void objDetach(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
}

QV_WEAK void projectilesUnrefOwner(prop *owner)
{
	LINK_FALLBACK();
	(void)owner;
}

QV_WEAK s32 psCreate(struct audiochannel *channel, prop *prop, s32 soundnum, s32 padnum, s32 vol, u32 flags, u32 flags2,
	s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3)
{
	(void)channel, (void)prop, (void)soundnum, (void)padnum, (void)vol, (void)flags, (void)flags2, (void)type;
	(void)pos, (void)pitch, (void)rooms, (void)room, (void)dist1, (void)dist2, (void)dist3;
	return -1;
}

QV_WEAK prop *objFindByPadNum(s32 padnum)
{
	LINK_FALLBACK();
	(void)padnum;
	return NULL;
}

QV_WEAK prop *objFindByPos(coord *pos, RoomNum *rooms)
{
	LINK_FALLBACK();
	(void)pos;
	(void)rooms;
	return NULL;
}

QV_WEAK s32 propCanRegen(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
	return 0;
}

QV_WEAK void objDamage(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	LINK_FALLBACK();
	(void)obj, (void)damage, (void)pos, (void)weaponnum, (void)playernum;
}

QV_WEAK void objTakeGunfire(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	LINK_FALLBACK();
	(void)obj, (void)damage, (void)pos, (void)weaponnum, (void)playernum;
}

QV_WEAK s32 objGetShotsTaken(defaultobj *obj)
{
	LINK_FALLBACK();
	(void)obj;
	return 0;
}

QV_WEAK s32 objGetDestroyedLevel(defaultobj *obj)
{
	LINK_FALLBACK();
	(void)obj;
	return 0;
}

QV_WEAK s32 objIsMortal(defaultobj *obj)
{
	LINK_FALLBACK();
	(void)obj;
	return 0;
}

QV_WEAK s32 objIsOfCdType(prop *prop, u32 types)
{
	LINK_FALLBACK();
	(void)prop, (void)types;
	return 0;
}

QV_WEAK void objSetPerimEnabled(prop *prop, s32 enable)
{
	LINK_FALLBACK();
	prop->standinperimoff = enable ? 0 : 1;
}

/* Executables without the character or player library: propSetPerimEnabled has already set the prop's flag. */
QV_WEAK void chrSetPerimEnabled(chrdata *chr, s32 enable)
{
	LINK_FALLBACK();
	(void)chr, (void)enable;
}

QV_WEAK void playerSetPerimEnabled(prop *prop, s32 enable)
{
	LINK_FALLBACK();
	(void)prop, (void)enable;
}

// [SECTION] null forms for executables without the character library

QV_WEAK s32 var8009cdac;
QV_WEAK s32 var8009cdb0;

QV_WEAK s32 chrTick(prop *prop)
{
	(void)prop;
	return TICKOP_NONE;
}

QV_WEAK void chraTickBg(void)
{
}

QV_WEAK void chrGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin)
{
	(void)prop;
	*radius = 0;
	*ymax = 0;
	*ymin = 0;
}

QV_WEAK s32 chrUpdateGeometry(prop *prop, u8 **start, u8 **end)
{
	(void)prop;
	*start = NULL;
	*end = NULL;
	return 0;
}

// [SECTION] null forms for executables without the machines library

QV_WEAK void alarmTick(void)
{
}

QV_WEAK void alarmDeactivate(void)
{
}

QV_WEAK void gasStopAudio(void)
{
}

} // extern "C"
