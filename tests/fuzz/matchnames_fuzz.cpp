// Arbitrary bytes as a simulant word file: every kept word is 1..13
// characters, at most the pool's size.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "matchconfig_local.h"
#include "types.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
	static char path[64];
	if (!path[0]) {
		snprintf(path, sizeof(path), "/tmp/qv_matchnames_fuzz_%d.txt", (int)getpid());
	}
	FILE *f = fopen(path, "wb");
	if (!f) {
		return 0;
	}
	fwrite(data, 1, size, f);
	fclose(f);
	static char pool[256][14];
	const s32 n = matchNamesLoadFile(path, pool, 256);
	unlink(path);
	if (n < 0 || n > 256) {
		__builtin_trap();
	}
	for (s32 i = 0; i < n; i++) {
		const size_t len = strnlen(pool[i], 14);
		if (len < 1 || len > 13) {
			__builtin_trap();
		}
	}
	return 0;
}
