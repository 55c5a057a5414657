/*
 * Shield drawing: glowing boxes round the bounding-box parts of a shielded
 * prop. Per part, the newest applicable record decides what shows: a node
 * hit flashes its struck face (modes 0..5), a hit without a node lights the
 * whole box (-1), a running ripple lights the faces as fans (-2); else a
 * fading cloak draws its refraction shell (-7) and the idle shimmer its
 * current and three previous parts (-3 to -6).
 *
 * The shimmer's walk is drawn from a generator of its own seeded by the
 * frame and the character, not the game's: drawing runs once per view, and
 * the number of views differs between split screens, peers and a dedicated
 * server, so draws here would put the game generator out of step.
 *
 * Vertices and colours come from the frame's vertex area; when it runs out
 * the part is skipped. Node trees come from mods: walks are bounded.
 */
#include <math.h>
#include <string.h>

#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/cloak.h"
#include "game/gfx.h"
#include "game/prop.h"
#include "game/shieldhit.h"
#include "game/tex.h"
#include "lib/model.h"
#include "lib/vars.h"

// Turns a prop's shield state into display-list commands. chrRenderShield advances a character's
// shimmer and calls shieldhitRender, which also accepts other kinds of prop; s_renderProp then
// finds the bounding-box nodes, s_renderNode picks one look for a node, and
// chrRenderShieldComponent builds and emits the box. The list pointer is threaded through the
// calls: each drawing function takes it and returns the next free slot. Hit records are only read
// here, while the character's shimmer counter and its four part numbers are written, so those
// depend on drawing being called.
#define SHIELD_TWOPI 6.282185f

