/*
 * Menu model previews: loading and drawing (menuRenderModel).
 *
 * Loading happens only inside the draw: a new request waits one frame,
 * then loads into the record's area (files from its start, the texture
 * pool behind them) or is dropped with its warning; a dropped request is
 * not retried until another one is made. Per-frame matrices come from the
 * frame's graphics memory, so drawing allocates nothing on the heap.
 *
 * Index:
 *   [SECTION] loading
 *   [SECTION] drawing
 */
#include "game/menumodel.h"

#include <string.h>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetprovider.h"
#include "game/bgsvc.h"
#include "game/camdraw.h"
#include "game/camera.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/menurender.h"
#include "game/modeldef.h"
#include "game/weapontypes.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "system.h"
#include "../weapons/textgbi.h"
#include "video.h"

// [SECTION] loading

namespace {

constexpr u32 kAssetLoadType = 6;
constexpr s32 kNoHead = -23; /* below the random-head numbers: no head at all */

u32 align64(s32 v)
{
	// Rounds up to a multiple of 64: 65 becomes 128 and 64 stays 64. The file sizes are rounded
	// this way so that the head starts on such an offset behind the body.
	return ((u32)v + 63) & ~63u;
}

/* One texture pool per preview record (players' menus, the HUD piece, the credits). */
struct PoolSlot {
	const menumodel *owner;
	texpool pool;
};
PoolSlot s_Pools[MAX_MENUS + 4];

// Ties a pool to the address of its preview record. Later loads for the same record get the same
// pool back and initialise it again.
texpool *poolFor(const menumodel *m)
{
	PoolSlot *free = nullptr;
	for (PoolSlot &slot : s_Pools) {
		if (slot.owner == m) {
			return &slot.pool;
		}
		if (!slot.owner && !free) {
			free = &slot;
		}
	}
	if (!free) {
		free = &s_Pools[0];
	}
	free->owner = m;
	return &free->pool;
}

// Returns 1 when the handle may be used and 0 when it must not be. Both loaders ask before they
// read a size or any data.
s32 sourceCheck(s32 type, const char *context, const char *id, asset_data_handle_t h)
{
	assetSourceDebugFatalHandleFallback(type, context, id, h);
	return assetSourceDebugHandleRequiresPublicFileSource(type, h) ? 0 : 1;
}

void drop(menumodel *m)
{
	m->bodymodeldef = nullptr;
	m->headmodeldef = nullptr;
	// Recording the failed request as the current one is what stops the retries: when the same
	// value is requested again, menuRenderModel finds it equal to curparams and discards it.
	// bodymodeldef is null, so nothing is drawn meanwhile.
	m->curparams = m->newparams;
	m->newparams = 0;
	menuClearCurrentModelHandles(m);
}

/* Files plus their reserve must fit the area: outside data decides the sizes. */
bool fits(const menumodel *m, u32 size, s32 filenum, s32 bodynum)
{
	// Passing this test is also what keeps alloclen - size from wrapping below zero when the
	// loaders hand the remainder to the texture pool.
	if (size > m->alloclen) {
		sysLogPrintf(LOG_WARNING,
			"menuRenderModel: file 0x%04x needs %u bytes but the preview area holds %u (bodynum=%d), skipping",
			filenum & 0xffff, size, m->alloclen, bodynum);
		return false;
	}
	return true;
}

// The model points at the animation inside the same record, so a loaded menumodel must stay at its
// address. modelInit comes first, as the fields set afterwards belong to the model it prepares.
void attach(menumodel *m, modeldef *def)
{
	modelInit(&m->bodymodel, def, m->rwdata, 1);
	animInit(&m->bodyanim);
	m->bodymodel.rwdatalen = 384;
	m->bodymodel.anim = &m->bodyanim;
}

bool loadCharacter(menumodel *m)
{
	const u32 params = m->newparams;
	s32 bodynum, headnum;
	// With the top bit set, the request holds catalogue numbers: 0x80001403 is body 5 and head 3.
	// Otherwise the top byte and the one below it are multiplayer list indices: 0x0207ffff is body
	// index 2 and head index 7.
	if (params & 0x80000000u) {
		bodynum = (s32)((params >> 10) & 0x3ff);
		headnum = (s32)(params & 0x3ff);
	} else {
		bodynum = mpGetBodyId((s32)(params >> 24));
		const s32 headindex = (s32)((params >> 16) & 0xff);
		const s32 numheads = mpGetNumHeads2();
		// Indices past the ordinary heads select an extra one: with 5 ordinary heads, index 7 is
		// slot 2. The slot is kept in velnarheadnum.
		if (headindex >= numheads) {
			const s32 slot = headindex - numheads;
			headnum = mpGetKelnHeadId(func0f14a9f8(slot));
			m->velnarheadnum = (u8)slot;
		} else {
			headnum = mpGetHeadId(headindex);
		}
	}

	const char *bodyid = catalogBodyIdByBodynum(bodynum);
	catalog_body_result_t body{};
	if (!bodyid || !catalogResolveBody(bodyid, &body)) {
		sysLogPrintf(LOG_WARNING, "menuRenderModel: cannot resolve body catalog entry (bodynum=%d), skipping",
			bodynum);
		return false;
	}
	if (!sourceCheck(ASSET_BODY, "menu body preview modeldef", bodyid, body.handle)) {
		return false;
	}
	const s32 bodysize = assetLoadGetInflatedSize(body.handle, kAssetLoadType);
	if (bodysize < 1) {
		sysLogPrintf(LOG_WARNING, "menuRenderModel: file 0x%04x has no data (bodynum=%d), skipping",
			body.filenum & 0xffff, bodynum);
		return false;
	}
	u32 size = align64(bodysize);

	catalog_head_result_t head{};
	bool hashead = false;
	// A complete body takes no head. A head that cannot be resolved or has no data is left out and
	// the body still loads, but one that fails the source check refuses the whole preview.
	if (catalogGetBodyIsComplete(bodynum)) {
		headnum = -1;
	} else {
		const char *headid = catalogHeadIdByHeadnum(headnum);
		if (!headid || !catalogResolveHead(headid, &head)) {
			headnum = -1;
		} else {
			if (!sourceCheck(ASSET_HEAD, "menu head preview modeldef", headid, head.handle)) {
				return false;
			}
			const s32 headsize = assetLoadGetInflatedSize(head.handle, kAssetLoadType);
			hashead = headsize > 0;
			if (hashead) {
				size += align64(headsize);
			} else {
				headnum = -1;
			}
		}
	}
	// A body of 10000 bytes and a head of 3000 round to 10048 and 3008. With the reserve of 24576
	// the files claim 37632 bytes, and the texture pool gets the area behind them.
	size += 0x6000;
	if (!fits(m, size, body.filenum, bodynum)) {
		return false;
	}
	texpool *pool = poolFor(m);
	texInitPool(pool, m->allocstart + size, (s32)(m->alloclen - size));

	m->headnum = (s16)headnum;
	m->bodynum = (s16)bodynum;
	// The handles are stored in the record before loading because the loader is given their
	// address there. If the load fails, drop clears them again.
	m->bodyhandle = body.handle;
	m->bodyhandle_filenum = body.filenum;
	m->headhandle = hashead ? head.handle : menuNullModelHandle();
	m->headhandle_filenum = hashead ? head.filenum : -1;

	modeldef *def = modeldefLoadFromHandle(&m->bodyhandle, body.filenum, m->allocstart, (s32)size, pool);
	// A definition lacking a skeleton or root node, or with a part count outside 1 to 500, is
	// refused before anything walks its nodes.
	if (!def || !def->skel || !def->rootnode || def->numparts < 1 || def->numparts > 500) {
		sysLogPrintf(LOG_WARNING, "menuRenderModel: bodymodeldef invalid for file 0x%04x (bodynum=%d), skipping",
			body.filenum & 0xffff, bodynum);
		return false;
	}
	modelAllocateRwData(def);

	modeldef *headdef = nullptr;
	if (hashead) {
		// The head goes right behind the rounded body and may use what is left of the files'
		// share, reserve included. If it fails to load, the head fields are reset and the body is
		// shown alone.
		const u32 used = align64(bodysize);
		headdef = modeldefLoadFromHandle(&m->headhandle, head.filenum, m->allocstart + used, (s32)(size - used),
			pool);
		if (!headdef) {
			m->headnum = -1;
			m->headhandle = menuNullModelHandle();
			m->headhandle_filenum = -1;
		} else {
			bodyCalculateHeadOffset(headdef, headnum, bodynum);
			modelAllocateRwData(headdef);
		}
	}
	m->bodymodeldef = def;
	m->headmodeldef = headdef;
	attach(m, def);
	// Head numbers -1..-22 ask the body code for a random multiplayer head;
	// a preview without its head shows the body alone.
	body0f02ce8c(bodynum, headdef ? m->headnum : kNoHead, def, headdef, 0, &m->bodymodel, 0, 1);
	return true;
}

bool loadModelFile(menumodel *m)
{
	const s32 filenum = (s32)(m->newparams & 0xffff);
	asset_data_handle_t handle = menuNullModelHandle();
	// A handle supplied with the request is used only if it was stored for this same file number.
	// A leftover from another request is passed over and the catalogue is asked.
	if (m->newhandle.provider && m->newhandle_filenum == filenum) {
		handle = m->newhandle;
	} else if (!menuResolveModelHandleByFilenum(filenum, &handle)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MISS: menu raw model filenum=0x%04x has no provider handle", filenum);
		return false;
	}
	const char *id = catalogIdBySourceHandle(ASSET_MODEL, handle);
	if (!sourceCheck(ASSET_MODEL, "menu raw model preview", id, handle)) {
		return false;
	}
	const s32 inflated = assetLoadGetInflatedSize(handle, kAssetLoadType);
	// A file that reports no size counts as 0, leaving the reserve of 16384 bytes, and the loader
	// decides whether it is usable.
	const u32 size = align64(inflated > 0 ? inflated : 0) + 0x4000;
	if (!fits(m, size, filenum, -1)) {
		return false;
	}
	texpool *pool = poolFor(m);
	texInitPool(pool, m->allocstart + size, (s32)(m->alloclen - size));
	m->headnum = -1;
	m->bodynum = -1;
	m->bodyhandle = handle;
	m->bodyhandle_filenum = filenum;
	m->headhandle = menuNullModelHandle();
	m->headhandle_filenum = -1;

	modeldef *def = modeldefLoadFromHandle(&m->bodyhandle, filenum, m->allocstart, (s32)size, pool);
	if (!def) {
		return false;
	}
	modelAllocateRwData(def);
	m->bodymodeldef = def;
	m->headmodeldef = nullptr;
	attach(m, def);
	return true;
}

bool load(menumodel *m)
{
	const u32 params = m->newparams;
	// The low 16 bits 0xffff mark a character request in the list index form, so no plain model
	// file can use that number.
	const bool character = (params & 0x80000000u) || (params & 0xffff) == 0xffff;
	// Cleared before loading because the new files are written over the old ones from the start of
	// the area. The old definitions would otherwise point into overwritten data.
	m->bodymodeldef = nullptr;
	m->headmodeldef = nullptr;
	if (!(character ? loadCharacter(m) : loadModelFile(m))) {
		drop(m);
		return false;
	}
	m->curparams = m->newparams;
	m->curhandle = m->bodyhandle;
	m->curhandle_filenum = m->bodyhandle_filenum;
	// Forgetting the animation lets step 10 start a requested one on the new model, even if it has
	// the same number as the one the previous model was playing.
	m->curanimnum = 0;
	m->newparams = 0;
	menuClearPendingModelHandle(m);
	return true;
}

using textgbi::emit;
using textgbi::emitPtr;

} // namespace

