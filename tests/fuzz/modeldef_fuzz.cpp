/*
 * Model definition finalising over arbitrary model files: promotion, the
 * display-list rewrite with its checks, and validation, in a stage-pool
 * buffer with the spare room of a headroom load. Nothing may read or write
 * outside the buffer, and no outside data may reach a fatal path.
 */
#include <stdint.h>
#include <string.h>

#include <vector>

#include "game/modeldef.h"
#include "game/tex.h"
#include "lib/memp.h"
#include "lib/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::vector<uint8_t> stage(8u << 20);
	static std::vector<uint8_t> poolMem(64 * 1024);
	if (size > (1u << 20)) {
		return 0;
	}
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], stage.data(), (uint32_t)stage.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = stage.data();
	texpool pool;
	texInitPool(&pool, poolMem.data(), (int32_t)poolMem.size());
	const s32 loaded = (s32)((size + 15) & ~(size_t)15);
	const s32 alloc = loaded + 0x8000;
	u8 *buf = (u8 *)mempAlloc((u32)alloc, MEMPOOL_STAGE);
	if (!buf) {
		return 0;
	}
	memset(buf, 0, (size_t)alloc);
	memcpy(buf, data, size);
	modeldefFinalizeLoadedWithSizes((modeldef *)buf, 1, alloc, loaded, nullptr, &pool, 0);
	return 0;
}
