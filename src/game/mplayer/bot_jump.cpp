/*
 * Simulant jumps (match option "Bot Jumping"): over a low obstacle straight
 * ahead, or up towards the character it was ordered to attack. A time budget
 * spreads the evaluations, about 5 ms apart per live simulant, so the probes
 * per second stay level as simulants are added. Time is the stage frame × 17
 * in milliseconds, never the wall clock, so runs with one seed repeat.
 */
#include <math.h>

#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/mplayer.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "system.h"

#include "bot_local.h"

namespace {

constexpr s32 kSlots = 40;
constexpr f32 kBaseSpeed = 8.2f;
constexpr f32 kHardSpeed = 9.7f;

s32 s_BotJumpCooldownFrame[kSlots];
u32 s_BotJumpLastEvalMs[kSlots];
u32 s_BudgetIntervalMs = 60;
u32 s_LastBudgetCalcMs;

u32 s_nowMs(void)
{
	return (u32)g_Vars.lvframe60 * 17u;
}

s32 s_reachThreshold(s32 diff)
{
	switch (diff) {
	case BOTDIFF_MEAT:
	case BOTDIFF_EASY:
		return 90;
	case BOTDIFF_NORMAL:
		return 60;
	case BOTDIFF_HARD:
		return 40;
	case BOTDIFF_VELNAR:
	case BOTDIFF_VANTIS:
		return 30;
	default:
		return 60;
	}
}

void s_updateBudget(u32 now)
{
	if (now - s_LastBudgetCalcMs < 250) {
		return;
	}
	s_LastBudgetCalcMs = now;
	s32 alive = 0;
	const s32 n = g_MpNumChrs < 0 ? 0 : g_MpNumChrs > BOT_MAX_MPCHRS ? BOT_MAX_MPCHRS : g_MpNumChrs;
	for (s32 i = 0; i < n; i++) {
		chrdata *c = g_MpAllChrPtrs[i];
		if (c && c->aibot && !chrIsDead(c)) {
			alive++;
		}
	}
	if (alive < 1) {
		alive = 1;
	}
	s_BudgetIntervalMs = alive < 4 ? 16 : (u32)(alive * 1000 / 200);
}

} // namespace

