/*
 * The sound and song exporters read outside data (the effect bank and its
 * samples, the sequence table's sequences): each must stay inside its input
 * whatever the bytes. One source, built once per target
 * (QV_AUDIOEXPORT_FUZZ selects it):
 *   0 the bank walk in both modes, dry (every sound's records read, its
 *     wave decoded, VADPCM included, its texts formatted; nothing written):
 *     the first four bytes give the control segment's length, the rest is
 *     the control segment then the sample segment
 *   1 one compact-MIDI sequence into a MIDI file and its events JSON
 * Every input is copied into exact-size heap blocks, so any access past it
 * is caught. Run without a corpus folder, a target starts from seeds made
 * by the test builders (removed at exit).
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "preprocess.h"
#include "rom_fixture.h"
#include "romextract_qvaudio.h"
#include "romextract_qvsong.h"

#ifndef QV_AUDIOEXPORT_FUZZ
#define QV_AUDIOEXPORT_FUZZ 0
#endif

namespace {

qvtest::Bytes nativeBank(const qvtest::SoundBankDesc &desc)
{
	qvtest::Bytes console = qvtest::buildSoundBank(desc);
	u32 size = 0;
	u8 *native = preprocessALBankFile(console.data(), (u32)console.size(), &size);
	qvtest::Bytes out(native, native + (native ? size : 0));
	free(native);
	return out;
}

qvtest::Bytes bankSeed(const qvtest::SoundBankDesc &desc, size_t tblLen, uint32_t seed)
{
	const qvtest::Bytes ctl = nativeBank(desc);
	qvtest::Bytes out = { (uint8_t)(ctl.size() >> 24), (uint8_t)(ctl.size() >> 16), (uint8_t)(ctl.size() >> 8),
		(uint8_t)ctl.size() };
	out.insert(out.end(), ctl.begin(), ctl.end());
	const qvtest::Bytes tbl = qvtest::noiseBytes(tblLen, seed);
	out.insert(out.end(), tbl.begin(), tbl.end());
	return out;
}

void writeSeeds(void)
{
	using namespace qvtest;
	std::vector<Bytes> seeds;
	if (QV_AUDIOEXPORT_FUZZ == 0) {
		seeds.push_back(bankSeed(sampleSoundBank(), 0x1000, 5));
		seeds.push_back(bankSeed(effectSoundBank(), 0x1900, 6));
	} else {
		Bytes seq(68, 0);
		putBE32(seq, 0, 68);
		putBE32(seq, 64, 96);
		const Bytes track = { 0x00, 0xFF, 0x51, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x60, 0x3E, 0x50, 0x30, 0x00,
			0xFE, 0x00, 0x0A, 0x03, 0x00, 0xFF, 0x2E, 0x00, 0x01, 0x00, 0xFF, 0x2D, 0x02, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x2F };
		seq.insert(seq.end(), track.begin(), track.end());
		seeds.push_back(seq);
	}
	for (size_t i = 0; i < seeds.size(); i++) {
		fuzzseeds::writeSeed(("seed" + std::to_string(i)).c_str(), seeds[i]);
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "audioexport", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (QV_AUDIOEXPORT_FUZZ == 0) {
		if (size < 4) {
			return 0;
		}
		size_t ctlLen = (size_t)data[0] << 24 | (size_t)data[1] << 16 | (size_t)data[2] << 8 | data[3];
		if (ctlLen > size - 4) {
			ctlLen = size - 4;
		}
		const size_t tblLen = size - 4 - ctlLen;
		u8 *ctl = (u8 *)malloc(ctlLen ? ctlLen : 1);
		u8 *tbl = (u8 *)malloc(tblLen ? tblLen : 1);
		memcpy(ctl, data + 4, ctlLen);
		memcpy(tbl, data + 4 + ctlLen, tblLen);
		for (s32 mode : { QVAUDIO_MODE_SFX, QVAUDIO_MODE_VOICE }) {
			s32 w = 0, s = 0, f = 0;
			romExtractQvaudioWalkSegments(ctl, (u32)ctlLen, tblLen ? tbl : nullptr, (u32)tblLen, mode, nullptr, 1, &w, &s, &f);
		}
		free(ctl);
		free(tbl);
		return 0;
	}
	u8 *seq = (u8 *)malloc(size ? size : 1);
	memcpy(seq, data, size);
	u8 *midi = nullptr;
	char *json = nullptr;
	u32 ml = 0, jl = 0, division = 0, events = 0;
	s32 loops = 0;
	if (romExtractQvsongExportSequence(seq, (u32)size, &midi, &ml, &json, &jl, &division, &events, &loops) == 0) {
		// A whole MIDI file (head, one track, its end) and a JSON text of the stated length.
		if (ml < 26 || memcmp(midi, "MThd", 4) != 0 || memcmp(midi + ml - 3, "\xFF\x2F\x00", 3) != 0 ||
				strlen(json) != jl || division < 1 || division > 32767) {
			abort();
		}
	}
	free(midi);
	free(json);
	free(seq);
	return 0;
}
