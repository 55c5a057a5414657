// The staged version file lies beside the executable where anyone who can
// write the folder can change it: its reader may not crash, hang or read
// past the bytes on any input, and what it accepts reads back the same
// once written.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "update_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	qvver_t ver;
	char tag[UPD_TAG_MAX];
	// Not terminated: the reader keeps to the size it is given.
	char *copy = (char *)malloc(size ? size : 1);
	memcpy(copy, data, size);
	s32 rc = parseStagedVersionText(copy, size, &ver, tag, sizeof(tag));
	free(copy);
	if (rc == 0) {
		if (strlen(tag) >= UPD_TAG_MAX) {
			abort();
		}
		char text[48];
		versionFmt(&ver, text, sizeof(text));
		qvver_t back;
		if (versionParseStr(text, &back) != 0 || versionCmp(&ver, &back) != 0) {
			abort();
		}
	}
	// A short buffer for the tag is never overrun.
	char small[4];
	parseStagedVersionText((const char *)data, size, &ver, small, sizeof(small));
	return 0;
}
