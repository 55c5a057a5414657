// Rewrites random display lists of texture references and other commands
// against a small texture list (plain, explicit-level and paletted textures,
// empty slots, a refused blob), into an output of random capacity in an
// exact-size heap block. The rewrite must fail or stay inside its output,
// and every image command it writes must name decoded data or the
// placeholder, never a texture number.
#include <stdlib.h>
#include <string.h>

#include "fuzz_seeds.h"
#include "gbi_builder.h"
#include "tex_cases.h"

static texcases::TexRom *s_Rom;

static void s_writeSeeds(void)
{
	gbi::DisplayList dl;
	dl.setTexNumRef(0, false, 4, 3, 2, 2, 1, 1).tri1(0, 1, 2).setTexNumRef(1, true, 0, 0, 0, 1, 2, 2, 1, 3);
	dl.texture(0x8000, 0x8000, 0, 0).setTexNumRef(2, true, 0, 0, 2, 0, 0, 4).setTexNumRef(3, false, 0, 0, 0, 0, 0, 3);
	dl.pipeSync().setTexNumRef(4, false, 0, 0, 0, 0, 0, 5).setTexNumRef(6, false, 0, 0, 0, 0, 0, 7);
	std::vector<uint8_t> bytes{40};
	for (const Gfx &g : dl.cmds) {
		uint32_t w[2] = {(uint32_t)g.words.w0, (uint32_t)g.words.w1};
		bytes.insert(bytes.end(), (uint8_t *)w, (uint8_t *)w + 8);
	}
	fuzzseeds::writeSeed("refs", bytes);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	std::vector<std::vector<uint8_t>> blobs(9);
	blobs[1] = texcases::plainBlob(1, {{8, 8}}, 1, false, 0xf801);
	blobs[2] = texcases::plainBlob(0, {{4, 4}}, 3, false, 0x11223344);
	blobs[3] = texcases::plainBlob(5, {{8, 8}, {5, 3}, {2, 1}}, 3, true, 0x5a);
	blobs[4] = texcases::palettedBlob(9, 16, 16, 20, 3);
	blobs[5] = texcases::palettedBlob(11, 40, 45, 256);
	blobs[6] = {0x01, 0xff};
	blobs[7] = texcases::plainBlob(8, {{64, 64}}, 1, false, 3);
	s_Rom = new texcases::TexRom(blobs, 4 << 20);
	return fuzzseeds::initialize(argc, argv, "tex_gdl", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	// A fresh stage each input: the shared pool starts empty.
	s_Rom->install();
	size_t outcmds = data[0];
	data++;
	size--;
	size_t count = size / 8;
	Gfx *in = (Gfx *)malloc((count ? count : 1) * sizeof(Gfx));
	for (size_t i = 0; i < count; i++) {
		uint32_t w[2];
		memcpy(w, data + i * 8, 8);
		// Texture numbers mostly land on the small list (and sometimes past it).
		if ((w[0] >> 24) == GBI_SETTIMG) {
			w[0] &= 0x00ffffffu; // image commands in the output come from the rewrite
		}
		if ((w[0] >> 24) == GBI_SETTEXNUM && (w[1] & 0x800) == 0) {
			w[1] = (w[1] & ~0xfffu) | (w[1] & 0xfff) % 10;
		}
		in[i].words.w0 = w[0];
		in[i].words.w1 = w[1];
	}
	Gfx *out = (Gfx *)malloc((outcmds ? outcmds : 1) * sizeof(Gfx));
	// Odd inputs load into a private pool, even ones into the shared pool.
	static std::vector<uint8_t> privmem(64 * 1024);
	texpool priv;
	texInitPool(&priv, privmem.data(), (int32_t)privmem.size());
	int32_t bytes = texLoadFromGdl(in, (int32_t)(count * sizeof(Gfx)), out, (int32_t)(outcmds * sizeof(Gfx)),
		(size & 1) ? &priv : nullptr, nullptr);
	if (bytes > (int32_t)(outcmds * sizeof(Gfx)) || (bytes > 0 && bytes % (int32_t)sizeof(Gfx))) {
		abort();
	}
	for (int32_t i = 0; i < bytes / (int32_t)sizeof(Gfx); i++) {
		if ((out[i].words.w0 >> 24) == GBI_SETTIMG && out[i].words.w1 < 0x10000) {
			abort(); // a texture number where an address belongs
		}
	}
	free(out);
	free(in);
	return 0;
}
