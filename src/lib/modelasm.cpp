/*
 * The fast matrix walker: the animation frame decoder and the fixed-point
 * blend that modelSetMatrices tries before the general walker.
 *
 * Decoding. Each needed frame (frame a and b of the playing animation, of
 * its merge source too while a merge runs) is decoded exactly once into a
 * scratch array of 241 slots of four u16. Part p of the playing animation
 * puts its flags and rotation (x, y, z as 16-bit angles, 65536 a full turn)
 * in slot p and its translation in slot p + 60; the merge source uses the
 * same layout 120 slots further on. Frame b is blended into frame a at once,
 * in fixed point with a 12-bit weight, along the shorter way round each
 * angle. Only frame a's translation is used.
 *
 * The frame format as read here: per part a flags byte (0x01 rotation,
 * 0x02 translation, 0x08 a four-field translation that is skipped) with its
 * descriptors (base u16 high byte first and a bit count per field); the
 * frame is one big-endian bit stream of the fields in header order.
 *
 * Refusal. The walker returns 0 and the general walker computes the whole
 * model when a header uses flags above 15 (extended animations), when a
 * header holds more than the 60 parts the slot layout can take or its
 * records overrun it, when a node names a part the slots cannot hold, and
 * when the model has a half-yaw node (the walker has no third matrix for
 * it). Such models thus always get the general walker's matrices.
 *
 * Matrices. The tree is walked in preorder: chr info roots get their part's
 * rotation followed by the character's yaw (wrapped with 6.2831855 here),
 * scaled by the instance scale, placed under renderdata unk00; position
 * nodes their part's rotation (a slerp towards the merge source while one
 * runs) with frame a's stored translation times the anim scale (plus the
 * node's position, except at the root), placed under the parent matrix, and
 * a half rotation when flagged; position-held nodes a pure translation.
 * Distance, toggle and head-spot switches are applied as the walk passes.
 *
 * Reads of the header and frame stay within their cached lengths (bits past
 * a frame's end read as zero). The state lives in file-scope variables:
 * the walker runs on the main thread only and allocates nothing.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] bit reader and decoder
 *   [SECTION] rotation maths
 *   [SECTION] node kinds
 *   [SECTION] the walker
 */
#include <math.h>
#include <string.h>

#include "lib/model.h"
#include "model_internal.h"
#include "lib/modelsvc.h"
#include "lib/trig.h"

#define MODELASM_TURN 6.2831855f
#define MODELASM_HALFTURN 3.1415927f
#define MODELASM_PARTS 60
#define MODELASM_NUMSLOTS 241
#define MODELASM_MERGEBASE 120

// [SECTION] state

typedef struct t0slot {
	u16 unk00;
	u16 unk02;
	u16 unk04;
	u16 unk06;
} t0slot;

static t0slot s_slots[MODELASM_NUMSLOTS];

/* Decoder state, between frames: where the next frame's decoding starts. */
static u8 *t2ptr8;       /* header cursor */
static u8 *t3ptr8;       /* header end */
static u8 *t6ptr8;       /* frame data */
static u32 s_t6len;      /* readable frame bytes */
static u32 t4;           /* rotation precision of the animation */
static t0slot *t0slotcur;
static s32 f0int;        /* blend weight x 4096 */

/* Float working values: cosines and sines (f0 to f5), then a quaternion (w, x, y, z) in f0 to f3. */
static f32 f0, f1, f2, f3, f4, f5;
/* The local rotation (rows f12..f14, f15..f17, f18..f20) and translation (f21..f23). */
static f32 f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23;

// [SECTION] bit reader and decoder

/*
 * While one frame is decoded its cursors live in locals (the compiler keeps
 * them in registers), taken from the state above: the header cursor and end,
 * the frame bytes and the read position in bits. The bit buffer is the 8
 * bytes at the read position, loaded whole: a field starts at most 7 bits
 * into its first byte, so they hold every bit asked for.
 */
typedef struct frameCursor {
	const u8 *hdr;     /* header cursor */
	const u8 *hdrend;  /* header end */
	const u8 *frame;   /* frame data */
	u32 framelen;      /* readable frame bytes */
	u32 rotshift;      /* 16 - the rotation precision, or 0 */
	u64 bitpos;        /* next frame bit to read */
} frameCursor;

