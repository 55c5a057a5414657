// Arbitrary names to the enum resolvers, and arbitrary texts, roles and
// numbers to the slug and id functions: every output stays inside its buffer
// (a guard byte after it), is terminated, and a resolved name names its number.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "catalog_readable_ids.h"
#include "fuzz_seeds.h"
#include "loader_enum_reverse.h"

namespace {

void s_seeds(void)
{
	const char *names[] = {"ANIM_TWO_GUN_HOLD", "SFX_80B9_THUNDER", "FILE_CDD_GUARD", "L_GUN_050", "L_GUN_END",
		"base:orransos", "FILE_P", "SFX_0003"};
	int i = 0;
	for (const char *n : names) {
		std::vector<uint8_t> bytes = {(uint8_t)(i * 37), 0x12, 0x80, 7};
		bytes.insert(bytes.end(), n, n + strlen(n));
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), bytes);
	}
}

/* Calls fn with a buffer of outSize bytes followed by a guard, and checks both. */
template <typename Fn>
void s_bounded(s32 outSize, Fn fn)
{
	std::string buf((size_t)outSize + 1, '\x5a');
	fn(outSize ? &buf[0] : nullptr, outSize);
	if (buf[(size_t)outSize] != '\x5a') {
		abort();
	}
	if (outSize > 0 && memchr(buf.data(), 0, (size_t)outSize) == nullptr) {
		abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "catalog_names", s_seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 4) {
		return 0;
	}
	const s32 number = (s32)((uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16) - 0x400000;
	const s32 outSize = data[3];
	const std::string text((const char *)data + 4, size - 4);
	const char *t = text.c_str();
	const size_t half = text.size() / 2;
	const std::string role = text.substr(0, half);

	struct Resolver {
		s32 (*resolve)(const char *, s32);
		const char *(*name)(s32);
	} resolvers[] = {{loaderEnumResolveAnimEnum, loaderEnumNameForAnimEnum},
		{loaderEnumResolveSfxEnum, loaderEnumNameForSfxEnum}, {loaderEnumResolveFileEnum, loaderEnumNameForFileEnum},
		{loaderEnumResolveLangEnum, loaderEnumNameForLangEnum}};
	for (const Resolver &r : resolvers) {
		const s32 v = r.resolve(t, -0x7fffffff);
		if (v != -0x7fffffff) {
			const char *back = r.name(v);
			if (!back || strcmp(back, t) != 0) {
				abort();
			}
		}
		const char *name = r.name(number);
		if (name && r.resolve(name, -1) != number) {
			abort();
		}
	}
	loaderEnumNameForHeadbodyType(number);
	loaderEnumNameForArenaLoadMode(number);

	s_bounded(outSize, [&](char *o, s32 n) { catalogReadablePlainSlug(t, o, n); });
	s_bounded(outSize, [&](char *o, s32 n) { catalogReadableSymbolSlug(t, role.c_str(), number, o, n); });
	s_bounded(outSize, [&](char *o, s32 n) { catalogReadableAlphaOrdinal(number, o, n); });
	s_bounded(outSize, [&](char *o, s32 n) { catalogReadableAnimationId(number, role.c_str(), o, n); });
	s_bounded(outSize, [&](char *o, s32 n) { catalogReadableTextureId(number, o, n); });
	s_bounded(outSize, [&](char *o, s32 n) { catalogReadableSoundRefId(number, o, n); });
	s_bounded(outSize, [&](char *o, s32 n) { catalogReadableSongId(number, o, n); });
	s_bounded(outSize, [&](char *o, s32 n) { catalogReadableModelIdForFile(number, t, role.c_str(), o, n); });
	s_bounded(outSize, [&](char *o, s32 n) { catalogReadableStageSceneId(t, role.c_str(), number, o, n); });
	s_bounded(outSize, [&](char *o, s32 n) { catalogIdToFilenameSlug(t, o, n); });
	// An id's file-name slug never holds a separator and never exceeds 63 bytes.
	char slug[256];
	catalogIdToFilenameSlug(t, slug, sizeof(slug));
	if (strlen(slug) > 63 || strpbrk(slug, ":/\\")) {
		abort();
	}
	return 0;
}
