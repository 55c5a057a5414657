/*
 * Head bob and breathing. Each player carries a small invisible skeleton,
 * the head model (g_PlayerModeldef at scale 0.1), which plays a walk or a
 * run cycle (g_HeadAnims) at the pace of the player's movement. Its head
 * node (matrix 0) gives every frame a position offset (x sideways, y
 * height, z forward: the walk mode's displacement) and a look and up
 * direction; leaky integrators stepped once per 240th damp them so the
 * view eases into and out of the motion. Standing still, the head drifts
 * between random idle poses that grow with exertion (`varekbreathing`); a
 * dead player's head plays a death animation that tilts the view.
 *
 * The integrators keep sums: position sum = 0.982 × sum + input, output
 * 0.018 × sum; look and up sums = sum × headdamp + input, output
 * (1 − headdamp) × sum. A reset flag seeds a sum so the first output equals
 * the first input.
 *
 * Index:
 *   [SECTION] tables
 *   [SECTION] reset
 *   [SECTION] animation choice
 *   [SECTION] the head frame and integrators
 *   [SECTION] the view step
 */
#include <math.h>
#include <string.h>

#include "game/bmove.h"
#include "game/chr.h"
#include "game/gamefile_svc.h"
#include "game/game_096b20.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/quaternion.h"
#include "framesvc.h"
#include "lib/anim.h"
#include "lib/model.h"
#include "lib/modelsvc.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

constexpr f32 DEG2RAD = 0.017450513f;
constexpr f32 POS_KEEP = 0.982f;
constexpr f32 POS_GAIN = 0.018000007f;
constexpr f32 DAMP_WALK = 0.982f;
constexpr f32 DAMP_STILL = 0.99749f;
constexpr f32 DAMP_DEATH = 0.96f;

player *s_cur() { return g_Vars.currentplayer; }

bool s_hasModel(const player *p) { return p->model.definition && p->model.anim; }

/* The head node matrices for the model's present frame, placed under the identity. */
void s_computeMatrices(player *p)
{
	Mtxf base;
	mtx4LoadIdentity(&base);
	modelrenderdata rd = {};
	rd.unk00 = &base;
	rd.unk10 = p->varekheadmatrices;
	modelUpdateInfo(&p->model);
	modelSetMatricesWithAnim(&rd, &p->model);
}

/*
 * A head that holds one pose (riding, standing still) goes through the same
 * model step frame after frame: the tick leaves the animation where it was,
 * the walk gives the same matrices and the root keeps its place. So the step
 * is skipped while everything it reads is as it was when it last ran and that
 * run changed none of it: the model, its animation state and per-instance
 * data, the tick's length, the player count and cut-scene flag the blend
 * looks at, the stage factor of absolute animations, the animation table, and
 * the matrices it left. A tree holding anything but joints (the distance
 * switch reads the camera), a root-motion callback, a joint callback or a
 * surface-walking character always steps.
 */
constexpr s32 HEADSTEP_PLAYERS = 8;
constexpr s32 HEADSTEP_RWWORDS = (s32)(sizeof(((player *)nullptr)->varekheadsave) / sizeof(u32));
constexpr s32 HEADSTEP_MATRICES = (s32)(sizeof(((player *)nullptr)->varekheadmatrices) / sizeof(Mtxf));

struct HeadStepInputs {
	model m;
	anim a;
	u32 rw[HEADSTEP_RWWORDS];
	s32 lvupdate240;
	s32 numplayers;
	s32 cutscene;
	f32 stagefactor;
	const animtableentry *anims;
};

struct HeadStep {
	const player *owner;
	bool stable; /* the last step left its inputs as it found them */
	HeadStepInputs in;
	Mtxf out[HEADSTEP_MATRICES];
};

HeadStep s_headSteps[HEADSTEP_PLAYERS];
const modeldef *s_jointsOnlyDef;

/* The next node of a preorder walk of the whole tree. */
modelnode *s_nextNode(modelnode *node)
{
	if (node->child) {
		return node->child;
	}
	for (; node; node = node->parent) {
		if (node->next) {
			return node->next;
		}
	}
	return nullptr;
}

/* Only joints: what such a step reads is all in the inputs above. */
bool s_jointsOnly(const model *m)
{
	if (m->definition == s_jointsOnlyDef) {
		return true;
	}
	if (m->definition->nummatrices > HEADSTEP_MATRICES || m->definition->rwdatalen > HEADSTEP_RWWORDS) {
		return false;
	}
	for (modelnode *node = m->definition->rootnode; node; node = s_nextNode(node)) {
		const u32 kind = node->type & 0xff;
		if (kind != MODELNODETYPE_CHRINFO && kind != MODELNODETYPE_POSITION && kind != MODELNODETYPE_POSITIONHELD) {
			return false;
		}
	}
	s_jointsOnlyDef = m->definition;
	return true;
}