extern "C" {

void botJumpReset(void)
{
	for (s32 i = 0; i < kSlots; i++) {
		s_BotJumpCooldownFrame[i] = 0;
		s_BotJumpLastEvalMs[i] = 0;
	}
	s_BudgetIntervalMs = 60;
	s_LastBudgetCalcMs = 0;
}

s32 botJumpChrIndex(chrdata *chr)
{
	if (!chr || chr->chrnum < 0) {
		return -1;
	}
	return chr->chrnum % kSlots;
}

const char *botJumpReasonName(s32 reason)
{
	switch (reason) {
	case BOT_JUMP_OBSTACLE:
		return "OBST";
	case BOT_JUMP_REACH:
		return "REACH";
	case BOT_JUMP_TACTICAL:
		return "TACTICAL";
	default:
		return "UNKNOWN";
	}
}

s32 botJumpIsGrounded(chrdata *chr)
{
	return chr && chr->prop && chr->fallspeed.y == 0 && chr->manground - chr->ground < 3;
}

s32 botJumpProbeObstacle(chrdata *chr, f32 *out_dy)
{
	if (!chr || !chr->prop) {
		return 0;
	}
	prop *p = chr->prop;
	f32 radius, ymax, ymin;
	chrGetBbox(p, &radius, &ymax, &ymin);
	const f32 top = ymax - p->pos.y, bottom = ymin - p->pos.y;
	const f32 facing = chrGetInverseTheta(chr);
	const coord step = {sinf(facing) * 60, 0, cosf(facing) * 60};

	chrSetPerimEnabled(chr, 0);
	coord dst = {p->pos.x + step.x, p->pos.y, p->pos.z + step.z};
	RoomNum dstrooms[9];
	dstrooms[0] = -1;
	func0f065e74(&p->pos, p->rooms, &dst, dstrooms);
	const bool blocked = cdExamCylMove06(&p->pos, p->rooms, &dst, dstrooms, radius, 63, 1, top, bottom) != 1;
	bool clearabove = false;
	coord raised = {p->pos.x, p->pos.y + 30, p->pos.z};
	coord landing = {raised.x + step.x, raised.y, raised.z + step.z};
	RoomNum landrooms[9];
	landrooms[0] = -1;
	if (blocked) {
		func0f065e74(&p->pos, p->rooms, &landing, landrooms);
		clearabove = cdExamCylMove06(&raised, p->rooms, &landing, landrooms, radius, 63, 1, top, bottom) == 1;
	}
	chrSetPerimEnabled(chr, 1);
	if (!blocked || !clearabove) {
		return 0;
	}
	// The floor is looked for from above the highest ledge a jump takes, wherever the prop's origin sits.
	if (landing.y < chr->manground + 61) {
		landing.y = chr->manground + 61;
	}
	const f32 floor = cdFindGroundAtCyl(&landing, radius, landrooms, nullptr, nullptr);
	if (floor < -100000) {
		return 0;
	}
	if (floor < chr->manground - 8 || floor > chr->manground + 60) {
		return 0;
	}
	*out_dy = floor - chr->manground;
	return 1;
}

s32 botJumpDecide(chrdata *chr, s32 *out_reason, f32 *out_dy)
{
	aibot *a = chr ? chr->aibot : nullptr;
	const s32 slot = botJumpChrIndex(chr);
	if (!a || !chr->prop || !botJumpIsGrounded(chr) || slot < 0) {
		return 0;
	}
	// A cooldown further ahead than one jump's is left from an earlier stage, whose clock ran on.
	if (s_BotJumpCooldownFrame[slot] > g_Vars.lvframe60 + 30) {
		s_BotJumpCooldownFrame[slot] = 0;
	}
	if (g_Vars.lvframe60 < s_BotJumpCooldownFrame[slot]) {
		return 0;
	}
	f32 dy = 0;
	if (botJumpProbeObstacle(chr, &dy)) {
		*out_reason = BOT_JUMP_OBSTACLE;
		*out_dy = dy;
		return 1;
	}
	chrdata *target = botLiveChrFromPropnum(a->attackpropnum);
	if (target && target->prop && !chrIsDead(target)) {
		dy = target->manground - chr->manground;
		if (dy >= s_reachThreshold(botGetDifficulty(chr)) && dy <= 120) {
			*out_reason = BOT_JUMP_REACH;
			*out_dy = dy;
			return 1;
		}
	}
	return 0;
}

void botJumpTickEval(chrdata *chr)
{
	if (!chr || !chr->aibot || !(g_MpSetup.options & MPOPTION_BOTJUMPING)) {
		return;
	}
	const s32 slot = botJumpChrIndex(chr);
	if (slot < 0) {
		return;
	}
	const u32 now = s_nowMs();
	s_updateBudget(now);
	if (now - s_BotJumpLastEvalMs[slot] < s_BudgetIntervalMs) {
		return;
	}
	s_BotJumpLastEvalMs[slot] = now;
	s32 reason = 0;
	f32 dy = 0;
	if (!botJumpDecide(chr, &reason, &dy)) {
		return;
	}
	const s32 diff = botGetDifficulty(chr);
	const f32 speed = diff >= BOTDIFF_HARD && dy >= 30 && dy <= 60 ? kHardSpeed : kBaseSpeed;
	chr->fallspeed.y = speed;
	chr->manground += 1;
	s_BotJumpCooldownFrame[slot] = g_Vars.lvframe60 + 30;
	sysLogPrintf(LOG_NOTE, "BOT.JUMP: chrnum=%d reason=%s target_y=%.1f dy=%.1f diff=%d boost=%.1f", chr->chrnum,
		botJumpReasonName(reason), chr->manground + dy, dy, diff, speed - kBaseSpeed);
}

} // extern "C"
