#ifndef QV_GAME_PAD_H
#define QV_GAME_PAD_H
/*
 * Pads and cover: the stage's packed pad records, unpacked field by field on
 * demand, the few in-place edits of a packed pad, and the cover points of the
 * same file with their per-stage flags. Reads are bounded by the loaded
 * file: a pad number or record outside it unpacks as the zeroed record with
 * room -1.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct padsfileheader {
	s32 numpads;
	s32 numcovers;
	u64 waypointsoffset;
	u64 waygroupsoffset;
	u64 coversoffset;
	u16 padoffsets[1];
} padsfileheader;

#define PADSFILE_HEADER_BYTES 32

typedef struct padbbox {
	f32 xmin, xmax, ymin, ymax, zmin, zmax;
} padbbox;

typedef struct pad {
	coord pos;
	coord look;
	coord up;
	coord normal;
	padbbox bbox;
	s32 room;
	u32 flags;
	u8 liftnum;
} pad;

#define PADFIELD_POS    0x0002
#define PADFIELD_LOOK   0x0004
#define PADFIELD_UP     0x0008
#define PADFIELD_NORMAL 0x0010
#define PADFIELD_BBOX   0x0020
#define PADFIELD_ROOM   0x0040
#define PADFIELD_FLAGS  0x0080
#define PADFIELD_LIFT   0x0100

typedef struct coverdefinition {
	coord pos;
	coord look;
	u16 flags;
	u16 pad;
} coverdefinition;

typedef struct cover {
	coord *pos;
	coord *look;
	s16 rooms[2];
	u16 flags;
} cover;

#define COVERFLAG_OUTOFSIGHT 0x01
#define COVERFLAG_INUSE      0x02

extern padsfileheader *g_PadsFile;
extern u32 g_PadsFileSize;
extern u16 *g_PadOffsets;
extern u32 *g_PadOffsets32;
/* The stage's cover table (null when the stage has none or it is invalid). */
extern coverdefinition *g_CoverDefinitions;
extern u16 *g_CoverFlags;
extern s32 *g_CoverRooms;
extern u16 *g_SpecialCoverNums;
extern u16 g_NumSpecialCovers;

/* Installs a loaded pads file of size bytes (null clears): header, 16-bit offsets, cover table. */
void padsSetFile(void *data, u32 size);

void padSetWideOffsets(u32 *offsets);
u32 padGetPackedOffset(s32 padnum);
void padUnpack(s32 padnum, u32 fields, pad *pad);
s32 padHasBboxData(s32 padnum);
void padGetCentre(s32 padnum, coord *out);
void padRotateForDoor(s32 padnum);
void padCopyBboxFromPad(s32 padnum, pad *src);
void padSetFlag(s32 padnum, u32 flag);
void padUnsetFlag(s32 padnum, u32 flag);

s32 coverGetCount(void);
s32 coverUnpack(s32 covernum, cover *cover);
s32 getNumSpecialCovers(void);
s32 coverUnpackBySpecialNum(s32 index, cover *cover);
s32 coverGetNumBySpecialNum(s32 index);
s32 coverIsInUse(s32 covernum);
void coverSetInUse(s32 covernum, s32 enable);
void coverSetOutOfSight(s32 covernum, s32 enable);
void coverSetFlag(s32 covernum, u32 flag);
void coverUnsetFlag(s32 covernum, u32 flag);
s32 coverIsSpecial(cover *cover);

#ifdef __cplusplus
}
#endif

#endif
