// The protected-folder line comes from the installation's qv.ini, which the
// player edits by hand: the reader, the list built from it and the path
// test may not crash, hang or read past the bytes on any input. The first
// half of the input is the settings text, the rest a path to test.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "update_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const size_t half = size / 2;
	char *ini = (char *)malloc(half ? half : 1);
	memcpy(ini, data, half);
	char folders[512];
	protectedFoldersFromIniText(ini, half, folders, sizeof(folders));
	free(ini);
	if (strlen(folders) > 511) {
		abort();
	}
	buildProtectedList(folders, NULL);
	std::string rel((const char *)data + half, size - half);
	rel = rel.c_str(); // a path ends at its first NUL
	isProtectedRelPath(rel.c_str());
	// Whatever the settings say, the settings file itself is kept.
	if (!isProtectedRelPath("qv.ini")) {
		abort();
	}
	char tiny[2];
	protectedFoldersFromIniText((const char *)data, size, tiny, sizeof(tiny));
	return 0;
}