namespace {

// [SECTION] commands

Gfx *s_emit(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

// Clears *ok when the allocation fails and never sets it, so a caller starts it at true and can
// test it once after several calls. On failure the list pointer comes back unmoved.
Gfx *s_colours(Gfx *gdl, const u32 *rgba, s32 count, bool *ok)
{
	u32 *cols = gfxAllocateColours(count);
	if (!cols) {
		*ok = false;
		return gdl;
	}
	for (s32 i = 0; i < count; i++) {
		cols[i] = gfxColourEntry(rgba[i]);
	}
	return s_emit(gdl, ((uintptr_t)GBI_COL << 24) | (uintptr_t)(count * 4), (uintptr_t)cols);
}

// The command keeps count - 1 in four bits, so one call can load at most 16 vertices: 12 vertices
// are stored as 11. The vertices are copied into frame memory because the callers' arrays are
// locals, gone before the list is run.
Gfx *s_vertices(Gfx *gdl, const Vtx *v, s32 count, bool *ok)
{
	Vtx *dst = gfxAllocateVertices((u32)count);
	if (!dst) {
		*ok = false;
		return gdl;
	}
	memcpy(dst, v, sizeof(Vtx) * count);
	return s_emit(gdl,
		((uintptr_t)GBI_VTX << 24) | (uintptr_t)((count - 1) & 0xf) << 20 | (uintptr_t)(count * sizeof(Vtx)),
		(uintptr_t)dst);
}

/* Up to four triangles in one command. */
Gfx *s_tri4(Gfx *gdl, const u8 (*tris)[3], s32 count)
{
	uintptr_t w0 = (uintptr_t)GBI_TRI4 << 24, w1 = 0;
	for (s32 k = 0; k < count && k < 4; k++) {
		// Triangle k puts its first two indices in byte k of w1 and its third in nibble k of w0.
		// QUAD gives w1 = 0x2010 and 0x32 in the low bits of w0; the unused slots stay 0, 0, 0, a
		// triangle without area.
		w1 |= (uintptr_t)(tris[k][0] & 0xf) << (8 * k) | (uintptr_t)(tris[k][1] & 0xf) << (8 * k + 4);
		w0 |= (uintptr_t)(tris[k][2] & 0xf) << (4 * k);
	}
	return s_emit(gdl, w0, w1);
}

constexpr u8 QUAD[2][3] = {{0, 1, 2}, {0, 2, 3}};
constexpr u8 FAN[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};

// [SECTION] box

constexpr u8 FACES[6][4] = {{0, 1, 3, 2}, {7, 5, 4, 6}, {5, 1, 0, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {7, 3, 1, 5}};

struct Box {
	s16 lo[3], hi[3];
	s16 corner[8][3];
};

void s_buildBox(Box *b, const modelrodata_bbox &bbox, f32 gap)
{
	b->lo[0] = (s16)(bbox.xmin - gap);
	b->hi[0] = (s16)(bbox.xmax + gap);
	b->lo[1] = (s16)(bbox.ymin - gap);
	b->hi[1] = (s16)(bbox.ymax + gap);
	b->lo[2] = (s16)(bbox.zmin - gap);
	b->hi[2] = (s16)(bbox.zmax + gap);
	// The corner number is a bit mask: 4 picks high x, 2 high y and 1 high z, so corner 5 is high
	// x, low y, high z. FACES relies on this numbering, with face / 2 as the axis and an odd face
	// on the high bound.
	for (s32 k = 0; k < 8; k++) {
		b->corner[k][0] = (k & 4) ? b->hi[0] : b->lo[0];
		b->corner[k][1] = (k & 2) ? b->hi[1] : b->lo[1];
		b->corner[k][2] = (k & 1) ? b->hi[2] : b->lo[2];
	}
}

/* Corner k of face f moved to the face's opposite bound. */
void s_opposite(const Box &b, s32 face, s32 k, s16 out[3])
{
	memcpy(out, b.corner[k], sizeof(s16) * 3);
	// Face 3 is high y, so axis is 1 and the corner drops to the low y bound; the other two
	// coordinates stay.
	const s32 axis = face / 2;
	out[axis] = (face & 1) ? b.lo[axis] : b.hi[axis];
}

Vtx s_vtx(const s16 p[3], s32 colour, s32 s, s32 t)
{
	Vtx v;
	v.x = p[0];
	v.y = p[1];
	v.z = p[2];
	v.flags = 0;
	// The vertex holds a byte offset into the loaded colours, not an index: colour 3 becomes 12.
	// The colours must therefore be loaded before vertices that use them.
	v.colour = (u8)(colour * 4);
	v.s = (s16)s;
	v.t = (s16)t;
	return v;
}

void s_centre(const s16 (*p)[3], s16 out[3])
{
	for (s32 a = 0; a < 3; a++) {
		// Summed as s32 because four s16 values can exceed the s16 range; the shift divides by
		// four and rounds down.
		out[a] = (s16)(((s32)p[0][a] + p[1][a] + p[2][a] + p[3][a]) >> 2);
	}
}

u32 s_rgba(s32 r, s32 g, s32 b, s32 a)
{
	// Callers pass sums such as cr + 100, which can reach 274. Without the clamp an overflowing
	// channel would spill into its neighbour, and a negative one would set the bits above it.
	auto c = [](s32 v) { return (u32)(v < 0 ? 0 : v > 255 ? 255 : v); };
	return c(r) << 24 | c(g) << 16 | c(b) << 8 | c(a);
}

struct Tc {
	s32 s0, t0, s1, t1;
};

// Moves the texture window round a circle once per 1200 ticks of the frame clock. At phase 0 the
// window runs from (512, 1024) to (1024, 1536); its size stays 512 by 512.
Tc s_scrolling()
{
	const f32 phi = (f32)(g_Vars.thisframestart240 % 1200) * SHIELD_TWOPI / 1200.0f;
	Tc tc;
	tc.s0 = (s32)((sinf(phi) + 1) * 0.5f * 1024);
	tc.t0 = (s32)((cosf(phi) + 1) * 0.5f * 1024);
	tc.s1 = tc.s0 + 512;
	tc.t1 = tc.t0 + 512;
	return tc;
}

constexpr Tc FIXED_TC = {0, 0, 512, 512};

/* A quad of four positions, colour index col, corner coordinates in the quad order. */
Gfx *s_quad(Gfx *gdl, const s16 (*p)[3], s32 col, const Tc &tc, bool *ok)
{
	const Vtx v[4] = {s_vtx(p[0], col, tc.s0, tc.t0), s_vtx(p[1], col, tc.s1, tc.t0), s_vtx(p[2], col, tc.s1, tc.t1),
		s_vtx(p[3], col, tc.s0, tc.t1)};
	gdl = s_vertices(gdl, v, 4, ok);
	return *ok ? s_tri4(gdl, QUAD, 2) : gdl;
}

/* A fan of four positions (colour cc) round a centre (colour centrecol). */
Gfx *s_fan(Gfx *gdl, const s16 (*p)[3], const s16 centre[3], s32 cc, s32 centrecol, const Tc &tc, bool *ok)
{
	const Vtx v[5] = {s_vtx(p[0], cc, tc.s0, tc.t0), s_vtx(p[1], cc, tc.s1, tc.t0), s_vtx(p[2], cc, tc.s1, tc.t1),
		s_vtx(p[3], cc, tc.s0, tc.t1), s_vtx(centre, centrecol, (tc.s0 + tc.s1) >> 1, (tc.t0 + tc.t1) >> 1)};
	gdl = s_vertices(gdl, v, 5, ok);
	return *ok ? s_tri4(gdl, FAN, 4) : gdl;
}

/* A fan whose first two corners take colour ca and last two cb. */
Gfx *s_panel(Gfx *gdl, const s16 (*p)[3], s32 ca, s32 cb, s32 centrecol, const Tc &tc, bool *ok)
{
	s16 centre[3];
	s_centre(p, centre);
	const Vtx v[5] = {s_vtx(p[0], ca, tc.s0, tc.t0), s_vtx(p[1], ca, tc.s1, tc.t0), s_vtx(p[2], cb, tc.s1, tc.t1),
		s_vtx(p[3], cb, tc.s0, tc.t1), s_vtx(centre, centrecol, (tc.s0 + tc.s1) >> 1, (tc.t0 + tc.t1) >> 1)};
	gdl = s_vertices(gdl, v, 5, ok);
	return *ok ? s_tri4(gdl, FAN, 4) : gdl;
}

void s_facePoints(const Box &b, s32 face, s16 out[4][3])
{
	for (s32 k = 0; k < 4; k++) {
		memcpy(out[k], b.corner[FACES[face][k]], sizeof(s16) * 3);
	}
}

s32 s_flashAlpha(const shieldhit *hit, s32 alpha)
{
	if (!hit || hit->lvframe60 < g_Vars.lvframe60 - 80) {
		return 0;
	}
	// Fades in a straight line over 80 frames, as 80 * 3.1875 is 255. With alpha 255 a new hit
	// gives 255, one 40 frames old gives 127, and one 80 frames old gives 0; the test above keeps
	// older records from going negative.
	return (s32)((f32)alpha / 255.0f * (f32)(hit->lvframe60 - g_Vars.lvframe60 + 80) * 3.1875f);
}

// [SECTION] shimmer generator

u32 s_shimmerDraw(const chrdata *chr)
{
	// splitmix32 of the frame and the character: the same in every view of one frame.
	u32 z = (u32)g_Vars.lvframe60 * 0x9e3779b9u + (u32)chr->chrnum * 0x85ebca6bu + 0x6a09e667u;
	// The shifts and multiplies carry high bits down into the low ones, which matters because
	// chrRenderShield keeps only the lowest two bits of the result.
	z = (z ^ (z >> 16)) * 0x85ebca6bu;
	z = (z ^ (z >> 13)) * 0xc2b2ae35u;
	return z ^ (z >> 16);
}

/* The next shimmer part: up to k + 1 successful steps round cmnum through its parent, children and siblings. */
s32 s_shimmerStep(chrdata *chr, prop *p, s32 k)
{
	// Parent and child are looked up from cmnum, siblings from the last part reached. When the
	// siblings run out the search starts again, so a root part with children a, b and c, asked for
	// four steps, visits a, b, c, a.
	enum { PARENT, CHILD, SIBLING } state = PARENT;
	bool parentfailed = false;
	s32 candidate = chr->cmnum2;
	s32 part = chr->cmnum2;
	s32 steps = 0;
	// Failed lookups don't count as steps, so the guard is what bounds a walk that keeps changing
	// state.
	for (s32 guard = 0; steps < k + 1 && guard < 64; guard++) {
		s32 next;
		if (state == PARENT) {
			next = chr0f02932c(p, chr->cmnum);
			if (next < 0) {
				parentfailed = true;
				state = CHILD;
				continue;
			}
		} else if (state == CHILD) {
			next = chr0f0293ec(p, chr->cmnum);
			if (next < 0) {
				// With neither a parent nor a child there is nowhere to go: the walk ends and
				// cmnum2 is returned.
				if (parentfailed) {
					break;
				}
				state = PARENT;
				continue;
			}
			state = SIBLING;
		} else {
			next = chr0f0294cc(p, candidate);
			if (next < 0) {
				state = PARENT;
				continue;
			}
		}
		steps++;
		candidate = next;
		// The part shown just before cmnum is stepped over but not chosen, so the shimmer goes
		// back to it only when no other part was reached.
		if (next != chr->cmnum2) {
			part = next;
		}
	}
	return part;
}

// [SECTION] parts

struct PropState {
	f32 shield;
	s32 cmcount;
	// Props that aren't characters get 64, which the shell's fade below turns into 63, its
	// strongest value.
	s32 cloakfrac;
	bool ischr;
	bool weakobj; /* an object showing its weak permanent shield */
};

PropState s_propState(prop *root)
{
	PropState st;
	prop *p = root;
	st.shield = propGetShieldThing(&p);
	st.ischr = root && (root->type == PROPTYPE_CHR || root->type == PROPTYPE_PLAYER) && root->chr;
	st.cmcount = st.ischr ? root->chr->cmcount : 0;
	st.cloakfrac = st.ischr ? root->chr->cloakfadefrac : 64;
	// A character prop with a null chr also has ischr false, so the type is tested again before
	// obj is read.
	st.weakobj = root && !st.ischr && root->type != PROPTYPE_CHR && root->type != PROPTYPE_PLAYER && root->obj
		&& (root->obj->flags3 & OBJFLAG3_SHIELDWEAK);
	return st;
}

/* Depth-first over a model's tree without entering a head's subtree (the head is a model of its own). */
modelnode *s_walkStep(modelnode *node)
{
	// A head spot's children are skipped but its siblings are still visited. With no child to
	// enter, the walk climbs until an ancestor has a next sibling; null means the tree is done.
	if (node->child && (node->type & 0xff) != MODELNODETYPE_HEADSPOT) {
		return node->child;
	}
	while (node) {
		if (node->next) {
			return node->next;
		}
		node = node->parent;
	}
	return nullptr;
}

/* The newest record of root matching: 0 this node, 1 without a model, 2 with a ripple at index i on another node. */
shieldhit *s_newest(prop *root, modelnode *node, s32 i, s32 kind)
{
	shieldhit *best = nullptr;
	for (s32 k = 0; k < NUM_SHIELDHITS; k++) {
		shieldhit *h = &g_ShieldHits[k];
		if (h->prop != root) {
			continue;
		}
		bool match;
		if (kind == 0) {
			match = h->node == node;
		} else if (kind == 1) {
			match = !h->model;
		} else {
			// Only timers from 0 up count as running; the negative marks for not reached, done and
			// just arrived don't match. The struck node is excluded because kind 0 handles it.
			match = h->model && h->node != node && i >= 0 && i < SHIELDHIT_NUMCMS && h->unk018[i] >= 0;
		}
		// Strictly newer, so of two records made in the same frame the one in the lower slot wins.
		if (match && (!best || h->lvframe60 > best->lvframe60)) {
			best = h;
		}
	}
	return best;
}

// Kind outranks age: an older hit on this very node hides a newer whole-box hit, which in turn
// hides a ripple. The record looks use full alpha, and only the shimmer uses the caller's. Age
// decides between records of one kind.
Gfx *s_renderNode(Gfx *gdl, prop *root, prop *p, model *m, modelnode *node, s32 alpha, s32 cloaking,
	const s32 parts[4])
{
	const s32 i = shieldhitIndexOf(p, node, m, root);
	shieldhit *s0 = g_ShieldHits ? s_newest(root, node, i, 0) : nullptr;
	shieldhit *s1 = g_ShieldHits && !s0 ? s_newest(root, node, i, 1) : nullptr;
	shieldhit *s2 = g_ShieldHits && !s0 && !s1 && i >= 0 && i < SHIELDHIT_NUMCMS ? s_newest(root, node, i, 2) : nullptr;
	if (s0) {
		return chrRenderShieldComponent(gdl, s0, root, s0->model, s0->node, s0->side, -1, -1, 255);
	}
	if (s1) {
		return chrRenderShieldComponent(gdl, s1, root, m, node, -1, -1, -1, 255);
	}
	if (s2) {
		return chrRenderShieldComponent(gdl, s2, root, m, node, -2, s2->unk018[i], s2->unk038[i], 255);
	}
	if (cloaking) {
		const bool isobj = root->type != PROPTYPE_CHR && root->type != PROPTYPE_PLAYER;
		return cloakRenderShell(gdl, root, m, node, isobj ? SHIELDHIT_OBJCAPTURE : i);
	}
	// The first match wins, so a part that appears twice in the trail is drawn once, in its more
	// recent and stronger look.
	for (s32 k = 0; k < 4; k++) {
		if (i == parts[k]) {
			return chrRenderShieldComponent(gdl, nullptr, root, m, node, -3 - k, -1, -1, alpha);
		}
	}
	return gdl;
}

// root stays the same through the recursion because part indices and hit records both refer to it;
// only p moves down. A prop that is off screen or has no matrices ends its branch, children
// included.
Gfx *s_renderProp(Gfx *gdl, prop *root, prop *p, s32 alpha, s32 cloaking, const s32 parts[4], s32 depth)
{
	if (!p || !(p->flags & PROPFLAG_ONSCREEN) || depth > 8) {
		return gdl;
	}
	model *m = shieldhitPropModel(p);
	if (!m || !m->definition || !m->matrices) {
		return gdl;
	}
	const bool ischr = p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER;
	if (ischr) {
		s32 steps = 0;
		for (modelnode *n = m->definition->rootnode; n && steps < SHIELDHIT_MAX_NODES; n = s_walkStep(n), steps++) {
			if ((n->type & 0xff) == MODELNODETYPE_BBOX && n->rodata) {
				gdl = s_renderNode(gdl, root, p, m, n, alpha, cloaking, parts);
			}
		}
		s32 guard = 0;
		for (prop *c = p->child; c && guard < SHIELDHIT_MAX_PROPS; c = c->next, guard++) {
			gdl = s_renderProp(gdl, root, c, alpha, cloaking, parts, depth + 1);
		}
	} else if (modelnode *n = modelGetPart(m->definition, SHIELDHIT_OBJPART)) {
		if ((n->type & 0xff) == MODELNODETYPE_BBOX && n->rodata) {
			gdl = s_renderNode(gdl, root, p, m, n, alpha, cloaking, parts);
		}
	}
	return gdl;
}

} // namespace

extern "C" {

// [SECTION] drawing

Gfx *chrRenderShieldComponent(Gfx *gdl, shieldhit *hit, prop *rootprop, model *model, modelnode *node, s32 mode,
	s32 timer, s32 generation, s32 alpha)
{
	// Modes from -2 up read the record, so they need one; -3 to -7 work without. The upper and
	// lower limits also keep mode usable as an index into FACES and SCALE.
	if (!gdl || !rootprop || !model || !node || !node->rodata || (node->type & 0xff) != MODELNODETYPE_BBOX
			|| !model->matrices || !model->definition || mode < -7 || mode > 5 || (mode >= 0 && !hit)
			|| ((mode == -1 || mode == -2) && !hit)) {
		return gdl;
	}
	const s32 mtxindex = modelFindNodeMtxIndex(node, 0);
	if (mtxindex < 0 || mtxindex >= model->definition->nummatrices) {
		return gdl;
	}
	const PropState st = s_propState(rootprop);
	// Box corners are in model units, so the margin is divided by the scale: at scale 0.1 it is
	// 100 units, which comes to 10 once scaled. Objects get no margin.
	const f32 gap = st.ischr && model->scale != 0 ? 10.0f / model->scale : 0.0f;
	Box b;
	s_buildBox(&b, node->rodata->bbox, gap);

	Gfx *start = gdl;
	bool ok = true;
	// The corners are relative to this node's matrix, so it has to be loaded before any vertices.
	// The command stores the matrix's address, not a copy.
	gdl = s_emit(gdl, 0x01020040, (uintptr_t)&model->matrices[mtxindex]);
	if (mode != -7) {
		texSelect(&gdl, g_TexShieldConfigs, 4, 1, 2, 1, nullptr);
	}

	s32 cr = 0, cg = 0, cb = 0;
	if (mode != -7) {
		f32 s = mode >= 0 ? hit->shield : st.shield;
		if (mode == -2) {
			const s32 n = hit->unk011;
			// Colour weakens with distance from the hit. With unk011 = 4, generation 1 keeps the
			// full shield value, generation 4 has 13/16 of it (8 becomes 6.5), and anything beyond
			// generation 4 counts as 0.
			s = n < generation || n <= 0 ? 0 : s * (f32)(4 * n - generation + 1) / (f32)(4 * n);
		}
		chr0f0295f8(s, &cr, &cg, &cb);
	}
	// Floored at zero here, not just in s_rgba, because mr, mg and mb are added to later: a red of
	// 15 gives mr = 0 and then 70, not 65.
	const s32 mr = cr - 20 < 0 ? 0 : cr - 20, mg = cg - 20 < 0 ? 0 : cg - 20, mb = cb - 20 < 0 ? 0 : cb - 20;
	const s32 dr = cr - 60 < 0 ? 0 : cr - 60, dg = cg - 60 < 0 ? 0 : cg - 60, db = cb - 60 < 0 ? 0 : cb - 60;
	const Tc scroll = s_scrolling();

	if (mode == -7) {
		// Rises from 0 to 63 and falls back to 0 as cloakfrac goes from 0 to 127, so the shell is
		// strongest halfway. At 63 with alpha 255 its opacity is 189.
		const s32 k = st.cloakfrac <= 63 ? st.cloakfrac : 127 - st.cloakfrac;
		const u32 col = s_rgba(255, 255, 255, (s32)((f32)(k * alpha) * 3.0f / 255.0f));
		gdl = s_colours(gdl, &col, 1, &ok);
		for (s32 f = 0; f < 6 && ok; f++) {
			s16 p[4][3];
			s_facePoints(b, f, p);
			gdl = s_quad(gdl, p, 0, FIXED_TC, &ok);
		}
	} else if (mode <= -3) {
		static const s32 SCALE[4] = {150, 80, 60, 40};
		s32 r = mode == -3 ? mr : dr, g = mode == -3 ? mg : dg, bl = mode == -3 ? mb : db;
		// A hit or a cloak fade can bring drawing here outside the shimmer's ten counts, so the
		// counter is tested again and the idle look becomes transparent.
		s32 a = st.cmcount > 9 ? 0 : (s32)((f32)alpha * SCALE[-3 - mode] / 255.0f);
		Tc tc = FIXED_TC;
		// A weak object shield pulses without pause: w swings between 0 and 1 over 350 ticks,
		// taking alpha from 50 to 170 and replacing the value worked out from cmcount.
		if (st.weakobj) {
			const f32 w = (sinf((f32)(g_Vars.thisframestart240 % 350) * SHIELD_TWOPI / 350.0f) + 1) * 0.5f;
			r = mr + (s32)(w * 50);
			g = mg + (s32)(w * 50);
			bl = mb + (s32)(w * 50);
			a = (s32)(w * 120) + 50;
			tc = scroll;
		}
		const u32 col = s_rgba(r, g, bl, a);
		gdl = s_colours(gdl, &col, 1, &ok);
		for (s32 f = 0; f < 6 && ok; f++) {
			s16 p[4][3];
			s_facePoints(b, f, p);
			gdl = s_quad(gdl, p, 0, tc, &ok);
		}
	} else if (mode == -2) {
		const s32 n = hit->unk011;
		f32 f = 0;
		if (n >= generation && n > 0) {
			// Fades with time and with distance. For alpha 255 and n = 4, generation 1 starts at
			// 200 and is near 45 at timer 29, while generation 4 starts at 50.
			f = (f32)alpha / 255.0f * ((f32)(30 - timer) * 16.0f / 3.0f + 40) * (f32)(n - generation + 1) / (f32)n;
			f = f > 255 ? 255 : f < 0 ? 0 : f;
		}
		// Corners take the first colour and the centre the transparent second, so a ripple glows
		// along the box edges and fades towards the middle of a face.
		const u32 cols[2] = {s_rgba(dr, dg, db, (s32)f), s_rgba(dr, dg, db, 0)};
		gdl = s_colours(gdl, cols, 2, &ok);
		for (s32 face = 0; face < 6 && ok; face++) {
			s16 p[4][3], c[3];
			s_facePoints(b, face, p);
			s_centre(p, c);
			gdl = s_fan(gdl, p, c, 0, 1, scroll, &ok);
		}
	} else if (mode == -1) {
		const u32 col = s_rgba(cr, cg, cb, s_flashAlpha(hit, alpha));
		gdl = s_colours(gdl, &col, 1, &ok);
		Vtx v[12];
		for (s32 k = 0; k < 8; k++) {
			const bool s0 = k == 0 || k == 3 || k == 4 || k == 7;
			v[k] = s_vtx(b.corner[k], 0, s0 ? scroll.s0 : scroll.s1, k < 4 ? scroll.t0 : scroll.t1);
		}
		// Corners 2, 3, 6 and 7 are loaded twice because faces 0 and 1 need other texture
		// coordinates for them: corner 3 has the same pair as corner 0, which would collapse the
		// texture across face 0.
		v[8] = s_vtx(b.corner[2], 0, scroll.s0, scroll.t1);
		v[9] = s_vtx(b.corner[3], 0, scroll.s1, scroll.t1);
		v[10] = s_vtx(b.corner[6], 0, scroll.s0, scroll.t0);
		v[11] = s_vtx(b.corner[7], 0, scroll.s1, scroll.t0);
		if (ok) {
			gdl = s_vertices(gdl, v, 12, &ok);
		}
		u8 tris[12][3] = {{0, 1, 9}, {0, 9, 8}, {11, 5, 4}, {11, 4, 10}};
		for (s32 face = 2; face < 6; face++) {
			const u8 *q = FACES[face];
			// Faces 2 to 5 fill slots 4 to 11, two triangles each, after the four written out
			// above for faces 0 and 1.
			u8 *t0 = tris[4 + (face - 2) * 2], *t1 = tris[5 + (face - 2) * 2];
			t0[0] = q[0], t0[1] = q[1], t0[2] = q[2];
			t1[0] = q[0], t1[1] = q[2], t1[2] = q[3];
		}
		for (s32 k = 0; k < 12 && ok; k += 4) {
			gdl = s_tri4(gdl, &tris[k], 4);
		}
	} else {
		const s32 face = mode;
		const s32 a = st.weakobj ? 255 : s_flashAlpha(hit, alpha);
		// Entry 0 colours the struck face's corners and 3 its bright centre; 1 and 2 colour the
		// corners of the other faces and 4 their centres.
		const u32 cols[5] = {s_rgba(cr, cg, cb, a), s_rgba(mr, mg, mb, a), s_rgba(mr, mg, mb, a),
			s_rgba(cr + 100, cg + 100, cb + 100, a), s_rgba(mr + 70, mg + 70, mb + 70, a)};
		gdl = s_colours(gdl, cols, 5, &ok);
		s16 F[4][3];
		s_facePoints(b, face, F);
		s16 centre[3];
		// An x of 0x7fff marks a hit without a position, and the face's middle is used. Otherwise
		// the bright point of the fan sits where the hit landed.
		if (hit->unk012 != 0x7fff) {
			centre[0] = hit->unk012;
			centre[1] = hit->unk014;
			centre[2] = hit->unk016;
		} else {
			s_centre(F, centre);
		}
		if (ok) {
			gdl = s_fan(gdl, F, centre, 0, 3, scroll, &ok);
		}
		for (s32 e = 0; e < 4 && ok; e++) {
			// The edge is taken backwards so that the side panel keeps the winding of FACES. For
			// face 0, edge 0 gives corners 1, 0, 4, 5, the same cycle as face 2; forwards, it
			// would face inwards and be culled.
			const s32 a0 = FACES[face][(e + 1) % 4], a1 = FACES[face][e];
			s16 p[4][3];
			memcpy(p[0], b.corner[a0], sizeof(s16) * 3);
			memcpy(p[1], b.corner[a1], sizeof(s16) * 3);
			s_opposite(b, face, a1, p[2]);
			s_opposite(b, face, a0, p[3]);
			gdl = s_panel(gdl, p, 1, 2, 4, scroll, &ok);
		}
		if (ok) {
			s16 p[4][3];
			for (s32 k = 0; k < 4; k++) {
				// Reversed for the same reason: face 0 gives 6, 7, 5, 4, which is the cycle of
				// face 1.
				s_opposite(b, face, FACES[face][3 - k], p[k]);
			}
			gdl = s_panel(gdl, p, 2, 2, 4, scroll, &ok);
		}
	}
	// Out of frame memory: nothing of this part rather than half of it.
	return ok ? gdl : start;
}

// prop is where drawing starts and may lie below rootprop, which still supplies the numbering and
// the records. The four part numbers run from newest to oldest, matching modes -3 to -6.
Gfx *shieldhitRender(Gfx *gdl, prop *rootprop, prop *prop, s32 alpha, s32 cloaking, s32 cmnum1, s32 cmnum2,
	s32 cmnum3, s32 cmnum4)
{
	if (!gdl || !rootprop || !prop) {
		return gdl;
	}
	const s32 parts[4] = {cmnum1, cmnum2, cmnum3, cmnum4};
	return s_renderProp(gdl, rootprop, prop, alpha, cloaking, parts, 0);
}

Gfx *chrRenderShield(Gfx *gdl, chrdata *chr, s32 alpha)
{
	if (!gdl || !chr || !chr->prop) {
		return gdl;
	}
	const f32 shield = chrGetShield(chr);
	// The counter runs from 0 to 300 and holds still while no game time passes, so a paused game
	// keeps its shimmer frozen.
	if (shield > 0 && g_Vars.lvupdate240 > 0) {
		chr->cmcount++;
		if (chr->cmcount > 300) {
			chr->cmcount = 0;
		}
	}
	const bool fading = chr->cloakfadefrac && !chr->cloakfadefinished;
	// Any one of three reasons is enough to draw: a recorded hit, the shimmer's first ten counts
	// with some shield left, or a cloak fade in progress.
	if (!(chr->hidden2 & CHRH2_SHIELDHIT) && !(shield > 0 && chr->cmcount <= 9) && !fading) {
		return gdl;
	}
	if (shield > 0 && g_Vars.lvupdate240 > 0) {
		const s32 k = (s32)(s_shimmerDraw(chr) & 3) + 1;
		const s32 part = s_shimmerStep(chr, chr->prop, k);
		// Shifted from the oldest end, after s_shimmerStep has read the old values. A trail of 5,
		// 4, 3, 2 with new part 6 becomes 6, 5, 4, 3; the reverse order would copy 6 into all
		// four.
		chr->cmnum4 = chr->cmnum3;
		chr->cmnum3 = chr->cmnum2;
		chr->cmnum2 = chr->cmnum;
		chr->cmnum = (s8)part;
	}
	gdl = s_emit(gdl, (uintptr_t)GBI_SETGEOMETRYMODE << 24, GBI_G_CULL_BACK);
	gdl = shieldhitRender(gdl, chr->prop, chr->prop, alpha, fading, chr->cmnum, chr->cmnum2, chr->cmnum3,
		chr->cmnum4);
	return s_emit(gdl, (uintptr_t)GBI_SETGEOMETRYMODE << 24, GBI_G_CULL_BACK);
}

} // extern "C"
