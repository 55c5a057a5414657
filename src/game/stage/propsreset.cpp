/*
 * The per-stage object pools and props state, reset before a stage's props
 * are created.
 *
 * Every pool comes from the stage memory pool and is released with it. A
 * pool of capacity 0 (the stages without a setup: 0x5a to 0x5c) is not
 * allocated and its global stays null; a pool the stage pool cannot hold
 * stays absent as well, with a warning and capacity 0, so that nothing is
 * ever written into a missing block.
 */
#include "game/setup.h"

#include <string.h>

#include "game/setupsvc.h"
#include "game/tvlists.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "system.h"

weaponobj *g_WeaponSlots;
s32 g_MaxWeaponSlots;
s32 g_NextWeaponSlot;
hatobj *g_HatSlots;
s32 g_MaxHatSlots;
s32 g_NextHatSlot;
ammocrateobj *g_AmmoCrates;
s32 g_MaxAmmoCrates;
defaultobj *g_DebrisSlots;
s32 g_MaxDebrisSlots;
projectile *g_Projectiles;
s32 g_MaxProjectiles;
embedment *g_Embedments;
s32 g_MaxEmbedments;
autogunobj *g_ThrownLaptops;
beam *g_ThrownLaptopBeams;
s32 g_MaxThrownLaptops;

prop *g_Lifts[10];
prop *g_Proxies[120];
prop *g_InteractProp;
prop *g_EmbedProp;
s32 g_EmbedHitPart = -1;
s32 g_AlarmTimer;
struct sndstate *g_AlarmAudioHandle;
f32 g_AlarmSpeakerWeight = 64;
f32 g_AlarmSpeakerDirection = 1; // kept from stage to stage
f32 g_GasReleaseTimer240;
f32 g_GasReleaseTimerMax240; // the last release's length, kept from stage to stage
s32 g_GasEnableDamage;
s32 g_GasReleasing;
struct sndstate *g_GasAudioHandle;
f32 g_GasSoundTimer240;
s32 g_GasLastCough60;
coord g_GasPos;
u32 g_CountdownTimerOff = 1;
f32 g_CountdownTimerValue60;
s32 g_CountdownTimerRunning;
s32 g_PlayersOwnerCleanupPending;
s32 g_PlayersDetonatingMines;
s32 g_PlayersDetonatingWeaponnum[8];
s32 g_TintedGlassEnabled;
f32 g_CctvWaitScale = 1, g_CctvDamageRxScale = 1, g_AutogunAccuracyScale = 1, g_AutogunDamageTxScale = 1,
	g_AutogunDamageRxScale = 1, g_AmmoQuantityScale = 1;

linkliftdoorobj *g_LiftDoors;
padlockeddoorobj *g_PadlockedDoors;
safeitemobj *g_SafeItems;
linksceneryobj *g_LinkedScenery;
/* Links made this stage: walks of the lists stop after as many steps. */
s32 g_NumPadlockedDoors, g_NumSafeItems, g_NumLinkedScenery;

/* The screen templates copied at every stage reset: the monitors' default scrolling list and the weapon
 * screen's list, full size, centred, full colour, texture 0 and no pause running. */
static tvscreen s_screenTemplate(u32 *cmdlist)
{
	tvscreen t{};
	t.cmdlist = cmdlist;
	t.pause60 = -1;
	t.tconfignum = 0;
	t.xscale = t.xscaleold = t.xscalenew = 1;
	t.yscale = t.yscaleold = t.yscalenew = 1;
	t.xmid = t.xmidold = t.xmidnew = 0.5f;
	t.ymid = t.ymidold = t.ymidnew = 0.5f;
	t.red = t.redold = t.rednew = 0xff;
	t.green = t.greenold = t.greennew = 0xff;
	t.blue = t.blueold = t.bluenew = 0xff;
	t.alpha = t.alphaold = t.alphanew = 0xff;
	t.colfrac = 1;
	return t;
}

tvscreen var8009ce98, var8009cf10, var8009cf88;

namespace {

u32 s_align16(u32 n)
{
	return (n + 15) & ~15u;
}

/* A cleared block of count records from the stage pool; null (capacity 0) for none or when the pool is out. */
template <typename T>
T *s_pool(const char *name, s32 *capacity, u32 recordsize)
{
	if (*capacity <= 0) {
		*capacity = 0;
		return nullptr;
	}
	// Rounded to 16: the stage pool hands out blocks back to back.
	const u32 bytes = s_align16(recordsize * (u32)*capacity);
	void *block = mempAlloc(bytes, MEMPOOL_STAGE);
	if (!block) {
		sysLogPrintf(LOG_WARNING, "PROPS: stage pool cannot hold %d %s (%u bytes) -- pool left empty", *capacity, name,
				bytes);
		*capacity = 0;
		return nullptr;
	}
	memset(block, 0, bytes);
	return (T *)block;
}

} // namespace

