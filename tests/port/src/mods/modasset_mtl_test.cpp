// Texture map paths of "model.mtl" resolved against the catalog's texture
// entries, as a table: a catalog id named directly, a path relative to the
// source, relative to the archive root of a source inside an archive, the
// image member of a ".qvtexture" archive, a suffix match after "/", and
// names that match nothing.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "modasset_mesh.h"

namespace {

TEST(ModAssetMapPath, ResolvesCatalogTexturesByIdAndPath)
{
	assetCatalogInit();
	struct Texture {
		const char *id, *path;
	} textures[] = {
		{ "mod:tex_a", "mods/m/_components/textures/a/a.png" },
		{ "mod:tex_b", "mods/m/pack.qvmod::textures/b.png" },
		{ "mod:tex_c", "mods/m/_components/textures/c/c.qvtexture::texture.png" },
		{ "mod:tex_d", "other/deep/d.png" },
	};
	for (size_t i = 0; i < sizeof(textures) / sizeof(textures[0]); i++) {
		asset_entry *e = assetCatalogRegister(textures[i].id, ASSET_TEXTURE);
		ASSERT_NE(nullptr, e);
		snprintf(e->ext.texture.file_path, sizeof(e->ext.texture.file_path), "%s", textures[i].path);
		e->source_texnum = 100 + (s32)i;
	}
	struct Case {
		const char *name, *source, *map, *want; // want: the id, or nullptr
	} cases[] = {
		{ "direct id", "anywhere/model.obj", "mod:tex_d", "mod:tex_d" },
		{ "relative to the source", "mods/m/_components/textures/a/model.obj", "a.png", "mod:tex_a" },
		{ "relative to the archive root", "mods/m/pack.qvmod::models/box/model.obj", "textures/b.png", "mod:tex_b" },
		{ "texture archive member", "mods/m/_components/textures/c/model.obj", "c.qvtexture", "mod:tex_c" },
		{ "suffix after a slash", "z/model.obj", "deep/d.png", "mod:tex_d" },
		{ "backslashes", "z/model.obj", "deep\\d.png", "mod:tex_d" },
		{ "suffix inside a name", "z/model.obj", "eep/d.png", nullptr },
		{ "no match", "z/model.obj", "deep/e.png", nullptr },
		{ "unknown id", "z/model.obj", "mod:tex_z", nullptr },
		{ "empty", "z/model.obj", "", nullptr },
	};
	for (const Case &c : cases) {
		const asset_entry *e = objResolveTextureMapPath(c.source, c.map);
		EXPECT_STREQ(c.want ? c.want : "(none)", e ? e->id : "(none)") << c.name;
	}
	assetCatalogInit();
}

} // namespace