/* The next v1 (at most 32) bits of the frame, most significant first; bits past its readable length read as zero. */
static inline u32 modelasmReadFrameData(frameCursor &c, u32 v1)
{
	if (v1 == 0) {
		return 0;
	}

	const u64 byte = c.bitpos >> 3;
	const u32 skip = (u32)(c.bitpos & 7);
	u64 word = 0;

	if (byte + 8 <= c.framelen) {
		memcpy(&word, c.frame + byte, 8);
		word = __builtin_bswap64(word);
	} else {
		for (u64 i = 0; i < 8; i++) {
			word = (word << 8) | (byte + i < c.framelen ? c.frame[byte + i] : 0);
		}
	}

	c.bitpos += v1;
	return (u32)((word << skip) >> (64 - v1));
}

/* Reads a field of nbits bits (any width: only its low 32 bits are kept; skipping only moves the position). */
static inline u32 s_readField(frameCursor &c, u32 nbits)
{
	if (nbits > 32) {
		c.bitpos += nbits - 32;
		nbits = 32;
	}

	return modelasmReadFrameData(c, nbits);
}

static inline bool s_headerHas(const frameCursor &c, u32 bytes)
{
	return (size_t)(c.hdrend - c.hdr) >= bytes;
}

static inline u16 s_be16(const u8 *p)
{
	return (u16)((p[0] << 8) | p[1]);
}

/* A 16-bit translation field: sign-extended bits added to the base. */
static inline u32 s_decodeTranslation(frameCursor &c)
{
	u16 base = s_be16(c.hdr);
	u32 nbits = c.hdr[2];
	u32 bits = s_readField(c, nbits);

	c.hdr += 3;

	if (nbits > 0 && nbits <= 15 && (bits & (1u << (nbits - 1)))) {
		bits |= 0xffffu << nbits;
	}

	return (u16)(base + bits);
}

/* A rotation field: unsigned bits added to the base, raised to 16 bits of precision. */
static inline u32 s_decodeRotation(frameCursor &c)
{
	u16 base = s_be16(c.hdr);
	u32 bits = s_readField(c, c.hdr[2]);

	c.hdr += 3;

	return (u16)((base + bits) << c.rotshift);
}

static inline void s_skipFields(frameCursor &c, s32 count)
{
	for (s32 i = 0; i < count; i++) {
		s_readField(c, c.hdr[2]);
		c.hdr += 3;
	}
}

static frameCursor s_cursor(void)
{
	frameCursor c;
	c.hdr = t2ptr8;
	c.hdrend = t3ptr8;
	c.frame = t6ptr8;
	c.framelen = s_t6len;
	c.rotshift = t4 < 16 ? 16 - t4 : 0;
	c.bitpos = 0;
	return c;
}

/* a moved towards b by f0int / 4096 the shorter way round the circle. */
static inline u16 s_blendAngle(u16 a, u16 b)
{
	u32 d = (u16)(b - a);

	if (d <= 0x7fff) {
		return (u16)(a + (((s32)d * f0int) >> 12));
	}

	return (u16)(a - (((s32)(0x10000 - d) * f0int) >> 12));
}

/*
 * Decodes one frame of one header into the slots from t0slotcur; 0 to
 * refuse. Frame a (blend false) stores each part's flags, rotation and
 * translation; frame b (blend true) skips its translation and blends its
 * rotation into the slot's by f0int.
 */
template <bool blend> static s32 s_iterate(void)
{
	frameCursor c = s_cursor();
	t0slot *const base = t0slotcur;
	t0slot *cur = base;
	s32 ok = 1;

	while (c.hdr < c.hdrend) {
		if (cur - base >= MODELASM_PARTS) {
			ok = 0;
			break;
		}

		u8 flags = *c.hdr++;
		if (!blend) {
			cur->unk00 = flags;
		}

		if (flags > 15) {
			ok = 0;
			break;
		}

		if (flags & 0x02) {
			if (!s_headerHas(c, 9)) {
				ok = 0;
				break;
			}
			if (blend) {
				s_skipFields(c, 3); // frame b's translation is not used
			} else {
				t0slot *trans = cur + MODELASM_PARTS;
				trans->unk00 = (u16)s_decodeTranslation(c);
				trans->unk02 = (u16)s_decodeTranslation(c);
				trans->unk04 = (u16)s_decodeTranslation(c);
			}
		} else if (flags & 0x08) {
			if (!s_headerHas(c, 12)) {
				ok = 0;
				break;
			}
			s_skipFields(c, 4);
		}

		u32 s0 = 0, s1 = 0, s2 = 0;
		if (flags & 0x01) {
			if (!s_headerHas(c, 9)) {
				ok = 0;
				break;
			}
			s0 = s_decodeRotation(c);
			s1 = s_decodeRotation(c);
			s2 = s_decodeRotation(c);
		}

		if (blend) {
			cur->unk02 = s_blendAngle(cur->unk02, (u16)s0);
			cur->unk04 = s_blendAngle(cur->unk04, (u16)s1);
			cur->unk06 = s_blendAngle(cur->unk06, (u16)s2);
		} else {
			cur->unk02 = (u16)s0;
			cur->unk04 = (u16)s1;
			cur->unk06 = (u16)s2;
		}
		cur++;
	}

	t2ptr8 = (u8 *)c.hdr;
	t0slotcur = cur;
	return ok;
}

