// Random source paths and output sizes through the resolver of external gun
// model sources: the output is always terminated and never written past.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>

#include "fuzz_reader.h"
#include "game/bgun_mem.h"
#include "system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool once = [] {
		sysLogSetVerbose(0);
		return true;
	}();
	(void)once;
	fuzzseeds::Reader r{data, size};
	const s32 cap = r.u16() % 1100;
	const std::string path((const char *)r.p, r.n);
	std::unique_ptr<char[]> out(new char[cap > 0 ? cap : 1]);
	const s32 ok = bgunResolveCatalogModelSourcePath(path.c_str(), cap > 0 ? out.get() : nullptr, cap);
	if (cap > 0 && memchr(out.get(), '\0', (size_t)cap) == nullptr) {
		__builtin_trap();
	}
	// A resolved path that fits is copied whole.
	if (ok && (size_t)cap > strlen(path.c_str()) + 16 && out[0] == '\0') {
		__builtin_trap();
	}
	bgunPathEndsWithNoCase(path.c_str(), path.c_str() + path.size() / 2);
	return 0;
}

/* The body is never removed here (linked with --wrap=playerRemoveChrBody). */
extern "C" void __wrap_playerRemoveChrBody(void) {}
