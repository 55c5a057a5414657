// Random model files through the gun memory's single model load into a
// small block of random size (AddressSanitizer sees any access past it),
// then the reset lists of what loaded, written into random room and run.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "assetprovider.h"
#include "fuzz_reader.h"
#include "game/bgun_mem.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "model_fixture.h"
#include "system.h"
#include "weapon_fixture.h"

namespace {

std::vector<uint8_t> s_File;

s32 s_size(const asset_provider_t *, asset_data_handle_t)
{
	return (s32)s_File.size();
}

s32 s_load(const asset_provider_t *, asset_data_handle_t, void *dst, s32 cap)
{
	if (s_File.empty()) {
		return -1;
	}
	const size_t n = s_File.size() < (size_t)cap ? s_File.size() : (size_t)cap;
	memcpy(dst, s_File.data(), n);
	return (s32)n;
}

const asset_provider_t k_Provider = {"fuzz", s_size, s_load, nullptr, nullptr};

/* A valid model with toggle, distance, head-spot and display-list nodes, for inputs that mutate one. */
std::vector<uint8_t> s_validModel()
{
	using MB = qvtest::ModelFileBuilder;
	MB b;
	b.setNumMatrices(1);
	const uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	std::vector<uint32_t> dls;
	auto dl = [&](uint32_t parent) {
		const uint32_t v = b.addVertices(4);
		b.addColours(1);
		const uint32_t d = b.addDl(0, 0, v, 4, 1, 0);
		const uint32_t n = b.addNode(MB::DL, d);
		b.link(parent, n);
		dls.push_back(d);
		return n;
	};
	dl(root);
	const uint32_t dist = b.addNode(MB::DISTANCE);
	b.link(root, dist);
	b.setRodata(dist, b.addDistance(0, 100, dl(dist)));
	const uint32_t tog = b.addNode(MB::TOGGLE);
	b.link(root, tog);
	b.setRodata(tog, b.addToggle(dl(tog)));
	b.link(root, b.addNode(MB::HEADSPOT, b.addHeadspot()));
	b.setParts({{0, root}, {55, tog}});
	const uint32_t tex = b.addTexConfigs(3);
	b.setTexConfigs(tex, 3);
	for (uint32_t d : dls) {
		b.putPtr(d, b.addGdl());
	}
	return b.bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool once = [] {
		sysLogSetVerbose(0);
		weaponfix::startPlayers(1);
		setCurrentPlayerNum(0);
		return true;
	}();
	(void)once;
	fuzzseeds::Reader r{data, size};
	const u32 room = 64 + r.u16() % 24000;
	const u32 listroom = r.u8() * 8u;
	if (r.u8() & 1) {
		// Mutations of a valid file reach the later stages and the reset lists.
		static const std::vector<uint8_t> valid = s_validModel();
		s_File = valid;
		for (s32 k = r.u8() % 8; k > 0; k--) {
			const u16 at = r.u16();
			s_File[at % s_File.size()] ^= r.u8();
		}
	} else {
		s_File.assign(r.p, r.p + r.n);
	}

	player *p = g_Vars.currentplayer;
	gunctrl *gc = &p->gunctrl;
	std::unique_ptr<u8[]> block(new u8[room]);
	u8 *cursor = block.get();
	u32 remaining = room;
	modeldef *def = nullptr;
	gc->loadfilenum = 0x2a0;
	gc->loadhandle = asset_data_handle_t{};
	gc->loadhandle.provider = &k_Provider;
	gc->loadtomodeldef = &def;
	gc->loadmemptr = &cursor;
	gc->loadmemremaining = &remaining;
	gc->fileinfo = {};
	gc->gunloadstate = BGUN_GUNLOAD_READ;
	for (s32 i = 0; i < 400 && gc->gunloadstate != BGUN_GUNLOAD_IDLE && gc->gunloadstate != BGUN_GUNLOAD_DONE; i++) {
		bgunTickGunLoad();
	}
	if (gc->gunloadstate == BGUN_GUNLOAD_DONE && def && def->rootnode && def->rwdatalen >= 0) {
		std::vector<u32> rw((size_t)def->rwdatalen + 1);
		model m = {};
		modelInit(&m, def, rw.data(), 1);
		std::vector<u64> list(listroom / 8 + 1);
		bgunCreateModelCmdList(&m, def->rootnode, list.data(), listroom);
		if (listroom) {
			bgunExecuteModelCmdList(list.data());
		}
	}
	gc->loadtomodeldef = nullptr;
	gc->loadmemptr = nullptr;
	gc->loadmemremaining = nullptr;
	gc->gunloadstate = BGUN_GUNLOAD_IDLE;
	return 0;
}

/* The body is never removed here (linked with --wrap=playerRemoveChrBody). */
extern "C" void __wrap_playerRemoveChrBody(void) {}
