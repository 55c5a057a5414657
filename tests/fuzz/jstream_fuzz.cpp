// Feeds arbitrary text to the streaming JSON reader through each record
// parser of the runtime pools (weapon, head, body, arena, animation) and
// through a plain skip of every value, and to the walker's envelope
// scanners and member-path builder. The first byte picks the parser;
// the rest is the text, read by size only (no terminator), so reads past
// the end show up under ASan. The pools are reset now and then so their
// caps are reached and left again.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "jstream.h"
#include "loaderpool.h"
#include "loaderwalker.h"

namespace {

void writeSeeds(void)
{
	const char *texts[] = {
		"\x00{\"weapon_id\":90,\"model_file\":\"m\",\"functions\":[{\"_struct\":\"weaponfunc_shootauto\",\"vibrationstart\":"
		"[1,2],\"noisesettings\":{\"maxradius\":1}},null],\"ammos\":[{\"clipsize\":3}],\"gunviscmds\":[[\"checkupgrade\",1,"
		"2,3]],\"partvisibility\":[[1,0]],\"bot_pref\":{\"reloaddelay\":9},\"aimsettings\":{\"tracktype\":3}}",
		"\x01{\"headnum\":3,\"type\":\"HEADBODYTYPE_ZAVI\",\"mesh\":667,\"scale\":2}",
		"\x02{\"bodynum\":4,\"hand\":\"FILE_AA51ELV01M\",\"canvaryheight\":1}",
		"\x03{\"arena_index\":5,\"slug\":\"s\",\"load_mode\":\"ARENA_LOADMODE_CANVAS\"}",
		"\x04{\"id\":\"a:b\",\"commands\":[{\"command\":\"include_animation\",\"animation\":\"x\"}],\"opcodes\":[[\"playsound\","
		"1,\"SFX_0004\"],[\"repeatuntilfull\",1,2,3]]}",
		"\x05{\"a\":[1,{\"b\":\"}\"}],\"c\":nul,\"d\":1e999}",
	};
	int i = 0;
	for (const char *t : texts) {
		size_t n = 1 + strlen(t + 1);
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), std::vector<uint8_t>(t, t + n));
	}
}

void skipAll(jstream_t *s)
{
	while (s->cur.kind != JT_EOF) {
		jstream_skip_value(s);
	}
}

s32 countOne(const char *manifest, u32 length, const char *kind, const char *id, const char *path)
{
	return manifest && strlen(manifest) <= length && id[0] ? 1 : -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "jstream", writeSeeds);
}

/* The manifest case's scratch folder, removed at exit so runs leave no folders behind. */
static std::string s_scratch;

static void s_removeScratch(void)
{
	if (!s_scratch.empty()) {
		unlink((s_scratch + "/k/a.qvx").c_str());
		rmdir((s_scratch + "/k").c_str());
		rmdir(s_scratch.c_str());
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static unsigned runs;
	if (size < 1) {
		return 0;
	}
	if (++runs % 64 == 0) {
		loaderPoolReset();
	}
	// An exact-size copy, so any read past the text is caught.
	std::vector<char> text(data + 1, data + size);
	const char *json = text.empty() ? nullptr : text.data();
	s32 n = (s32)text.size();
	switch (data[0] % 9) {
	case 0: loaderPoolParseWeaponJson(json, n); break;
	case 1: loaderPoolParseHeadJson(json, n); break;
	case 2: loaderPoolParseBodyJsonForSlot(json, n, data[0] % 2 ? 160 : -1); break;
	case 3: loaderPoolParseArenaJson(json, n); break;
	case 4: loaderPoolParseAnimationSourceJson(json, n, "fuzz/anim.json"); break;
	case 5: s_parseOneRecord(json, n, skipAll); break;
	case 6: {
		char out[40];
		s64 v = 0;
		const char *value = nullptr;
		u32 len = 0;
		static const char *const keys[] = {"id", "qv_kind", "weapon_id", "geometry"};
		for (const char *k : keys) {
			loaderWalkerEnvelopeStrCopy(json, (u32)n, k, out, sizeof(out));
			if (loaderWalkerEnvelopeStr(json, (u32)n, k, &value, &len) && (value < json || value + len > json + n)) {
				__builtin_trap();
			}
			loaderWalkerEnvelopeInt(json, (u32)n, k, &v);
		}
		std::string member(text.begin(), text.end());
		char path[64];
		loaderWalkerArchiveMemberPath("d/a.qvmesh", member.c_str(), path, sizeof(path));
		break;
	}
	case 7: {
		// The manifest loader on a random file (bare text or a ZIP).
		static std::string dir = "jstream_fuzz_" + std::to_string(getpid());
		static bool made = (mkdir(dir.c_str(), 0755), mkdir((dir + "/k").c_str(), 0755),
			atexit(s_removeScratch), true);
		(void)made;
		s_scratch = dir;
		FILE *f = fopen((dir + "/k/a.qvx").c_str(), "wb");
		if (f) {
			fwrite(text.data(), 1, text.size(), f);
			fclose(f);
		}
		static const loader_walker_kind_desc_t desc = {"x", "k", ".qvx", 1};
		loader_walker_kind_result_t r;
		char cwd[1024];
		if (getcwd(cwd, sizeof(cwd))) {
			loaderWalkerScanKind((std::string(cwd) + "/" + dir).c_str(), &desc, countOne, &r);
			if (r.entries_scanned != 1 || r.entries_registered + r.envelope_failures + r.register_failures != 1) {
				__builtin_trap();
			}
		}
		break;
	}
	default:
		loaderPoolParseWeaponJsonWithRuntimeSlot(json, n, 91);
		loaderPoolFinalize();
		break;
	}
	return 0;
}
