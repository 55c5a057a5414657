#ifndef QV_BOOTSVC_H
#define QV_BOOTSVC_H
/*
 * What the program entry and the boot catalog job call of subsystems and
 * modules that are not built yet. Each block names the file that holds the
 * least form of its services (marked STANDIN); whoever builds the real
 * module moves its block into the module's own public header and deletes
 * it here. The asset catalog, the mod manager, the smoke harness, the
 * on-screen console and the input context stack declare theirs in their
 * own headers already.
 */
#include "types.h"
#include "romdata.h"
#include "romextract.h"
#include "qvmain.h"
#include "autocampaign.h"
#include "qvsched.h"
#include "video.h"
#include "game/mplayer.h" /* mpchrconfig */
#include "game/savebuffer.h" /* fileguid */

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] ROM import: see romdata.h and romextract.h (library qv_romimport)

// [SECTION] GUI (port/rastrel/qvgui_backend.cpp, qvgui_bootoverlay.cpp, qvgui_theme.cpp)

void qvguiInit(void *windowHandle);
void qvguiShutdown(void);
void qvguiBootOverlayInit(void);
/* Draws one overlay frame, or sleeps about 16 ms when it cannot draw. */
void qvguiBootOverlayPump(void);
void qvguiBootOverlayShutdown(void);
s32 romExtractAllQvtheme(s32 forceRewrite);
void qvguiThemeReloadQvuiSourceTextures(void);

// [SECTION] stage lifecycle (src/game/stage/stagetable.cpp, src/game/stage/gamefile.cpp)

void stageTableInit(void);
struct gamefile;
extern struct gamefile g_GameFile;
void gamefileLoadDefaults(struct gamefile *file);

// [SECTION] characters, player options (src/game/chr/chr.cpp, src/game/player/options.cpp)

void chrTickStackInit(void);
void optionsSetMusicVolume(u16 volume);

// [SECTION] audio (port/src/audio/audio.cpp, src/lib/snd.cpp)

extern s32 g_SndDisabled;
s32 audioInit(void);
void sndSetSfxVolume(u16 volume);
struct sndstate;
struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
		s32 fxmix);

// [SECTION] front end and saves (port/src/saves/save.cpp, stats.cpp, achievements.cpp, prefs.cpp)

extern s32 g_FileAutoSelect;
extern s32 g_ValidTvpRomFound;
void saveMigrateInit(void);
void saveInit(void);
void statsInit(void);
void statsShutdown(void);
void achievementsInit(void);
void prefsAgentInit(void);

// [SECTION] multiplayer setup (src/game/mplayer/mplayer.cpp)

/* A human player's match configuration: the common head (name, look, team,
 * kill counts), controls, career counters and the last match's medals. */
typedef struct mpplayerconfig {
	mpchrconfig base;
	u8 controlmode;
	s8 contpad1; /* controller numbers of the player, read as signed */
	s8 contpad2;
	u16 options;
	struct fileguid fileguid; /* the player's save file */
	u32 kills, deaths, gamesplayed, gameswon, gameslost, time, distance, accuracy;
	u32 damagedealt, painreceived, headshots, ammoused, accuracymedals, headshotmedals, killmastermedals,
		survivormedals;
	u8 medals; /* last match: 1 kill master, 2 headshot, 4 accuracy, 8 survivor */
	u8 title;  /* 0..20 */
	u8 newtitle;
	u8 gunfuncs[6];
	u8 handicap; /* 128 neutral */
	void *client; /* the network client of a remote player */
} mpplayerconfig;
#define MAX_MPPLAYERCONFIGS 16
extern mpplayerconfig g_PlayerConfigsArray[MAX_MPPLAYERCONFIGS];

// [SECTION] networking and online services (port/src/net/net.cpp, port/src/online/updater.cpp,
// port/src/online/identity.cpp, port/src/online/social.cpp, port/src/online/discord.cpp)

extern s32 g_NetDedicated;
extern s32 g_NetHostLatch;
extern s32 g_NetJoinLatch;
extern s32 g_NetInit;
void netInit(void);
s32 netDisconnect(void);
void netConfigSanitizeLoadedAddresses(void);
/* Installs a staged, verified update (port/src/online/update_apply.cpp): 0
 * nothing waiting, 1 applied but the restart failed, -1 the apply failed;
 * on success the new program replaces this process. */
s32 updaterApplyPending(void);
/* Deletes the previous executable (".old") an update left. */
void updaterCleanupOld(void);
void updaterInit(void);
void updaterCheckAsync(void);
void updaterShutdown(void);
void identityInit(void);
void socialInit(void);
void discordInit(void);
void discordShutdown(void);

// [SECTION] mods (port/src/mods/modsequence.cpp)

void *modSequenceLoad(s32 seqnum, u32 *outSize);

#ifdef __cplusplus
}
#endif

#endif