/* Decodes frame a of one header into the slots from t0slotcur; 0 to refuse. */
static s32 modelasmIterateThings1(void)
{
	return s_iterate<false>();
}

/* Decodes frame b of one header and blends its rotations into the slots; 0 to refuse. */
static s32 modelasmIterateThings2(void)
{
	return s_iterate<true>();
}

/* Points the decoder at an animation's cached header and one cached frame; false when the header is empty. */
static bool s_setup(s16 animnum, u8 frameslot, t0slot *slots)
{
	u32 hlen, flen;
	u8 *header = animGetCachedHeader(animnum, &hlen);

	if (!header || hlen == 0) {
		return false;
	}

	t2ptr8 = header;
	t3ptr8 = header + hlen;
	t4 = g_Anims[animnum].framelen;
	t6ptr8 = animGetCachedFrame(animnum, frameslot, &flen);
	s_t6len = t6ptr8 ? flen : 0;
	if (!t6ptr8) {
		t6ptr8 = header; // nothing is read from it: every bit is zero
	}
	t0slotcur = slots;
	return true;
}

/* Frame a, then frame b blended in when frac is non-zero, of one animation into slots; 0 to refuse. */
static s32 s_decode(s16 animnum, u8 slota, u8 slotb, f32 frac, t0slot *slots)
{
	if (!animIsValidNum(animnum) || !s_setup(animnum, slota, slots)) {
		return 1; // an empty header leaves the slots at zero
	}

	if (!modelasmIterateThings1()) {
		return 0;
	}

	if (frac != 0) {
		// Fractions lie within (-1, 1); anything else is clamped rather than converted out of range.
		f32 w = frac * 4096;
		f0int = w >= 4096 ? 4096 : w <= -4096 ? -4096 : (w == w ? (s32)w : 0);
		s_setup(animnum, slotb, slots);
		if (!modelasmIterateThings2()) {
			return 0;
		}
	}

	return 1;
}

// [SECTION] rotation maths

/* Cosines and sines of three angles; 65536 is a full turn. */
static void modelasmPrepareRotMtx180(u32 t2, u32 t3, u32 t4arg)
{
	f32 x = (u16)t2 * 9.58738e-05f;
	f32 y = (u16)t3 * 9.58738e-05f;
	f32 z = (u16)t4arg * 9.58738e-05f;

	f0 = sinf(x + 1.5707963f);
	f1 = sinf(x);
	f2 = sinf(y + 1.5707963f);
	f3 = sinf(y);
	f4 = sinf(z + 1.5707963f);
	f5 = sinf(z);
}

/* The same for the half angles, from which the quaternion is built. */
static void modelasmPrepareRotMtx360(u32 t2, u32 t3, u32 t4arg)
{
	f32 x = (u16)t2 * 4.79369e-05f;
	f32 y = (u16)t3 * 4.79369e-05f;
	f32 z = (u16)t4arg * 4.79369e-05f;

	f0 = sinf(x + 1.5707964f);
	f1 = sinf(x);
	f2 = sinf(y + 1.5707964f);
	f3 = sinf(y);
	f4 = sinf(z + 1.5707964f);
	f5 = sinf(z);
}

/* The quaternion (w, x, y, z) of the rotation from the half-angle cosines and sines. */
static void modelasmMathPain2(void)
{
	f32 bx = f0, sx = f1, by = f2, sy = f3, bz = f4, sz = f5;

	f0 = bz * bx * by + sz * sx * sy;
	f1 = bz * by * sx - sz * bx * sy;
	f2 = bx * sy * bz + by * sx * sz;
	f3 = sz * bx * by - bz * sx * sy;
}

