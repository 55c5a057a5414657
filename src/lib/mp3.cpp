/*
 * The MP3 voice-line stream: until it is built, the least form of the pull
 * the synthesizer's main bus makes, which produces nothing.
 */
#include "lib/mp3.h"
#include "standin.h"

s32 func00037fc0(s32 nsamples, Acmd *cmd)
{
	STANDIN();
	return 0;
}