s32 s_playerCount()
{
	s32 n = 0;
	for (player *other : g_Vars.players) {
		n += other != nullptr;
	}
	return n;
}

/* The step's inputs, whole structures byte for byte (unused bytes that differ only cost a step). */
void s_headStepInputs(const player *p, HeadStepInputs *in)
{
	memset(in, 0, sizeof(*in));
	memcpy(&in->m, &p->model, sizeof(in->m));
	memcpy(&in->a, p->model.anim, sizeof(in->a));
	memcpy(in->rw, p->varekheadsave, sizeof(in->rw));
	in->lvupdate240 = g_Vars.lvupdate240;
	in->numplayers = s_playerCount();
	in->cutscene = playerAnyCutsceneInProgress();
	in->stagefactor = bgGetStageTranslationThing();
	in->anims = g_Anims;
}

u32 s_bits(f32 v)
{
	u32 b;
	memcpy(&b, &v, sizeof(b));
	return b;
}

/* Byte-for-byte equality of two whole structures. */
template <typename T>
bool s_same(const T &a, const T &b)
{
	return memcmp(&a, &b, sizeof(T)) == 0;
}

bool s_headStepUnchanged(const player *p, const HeadStep &memo)
{
	const HeadStepInputs &in = memo.in;
	return memo.owner == p && memo.stable && s_same(in.m, p->model) && s_same(in.a, *p->model.anim)
			&& s_same(in.rw, p->varekheadsave) && s_same(memo.out, p->varekheadmatrices)
			&& in.lvupdate240 == g_Vars.lvupdate240 && in.anims == g_Anims && in.numplayers == s_playerCount()
			&& in.cutscene == playerAnyCutsceneInProgress()
			&& s_bits(in.stagefactor) == s_bits(bgGetStageTranslationThing());
}

/* The tick (at a quarter of the pace, without merging), the matrices, and the root moved under the head. */
void s_stepModel(player *p)
{
	const s32 n = g_Vars.currentplayernum;
	HeadStep *memo = n >= 0 && n < HEADSTEP_PLAYERS && p->model.rwdatas == p->varekheadsave && !p->model.anim->unk70
					&& !g_ModelJointPositionedFunc && !g_SurfaceLocoActiveChr && s_jointsOnly(&p->model)
			? &s_headSteps[n]
			: nullptr;
	HeadStepInputs before;
	if (memo) {
		if (s_headStepUnchanged(p, *memo)) {
			return;
		}
		s_headStepInputs(p, &before);
	}

	const s32 merging = modelIsAnimMergingEnabled();
	modelSetAnimMergingEnabled(0);
	modelTickAnimQuarterSpeed(&p->model, g_Vars.lvupdate240, 1);
	modelSetAnimMergingEnabled(merging);
	s_computeMatrices(p);

	const Mtxf &head = p->varekheadmatrices[0];
	coord root;
	modelGetRootPosition(&p->model, &root);
	root.x -= head.m[3][0];
	root.z -= head.m[3][2];
	modelSetRootPosition(&p->model, &root);

	if (memo) {
		memo->owner = p;
		s_headStepInputs(p, &memo->in);
		memo->stable = memcmp(&before, &memo->in, sizeof(before)) == 0;
		memcpy(memo->out, p->varekheadmatrices, sizeof(memo->out));
	}
}

void s_setCycle(player *p, s32 index, f32 startframe, f32 merge, s32 flip)
{
	const headanim &h = g_HeadAnims[index];
	modelSetAnimation(&p->model, h.animnum, flip, startframe, 0.5f, merge);
	modelSetAnimLooping(&p->model, h.loopframe, 0);
	modelSetAnimEndFrame(&p->model, h.endframe);
	modelSetAnimFlipFunction(&p->model, bheadFlipAnimation);
}

} // namespace