/* The Euler rotation matrix (as mtx4LoadRotation builds it) from the cosines and sines. */
static void modelasmMathPain3(void)
{
	f32 cx = f0, sx = f1, cy = f2, sy = f3, cz = f4, sz = f5;

	f12 = cz * cy;
	f13 = sz * cy;
	f14 = -sy;
	f15 = sy * sx * cz - cx * sz;
	f16 = sy * sx * sz + cx * cz;
	f17 = sx * cy;
	f18 = cx * cz * sy + sx * sz;
	f19 = sy * cx * sz - sx * cz;
	f20 = cx * cy;
}

/* The rotation matrix of the quaternion in f0 to f3, normalised as quaternionToMtx does. */
static void modelasmMathPain4(void)
{
	f32 w = f0, x = f1, y = f2, z = f3;
	f32 normsq = w * w + x * x + y * y + z * z;

	if (!(normsq > 0) || !isfinite(normsq)) {
		f12 = 1, f13 = 0, f14 = 0;
		f15 = 0, f16 = 1, f17 = 0;
		f18 = 0, f19 = 0, f20 = 1;
		return;
	}

	f32 e = 2 / normsq;
	f12 = 1 - e * (y * y + z * z);
	f13 = e * (w * z + x * y);
	f14 = e * (x * z - w * y);
	f15 = e * (x * y - w * z);
	f16 = 1 - e * (z * z + x * x);
	f17 = e * (w * x + y * z);
	f18 = e * (w * y + x * z);
	f19 = e * (y * z - w * x);
	f20 = 1 - e * (x * x + y * y);
}

/* Arccosine in [0, pi] from the table of acosf. */
static f32 modelasmAcosOrAsin(f32 x)
{
	f32 scaled = x * 32767;
	s32 v;

	if (scaled >= 32767) {
		v = 32767;
	} else if (scaled <= -32767) {
		v = -32767;
	} else if (scaled == scaled) {
		v = (s32)scaled;
	} else {
		v = 0;
	}

	return acosx((s16)v) * 4.7937632e-05f;
}

/* Interpolates from qa (f16 to f19) to qb (f0 to f3) by t; the result in f0 to f3. */
static void modelasmMathPain1(f32 t)
{
	f32 dot = f16 * f0 + f17 * f1 + f18 * f2 + f19 * f3;

	if (dot < 0) {
		dot = -dot;
		f0 = -f0;
		f1 = -f1;
		f2 = -f2;
		f3 = -f3;
	}

	f32 wa, wb;
	if (dot > 0.99995f) {
		wa = 1 - t;
		wb = t;
	} else {
		f32 a = modelasmAcosOrAsin(dot);
		f32 s = sinf(a);
		wa = sinf((1 - t) * a) / s;
		wb = sinf(t * a) / s;
	}

	f0 = f16 * wa + f0 * wb;
	f1 = f17 * wa + f1 * wb;
	f2 = f18 * wa + f2 * wb;
	f3 = f19 * wa + f3 * wb;
}

/* dst = the local matrix (f12 to f23) placed under src, or the local matrix alone without src. */
static void modelasmMtxMultiply(const Mtxf *src, Mtxf *dst)
{
	const f32 local[4][3] = {{f12, f13, f14}, {f15, f16, f17}, {f18, f19, f20}, {f21, f22, f23}};

	if (!src) {
		for (s32 r = 0; r < 4; r++) {
			dst->m[r][0] = local[r][0];
			dst->m[r][1] = local[r][1];
			dst->m[r][2] = local[r][2];
			dst->m[r][3] = r == 3 ? 1 : 0;
		}
		return;
	}

	// A copy of the parent unless it is dst itself (a model whose node shares its
	// parent's matrix), where each element must read what the rows before wrote.
	Mtxf copy;
	const Mtxf *p = src;
	if (src != dst) {
		copy = *src;
		p = &copy;
	}

	for (s32 r = 0; r < 4; r++) {
		for (s32 c = 0; c < 3; c++) {
			dst->m[r][c] = local[r][0] * p->m[0][c] + local[r][1] * p->m[1][c] + local[r][2] * p->m[2][c]
				+ (r == 3 ? p->m[3][c] : 0);
		}
		dst->m[r][3] = r == 3 ? 1 : 0;
	}
}

