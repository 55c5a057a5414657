/*
 * Arbitrary text to the connect code decoders and the menu conversions;
 * whatever decodes must encode back to a code that decodes the same.
 */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "connectcode.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
	const std::string text((const char *)data, size);
	u32 addr = 0;
	u16 port = 0;
	char buf[128];
	if (connectCodeDecodeWithPort(text.c_str(), &addr, &port) == 0) {
		if (connectCodeEncodeWithPort(addr, port, buf, sizeof(buf)) <= 0) {
			abort();
		}
		u32 a2 = 0;
		u16 p2 = 0;
		if (connectCodeDecodeWithPort(buf, &a2, &p2) != 0 || a2 != addr || p2 != port) {
			abort();
		}
	}
	u32 v = 0;
	(void)connectCodeDecode(text.c_str(), &v);
	for (s32 size2 : {0, 8, 24, 64}) {
		(void)netMenuConnectCodeToAddrString(text.c_str(), buf, size2);
		(void)netMenuAddrStringToConnectCode(text.c_str(), buf, size2 < 32 ? 32 : size2);
	}
	return 0;
}