extern "C" {

// [SECTION] tables

headanim g_HeadAnims[2] = {
	{0x2b, 9.5f, 27.0f, 0, 0, 1.5f},
	{0x29, 7.5f, 17.0f, 0, 1.5f, 100},
};

__attribute__((weak)) s16 *g_DeathAnimations;
__attribute__((weak)) s32 g_NumDeathAnimations;

void func0f0125a0(s16 animnum, s32 frame, s32 endframe, s32 *totalinttranslate)
{
	totalinttranslate[0] = totalinttranslate[1] = totalinttranslate[2] = 0;
	skeleton *skel = g_PlayerModeldef ? g_PlayerModeldef->skel : nullptr;

	for (s32 f = frame; skel && animIsValidNum(animnum) && f < endframe; f++) {
		s16 t[3] = {0, 0, 0};
		animGetPosAngleAsInt(0, 0, skel, animnum, f, t, 0);
		totalinttranslate[0] += t[0];
		totalinttranslate[1] += t[1];
		totalinttranslate[2] += t[2];
	}
}

// [SECTION] reset

void bheadReset(void)
{
	player *p = s_cur();

	// A new head (or new animation data) steps afresh.
	memset(s_headSteps, 0, sizeof(s_headSteps));
	s_jointsOnlyDef = nullptr;
	p->model = {};
	p->unk01c0 = {};
	if (g_PlayerModeldef) {
		modelInit(&p->model, g_PlayerModeldef, p->varekheadsave, 1);
		animInit(&p->unk01c0);
		p->model.anim = &p->unk01c0;
		modelSetScale(&p->model, 0.1f);
		modelSetAnimPlaySpeed(&p->model, 1.0f, 0);
	}

	p->headanim = 0;
	p->headdamp = 0.93f;
	p->headwalkingtime60 = 0;
	p->headamplitude = 1.0f;
	p->sideamplitude = 1.0f;
	p->headpos = {};
	p->headlook = {};
	p->headup = {};
	p->headpossum = {};
	p->headlooksum = {{{0, 0, 14.285714f}}};
	p->headupsum = {{{0, 14.285714f, 0}}};
	p->resetheadpos = 1;
	p->resetheadrot = 1;
	p->resetheadtick = 1;
	p->headbodyoffset = {};
	p->standbodyoffset = {};
	p->standheight = 0;
	p->standfrac = 0;
	for (s32 i = 0; i < 2; i++) {
		p->standlook[i] = {{{0, 0, 1}}};
		p->standup[i] = {{{0, 1, 0}}};
	}
	p->standcnt = 0;

	for (headanim &h : g_HeadAnims) {
		s32 total[3];
		func0f0125a0(h.animnum, (s32)h.loopframe, (s32)h.endframe, total);
		h.translateperframe = total[2] * 0.10000001f / (h.endframe - h.loopframe);
	}

	if (s_hasModel(p)) {
		// The reference pose gives the standing head height and the body below it.
		modelSetAnimation(&p->model, g_HeadAnims[1].animnum, 0, 0, 0.5f, 0);
		s_computeMatrices(p);
		const Mtxf *m = p->varekheadmatrices;
		p->standheight = m[0].m[3][1];
		p->standbodyoffset = {{{0, m[1].m[3][1] - p->standheight, m[1].m[3][2] - m[0].m[3][2]}}};

		s_setCycle(p, 0, g_HeadAnims[0].loopframe, 0, 0);
	}

	bheadUpdateIdleRoll();
}

// [SECTION] animation choice

void bheadFlipAnimation(void)
{
	player *p = s_cur();

	if (p->model.anim) {
		p->model.anim->flip = !p->model.anim->flip;
	}
}

void bheadSetSpeed(f32 speed)
{
	if (s_hasModel(s_cur())) {
		modelSetAnimSpeed(&s_cur()->model, speed * 0.5f, 0);
	}
}

void bheadStartDeathAnimation(s16 animnum, u32 flip, f32 startframe, f32 speed)
{
	player *p = s_cur();

	if (s_hasModel(p)) {
		modelSetAnimation(&p->model, animnum, flip, startframe, speed * 0.5f, 12);
	}
	p->headanim = -1;
}

void bheadAdjustAnimation(f32 speed)
{
	player *p = s_cur();
	const f32 a = g_HeadAnims[1].translateperframe;
	s32 chosen = -1;

	for (s32 i = 0; i < 2; i++) {
		if (speed * a <= g_HeadAnims[i].translateperframe * g_HeadAnims[i].maxspeed) {
			chosen = i;
			break;
		}
	}

	if (chosen < 0 || !s_hasModel(p)) {
		return;
	}

	const headanim &h = g_HeadAnims[chosen];

	if (chosen != p->headanim) {
		f32 frame = 0;

		if (p->headanim >= 0) {
			// The new cycle starts at the same phase as the old one.
			const headanim &old = g_HeadAnims[p->headanim];
			frame = h.loopframe
					+ (modelGetCurAnimFrame(&p->model) - old.loopframe) / (old.endframe - old.loopframe)
							* (h.endframe - h.loopframe);
		}

		s_setCycle(p, chosen, frame, 12, p->model.anim->flip);
		p->headanim = chosen;
	}

	// A cycle that does not go forward has no pace to match: it stands still.
	const f32 playspeed = h.translateperframe != 0 ? speed * a / h.translateperframe * 0.5f : 0;
	modelSetAnimSpeed(&p->model, playspeed, 0);

	if (p->prop && p->prop->chr) {
		p->prop->chr->oldframe = modelGetCurAnimFrame(&p->model);
	}
}

// [SECTION] the head frame and integrators

void bheadSetDamp(f32 headdamp)
{
	player *p = s_cur();

	if (headdamp == p->headdamp) {
		return;
	}

	const f32 scale = (1 - p->headdamp) / (1 - headdamp);
	for (s32 i = 0; i < 3; i++) {
		p->headlooksum.f[i] *= scale;
		p->headupsum.f[i] *= scale;
	}
	p->headdamp = headdamp;
}

void bheadUpdatePos(coord *vel)
{
	player *p = s_cur();

	if (p->resetheadpos) {
		p->headpossum = {{{0, vel->y / POS_GAIN, 0}}};
		p->resetheadpos = 0;
	}

	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		for (s32 j = 0; j < 3; j++) {
			p->headpossum.f[j] = POS_KEEP * p->headpossum.f[j] + vel->f[j];
		}
	}

	for (s32 j = 0; j < 3; j++) {
		p->headpos.f[j] = POS_GAIN * p->headpossum.f[j];
	}
}