static void s_identityRotation(void)
{
	f12 = 1, f13 = 0, f14 = 0;
	f15 = 0, f16 = 1, f17 = 0;
	f18 = 0, f19 = 0, f20 = 1;
}

// [SECTION] node kinds

static Mtxf *modelasmFindNodeMtx(model *model, modelnode *node)
{
	return modelFindNodeMtx(model, node, 0);
}

static bool s_isHead;

/* rw data of a node; with is_head 0 the search for a head spot ancestor is skipped. */
static void *modelasmGetNodeRwData(model *model, modelnode *node, s32 is_head)
{
	if (is_head) {
		return modelGetNodeRwData(model, node);
	}

	u32 index = 0;
	switch (NODEKIND(node)) {
	case MODELNODETYPE_CHRINFO: index = node->rodata->chrinfo.rwdataindex; break;
	case MODELNODETYPE_DISTANCE: index = node->rodata->distance.rwdataindex; break;
	case MODELNODETYPE_TOGGLE: index = node->rodata->toggle.rwdataindex; break;
	case MODELNODETYPE_HEADSPOT: index = node->rodata->headspot.rwdataindex; break;
	default: return modelGetNodeRwData(model, node);
	}

	return model->rwdatas ? &model->rwdatas[index] : NULL;
}

static bool s_anyDecoded;

/*
 * The slot of a part's rotation (base 0 playing, 120 merge source), through
 * the skeleton's mirror table when flipped; null to refuse (a part the slot
 * layout cannot hold while frames were decoded).
 */
static t0slot *s_partSlot(model *model, s32 part, s32 flip, s32 base)
{
	static t0slot zero;
	skeleton *skel = model->definition->skel;

	if (flip && skel && skel->things && part >= 0 && part < skel->numthings) {
		part = skel->things[part][1];
	}

	if (part < 0 || part >= MODELASM_PARTS) {
		if (s_anyDecoded) {
			return NULL;
		}
		memset(&zero, 0, sizeof(zero));
		return &zero;
	}

	return &s_slots[base + part];
}

/* The angles of a slot, with y and z mirrored when flipped. */
static void s_angles(const t0slot *slot, s32 flip, u16 out[3])
{
	out[0] = slot->unk02;
	out[1] = slot->unk04;
	out[2] = slot->unk06;

	if (flip) {
		out[1] = (u16)(0x10000 - out[1]);
		out[2] = (u16)(0x10000 - out[2]);
	}
}

/* The merge's quaternion (playing animation towards the merge source) in f0 to f3. */
static void s_mergeQuat(const u16 a[3], const u16 b[3], f32 fracmerge)
{
	modelasmPrepareRotMtx360(a[0], a[1], a[2]);
	modelasmMathPain2();
	f16 = f0, f17 = f1, f18 = f2, f19 = f3;
	modelasmPrepareRotMtx360(b[0], b[1], b[2]);
	modelasmMathPain2();
	modelasmMathPain1(fracmerge);
}

static Mtxf *s_parentMtx(modelrenderdata *renderdata, model *model, modelnode *node)
{
	Mtxf *mtx = node->parent ? modelasmFindNodeMtx(model, node->parent) : NULL;
	return mtx ? mtx : renderdata->unk00;
}