extern "C" {

void setupResetProxyMines(void)
{
	for (prop *&proxy : g_Proxies) {
		proxy = nullptr;
	}
}

void setupReset0f00cc8c(void)
{
	g_AlarmTimer = 0;
	g_AlarmAudioHandle = nullptr;
	g_AlarmSpeakerWeight = 64;
	g_GasReleaseTimer240 = 0;
	g_GasReleasing = 0;
	g_GasAudioHandle = nullptr;
	g_GasSoundTimer240 = 0;
	g_GasLastCough60 = 0;
	g_GasPos = {};
	g_CountdownTimerOff = 1;
	g_PlayersOwnerCleanupPending = 0;
	g_PlayersDetonatingMines = 0;
	g_CountdownTimerValue60 = 0;
	g_CountdownTimerRunning = 0;
	for (s32 &w : g_PlayersDetonatingWeaponnum) {
		w = -1;
	}
	g_TintedGlassEnabled = 0;
}

void propsReset(void)
{
	const bool nosetup = g_Vars.stagenum >= 0x5a && g_Vars.stagenum <= 0x5c;
	s32 players = 0;
	for (player *p : g_Vars.players) {
		players += p ? 1 : 0;
	}

	g_InteractProp = nullptr;
	for (prop *&lift : g_Lifts) {
		lift = nullptr;
	}
	setupResetProxyMines();
	setupReset0f00cc8c();

	g_MaxWeaponSlots = nosetup ? 0 : 100;
	g_WeaponSlots = s_pool<weaponobj>("weapon slots", &g_MaxWeaponSlots, sizeof(weaponobj));
	g_NextWeaponSlot = 0;
	g_MaxHatSlots = nosetup ? 0 : 20;
	g_HatSlots = s_pool<hatobj>("hat slots", &g_MaxHatSlots, sizeof(hatobj));
	g_NextHatSlot = 0;
	g_MaxAmmoCrates = nosetup ? 0 : 40;
	g_AmmoCrates = s_pool<ammocrateobj>("ammo crates", &g_MaxAmmoCrates, sizeof(ammocrateobj));
	g_MaxDebrisSlots = nosetup ? 0 : 30;
	g_DebrisSlots = s_pool<defaultobj>("debris slots", &g_MaxDebrisSlots, sizeof(defaultobj));
	g_MaxProjectiles = nosetup ? 0 : 200;
	g_Projectiles = s_pool<projectile>("projectiles", &g_MaxProjectiles, sizeof(projectile));
	for (s32 i = 0; i < g_MaxProjectiles; i++) {
		g_Projectiles[i].flags = 0x80000000;
	}
	g_MaxEmbedments = nosetup ? 0 : 160;
	g_Embedments = s_pool<embedment>("embedments", &g_MaxEmbedments, sizeof(embedment));
	for (s32 i = 0; i < g_MaxEmbedments; i++) {
		g_Embedments[i].flags = 1;
	}

	g_MaxThrownLaptops = g_Vars.normmplayerisrunning ? 12 : players;
	g_ThrownLaptops = s_pool<autogunobj>("thrown laptops", &g_MaxThrownLaptops, sizeof(autogunobj));
	s32 beams = g_MaxThrownLaptops;
	g_ThrownLaptopBeams = s_pool<beam>("thrown laptop beams", &beams, sizeof(beam));
	if (!g_ThrownLaptopBeams) {
		// Laptops without their beams cannot fire; the pool goes with them.
		g_ThrownLaptops = nullptr;
		g_MaxThrownLaptops = 0;
	}

	g_EmbedProp = nullptr;
	g_EmbedHitPart = -1;
	g_BlockedPaths = nullptr;
	g_LinkedScenery = nullptr;
	g_SafeItems = nullptr;
	g_PadlockedDoors = nullptr;
	g_NumPadlockedDoors = g_NumSafeItems = g_NumLinkedScenery = 0;
	g_LiftDoors = nullptr;
	g_CctvWaitScale = 1;
	g_CctvDamageRxScale = 1;
	g_AutogunAccuracyScale = 1;
	g_AutogunDamageTxScale = 1;
	g_AutogunDamageRxScale = 1;
	g_AmmoQuantityScale = 1;
	var8009ce98 = s_screenTemplate(g_TvCmdlist00);
	var8009cf10 = var8009ce98;
	var8009cf88 = s_screenTemplate(var8006aae4);
	thrownLaptopLatchResetAll();
}

} // extern "C"