void bheadUpdateRot(coord *lookvel, coord *upvel)
{
	player *p = s_cur();

	if (p->resetheadrot) {
		for (s32 j = 0; j < 3; j++) {
			p->headlooksum.f[j] = lookvel->f[j] / (1 - p->headdamp);
			p->headupsum.f[j] = upvel->f[j] / (1 - p->headdamp);
		}
		p->resetheadrot = 0;
	}

	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		for (s32 j = 0; j < 3; j++) {
			p->headlooksum.f[j] = p->headlooksum.f[j] * p->headdamp + lookvel->f[j];
			p->headupsum.f[j] = p->headupsum.f[j] * p->headdamp + upvel->f[j];
		}
	}

	for (s32 j = 0; j < 3; j++) {
		p->headlook.f[j] = (1 - p->headdamp) * p->headlooksum.f[j];
		p->headup.f[j] = (1 - p->headdamp) * p->headupsum.f[j];
	}
}

static f32 s_random01(void)
{
	return rngRandom() * (1.0f / 4294967296.0f);
}

void bheadUpdateIdleRoll(void)
{
	player *p = s_cur();
	const s32 k = p->standcnt;

	p->standlook[k].x = (s_random01() - 0.5f) * 0.02f;
	p->standlook[k].z = 1;
	p->standup[k].x = (s_random01() - 0.5f) * 0.02f;
	p->standup[k].y = 1;

	if (k == 1) {
		p->standlook[k].y = s_random01() * 0.01f;
		p->standup[k].z = s_random01() * -0.01f;
	} else {
		p->standlook[k].y = s_random01() * -0.01f;
		p->standup[k].z = s_random01() * 0.01f;
	}

	p->standcnt = 1 - k;
}

