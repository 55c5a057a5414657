/*
 * The build-time tool qv_modsample: turns the text sources of a typed
 * archive sample folder into the folder mod players find beside the
 * program. The source folder holds "mod.json" and the descriptor
 * "weapon.ini" with the model file it names; the output folder gets the
 * same "mod.json" and one typed weapon archive "<name>.qvweapon" written by
 * the project's typed-archive writer, holding the descriptor and the model.
 * Nothing binary is kept in the source tree.
 *
 *   qv_modsample <source folder> <output folder> <archive name>
 *
 * Exit status 0 on success, 1 with a message on standard error otherwise.
 */
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "asset_archive_writer.h"
#include "modarchive.h"
#include "modini.h"
#include "platform.h"

static bool readAll(const std::string &path, std::string *out)
{
	std::ifstream f(path, std::ios::binary);
	if (!f) {
		return false;
	}
	std::stringstream s;
	s << f.rdbuf();
	*out = s.str();
	return true;
}

int main(int argc, char **argv)
{
	if (argc != 4) {
		fprintf(stderr, "usage: qv_modsample <source folder> <output folder> <archive name>\n");
		return 1;
	}
	const std::string src = argv[1], out = argv[2], name = argv[3];
	std::string manifest, descriptor, model;
	if (!readAll(src + "/mod.json", &manifest) || !readAll(src + "/weapon.ini", &descriptor)) {
		fprintf(stderr, "qv_modsample: %s needs mod.json and weapon.ini\n", src.c_str());
		return 1;
	}
	ini_section sec;
	if (!iniParseBuffer("weapon.ini", descriptor.data(), descriptor.size(), &sec) || !iniGet(&sec, "catalog_id", "")[0]) {
		fprintf(stderr, "qv_modsample: %s/weapon.ini has no [weapon] section with a catalog_id\n", src.c_str());
		return 1;
	}
	// The model is named by the descriptor: a plain file name beside it.
	const std::string modelName = iniGet(&sec, "model_file", "");
	if (modelName.empty() || modelName.find('/') != std::string::npos || modelName[0] == '.'
		|| !readAll(src + "/" + modelName, &model)) {
		fprintf(stderr, "qv_modsample: %s/weapon.ini names no model_file beside it\n", src.c_str());
		return 1;
	}
	if (platMkdir(out.c_str()) != 0) {
		fprintf(stderr, "qv_modsample: cannot make %s\n", out.c_str());
		return 1;
	}
	if (platWriteFileAtomic((out + "/mod.json").c_str(), manifest.data(), manifest.size()) != 0) {
		fprintf(stderr, "qv_modsample: cannot write %s/mod.json\n", out.c_str());
		return 1;
	}
	const std::string archive = out + "/" + name + ".qvweapon";
	mod_archive_writer_t *zip = modArchiveBegin(archive.c_str());
	if (!zip) {
		fprintf(stderr, "qv_modsample: cannot write %s\n", archive.c_str());
		return 1;
	}
	// The writer's record is large: off the stack.
	asset_archive_writer *w = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	bool ok = w && assetArchiveWriterInit(w, zip, "weapon", iniGet(&sec, "catalog_id", "")) == 0;
	if (ok) {
		assetArchiveWriterSetProvenance(w, "qv_modsample", "examples/modding/typed-qvxxx-basic/weapon.ini", -1,
			iniGet(&sec, "catalog_id", ""));
		ok = assetArchiveWriterAddDescriptor(w, "weapon.ini", descriptor.data(), (u32)descriptor.size()) == 0
			&& assetArchiveWriterAddPublicMem(w, modelName.c_str(), model.data(), (u32)model.size(), "model") == 0
			&& assetArchiveWriterFinishMetadata(w) == 0;
	}
	free(w);
	if (!ok) {
		modArchiveAbort(zip);
		fprintf(stderr, "qv_modsample: writing %s failed\n", archive.c_str());
		return 1;
	}
	if (modArchiveFinish(zip) != 0) {
		fprintf(stderr, "qv_modsample: finishing %s failed\n", archive.c_str());
		return 1;
	}
	return 0;
}
