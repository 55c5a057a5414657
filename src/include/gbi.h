#ifndef QV_GBI_H
#define QV_GBI_H
/*
 * The display-list command format that the game writes and the renderer
 * interprets: 16-byte commands of two pointer-sized words, the records that
 * commands point at (vertices, colours, matrices, lights, viewports), the
 * opcodes and the mode bits the renderer reads.
 *
 * The opcode is bits 24..31 of w0; bits 32..63 of w0 are never read. w1 holds
 * a 32-bit parameter in its low bits or a full host pointer. An address is
 * segmented when bit 0 is set and bits 24..27 (the segment) are not zero: it
 * then resolves to that segment's base plus bits 0..23 with bit 0 cleared.
 * Host pointers are always even, so bit 0 tells the two kinds apart.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Gwords {
	uintptr_t w0;
	uintptr_t w1;
} Gwords;

typedef union Gfx {
	Gwords words;
	s64 force_structure_alignment[2];
} Gfx;

/* One vertex: object coordinates, a byte offset into the colour/normal table
 * (the entry is colour >> 2) and texture coordinates in 1/32 texel units. */
typedef struct Vtx {
	s16 x;
	s16 y;
	s16 z;
	u8 flags;
	u8 colour;
	s16 s;
	s16 t;
} Vtx;

/* A colour-table entry; lit geometry reads r, g, b as a signed normal. */
typedef struct Col {
	u8 r;
	u8 g;
	u8 b;
	u8 a;
} Col;

/* Mtx (the fixed-point matrix display lists carry), Light_t, Light and
 * LookAt are the engine maths' records (lib/mathtypes.h). */

/* Half size and centre in quarter pixels of the native resolution. */
typedef struct Vp_t {
	s16 vscale[4];
	s16 vtrans[4];
} Vp_t;

typedef union Vp {
	Vp_t vp;
	s64 force_structure_alignment[2];
} Vp;

// [SECTION] opcodes

#define GBI_POPMTX                 0x00
#define GBI_MTX                    0x01
#define GBI_MOVEMEM                0x03
#define GBI_VTX                    0x04
#define GBI_DL                     0x06
#define GBI_COL                    0x07
#define GBI_SETFRAMEBUFFER_EXT     0x21
#define GBI_SETFBTEXTURE_EXT       0x23
#define GBI_INVALTEXCACHE_EXT      0x34
#define GBI_TEXRECTWIDE_EXT        0x37
#define GBI_FILLRECTWIDE_EXT       0x38
#define GBI_SETGRAYSCALE_EXT       0x39
#define GBI_EXTRAGEOMETRYMODE_EXT  0x3a
#define GBI_SETGRAYSCALECOLOR_EXT  0x40
#define GBI_COPYFB_EXT             0x41
#define GBI_IMAGERECT_EXT          0x42
#define GBI_FLUSH_EXT              0x43
#define GBI_CLEARDEPTH_EXT         0x44
#define GBI_SETSUBPIXELOFS_EXT     0x45
#define GBI_DRAWSCENE_EXT          0x46
#define GBI_TRI4                   0xb1
#define GBI_CLEARGEOMETRYMODE      0xb6
#define GBI_SETGEOMETRYMODE        0xb7
#define GBI_ENDDL                  0xb8
#define GBI_SETOTHERMODE_L         0xb9
#define GBI_SETOTHERMODE_H         0xba
#define GBI_TEXTURE                0xbb
#define GBI_MOVEWORD               0xbc
#define GBI_TRI1                   0xbf
#define GBI_SETTEXNUM              0xc0
#define GBI_TEXRECT                0xe4
#define GBI_TEXRECTFLIP            0xe5
#define GBI_RDPLOADSYNC            0xe6
#define GBI_RDPPIPESYNC            0xe7
#define GBI_RDPTILESYNC            0xe8
#define GBI_SETSCISSOR             0xed
#define GBI_RDPSETOTHERMODE        0xef
#define GBI_LOADTLUT               0xf0
#define GBI_SETTILESIZE            0xf2
#define GBI_LOADBLOCK              0xf3
#define GBI_LOADTILE               0xf4
#define GBI_SETTILE                0xf5
#define GBI_FILLRECT               0xf6
#define GBI_SETFILLCOLOR           0xf7
#define GBI_SETFOGCOLOR            0xf8
#define GBI_SETPRIMCOLOR           0xfa
#define GBI_SETENVCOLOR            0xfb
#define GBI_SETCOMBINE             0xfc
#define GBI_SETTIMG                0xfd
#define GBI_SETZIMG                0xfe
#define GBI_SETCIMG                0xff

/* Commands an opcode occupies: the wide and textured rectangles carry their
 * extra words in the commands that follow, which are never opcodes. */
static inline u32 gbiCommandSpan(u32 op)
{
	switch (op) {
	case GBI_TEXRECT:
	case GBI_TEXRECTFLIP:
	case GBI_TEXRECTWIDE_EXT:
	case GBI_IMAGERECT_EXT:
		return 3;
	case GBI_FILLRECTWIDE_EXT:
		return 2;
	}
	return 1;
}