void bheadUpdate(f32 forward, f32 sideways)
{
	player *p = s_cur();
	coord pos = {{{0, 0, 0}}};
	coord look = {{{0, 0, 1}}};
	coord up = {{{0, 1, 0}}};
	bool moving = false;

	if (s_hasModel(p) && animHasFrames(p->model.anim->animnum)) {
		const f32 s = modelGetAbsAnimSpeed(&p->model);

		if (p->headanim == 0) {
			const f32 amp = s > 0.7f ? 1.0f : s > 0.1f ? (s - 0.1f) * 0.6f / 0.59999996f + 0.4f : 0.4f;
			p->headamplitude = amp;
			p->sideamplitude = amp;
		} else if (p->headanim == 1) {
			p->headamplitude = 0.9f;
			p->sideamplitude = 0.5f;
		} else {
			p->headamplitude = 1.0f;
			p->sideamplitude = 1.0f;
		}

		p->resetheadtick = 0;
		s_stepModel(p);
		p->headbodyoffset = p->standbodyoffset;

		const Mtxf &head = p->varekheadmatrices[0];

		if (s > 0) {
			f32 x = head.m[3][0] + sideways;
			const f32 y = head.m[3][1];
			f32 z = head.m[3][2] * forward;

			if (g_Vars.lvupdate240 > 0) {
				x /= g_Vars.lvupdate60freal;
				z /= g_Vars.lvupdate60freal;
			}

			const f32 ha = p->headamplitude;
			pos = {{{ha * x, p->standheight + (y - p->standheight) * ha, ha * z}}};

			const coord hl = {{{head.m[2][0], head.m[2][1], head.m[2][2]}}};
			const coord hu = {{{head.m[1][0], head.m[1][1], head.m[1][2]}}};

			if (p->headanim < 0) {
				look = hl;
				up = hu;
				bheadSetDamp(DAMP_DEATH);
			} else {
				const f32 sa = p->sideamplitude;
				look = {{{sa * hl.x, ha * hl.y, (hl.z - 1) * ha + 1}}};
				up = {{{ha * hu.x, (hu.y - 1) * ha + 1, ha * hu.z}}};
				p->headwalkingtime60 += g_Vars.lvupdate60;
				bheadSetDamp(p->headwalkingtime60 > 60 ? DAMP_WALK : DAMP_STILL);
			}
			moving = true;
		}
	}

	if (!moving) {
		p->headbodyoffset = p->standbodyoffset;
		pos = {{{0, p->standheight, 0}}};
		p->headwalkingtime60 = 0;
		bheadSetDamp(DAMP_STILL);

		if (bmoveGetCrouchPos() != 0) {
			p->standfrac += (p->varekbreathing * 0.025000002f + 0.008333334f) * g_Vars.lvupdate60freal;

			if (p->standfrac >= 1) {
				bheadUpdateIdleRoll();
				p->standfrac -= 1;
			}

			const s32 k = p->standcnt;
			const f32 grow = 1 + 5 * p->varekbreathing;
			func0f096b20(&p->standlook[k], &p->standlook[1 - k], p->standfrac, &look);
			look.x *= grow;
			look.y *= grow;
			func0f096b20(&p->standup[k], &p->standup[1 - k], p->standfrac, &up);
			up.x *= grow;
			up.z *= grow;
		}
	}

	bheadUpdatePos(&pos);
	bheadUpdateRot(&look, &up);
}

f32 bheadGetBreathingValue(void)
{
	player *p = s_cur();

	if (p->headanim < 0) {
		return 0;
	}

	const f32 v = 0.012500001f * p->varekbreathing + 0.004166667f;

	if (s_hasModel(p) && p->headanim <= 1) {
		const f32 s = modelGetAbsAnimSpeed(&p->model);

		if (s > 0) {
			const headanim &h = g_HeadAnims[p->headanim];
			const f32 cycle = s / (h.endframe - h.loopframe);
			return cycle > v ? cycle : v;
		}
	}
	return v;
}

// [SECTION] the view step

void bmoveUpdateHead(f32 speed, f32 forward, f32 sideways, Mtxf *blend, f32 frac)
{
	player *p = s_cur();

	if (p->isdead) {
		if (p->startnewvarekdie) {
			const u32 r1 = rngRandom();
			const u32 r2 = rngRandom();

			if (g_DeathAnimations && g_NumDeathAnimations > 0) {
				bheadStartDeathAnimation(g_DeathAnimations[r2 % (u32)g_NumDeathAnimations], r1 & 1, 0, 1.0f);
			}
			p->startnewvarekdie = 0;
		}
		bheadSetSpeed(0.5f);
		bheadUpdate(0, 0);
	} else {
		bheadAdjustAnimation(speed);
		bheadUpdate(speed != 0 ? forward / speed : 0, sideways);
	}

	Mtxf m, tmp;
	mtx4LoadXRotation((360 - p->vv_verta360) * DEG2RAD, &m);

	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	if (optionsGetHeadRoll(mpindex) && (g_NetMode == 0 || p->isdead)) {
		mtx00016d58(&tmp, 0, 0, 0, -p->headlook.x, -p->headlook.y, -p->headlook.z, p->headup.x, p->headup.y,
				p->headup.z);
		mtx4MultMtx4InPlace(&tmp, &m);
	}

	mtx4LoadYRotation((360 - p->vv_theta) * DEG2RAD, &tmp);
	mtx4MultMtx4InPlace(&tmp, &m);

	if (blend) {
		f32 q1[4], q2[4], q[4];
		quaternion0f097044(&m, q1);
		quaternion0f097044(blend, q2);
		quaternion0f0976c0(q1, q2);
		quaternionSlerp(q1, q2, frac, q);
		quaternionToMtx(q, &m);
	}

	p->varek2.unk1c = {{{m.m[2][0], m.m[2][1], m.m[2][2]}}};
	p->varek2.unk28 = {{{m.m[1][0], m.m[1][1], m.m[1][2]}}};
}

void bmove0f0cc654(f32 speed, f32 forward, f32 sideways)
{
	bmoveUpdateHead(speed, forward, sideways, nullptr, 0);
}

} // extern "C"