// Returns 1 when the catalogue gave a provider. For a number of 0 or less, the handle is the null
// handle and the result is 0.
extern "C" s32 menuResolveModelHandleByFilenum(s32 source_filenum, asset_data_handle_t *handle)
{
	*handle = menuNullModelHandle();
	if (source_filenum > 0) {
		*handle = catalogHandleByModelSourceFilenum(ASSET_NONE, source_filenum);
	}
	return handle->provider != nullptr;
}

extern "C" s32 menuModelHandlePassesSourceOnlyCheck(s32 type, const char *context, const char *asset_id,
	asset_data_handle_t handle)
{
	return sourceCheck(type, context, asset_id, handle);
}

// [SECTION] drawing

namespace {

/* The HUD piece's surface scroll, its turning part and its projected point. */
void hudpiece(menumodel *m, modeldef *def)
{
	if (modelnode *node = modelGetPart(def, 0)) {
		if (node->rodata && (node->type & 0xff) == MODELNODETYPE_DL) {
			modelrodata_dl &dl = node->rodata->dl;
			if (dl.vertices && dl.numvertices > 0) {
				for (s32 step = 0; step < g_Vars.diffframe60; step++) {
					bool wrap = false;
					for (s32 i = 0; i < dl.numvertices; i++) {
						// The scroll is written into the loaded vertices, so it carries over from
						// frame to frame. One step is taken for each elapsed sixtieth, which keeps
						// the speed independent of the frame rate.
						dl.vertices[i].s = (s16)(dl.vertices[i].s - 100);
						wrap = wrap || dl.vertices[i].s < -0x6000;
					}
					// As soon as one vertex passes -24576, all of them move up by 8192, for
					// example from -24600 to -16408. Moving them together preserves their
					// differences, so the surface is not stretched, and s stays within 16 bits.
					if (wrap) {
						for (s32 i = 0; i < dl.numvertices; i++) {
							dl.vertices[i].s = (s16)(dl.vertices[i].s + 0x2000);
						}
					}
				}
			}
		}
	}
	if (modelnode *node = modelGetPart(def, 2)) {
		if (Mtxf *mtx = modelFindNodeMtx(&m->bodymodel, node, 0)) {
			Mtxf rot;
			mtx4LoadXRotation(menuGetCosOscFrac(4.0f), &rot);
			// Changes the matrix that step 11 computed for this part, so hudpiece must run after
			// that step and before the model is drawn.
			mtx4MultMtx4InPlace(&rot, mtx);
		}
	}
	const s32 root = g_MenuData.root;
	if (root == MENUROOT_MAINMENU || root == MENUROOT_MPSETUP || root == MENUROOT_FILEMGR ||
			root == MENUROOT_TRAINING) {
		if (modelnode *node = modelGetPart(def, 1)) {
			if (Mtxf *mtx = modelFindNodeMtx(&m->bodymodel, node, 0)) {
				coord pos = {{mtx->m[3][0], mtx->m[3][1], mtx->m[3][2]}};
				f32 screen[2] = {0, 0};
				cam0f0b4d04(&pos, screen);
				// The point is stored relative to the screen's centre, with x in units of
				// g_ScaleX, as in the menu layout.
				g_MenuProjectFromX = (utilsF32ToS32(screen[0]) - viGetWidth() / 2) / g_ScaleX;
				g_MenuProjectFromY = utilsF32ToS32(screen[1]) - viGetHeight() / 2;
			}
		}
	}
}

// Covers 0.2 percent of the remaining distance in each step. From 0 towards 100, one step gives
// 0.2 and sixty give about 11.3. The steps come from the elapsed time, so a slow frame catches up.
void ease(f32 &cur, f32 target, s32 steps)
{
	for (s32 i = 0; i < steps && cur != target; i++) {
		cur = target * 0.002f + cur * 0.998f;
	}
}

// Static storage keeps the address passed to vi0000af00 valid after the draw returns, and each
// player has a separate entry.
Vp s_PreviewViewports[MAX_MENUS];

} // namespace

