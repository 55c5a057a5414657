// Feeds arbitrary command graphs to the weapon exporter's dependency walk:
// the bytes describe up to 64 command lists (each a run of commands of a
// type and an operand: a sound number, or for types 6 and 7 another list
// of the graph), some of them named in the animation table, and a weapon
// whose four animation lists, fire lists and reload lists are lists of
// the graph. Links may form cycles and chains of any depth; the walk must
// end, record every named list once and give binding texts that fit.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "romimport/romextract_qvanim.h"
#include "romimport/romextract_qvweapon_internal.h"

using namespace qvweapon;

namespace {

struct Reader {
	const uint8_t *p;
	size_t n;
	uint8_t u8() { return n ? (n--, *p++) : 0; }
	uint16_t u16() { return (uint16_t)(u8() | u8() << 8); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{ data, size };
	const int count = 1 + r.u8() % 64;
	std::vector<std::vector<guncmd>> lists((size_t)count);
	std::vector<std::vector<int>> links((size_t)count);
	for (int i = 0; i < count; i++) {
		const int cmds = r.u8() % 48;
		for (int c = 0; c < cmds; c++) {
			const uint8_t type = r.u8() % 12;
			const uint16_t op = r.u16();
			lists[(size_t)i].push_back(guncmd{ type, 0, 0, (intptr_t)op });
			links[(size_t)i].push_back(type == 6 || type == 7 ? op % count : -1);
		}
		if (r.u8() & 1) {
			lists[(size_t)i].push_back(guncmd{ 0, 0, 0, 0 });
		} else {
			// Without an end command the walk stops at its bound, inside the list's own padding.
			lists[(size_t)i].resize(QVWEAPON_MAX_GUNCMDS, guncmd{ 1, 0, 0, 0 });
		}
	}
	for (int i = 0; i < count; i++) {
		for (size_t c = 0; c < links[(size_t)i].size(); c++) {
			if (links[(size_t)i][c] >= 0) {
				lists[(size_t)i][c].unk04 = (intptr_t)lists[(size_t)links[(size_t)i][c]].data();
			}
		}
	}
	std::vector<std::string> names;
	std::vector<animdata_record_t> named;
	for (int i = 0; i < count; i++) {
		names.push_back("invanim_fuzz_" + std::to_string(i));
	}
	for (int i = 0; i < count; i++) {
		if (r.u8() & 1) {
			named.push_back(animdata_record_t{ names[(size_t)i].c_str(), lists[(size_t)i].data() });
		}
	}
	const animdata_record_t *oldAnims = g_AnimData;
	const s32 oldCount = g_AnimDataCount;
	g_AnimData = named.data();
	g_AnimDataCount = (s32)named.size();

	weaponfunc_any_t f[2];
	inventory_ammo ammo[2];
	memset((void *)f, 0, sizeof(f));
	memset(ammo, 0, sizeof(ammo));
	weapon w{};
	guncmd **anims[4] = { &w.equip_animation, &w.unequip_animation, &w.pritosec_animation, &w.sectopri_animation };
	for (guncmd **a : anims) {
		*a = lists[(size_t)(r.u8() % count)].data();
	}
	for (int m = 0; m < 2; m++) {
		static const s32 types[] = { 1, 2, 3, 4, 5, 257, 513, 0 };
		f[m].base.type = types[r.u8() % 8];
		f[m].base.fire_animation = lists[(size_t)(r.u8() % count)].data();
		f[m].shootprojectile.base.shootsound = r.u16();
		f[m].shootprojectile.soundnum = (s16)r.u16();
		ammo[m].reload_animation = lists[(size_t)(r.u8() % count)].data();
		w.functions[m] = &f[m].base;
		w.ammos[m] = &ammo[m];
	}
	qvweapon_anim_deps_t deps;
	qvweapon_audio_deps_t audio;
	s_collectWeaponDependencies(&w, &deps, &audio);
	std::vector<char> text(8192);
	s_buildAnimationBindingsJson(&deps, text.data(), text.size());
	for (int i = 0; i < deps.count; i++) {
		for (int j = i + 1; j < deps.count; j++) {
			if (deps.cmds[i] == deps.cmds[j]) {
				__builtin_trap(); // a named list recorded twice
			}
		}
	}
	g_AnimData = oldAnims;
	g_AnimDataCount = oldCount;
	return 0;
}
