// Feeds arbitrary bytes to the mod manifest readers. The first byte picks the
// reader: "mod.json" (with its content registration and simulant names),
// "audio.ini", the binary enabled-set manifest, or the component INI parser.
// Run without a corpus folder it starts from one seed per reader.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "modini.h"
#include "modmgr.h"
#include "../fixtures/fuzz_seeds.h"

static void s_seed(const char *name, uint8_t reader, const std::string &text)
{
	std::vector<uint8_t> b(1, reader);
	b.insert(b.end(), text.begin(), text.end());
	fuzzseeds::writeSeed(name, b);
}

static void s_writeSeeds(void)
{
	s_seed("modjson", 0, "{\"id\":\"m\",\"name\":\"N\",\"dependencies\":[\"a\"],\"tags\":[\"t\"],\"template\":true,"
		"\"content\":{\"bodies\":[{\"id\":\"b\",\"bodynum\":1}],\"heads\":[{\"id\":\"h\",\"headnum\":0x2}],"
		"\"arenas\":[{\"id\":\"a\",\"stagenum\":3}],\"botnames\":{\"profiles\":[{\"profile\":1,\"name\":\"X\"}]}}}");
	s_seed("audio", 1, "[audio]\nname = A\ncategory = voice\nduration_ms = 10\nfile_path = a.wav\n");
	s_seed("enabled", 2, std::string("\x00\x01\x01" "a\x01" "1\x00\x00\x00\x01\x00\x00\x00\x02", 15));
	s_seed("ini", 3, "[weapon]\r\nname = A = B\n[models]\nmodel_file = m.gltf ; c\n");
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	assetCatalogInit();
	return fuzzseeds::initialize(argc, argv, "modmanifest", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	std::string text((const char *)data + 1, size - 1); // a std::string ends with a zero byte
	switch (data[0] % 4) {
	case 0: {
		modinfo_t m;
		memset(&m, 0, sizeof(m));
		snprintf(m.dirpath, sizeof(m.dirpath), "/nonexistent/fuzz");
		if (modmgrParseModJsonBuf(&m, text.c_str(), (u32)text.size(), "fuzz")) {
			modmgrRegisterModJsonContentBuf(&m, text.c_str(), (u32)text.size());
			modmgrParseBotNamesBuf(&m, text.c_str(), (u32)text.size());
			assetCatalogClearMods();
		}
		modmgrClearBotNames();
		break;
	}
	case 1: {
		modmgr_audio_ini_t a;
		modmgrReadAudioIniBuf(text.data(), (u32)text.size(), &a);
		break;
	}
	case 2: {
		char missing[128];
		modmgrReadManifest((const u8 *)text.data(), (s32)text.size(), missing, sizeof(missing));
		break;
	}
	default: {
		ini_section s;
		if (iniParseBuffer("fuzz", text.data(), text.size(), &s)) {
			char out[INI_WRITE_FILE_CAP];
			iniWriteBuffer(&s, out, sizeof(out), nullptr);
			iniGetInt(&s, "name", 0);
			iniGetFloat(&s, "name", 0.0f);
		}
		break;
	}
	}
	return 0;
}
