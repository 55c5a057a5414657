#ifndef QV_PREPROCESS_FILEBG_H
#define QV_PREPROCESS_FILEBG_H
/*
 * Stage background files, converted section by section as they are loaded
 * (there is no load type for them). Converted data keeps console-style
 * addresses: a relocated pointer is the section's base offset plus the
 * converted position, which the loader turns into an address.
 *
 * Background files are outside data (mods reach these converters): every
 * offset and count is checked against the size given, and a file that
 * cannot be converted is refused with a "BG:" or "convertRoomGfxData:" log
 * line, never with a fatal error.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BG_SECTION1_CONSOLE_HEADER 24
#define BG_SECTION1_NATIVE_HEADER 48
#define BG_ROOM_CONSOLE_SIZE 20
#define BG_ROOM_NATIVE_SIZE 24
#define BG_LIGHT_SIZE 34
#define BG_PORTAL_SIZE 8
#define BG_COMMAND_SIZE 8
#define BG_ROOMGFX_CONSOLE_HEADER 24
#define BG_ROOMGFX_NATIVE_HEADER 40
#define BG_BLOCK_CONSOLE_SIZE 20
#define BG_BLOCK_NATIVE_SIZE 40
#define BG_CMD_PORTALVERTS 0x64 /* 'd': param is an offset into the portal vertex lists */

/*
 * Converts section 1 (header, rooms, lights, portals with their vertex
 * lists, commands) in place; size is the buffer's size, and the converted
 * form must fit in it. 1 when converted; 0 when refused (a table runs past
 * size, or the result would not fit) with an error line and the data left
 * unconverted.
 */
s32 preprocessBgSection1(u8 *data, u32 size, u32 base);

/* The buffer a room of size bytes converts in: max(8 x size, 4096) bytes, or 0 when that passes 32 bits. */
u32 preprocessBgRoomCapacity(u32 size);

/*
 * Converts one room's geometry in place: returns its converted size, or 0
 * when the room was dropped (data left unconverted) with a log line. data
 * must hold preprocessBgRoomCapacity(size) bytes.
 */
u32 preprocessBgRoom(u8 *data, u32 size, u32 base);

/* Swaps count 16-bit values in place; 0 (nothing swapped) when they pass size. */
s32 preprocessBgSection2(u8 *data, u32 size, u32 count);
/* Swaps the two 16-bit values of section 3's header; 0 when size is under 4. */
s32 preprocessBgSection3Header(u8 *data, u32 size);
/*
 * Swaps (g_Vars.roomcount - 1) bounding boxes of six s16, then as many u16,
 * in place; 0 (nothing swapped) when they pass size.
 */
s32 preprocessBgSection3(u8 *data, u32 size);

#ifdef __cplusplus
}
#endif

#endif
