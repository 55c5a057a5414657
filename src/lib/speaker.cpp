/*
 * Speaker modes and per-bus reverb routing (see lib/speaker.h). A bus
 * setting only gives stereo or inverted reverb where the mode allows it:
 * settings 2 and 3 need surround output, 4 and 5 anything but mono.
 */
#include "lib/speaker.h"

speakerflags var8009c340;
u8 var8009c344[2];
u8 var8009c346[2];
u8 var8009c348[2];

void speaker00034104(s32 bus, s32 setting)
{
	if (bus < 0 || bus > 1) {
		return;
	}
	if (setting == 0) {
		setting = var8009c348[bus];
	}
	var8009c344[bus] = 0;
	var8009c346[bus] = 0;

	switch (setting) {
	case 2:
		if (var8009c340.surround) {
			var8009c346[bus] = 1;
		}
		break;
	case 3:
		if (var8009c340.surround) {
			var8009c344[bus] = 1;
		}
		break;
	case 4:
		if (!var8009c340.mono) {
			var8009c344[bus] = 1;
		}
		break;
	case 5:
		if (!var8009c340.mono) {
			var8009c344[bus] = 1;
			var8009c346[bus] = 1;
		}
		break;
	default:
		break;
	}
	var8009c348[bus] = (u8)setting;
}

void speakersSetMode(s32 mode)
{
	var8009c340.mono = 0;
	var8009c340.headphone = 0;
	var8009c340.surround = 0;
	switch (mode) {
	case SPEAKERMODE_HEADPHONE:
		var8009c340.headphone = 1;
		break;
	case SPEAKERMODE_SURROUND:
		var8009c340.surround = 1;
		break;
	case SPEAKERMODE_MONO:
		var8009c340.mono = 1;
		break;
	default:
		break;
	}
	speaker00034104(0, 0);
	speaker00034104(1, 0);
}