// Returns the list position after its commands, so the caller must go on from the result.
// modeltype 1 follows the record's own position, scale and rotation with easing; 0 draws into the
// menu scissor box with the current rotation; other values are centred without rotation. The steps
// depend on their order: load, place, compute matrices, draw, and only then convert the matrices.
extern "C" Gfx *menuRenderModel(Gfx *gdl, menumodel *m, s32 modeltype)
{
	// 1. Memory.
	const s32 stagenum = g_Vars.stagenum;
	if (stagenum != 0x26 && stagenum != 0x5c) {
		if (g_MenuData.gunmemreleased && modeltype == 0 && !qvguiCharPreviewNeedsMenuModel()) {
			return gdl;
		}
		// A record reset without an allocation takes over the gun memory on its first draw. If
		// that is refused nothing is drawn, and the next draw asks again.
		if (!m->allocstart) {
			if (!bgunChangeGunMem(1)) {
				return gdl;
			}
			m->allocstart = bgunGetGunMem();
			m->alloclen = bgunCalculateGunMemCapacity();
		}
	}
	if (!m->allocstart) {
		return gdl;
	}

	// 2-3. Requests: a new one waits a frame, then loads or is dropped.
	if (m->newparams) {
		// The requested model is already loaded, or was dropped before, so the request is
		// discarded without touching the area.
		if (m->newparams == m->curparams) {
			m->newparams = 0;
			m->loaddelay = 0;
		} else {
			if (m->curparams == MENUMODELPARAMS_CHALLENGE) {
				challengeUnsetCurrent();
			}
			// The first draw sets the delay to 1 and returns; the second counts it down to 0 and
			// loads. No model is drawn in between, as these returns come before step 4.
			if (m->loaddelay == 0) {
				m->loaddelay = 1;
				return gdl;
			}
			m->loaddelay--;
			if (m->loaddelay > 0) {
				return gdl;
			}
			if (!load(m)) {
				return gdl;
			}
		}
	}

	// 4. Nothing loaded.
	modeldef *def = m->bodymodeldef;
	if (!def) {
		return gdl;
	}

	// 5. Render state.
	modelrenderdata rd{};
	rd.zbufferenabled = 1;
	rd.flags = 3;
	if (modeltype <= 1 && g_MenuData.usezbuf) {
		gdl = viPrepareZbuf(gdl);
		gdl = vi0000b1d0(gdl);
		// Clearing the flag makes this block run for one preview only, until the flag is set
		// again.
		g_MenuData.usezbuf = 0;
		gdl = menuApplyScissor(gdl);
		gdl = emit(gdl, 0xB7000000, 1);
	}
	gdl = emitPtr(gdl, 0x06000000, var80061380);
	gdl = emitPtr(gdl, 0x06000000, var800613a0);

	// 6. Zoom.
	bool zooming = false;
	f32 zoomfactor = 1.0f;
	coord offset = {{0, 0, 0}};
	if (m->zoom > 0.0f) {
		// Characters are framed by the height stored in part 6. With a height of 200, f = 0 gives
		// a zoom of 370 and a factor of 3.7, while f = 1 gives 100 and 1.0 with no offset. The
		// timer reaches a phase of 1 after 480 units.
		modelnode *part6 = def->skel == (skeleton *)g_SkelChr ? modelGetPart(def, 6) : nullptr;
		if (part6 && part6->rodata) {
			const f32 f = menuGetLinearOscPauseFrac((f32)m->zoomtimer60 / 480.0f);
			const f32 y = part6->rodata->position.pos.y;
			offset.y = -(y / 7.6f) * (1.0f - f * f);
			m->zoom = (1.0f - f) * 270.0f + 100.0f;
			zooming = y != 0.0f;
			zoomfactor = zooming ? m->zoom / (y * 0.5f) : 1.0f;
		} else if (modelrodata_bbox *box = modelFindBboxRodata(&m->bodymodel)) {
			// Other models are centred on their bounding box and scaled by half its height: 0 to
			// 200 with a zoom of 100 gives an offset of -100 and a factor of 1. A box without
			// height is left unzoomed, which avoids dividing by 0.
			offset.x = -(box->xmin + box->xmax) * 0.5f;
			offset.y = -(box->ymin + box->ymax) * 0.5f;
			offset.z = -(box->zmin + box->zmax) * 0.5f;
			zooming = box->ymax != box->ymin;
			zoomfactor = zooming ? m->zoom / ((box->ymax - box->ymin) * 0.5f) : 1.0f;
		}
	}

	// 7. Placement.
	Mtxf rotmtx;
	f32 screen[2];
	f32 depth, scale;
	if (modeltype == 1) {
		const s32 steps = g_Vars.diffframe60;
		ease(m->curposx, m->newposx, steps);
		ease(m->curposy, m->newposy, steps);
		ease(m->curposz, m->newposz, steps);
		ease(m->curscale, m->newscale, steps);
		// The rotation is taken over at once; only position and scale are eased.
		m->currotx = m->newrotx;
		m->curroty = m->newroty;
		m->currotz = m->newrotz;
		coord rot = {{m->newrotx, m->newroty, m->newrotz}};
		mtx4LoadRotation(&rot, &rotmtx);
		screen[0] = (f32)g_ScaleX * m->curposx;
		screen[1] = m->curposy;
		depth = m->curposz;
		scale = m->curscale;
	} else {
		/* The GUI's turning previews draw in the scissor box and set the
		 * current rotation with each request: an identity here would leave
		 * them standing still. */
		if (modeltype == 0) {
			coord rot = {{m->currotx, m->curroty, m->currotz}};
			mtx4LoadRotation(&rot, &rotmtx);
		} else {
			mtx4LoadIdentity(&rotmtx);
		}
		screen[0] = viGetViewLeft() + viGetViewWidth() * 0.5f;
		screen[1] = viGetViewTop() + viGetViewHeight() * 0.5f;
		depth = 0.0f;
		scale = 1.0f;
	}
	coord dir;
	cam0f0b4c3c(screen, &dir, 1.0f);
	// Stretches the direction until z equals depth - 100: at depth 0 and dir.z -0.8 the distance
	// is 125. A direction with z 0 would divide by 0, so the model is put at the origin.
	const f32 dist = dir.z != 0.0f ? (depth - 100.0f) / dir.z : 0.0f;
	coord pos = {{dir.x * dist, dir.y * dist, dir.z * dist}};

	if (const modelpartvisibility *vis = (const modelpartvisibility *)m->partvisibility) {
		// The list must end with part 255. Parts this model lacks, or that have no writable data,
		// are passed over.
		for (; vis->part != 255; vis++) {
			modelnode *node = modelGetPart(def, vis->part);
			u32 *rw = node ? (u32 *)modelGetNodeRwData(&m->bodymodel, node) : nullptr;
			if (rw) {
				rw[0] = vis->visible;
			}
		}
	}

	Mtxf place, placed, shift;
	mtx4LoadTranslation(&pos, &place);
	mtx00015f04(zooming ? scale * zoomfactor : scale, &place);
	mtx4MultMtx4(&place, &rotmtx, &placed);
	// The shift is combined last and so acts in the model's own space, before rotation and scale.
	// That makes a zoomed model turn about its centre. The displacement applies only when no zoom
	// is active.
	coord by = zooming ? offset : coord{{m->displacex, m->displacey, m->displacez}};
	mtx4LoadTranslation(&by, &shift);
	mtx4MultMtx4(&placed, &shift, &m->mtx);

	// 8. Model state and projection.
	gdl = menugfx0f0e2348(gdl);
	if (modeltype == 0) {
		// Narrows or widens the box about x = 160 to suit the display's aspect. At a factor of
		// 0.5, a box from 40 to 120 becomes about 100 to 140.
		const f32 aspectscale = 1.4545455f / videoGetAspect();
		const f32 cx = (g_MenuScissorX1 + g_MenuScissorX2) * 0.5f;
		const f32 half = (g_MenuScissorX2 - g_MenuScissorX1) * aspectscale * 0.5f;
		const f32 c = (cx - 160.0f) * aspectscale + 160.0f;
		const s32 left = utilsF32ToS32(c - half), right = utilsF32ToS32(c + half);
		const s32 width = right - left;
		const s32 height = g_MenuScissorY2 - g_MenuScissorY1;
		gdl = func0f0d49c8(gdl);
		viSetViewPosition((s16)(left * g_ScaleX), (s16)g_MenuScissorY1);
		viSetFovAspectAndSize(viGetFovY(), height != 0 ? (f32)width / (f32)height : 1.0f, (s16)(width * g_ScaleX),
			(s16)height);
		const s32 player = g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0;
		gdl = vi0000af00(gdl, &s_PreviewViewports[player]);
		gdl = vi0000aca4(gdl, 10.0f, 300.0f);
	} else if (modeltype == 1) {
		gdl = func0f0d49c8(gdl);
	}

	// 9. The frame's matrices.
	const s32 nummtx = def->nummatrices > 0 ? def->nummatrices : 1;
	Mtxf *mats = (Mtxf *)gfxAllocate((u32)nummtx * sizeof(Mtxf));
	if (!mats) {
		return gdl;
	}
	for (s32 i = 0; i < nummtx; i++) {
		mtx4LoadIdentity(&mats[i]);
	}
	m->bodymodel.matrices = mats;

	// 10. Animation, forwards or from the last frame backwards.
	if (m->newanimnum && m->newanimnum != m->curanimnum) {
		if (m->reverseanim) {
			modelSetAnimation(&m->bodymodel, m->newanimnum, 0, 0.0f, -0.5f, 0.0f);
			modelSetAnimFrame(&m->bodymodel, (f32)animGetNumFrames(m->newanimnum));
		} else {
			modelSetAnimation(&m->bodymodel, m->newanimnum, 0, 0.0f, 0.5f, 0.0f);
		}
		m->curanimnum = m->newanimnum;
	}
	// An animation request lasts for one draw, whether it was started or was already playing.
	m->newanimnum = 0;
	if (m->curanimnum) {
		modelTickAnimQuarterSpeed(&m->bodymodel, g_Vars.diffframe240, 1);
		const s32 count = animGetNumFrames(m->curanimnum);
		const f32 frame = modelGetCurAnimFrame(&m->bodymodel);
		// Counts progress in the playing direction. With 60 frames, forward play ends at frame 59
		// and reverse play once the frame has fallen to 1. Clearing curanimnum then stops the
		// ticking.
		const f32 played = m->reverseanim ? (f32)count - frame : frame;
		if (played >= (f32)(count - 1)) {
			m->curanimnum = 0;
		}
	}

	// 11. Node matrices under the root matrix.
	mats[0] = m->mtx;
	rd.unk00 = &m->mtx;
	rd.unk10 = mats;
	modelSetMatricesWithAnim(&rd, &m->bodymodel);

	// 12. The HUD piece.
	if (def->skel == (skeleton *)g_SkelHudPiece && g_SkelHudPiece) {
		hudpiece(m, def);
	}

	// 13. Lights.
	// One white directional light and a grey ambient light.
	static Light s_Lights[2] = {
		{{{255, 255, 255}, 0, {255, 255, 255}, 0, {-78, 77, 46}, 0}},
		{{{150, 150, 150}, 0, {150, 150, 150}, 0, {0, 0, 0}, 0}},
	};
	gdl = emit(gdl, 0xBC000002, 0x80000040);
	gdl = emitPtr(gdl, 0x03860010, &s_Lights[0]);
	gdl = emitPtr(gdl, 0x03880010, &s_Lights[1]);
	if (LookAt *lookat = camGetLookAt()) {
		gdl = emitPtr(gdl, 0x03840010, lookat);
		// A LookAt is a pair of 16-byte light records, and this addresses the second one.
		gdl = emitPtr(gdl, 0x03820010, (const u8 *)lookat + 16);
	}

	// 14. Draw.
	rd.gdl = gdl;
	rd.zbufferenabled = 1;
	rd.flags = 3;
	rd.unk30 = 1;
	rd.envcolour = 0xFFFFFFFF;
	rd.fogcolour = 0xFFFFFFFF;
	rd.gdl = emit(rd.gdl, 0xB7000000, 1);
	modelRender(&rd, &m->bodymodel);
	// modelRender appends through rd.gdl, so the position must be taken back or the next commands
	// would overwrite the model's.
	gdl = rd.gdl;

	// 15. The matrices to the fixed-point form the lists read.
	mtx00016760();
	for (s32 i = 0; i < nummtx; i++) {
		Mtx tmp;
		// Converted through a temporary because source and target share the same memory. The float
		// values are gone afterwards, so hudpiece and modelRender must both have finished with
		// them.
		mtxF2L(&mats[i], &tmp);
		memcpy(&mats[i], &tmp, sizeof(tmp));
	}
	mtx00016784();

	// 16. Back to the 2D state.
	if (modeltype < 3) {
		gdl = func0f0d479c(gdl);
	}
	gdl = menugfxAppendFiltered2dState(gdl);
	texSelect(&gdl, nullptr, 2, 0, 2, 1, nullptr);
	return emitPtr(gdl, 0x06000000, var800613a0);
}