static s32 s_position(modelrenderdata *renderdata, model *model, modelnode *node)
{
	modelrodata_position *rodata = &node->rodata->position;
	anim *g = model->anim;
	u16 a[3] = {0, 0, 0};
	u16 flags = 0;
	t0slot *slot = NULL;
	f32 q[4] = {1, 0, 0, 0};
	bool merged = false;

	if (g) {
		slot = s_partSlot(model, rodata->part, g->flip, 0);
		if (!slot) {
			return 0;
		}
		flags = slot->unk00;
		s_angles(slot, g->flip, a);
	}

	if (g && g->fracmerge != 0) {
		t0slot *slot2 = s_partSlot(model, rodata->part, g->flip2, MODELASM_MERGEBASE);
		u16 b[3];
		if (!slot2) {
			return 0;
		}
		s_angles(slot2, g->flip2, b);
		s_mergeQuat(a, b, g->fracmerge);
		q[0] = f0, q[1] = f1, q[2] = f2, q[3] = f3;
		merged = true;
		modelasmMathPain4();
	} else if (flags & 0x01) {
		modelasmPrepareRotMtx180(a[0], a[1], a[2]);
		modelasmMathPain3();
	} else {
		s_identityRotation();
	}

	bool isroot = node == model->definition->rootnode;

	if (g && (flags & 0x02)) {
		const t0slot *trans = slot + MODELASM_PARTS;
		f21 = (s16)trans->unk00 * g->animscale;
		f22 = (s16)trans->unk02 * g->animscale;
		f23 = (s16)trans->unk04 * g->animscale;
		if (!isroot) {
			f21 += rodata->pos.x;
			f22 += rodata->pos.y;
			f23 += rodata->pos.z;
		}
	} else if (isroot) {
		f21 = f22 = f23 = 0;
	} else {
		f21 = rodata->pos.x;
		f22 = rodata->pos.y;
		f23 = rodata->pos.z;
	}

	Mtxf *parent = s_parentMtx(renderdata, model, node);
	Mtxf *dst = &model->matrices[rodata->mtxindexes[0]];
	modelasmMtxMultiply(parent, dst);

	if (g_ModelJointPositionedFunc) {
		g_ModelJointPositionedFunc(rodata->mtxindexes[0], dst);
	}

	if (node->type & MODELNODEFLAG_HALFROT) {
		if (!merged) {
			modelasmPrepareRotMtx360(a[0], a[1], a[2]);
			modelasmMathPain2();
			q[0] = f0, q[1] = f1, q[2] = f2, q[3] = f3;
		}

		// Half of the rotation: the quaternion halfway from the identity, normalised by the matrix build.
		f32 s = q[0] < 0 ? -1.0f : 1.0f;
		f0 = q[0] + s;
		f1 = q[1];
		f2 = q[2];
		f3 = q[3];
		modelasmMathPain4();
		modelasmMtxMultiply(parent, &model->matrices[rodata->mtxindexes[1]]);
	}

	return 1;
}

static s32 s_chrInfo(modelrenderdata *renderdata, model *model, modelnode *node)
{
	modelrodata_chrinfo *rodata = &node->rodata->chrinfo;
	modelrwdata_chrinfo *rw = (modelrwdata_chrinfo *)modelasmGetNodeRwData(model, node, s_isHead);
	anim *g = model->anim;

	if (!rw) {
		return 1;
	}

	if (!g || g->animnum == 0) {
		s_identityRotation();
	} else {
		t0slot *slot = s_partSlot(model, rodata->animpart, g->flip, 0);
		u16 a[3];
		if (!slot) {
			return 0;
		}
		s_angles(slot, g->flip, a);

		if (g->fracmerge != 0) {
			t0slot *slot2 = s_partSlot(model, rodata->animpart, g->flip2, MODELASM_MERGEBASE);
			u16 b[3];
			if (!slot2) {
				return 0;
			}
			s_angles(slot2, g->flip2, b);
			s_mergeQuat(a, b, g->fracmerge);
			modelasmMathPain4();
		} else {
			modelasmPrepareRotMtx180(a[0], a[1], a[2]);
			modelasmMathPain3();
		}
	}

	// The yaw blends towards unk1c along the shorter way; this walker wraps with 6.2831855.
	f32 y = rw->yrot;
	if (rw->unk18 != 0) {
		f32 diff = rw->unk1c - y;
		if (diff < 0) {
			diff += MODELASM_TURN;
		}
		if (diff < MODELASM_HALFTURN) {
			y += rw->unk18 * diff;
			if (y > MODELASM_TURN) {
				y -= MODELASM_TURN;
			}
		} else {
			y -= rw->unk18 * (MODELASM_TURN - diff);
			if (y < 0) {
				y += MODELASM_TURN;
			}
		}
	}

	f32 c = cosf(y);
	f32 s = sinf(y);
	f32 rows[3][3] = {{f12, f13, f14}, {f15, f16, f17}, {f18, f19, f20}};
	f32 k = model->scale;

	for (s32 r = 0; r < 3; r++) {
		f32 a0 = rows[r][0], a2 = rows[r][2];
		rows[r][0] = a0 * c + a2 * s;
		rows[r][2] = -a0 * s + a2 * c;
		if (k != 1) {
			rows[r][0] *= k;
			rows[r][1] *= k;
			rows[r][2] *= k;
		}
	}

	f12 = rows[0][0], f13 = rows[0][1], f14 = rows[0][2];
	f15 = rows[1][0], f16 = rows[1][1], f17 = rows[1][2];
	f18 = rows[2][0], f19 = rows[2][1], f20 = rows[2][2];
	f21 = rw->pos.x;
	f22 = rw->pos.y;
	f23 = rw->pos.z;

	modelasmMtxMultiply(renderdata->unk00, &model->matrices[rodata->mtxindex]);
	return 1;
}

