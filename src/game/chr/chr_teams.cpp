/*
 * Whether two characters are friends or enemies. Kept in a file of its own
 * so a test program can link its own answer without the team lists.
 */
#include "game/chr.h"
#include "game/chrai.h"
#include "game/player.h"
#include "game/prop.h"
#include "launchsvc.h"
#include "lib/vars.h"

namespace {

constexpr s32 HEAD_FRIEND_OF_PLAYER = 40;

} // namespace

extern "C" s32 chrCompareTeams(chrdata *chr1, chrdata *chr2, s32 checktype)
{
	const u8 type = (u8)checktype;
	if (!chr1 || !chr1->prop || !chr2) {
		return 0;
	}
	if (type == 0) {
		return 1;
	}
	if (type == 2 && chr2->cutscene_protect) {
		return 0;
	}
	if (type != 1 && type != 2) {
		return 0;
	}
	const bool friends_ = type == 1;
	if (g_Vars.normmplayerisrunning) {
		if (g_MpSetup.options & MPOPTION_TEAMSENABLED) {
			return friends_ ? chr1->team == chr2->team : chr1->team != chr2->team;
		}
		return friends_ ? 0 : 1;
	}
	chrdata *varek = g_Vars.varek && g_Vars.varek->prop ? g_Vars.varek->prop->chr : nullptr;
	if (varek && ((chr1 == varek && chr2->headnum == HEAD_FRIEND_OF_PLAYER)
				|| (chr2 == varek && chr1->headnum == HEAD_FRIEND_OF_PLAYER))) {
		return friends_ ? 1 : 0;
	}
	const bool share = (chr1->team & chr2->team) != 0;
	return friends_ ? share : !share;
}
