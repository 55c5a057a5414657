#ifndef QV_NETSYNC_H
#define QV_NETSYNC_H
/*
 * Inside the network library: what every world message shares. Props are
 * named by sync id, objects the server changed through events are marked
 * dirty and snapshotted, three checksums let a client notice a silent
 * divergence, and the small field encoders (gset, hidden word, model and
 * weapon references, room lists, the move record) are written once here.
 */
#include "types.h"
#include "net.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
struct chrdata;
struct gset;

#define NET_PROPSNAP_MAX 128
#define NET_ROOMS_MAX 8
/* The move record on the wire: 53 bytes, 57 with the zoom value. */
#define NET_MOVE_BYTES 53
#define NET_MOVE_BYTES_ZOOM 57

typedef struct netpropsnap {
	u32 syncid;
	u32 hidden;
	s16 damage;
} netpropsnap;

struct prop *netbufReadPropPtr(netbuf *buf);
/* The u32 sync id of a prop, 0 for none. */
u32 netbufWritePropPtr(netbuf *buf, const struct prop *p);

void netPropMarkDirty(u32 syncid);
void netPropDirtyBitsClear(void);
s32 netPropDirtyCount(void);
s32 netPropIsDirty(u32 syncid);
void netPropSnapUpdate(struct prop *p);
void netPropSnapReset(void);
s32 netPropSnapCount(void);
s32 netPropDirtyCheck(void);
/* 1 for an object whose state the prop checksum and resync cover. */
s32 netPropIsSynced(const struct prop *p);

s32 propRoomsEqual(const s16 *a, const s16 *b);
/* 1 when every room up to the terminator names a room of the loaded stage
 * (any room while none is loaded): a peer's list never indexes past it. */
s32 netRoomsValid(const s16 *rooms);
u32 netChrSyncChecksum(void);
u32 netNpcSyncChecksum(void);
u32 netPropSyncChecksum(u32 *outcount);
s32 netIsNpc(const struct chrdata *chr);
u32 netNpcCount(void);
/* The simulant slots a reader may index: g_BotCount bounded to 32. */
s32 netBotCount(void);

u32 netbufWriteGset(netbuf *buf, const struct gset *g);
u32 netbufReadGset(netbuf *buf, struct gset *g);
u32 netbufReadHidden(netbuf *buf);
u32 netWriteModelRef(netbuf *buf, s32 modelnum);
s32 netReadModelRef(netbuf *buf);
u32 netWriteWeaponRef(netbuf *buf, s32 weaponnum);
s32 netReadWeaponRef(netbuf *buf);
u32 netbufWriteRooms(netbuf *buf, const s16 *rooms, s32 num);
u32 netbufReadRooms(netbuf *buf, s16 *rooms, s32 num);
u32 netbufWritePlayerMove(netbuf *buf, const netplayermove *m);
u32 netbufReadPlayerMove(netbuf *buf, netplayermove *m);
s32 netmsgClientCanSelectWeapon(netclient *cl, s32 weaponnum, s32 dual);

#ifdef __cplusplus
}
#endif

#endif