/* Whether the display-list interpreter knows an opcode (every other one is refused in model data). */
static inline int gbiOpcodeIsKnown(u32 op)
{
	switch (op) {
	case GBI_POPMTX: case GBI_MTX: case GBI_MOVEMEM: case GBI_VTX: case GBI_DL: case GBI_COL:
	case GBI_SETFRAMEBUFFER_EXT: case GBI_SETFBTEXTURE_EXT: case GBI_INVALTEXCACHE_EXT:
	case GBI_TEXRECTWIDE_EXT: case GBI_FILLRECTWIDE_EXT: case GBI_SETGRAYSCALE_EXT:
	case GBI_EXTRAGEOMETRYMODE_EXT: case GBI_SETGRAYSCALECOLOR_EXT: case GBI_COPYFB_EXT:
	case GBI_IMAGERECT_EXT: case GBI_FLUSH_EXT: case GBI_CLEARDEPTH_EXT: case GBI_SETSUBPIXELOFS_EXT:
	case GBI_TRI4: case GBI_CLEARGEOMETRYMODE: case GBI_SETGEOMETRYMODE: case GBI_ENDDL:
	case GBI_SETOTHERMODE_L: case GBI_SETOTHERMODE_H: case GBI_TEXTURE: case GBI_MOVEWORD: case GBI_TRI1:
	case GBI_SETTEXNUM: case GBI_TEXRECT: case GBI_TEXRECTFLIP: case GBI_RDPLOADSYNC: case GBI_RDPPIPESYNC:
	case GBI_RDPTILESYNC: case GBI_SETSCISSOR: case GBI_RDPSETOTHERMODE: case GBI_LOADTLUT:
	case GBI_SETTILESIZE: case GBI_LOADBLOCK: case GBI_LOADTILE: case GBI_SETTILE: case GBI_FILLRECT:
	case GBI_SETFILLCOLOR: case GBI_SETFOGCOLOR: case GBI_SETPRIMCOLOR: case GBI_SETENVCOLOR:
	case GBI_SETCOMBINE: case GBI_SETTIMG: case GBI_SETZIMG: case GBI_SETCIMG:
		return 1;
	}
	return 0;
}

/* Whether a command ends the list it is in: an end, or a branch (a list
 * call with bit 16 set, which never returns). */
static inline int gbiEndsList(u32 w0)
{
	const u32 op = (w0 >> 24) & 0xff;
	return op == GBI_ENDDL || (op == GBI_DL && (w0 & 0x10000));
}

/* GBI_MTX parameters */
#define GBI_MTX_PROJECTION 0x01
#define GBI_MTX_LOAD       0x02
#define GBI_MTX_PUSH       0x04

/* GBI_MOVEMEM indices */
#define GBI_MV_VIEWPORT 0x80
#define GBI_MV_LOOKATY  0x82
#define GBI_MV_LOOKATX  0x84
#define GBI_MV_L0       0x86
#define GBI_MV_L1       0x88
#define GBI_MV_L2       0x8a

/* GBI_MOVEWORD indices */
#define GBI_MW_NUMLIGHT 0x02
#define GBI_MW_SEGMENT  0x06
#define GBI_MW_FOG      0x08

// [SECTION] mode bits

/* geometry mode */
#define GBI_G_ZBUFFER           0x00000001
#define GBI_G_CULL_FRONT        0x00001000
#define GBI_G_CULL_BACK         0x00002000
#define GBI_G_CULL_BOTH         0x00003000
#define GBI_G_FOG               0x00010000
#define GBI_G_LIGHTING          0x00020000
#define GBI_G_TEXTURE_GEN       0x00040000
#define GBI_G_TEXTURE_GEN_LINEAR 0x00080000

/* extra geometry mode (port extension) */
#define GBI_X_ASPECT_LEFT       0x00000010
#define GBI_X_ASPECT_RIGHT      0x00000020
#define GBI_X_ASPECT_LIMIT_16_9 0x00000040
#define GBI_X_KEEP_CLIPPED      0x00000100
#define GBI_X_ALLOW_MODULATE    0x00000200

/* other mode L */
#define GBI_L_ALPHA_COMPARE     0x00000003
#define GBI_L_Z_SOURCE_PRIM     0x00000004
#define GBI_L_Z_COMPARE         0x00000010
#define GBI_L_Z_UPDATE          0x00000020
#define GBI_L_ZMODE             0x00000c00
#define GBI_L_ZMODE_OPA         0x00000000
#define GBI_L_ZMODE_INTER       0x00000400
#define GBI_L_ZMODE_XLU         0x00000800
#define GBI_L_ZMODE_DEC         0x00000c00
#define GBI_L_CVG_X_ALPHA       0x00001000

/* other mode H */
#define GBI_H_TEXT_FILT         0x00003000
#define GBI_H_TLUT_FMT          0x0000c000
#define GBI_H_TEXT_LOD          0x00010000
#define GBI_H_TEXT_DETAIL       0x00040000
#define GBI_H_TEXT_PERSP        0x00080000
#define GBI_H_CYCLE_TYPE        0x00300000
#define GBI_H_CYC_1CYCLE        0x00000000
#define GBI_H_CYC_2CYCLE        0x00100000
#define GBI_H_CYC_COPY          0x00200000
#define GBI_H_CYC_FILL          0x00300000

#ifdef __cplusplus
}
#endif

#endif
