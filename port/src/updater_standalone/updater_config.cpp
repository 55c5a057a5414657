/*
 * The updater has no configuration registry: code it shares with the game
 * (the ZIP reader) registers its keys into nothing here, so their built-in
 * defaults stay in force.
 */
#include "config.h"

void configRegisterInt(const char *key, s32 *var, s32 min, s32 max)
{
	(void)key;
	(void)var;
	(void)min;
	(void)max;
}
