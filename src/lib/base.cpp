/* Number to text in any base from 2 to 36, written backwards into a buffer. */
#include "lib/base.h"

extern "C" char *baseEncode(u64 value, char *buffer, u32 base, s32 uppercase)
{
	const char *digits = uppercase ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "0123456789abcdefghijklmnopqrstuvwxyz";
	if (base < 2 || base > 36) {
		return buffer;
	}
	char *p = buffer;
	while (value != 0) {
		*--p = digits[value % base];
		value /= base;
	}
	return p;
}

extern "C" s32 base000138e0(void)
{
	return 0;
}
