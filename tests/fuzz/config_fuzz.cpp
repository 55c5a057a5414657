// Feeds arbitrary bytes to the INI reader and writes the result back.
#include <stdio.h>
#include <unistd.h>

#include "config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static char path[64];
	if (!path[0]) {
		snprintf(path, sizeof(path), "/tmp/qv_config_fuzz_%d.ini", (int)getpid());
	}
	FILE *f = fopen(path, "wb");
	if (!f) {
		return 0;
	}
	fwrite(data, 1, size, f);
	fclose(f);
	configResetForTests();
	static s32 i;
	static f32 fl;
	static char s[16];
	configRegisterInt("A.I", &i, 0, 10);
	configRegisterFloat("A.F", &fl, -1, 1);
	configRegisterString("A.S", s, sizeof(s));
	configLoad(path);
	configSave(path);
	remove(path); // nothing stays behind in the temporary folder
	return 0;
}