static void s_positionHeld(modelrenderdata *renderdata, model *model, modelnode *node)
{
	modelrodata_positionheld *rodata = &node->rodata->positionheld;

	s_identityRotation();
	f21 = rodata->pos.x;
	f22 = rodata->pos.y;
	f23 = rodata->pos.z;
	modelasmMtxMultiply(s_parentMtx(renderdata, model, node), &model->matrices[rodata->mtxindex]);
}

static void s_distance(model *model, modelnode *node)
{
	modelrodata_distance *rodata = &node->rodata->distance;
	modelrwdata_distance *rw = (modelrwdata_distance *)modelasmGetNodeRwData(model, node, s_isHead);
	f32 dist = 0;

	if (!g_ModelDistanceDisabled) {
		Mtxf *mtx = modelasmFindNodeMtx(model, node);
		if (mtx) {
			dist = -mtx->m[3][2] * camGetLodScaleZ() * g_ModelDistanceScale;
		}
	}

	f32 k = model->scale;
	bool on = (dist > rodata->near * k || rodata->near == 0) && dist <= rodata->far * k;

	if (rw) {
		rw->visible = on;
	}
	node->child = on ? rodata->target : NULL;
}

static void s_toggle(model *model, modelnode *node)
{
	modelrwdata_toggle *rw = (modelrwdata_toggle *)modelasmGetNodeRwData(model, node, s_isHead);
	node->child = rw && rw->visible ? node->rodata->toggle.target : NULL;
}

static void s_headSpot(model *model, modelnode *node)
{
	modelrwdata_headspot *rw = (modelrwdata_headspot *)modelasmGetNodeRwData(model, node, s_isHead);

	if (rw && rw->headmodeldef && rw->headmodeldef->rootnode) {
		modelnode *headroot = rw->headmodeldef->rootnode;
		node->child = headroot;
		for (modelnode *n = headroot; n; n = n->next) {
			n->parent = node;
		}
		s_isHead = true;
	}
}

// [SECTION] the walker

/* Whether the tree as currently linked holds a half-yaw node (those go to the general walker). */
static bool s_hasHalfYaw(model *model)
{
	for (modelnode *node = model->definition->rootnode; node; node = modelWalkStep(node, NULL)) {
		if (NODEKIND(node) == MODELNODETYPE_POSITION && (node->type & MODELNODEFLAG_HALFYAW)) {
			return true;
		}
	}
	return false;
}

s32 modelasm00018680(modelrenderdata *renderdata, model *model)
{
	anim *g = model->anim;

	if (!model->definition || !model->matrices || s_hasHalfYaw(model)) {
		return 0;
	}

	memset(s_slots, 0, sizeof(s_slots));
	s_anyDecoded = false;
	s_isHead = false;

	if (g && g->animnum != 0) {
		s_anyDecoded = true;

		if (!s_decode(g->animnum, g->frameslot1, g->frameslot2, g->frac, &s_slots[0])) {
			return 0;
		}

		if (g->fracmerge != 0
				&& !s_decode(g->animnum2, g->frameslot3, g->frameslot4, g->frac2, &s_slots[MODELASM_MERGEBASE])) {
			return 0;
		}
	}

	for (modelnode *node = model->definition->rootnode; node; node = modelWalkStep(node, NULL)) {
		switch (NODEKIND(node)) {
		case MODELNODETYPE_CHRINFO:
			if (!s_chrInfo(renderdata, model, node)) {
				return 0;
			}
			break;
		case MODELNODETYPE_POSITION:
			// A half-yaw node that has just come into view: the general walker takes over.
			if ((node->type & MODELNODEFLAG_HALFYAW) || !s_position(renderdata, model, node)) {
				return 0;
			}
			break;
		case MODELNODETYPE_DISTANCE:
			s_distance(model, node);
			break;
		case MODELNODETYPE_TOGGLE:
			s_toggle(model, node);
			break;
		case MODELNODETYPE_POSITIONHELD:
			s_positionHeld(renderdata, model, node);
			break;
		case MODELNODETYPE_HEADSPOT:
			s_headSpot(model, node);
			break;
		}
	}

	return 1;
}
