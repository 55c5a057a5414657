/*
 * Weak least forms of what the active menu calls of code built later: the
 * firing range's weapon slot and the simulants' orders. Each answers
 * "nothing there" and goes when its owner brings the real one.
 */
#include "activemenu_local.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 g_FrIsValidWeapon;

QV_WEAK s32 frGetSlot(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 frGetWeaponBySlot(s32 slot)
{
	LINK_FALLBACK();
	(void)slot;
	return 0;
}

/* The simulants' own (bot_cmd.cpp) for programs that link the active menu without them. */
QV_WEAK const char *botGetCommandName(s32 command)
{
	LINK_FALLBACK();
	(void)command;
	return "";
}

QV_WEAK s32 botGetCommand(const struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return -1;
}

QV_WEAK void botcmdApply(struct chrdata *chr, u32 command)
{
	LINK_FALLBACK();
	(void)chr;
	(void)command;
}

QV_WEAK void botApplyAttack(struct chrdata *chr, struct prop *target)
{
	LINK_FALLBACK();
	(void)chr;
	(void)target;
}

} // extern "C"

// [SECTION] the characters (their library replaces these where it is linked)

extern "C" {

/* Programs without the characters library have no buddies to order. */
QV_WEAK s32 chrIsDead(struct chrdata *chr)
{
	(void)chr;
	return 1;
}

QV_WEAK void chrStopFiring(struct chrdata *chr)
{
	(void)chr;
}

} // extern "C"
