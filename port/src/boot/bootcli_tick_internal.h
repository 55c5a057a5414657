#ifndef QV_BOOTCLI_TICK_INTERNAL_H
#define QV_BOOTCLI_TICK_INTERNAL_H
/*
 * The services the launch latch ticks call, as one table so tests can see
 * each call and choose its result. g_BootTickServices starts out holding
 * the real services; bootTickServicesReset puts them back.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
struct chrdata;
struct coord;

typedef struct BootTickServices {
	s32 (*testScenarioLaunch)(s32 scenario, const char *mapId);
	s32 (*matchStart)(void);
	s32 (*saveLoadAgent)(const char *name);
	void (*socialRebindToActiveAgent)(const char *name);
	void (*socialHubBringOnline)(void);
	void (*presenceMarkAgentLoaded)(void);
	s32 (*netStartServer)(u32 port, s32 maxclients);
	s32 (*netStartClient)(const char *addr);
	s32 (*swarmGpuReadbackTextureRows)(s32 firstRow, s32 numRows, f32 *out, s32 capacity);
	s32 (*chrMoveToPos)(struct chrdata *chr, struct coord *pos, s16 *rooms, f32 angle, s32 force);
	s32 (*currentPlayerTryMountHoverbike)(struct prop *prop);
	void (*propActivateThisFrame)(struct prop *prop);
	void (*player0f0b9a20)(void);
	void (*playerSetCameraMode)(s32 mode);
	void (*playerSetCamProperties)(struct coord *pos, struct coord *up, struct coord *look, s32 room);
	void (*bgunEquipWeapon2)(s32 handnum, s32 weaponnum);
	s32 (*renderAuditEnabled)(void);
} BootTickServices;

extern BootTickServices g_BootTickServices;
void bootTickServicesReset(void);
/* Clears the once-per-run warnings of the network latches. */
void bootTickResetWarnings(void);

#define BOOT_SWARM_DUMP_MAX       10
#define BOOT_SWARM_DUMP_INTERVAL  60
#define BOOT_SWARM_ROW_TEXELS     4096
#define BOOT_SWARM_ROWS           5
#define BOOT_SWARM_BUFFER_FLOATS  81920
#define BOOT_SWARM_HEADER_BYTES   32
#define BOOT_FIRST_PERSON_HOLD    900
#define BOOT_PLACE_BOT_HOLD       180
#define BOOT_PLACE_BOT_TIMEOUT    900
#define BOOT_PLACE_BOT_DISTANCE   240.0f
#define BOOT_MOUNT_BIKE_LAST_FRAME 121
#define BOOT_OBJTYPE_HOVERBIKE    51
#define BOOT_OBJHIDDEN_SKIP_BIKE  0x04000000
#define BOOT_STAGE_MP_ROOM        0x26

#ifdef __cplusplus
}
#endif

#endif
