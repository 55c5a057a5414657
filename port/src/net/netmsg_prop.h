#ifndef QV_NETMSG_PROP_H
#define QV_NETMSG_PROP_H
/* Inside the network library: the object, door and lift event messages. */
#include "types.h"
#include "net.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;

/* Flags of SVC_PROP_MOVE: what follows the position and rooms. */
#define NETPROPMOVE_OBJ 0x01
#define NETPROPMOVE_PROJECTILE 0x02
#define NETPROPMOVE_ROTATION 0x04
#define NETPROPMOVE_HOVER 0x08

/* The game's thrown, fired and dropped objects call these (void, as they declare them). */
void netmsgSvcPropMoveWrite(netbuf *dst, struct prop *p, coord *initrot);
u32 netmsgSvcPropMoveRead(netbuf *src, netclient *cl);
/* Weapons and deployed laptop guns the server made; a client builds them under the same id. */
void netmsgSvcPropSpawnWrite(netbuf *dst, struct prop *p);
u32 netmsgSvcPropSpawnRead(netbuf *src, netclient *cl);

u32 netmsgSvcPropDamageWrite(netbuf *dst, struct prop *p, f32 damage, coord *pos, s32 weaponnum, s32 playernum);
u32 netmsgSvcPropDamageRead(netbuf *src, netclient *cl);
u32 netmsgSvcPropPickupWrite(netbuf *dst, netclient *cl, struct prop *p, s32 tickop);
u32 netmsgSvcPropPickupRead(netbuf *src, netclient *cl);
/* A player's use of an object, named by the user's client. */
u32 netmsgSvcPropUseWrite(netbuf *dst, netclient *cl, struct prop *p, s32 tickop);
u32 netmsgSvcPropUseRead(netbuf *src, netclient *cl);
/* Not sent by the schedule: the prop checksum, when anything is dirty (clears the flags). */
u32 netmsgSvcPropSyncWrite(netbuf *dst);
u32 netmsgSvcPropSyncRead(netbuf *src, netclient *cl);
/* The door's actor is a player number, sent as that player's client id. */
void netmsgSvcPropDoorWrite(struct prop *doorprop, s32 playernum);
u32 netmsgSvcPropDoorRead(netbuf *src, netclient *cl);
void netmsgSvcPropLiftWrite(struct prop *liftprop);
u32 netmsgSvcPropLiftRead(netbuf *src, netclient *cl);

#ifdef __cplusplus
}
#endif

#endif
