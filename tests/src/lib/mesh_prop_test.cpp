// Prop collision meshes: which props get one, extraction from synthetic
// display lists, attach and detach, and ray casts against props' meshes.
#include "mesh_testutil.h"

#include <string.h>
#include <unistd.h>

#include <deque>
#include <memory>

#include "gbi_builder.h"
#include "lib/model.h"

using namespace qvtest;

namespace {

/*
 * A hand-built model: nodes linked as given, dl and gun-dl records with
 * their own vertices and display lists. Storage never moves once a node is
 * added (deques), so the links stay valid.
 */
class ModelKit {
public:
	ModelKit()
	{
		memset(&m_Def, 0, sizeof(m_Def));
		memset(&m_Model, 0, sizeof(m_Model));
		// m_Model points into this same object, so a copied kit would still refer to the
		// original's definition.
		m_Model.definition = &m_Def;
	}

	modelnode *node(u16 type, modelrodata *rodata = nullptr)
	{
		m_Nodes.emplace_back();
		modelnode *n = &m_Nodes.back();
		memset(n, 0, sizeof(*n));
		n->type = type;
		n->rodata = rodata;
		// The first node added becomes the root. Later ones are reached only once child or next
		// links them, so the order of creation matters.
		if (!m_Def.rootnode) {
			m_Def.rootnode = n;
		}
		return n;
	}

	/* A dl (or gun-dl) node drawing list with verts. */
	modelnode *dlNode(const std::vector<Vtx> &verts, const gbi::DisplayList &list, bool gun = false)
	{
		// The kit keeps its own copies of the vertices and commands, so the caller's locals may go
		// away. An address inside the copied vertex array is therefore known only after this call.
		m_Verts.emplace_back(verts);
		m_Lists.emplace_back(list);
		m_Rodata.emplace_back();
		modelrodata *ro = &m_Rodata.back();
		// Cleared first so that the fields not set below, such as other list pointers, read as
		// null or zero.
		memset(ro, 0, sizeof(*ro));
		if (gun) {
			ro->gundl.opagdl = m_Lists.back().data();
			ro->gundl.vertices = m_Verts.back().data();
			ro->gundl.numvertices = (s16)verts.size();
		} else {
			ro->dl.opagdl = m_Lists.back().data();
			ro->dl.vertices = m_Verts.back().data();
			ro->dl.numvertices = (s16)verts.size();
		}
		return node(gun ? MODELNODETYPE_GUNDL : MODELNODETYPE_DL, ro);
	}

	static void child(modelnode *parent, modelnode *c)
	{
		// Sets the first child only; further children are chained to it with next.
		parent->child = c;
		c->parent = parent;
	}

	static void next(modelnode *a, modelnode *b)
	{
		a->next = b;
		b->prev = a;
		// Copies the parent from a, so a must already be linked under its parent; chaining first
		// would leave b without one.
		b->parent = a->parent;
	}

	model *get() { return &m_Model; }

private:
	modeldef m_Def;
	model m_Model;
	std::deque<modelnode> m_Nodes;
	std::deque<modelrodata> m_Rodata;
	std::deque<std::vector<Vtx>> m_Verts;
	std::deque<gbi::DisplayList> m_Lists;
};

std::vector<Vtx> squareVerts(s16 y)
{
	// The order makes triangle 0, 1, 2 face up: edges (0, 0, 100) and (100, 0, 100) have the cross
	// product (0, 10000, 0). Swapping two corners turns it to face down.
	return {gbi::vtx(0, y, 0), gbi::vtx(0, y, 100), gbi::vtx(100, y, 100), gbi::vtx(100, y, 0)};
}

/* Props standing in room 1, objects by default, solid, with identity
 * rotation. */
class PropKit {
public:
	s32 add(u8 type, coord pos, u8 objtype = 1)
	{
		s32 i = m_World.add(type, V3f{pos.x, pos.y, pos.z}, {1}, nullptr, 0);
		// Pushed in step with the world's props, so an index returned here selects the same entry
		// in both.
		m_Types.push_back(objtype);
		return i;
	}

	// Call it after the last add: object types, the model pointer and the rotation are filled in
	// here. The objects point at m_Dummy, so the kit must outlive their use.
	prop *install()
	{
		m_World.install();
		for (s32 i = 0; i < (s32)m_Types.size(); i++) {
			defaultobj *obj = m_World.get(i)->obj;
			obj->type = m_Types[i];
			// Without a model the object would not count as solid. The extraction tests pass their
			// real model separately.
			obj->model = &m_Dummy;
			obj->realrot[0][0] = obj->realrot[1][1] = obj->realrot[2][2] = 1;
		}
		return g_Vars.props;
	}

	prop *get(s32 i) { return m_World.get(i); }

private:
	PropWorld m_World;
	std::vector<u8> m_Types;
	model m_Dummy = {};
};

} // namespace

// [SECTION] Which props

TEST_F(MeshTest, OnlySolidObjectsAndDoorsWithAModelQualify)
{
	// One row per reason to accept or refuse a prop; solid is the expected return value. Refusing
	// rows differ from an accepted one in a single respect, so a failure points at the rule that
	// broke.
	struct Case {
		const char *what;
		u8 proptype;
		u8 objtype;
		u32 hidden;
		u32 flags3;
		bool model;
		s32 solid;
	} cases[] = {
		{"a door with a model", PROPTYPE_DOOR, 1, 0, 0, true, 1},
		{"an object with a model", PROPTYPE_OBJ, 1, 0, 0, true, 1},
		{"an object without a model", PROPTYPE_OBJ, 1, 0, 0, false, 0},
		{"a character", PROPTYPE_CHR, 1, 0, 0, true, 0},
		{"a weapon prop", PROPTYPE_WEAPON, 1, 0, 0, true, 0},
		{"a player", PROPTYPE_PLAYER, 1, 0, 0, true, 0},
		{"an ammo crate (setup type 7)", PROPTYPE_OBJ, 7, 0, 0, true, 0},
		{"a key (4)", PROPTYPE_OBJ, 4, 0, 0, true, 0},
		{"a weapon object (8)", PROPTYPE_OBJ, 8, 0, 0, true, 0},
		{"a hat (17)", PROPTYPE_OBJ, 17, 0, 0, true, 0},
		{"a multi-ammo crate (20)", PROPTYPE_OBJ, 20, 0, 0, true, 0},
		{"hidden bit 0x800", PROPTYPE_DOOR, 1, 0x800, 0, true, 0},
		{"hidden bit 0x004", PROPTYPE_OBJ, 1, 0x004, 0, true, 0},
		{"other hidden bits", PROPTYPE_OBJ, 1, 0x02000000, 0, true, 1},
		{"flags3 bit 0x400", PROPTYPE_OBJ, 1, 0, 0x400, true, 0},
	};

	// Only the presence of a model matters to this check, so an empty one will do.
	model m = {};
	for (const Case &k : cases) {
		defaultobj obj = {};
		obj.type = k.objtype;
		obj.hidden = k.hidden;
		obj.flags3 = k.flags3;
		obj.model = k.model ? &m : nullptr;
		prop p = {};
		p.type = k.proptype;
		p.obj = &obj;
		EXPECT_EQ(meshPropIsMovementSolid(&p), k.solid) << k.what;
	}

	EXPECT_EQ(meshPropIsMovementSolid(NULL), 0);
	// A prop of a qualifying type whose obj pointer is null must be refused before its object is
	// read.
	prop noobj = {};
	noobj.type = PROPTYPE_OBJ;
	EXPECT_EQ(meshPropIsMovementSolid(&noobj), 0);
}

// [SECTION] Extraction

TEST_F(MeshTest, ModelMeshComesFromItsDisplayListNodes)
{
	ModelKit kit;
	modelnode *root = kit.node(MODELNODETYPE_POSITION);

	// Eight vertices to slot 0, four triangles up to slot 7, then one naming
	// slot 8 (skipped) and one whose slots were never loaded.
	std::vector<Vtx> cube = squareVerts(0);
	// The second square lands in slots 4 to 7, at height 50.
	for (const Vtx &v : squareVerts(50)) {
		cube.push_back(v);
	}
	gbi::DisplayList dl;
	// The address is left null here and filled in below, once the kit has made its copy of the
	// vertices.
	dl.vertices(0, 8, nullptr)
		.tri4({{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}})
		.tri1(0, 1, 8)
		.raw(gbi::op(GBI_SETGEOMETRYMODE), 0)
		.endDl()
		.tri1(0, 1, 2); // after the end
	modelnode *body = kit.dlNode(cube, dl);

	// A gun-dl sibling loading by offset into its array, scaled by nothing.
	gbi::DisplayList gundl;
	// The offset of one vertex skips (9, 9, 9), so slots 0 to 2 hold array entries 1 to 3.
	gundl.vtxAt(0, 3, gbi::segAddr(0x5, sizeof(Vtx))).tri1(0, 1, 2).endDl();
	modelnode *gun = kit.dlNode({gbi::vtx(9, 9, 9), gbi::vtx(0, 0, 0), gbi::vtx(0, 10, 0), gbi::vtx(10, 0, 0)},
			gundl, true);

	// Nodes of other kinds add nothing.
	modelnode *bbox = kit.node(MODELNODETYPE_BBOX);
	// Parent link first, then the siblings, because next copies the parent pointer. The bbox node
	// stands between the two drawing nodes, so the walk has to go past it to reach the gun list.
	ModelKit::child(root, body);
	ModelKit::next(body, bbox);
	ModelKit::next(bbox, gun);

	// The vertex load's address is the array's own: patch it in now.
	modelrodata *ro = body->rodata;
	// Command 0 is the vertex load, and w1 is its address word. The patch goes into the kit's copy
	// of the list, since the local one is no longer what gets walked.
	ro->dl.opagdl[0].words.w1 = (uintptr_t)ro->dl.vertices;

	LogSince log;
	colmesh mesh;
	meshExtractFromModel(kit.get(), &mesh);
	// Four from the tri4 and one from the gun list.
	ASSERT_EQ(mesh.numtris, 5);
	EXPECT_EQ(log.matching("MESHCOL: extracted 5 local-space triangles from model", LOG_NOTE).size(), 1u);

	EXPECT_NEAR3(mesh.tris[0].v1, 0, 0, 100, 0);
	EXPECT_EQ(mesh.tris[0].flags, MESH_TRIFLAG_FLOOR);
	// The third triangle is {4, 6, 5}, so v1 is slot 6 at (100, 50, 100). Its reversed winding
	// makes it face down, hence a ceiling.
	EXPECT_NEAR3(mesh.tris[2].v1, 100, 50, 100, 0) << "decoded slot order";
	EXPECT_EQ(mesh.tris[2].flags, MESH_TRIFLAG_CEILING);
	EXPECT_NEAR3(mesh.tris[4].v0, 0, 0, 0, 0) << "the gun list starts at vertex 1 of its array";
	EXPECT_NEAR3(mesh.tris[4].v2, 10, 0, 0, 0);
	// Edges (0, 10, 0) and (10, 0, 0) give a normal along z, which is horizontal, so this is a
	// wall.
	EXPECT_EQ(mesh.tris[4].flags, MESH_TRIFLAG_WALL);
	meshFree(&mesh);
}

TEST_F(MeshTest, VertexLoadAddressesInsideTheArrayOrAsOffsets)
{
	std::vector<Vtx> verts = {gbi::vtx(1, 1, 1), gbi::vtx(2, 2, 2), gbi::vtx(0, 0, 0), gbi::vtx(0, 0, 100),
		gbi::vtx(100, 0, 0)};

	struct Case {
		const char *what;
		s32 form; // 0: pointer into the array, 1: offset, 2: offset not a vertex multiple
		s32 tris;
	} cases[] = {
		{"a pointer to vertex 2", 0, 1},
		{"an offset of two vertices", 1, 1},
		{"an offset of 14 bytes is ignored", 2, 0},
	};

	for (const Case &k : cases) {
		// A fresh copy per case; the pointer form must point into the very array that is passed to
		// the extraction.
		std::vector<Vtx> v = verts;
		gbi::DisplayList dl;
		// A vertex takes 12 bytes here, so 24 selects entry 2 while 14 falls inside a vertex and
		// the load is dropped.
		uintptr_t addr = k.form == 0 ? (uintptr_t)&v[2] : k.form == 1 ? gbi::segAddr(0x5, 24) : gbi::segAddr(0x5, 14);
		dl.vtxAt(0, 3, addr).tri1(0, 1, 2).endDl();

		colmesh mesh;
		meshInit(&mesh);
		s32 skipped = 0;
		extractGfxTris(dl.data(), dl.size() * sizeof(Gfx), v.data(), (s32)v.size(), &mesh, 2.0f, NULL, NULL, &skipped);
		ASSERT_EQ(mesh.numtris, k.tris) << k.what;
		// A dropped vertex load does not count as a skipped node.
		EXPECT_EQ(skipped, 0) << k.what;
		if (k.tris) {
			// Entry 3 is (0, 0, 100), and the scale of 2 doubles it.
			EXPECT_NEAR3(mesh.tris[0].v1, 0, 0, 200, 0) << k.what << ": scaled";
		}
		meshFree(&mesh);
	}

	// Source vertices past the array leave their slots as they were (zero).
	gbi::DisplayList dl;
	// Starting at entry 3 of 5, the load finds two vertices; slot 2 would need entry 5 and stays
	// at the origin. The triangle is still produced.
	dl.vtxAt(0, 3, gbi::segAddr(0x5, 3 * sizeof(Vtx))).tri1(0, 1, 2).endDl();
	colmesh mesh;
	meshInit(&mesh);
	extractGfxTris(dl.data(), dl.size() * sizeof(Gfx), verts.data(), (s32)verts.size(), &mesh, 1.0f, NULL, NULL, NULL);
	ASSERT_EQ(mesh.numtris, 1);
	EXPECT_NEAR3(mesh.tris[0].v2, 0, 0, 0, 0);
	meshFree(&mesh);

	// Nothing for a missing list, missing vertices or no vertices.
	meshInit(&mesh);
	// All four calls share one mesh, so a triangle added by any of them would show in the final
	// count.
	extractGfxTris(NULL, 0, verts.data(), 5, &mesh, 1, NULL, NULL, NULL);
	extractGfxTris(dl.data(), dl.size() * sizeof(Gfx), NULL, 5, &mesh, 1, NULL, NULL, NULL);
	extractGfxTris(dl.data(), dl.size() * sizeof(Gfx), verts.data(), 0, &mesh, 1, NULL, NULL, NULL);
	extractDLNodeTris(NULL, &mesh, 1, NULL, NULL, NULL);
	EXPECT_EQ(mesh.numtris, 0);
}

TEST_F(MeshTest, UnreadableRecordGivesNoMeshAndOneMissReport)
{
	ModelKit kit;
	modelnode *root = kit.node(MODELNODETYPE_POSITION);
	// A display-list node with no record at all, which the walk must report and step over.
	modelnode *dl = kit.node(MODELNODETYPE_DL, nullptr);
	ModelKit::child(root, dl);

	PropKit props;
	s32 door = props.add(PROPTYPE_DOOR, C(0, 0, 0));
	props.install();

	LogSince log;
	meshAttachModelToProp(props.get(door), kit.get());
	// An extraction that yields no triangles leaves the prop without a mesh, not with an empty
	// one.
	EXPECT_EQ(props.get(door)->colmesh, nullptr);
	EXPECT_EQ(log.matching("MODEL.RODATA.MISS: site=MeshExtract.DL", LOG_WARNING).size(), 1u);
	EXPECT_EQ(log.matching("reason=NULL").size(), 1u);
	EXPECT_EQ(log.matching("MESHCOL: skipped 1 unsafe model extraction node(s); extracted 0 local-space triangles",
			LOG_WARNING).size(), 1u);

	// A gun-dl node reports under its own site.
	LogSince log2;
	// Same node and same null record, retyped so that the other branch reports it.
	dl->type = MODELNODETYPE_GUNDL;
	colmesh mesh;
	meshExtractFromModel(kit.get(), &mesh);
	EXPECT_EQ(log2.matching("site=MeshExtract.GUNDL").size(), 1u);
	meshFree(&mesh);
}

TEST_F(MeshTest, ListWithoutAnEndStopsAfter4096Commands)
{
	std::vector<Vtx> verts = squareVerts(0);
	gbi::DisplayList dl;
	dl.vtxAt(0, 4, gbi::segAddr(0x5, 0));
	// The list holds 5001 commands, more than the limit, so the command count stops the walk
	// before the byte size does.
	for (s32 i = 0; i < 5000; i++) {
		dl.tri1(0, 1, 2);
	}

	colmesh mesh;
	meshInit(&mesh);
	extractGfxTris(dl.data(), dl.size() * sizeof(Gfx), verts.data(), 4, &mesh, 1.0f, NULL, NULL, NULL);
	EXPECT_EQ(mesh.numtris, 4095) << "4096 commands, the first a vertex load";
	meshFree(&mesh);
}

TEST_F(MeshTest, ListWithoutAnEndAtTheEndOfItsStorageStopsThere)
{
	// The list's storage ends after its last triangle, with no end command:
	// the walk stops at its byte bound with a miss report, keeping the
	// triangles before it, in a child that must end within a second.
	auto body = [] {
		std::vector<Vtx> verts = squareVerts(0);
		// The commands are copied into a vector of their own, so that nothing follows the third
		// command. The byte size passed below is then the one thing that tells the walk where to
		// stop.
		std::vector<Gfx> list;
		{
			gbi::DisplayList dl;
			dl.vtxAt(0, 4, gbi::segAddr(0x5, 0)).tri1(0, 1, 2).tri1(0, 2, 3);
			list.assign(dl.data(), dl.data() + dl.size());
		}
		LogSince log;
		colmesh mesh;
		meshInit(&mesh);
		s32 skipped = 0;
		extractGfxTris(list.data(), list.size() * sizeof(Gfx), verts.data(), 4, &mesh, 1.0f, NULL, NULL, &skipped);
		// The two triangles survive even though the list counts as skipped, with exactly one
		// warning naming the reason.
		const bool ok = mesh.numtris == 2 && skipped == 1
			&& log.matching("site=MeshExtract.GfxCmd", LOG_WARNING).size() == 1
			&& log.matching("reason=list-runs-past-block").size() == 1;
		meshFree(&mesh);
		return ok;
	};
	// The child reports through its exit code: 0 when the checks hold, 3 when they do not. If the
	// walk never ends, the alarm signal kills the child, which is not a normal exit and fails the
	// test too.
	EXPECT_EXIT(
		{
			alarm(1);
			_exit(body() ? 0 : 3);
		},
		testing::ExitedWithCode(0), "");
}

TEST_F(MeshTest, TreeWithACycleStopsAtTheNodeLimit)
{
	ModelKit kit;
	gbi::DisplayList dl;
	dl.vtxAt(0, 3, gbi::segAddr(0x5, 0)).tri1(0, 1, 2).endDl();
	modelnode *a = kit.dlNode(squareVerts(0), dl);
	modelnode *b = kit.node(MODELNODETYPE_POSITION);
	ModelKit::next(a, b);
	// Closes the loop a, b, a, so following next never reaches a null pointer.
	b->next = a; // a damaged tree

	LogSince log;
	colmesh mesh;
	meshExtractFromModel(kit.get(), &mesh);
	// Visits alternate between a, which adds one triangle, and b, which adds none, so half of the
	// permitted visits produce a triangle.
	EXPECT_EQ(mesh.numtris, MODEL_MAX_NODES / 2);
	EXPECT_EQ(log.matching("MESHCOL: model node tree passes 4096 nodes, extraction stopped", LOG_WARNING).size(), 1u);
	meshFree(&mesh);
}

// [SECTION] Attach and detach

TEST_F(MeshTest, AttachReplacesTheMeshAndDetachFreesIt)
{
	ModelKit kit;
	gbi::DisplayList dl;
	dl.vtxAt(0, 4, gbi::segAddr(0x5, 0)).tri4({{0, 1, 2}, {0, 2, 3}}).endDl();
	kit.dlNode(squareVerts(0), dl);

	PropKit props;
	s32 door = props.add(PROPTYPE_DOOR, C(0, 0, 0));
	// Type 7 is one of the object types refused above, so this prop must never receive a mesh.
	s32 crate = props.add(PROPTYPE_OBJ, C(0, 0, 0), 7);
	s32 chr = props.add(PROPTYPE_CHR, C(0, 0, 0));
	s32 other = props.add(PROPTYPE_OBJ, C(0, 0, 0));
	prop *all = props.install();

	meshAttachModelToProp(props.get(door), kit.get());
	ASSERT_NE(props.get(door)->colmesh, nullptr);
	EXPECT_EQ(props.get(door)->colmesh->numtris, 2);
	meshAttachModelToProp(props.get(door), kit.get()); // the first is freed (the sanitizer would tell)
	ASSERT_NE(props.get(door)->colmesh, nullptr);
	EXPECT_EQ(props.get(door)->colmesh->numtris, 2);

	meshAttachModelToProp(props.get(crate), kit.get());
	meshAttachModelToProp(props.get(chr), kit.get());
	EXPECT_EQ(props.get(crate)->colmesh, nullptr);
	EXPECT_EQ(props.get(chr)->colmesh, nullptr);

	// A model without triangles gives none; attaching it drops the old one.
	ModelKit empty;
	empty.node(MODELNODETYPE_POSITION);
	meshAttachModelToProp(props.get(other), kit.get());
	ASSERT_NE(props.get(other)->colmesh, nullptr);
	// Replacing with an empty model still removes the previous mesh, so stale collision cannot
	// remain on the prop.
	meshAttachModelToProp(props.get(other), empty.get());
	EXPECT_EQ(props.get(other)->colmesh, nullptr);

	// Stage end: the active list is the door, then the crate.
	meshAttachModelToProp(props.get(other), kit.get());
	// The list is linked by hand and leaves out the third object, whose mesh must therefore
	// survive the stage detach.
	all[door].next = &all[crate];
	g_Vars.activeprops = &all[door];
	LogSince log;
	meshDetachAllStageProps();
	EXPECT_EQ(props.get(door)->colmesh, nullptr);
	EXPECT_NE(props.get(other)->colmesh, nullptr) << "not on the active list";
	// The crate is on the list too but has no mesh, so the count is 1 and not 2.
	EXPECT_EQ(log.matching("MESHCOL: detached 1 stage prop mesh(es)", LOG_NOTE).size(), 1u);

	// A new log window, because the first one still holds the message from the earlier detach.
	LogSince quiet;
	meshDetachAllStageProps();
	EXPECT_TRUE(quiet.matching("MESHCOL: detached").empty()) << "nothing to say";

	meshDetachFromProp(props.get(other));
	EXPECT_EQ(props.get(other)->colmesh, nullptr);
	// Detaching a prop that has no mesh, or a null prop, must do nothing.
	meshDetachFromProp(props.get(other));
	meshDetachFromProp(NULL);
}

// [SECTION] Ray casts

TEST_F(MeshTest, PropRayCastReportsTheNearestSolidPropButNeverItself)
{
	// Each prop carries a wall in its own plane x = 10, z -50..50, y 0..100.
	auto wall = []() {
		// Allocated on the heap because the prop takes ownership: detaching at the end of the test
		// frees it. For the same reason each prop gets a wall of its own.
		colmesh *m = (colmesh *)sysMemZeroAlloc(sizeof(colmesh));
		meshQuad(m, C(10, 0, -50), C(10, 100, -50), C(10, 100, 50), C(10, 0, 50));
		return m;
	};

	PropKit props;
	s32 far = props.add(PROPTYPE_OBJ, C(200, 0, 0));
	s32 near = props.add(PROPTYPE_DOOR, C(100, 0, 0));
	s32 elsewhere = props.add(PROPTYPE_OBJ, C(150, 0, 0));
	props.install();
	for (s32 i : {far, near, elsewhere}) {
		props.get(i)->colmesh = wall();
	}
	// Deregister while rooms still names the old room, then change it, then register. Changing it
	// first would lose track of which room to leave.
	propDeregisterRooms(props.get(elsewhere));
	props.get(elsewhere)->rooms[0] = 5;
	propRegisterRooms(props.get(elsewhere));

	// The near one turned half round about y: its wall lies at x 90.
	defaultobj *obj = props.get(near)->obj;
	// Negating x and z is a half turn about y: local x 10 becomes -10, and 100 - 10 = 90.
	obj->realrot[0][0] = -1;
	obj->realrot[2][2] = -1;

	RoomNum rooms[] = {1, -1};
	// The ray runs 300 units along x, so a hit at fraction f lies at x = 300 * f. The near wall at
	// 90 gives 0.3.
	coord from = C(0, 50, 0), to = C(300, 50, 0);
	// Both input and output: hits beyond this fraction are ignored, and a nearer hit lowers it. It
	// has to be set back before another cast, or the old hit would limit the new one.
	f32 best = 1.0f;
	coord n = {};
	prop *hit = NULL;

	EXPECT_EQ(meshRayCastDynamicProps(&from, &to, rooms, NULL, &best, &n, &hit), 1);
	EXPECT_FLOAT_EQ(best, 0.3f);
	EXPECT_EQ(hit, props.get(near));
	// The sign is left open; the wall's normal lies along x either way.
	EXPECT_NEAR(fabsf(n.x), 1, 1e-6f);

	best = 1.0f;
	hit = NULL;
	EXPECT_EQ(meshRayCastDynamicProps(&from, &to, rooms, props.get(near), &best, &n, &hit), 1);
	// The far wall stands at 200 + 10 = 210, and 210 / 300 = 0.7. The prop in room 5 has its wall
	// at 160 and would win if rooms were ignored.
	EXPECT_FLOAT_EQ(best, 0.7f) << "never the moving prop itself";
	EXPECT_EQ(hit, props.get(far));

	obj->hidden = 0x800;
	best = 1.0f;
	EXPECT_EQ(meshRayCastDynamicProps(&from, &to, rooms, NULL, &best, &n, &hit), 1);
	EXPECT_EQ(hit, props.get(far)) << "not solid any more";
	obj->hidden = 0;

	// 0.2 reaches x 60, short of the near wall at 90, so nothing is found and hit keeps its null.
	best = 0.2f;
	hit = NULL;
	EXPECT_EQ(meshRayCastDynamicProps(&from, &to, rooms, NULL, &best, &n, &hit), 0) << "none nearer than given";
	EXPECT_EQ(hit, nullptr);

	RoomNum other[] = {5, -1};
	best = 1.0f;
	// A null hit pointer is accepted when the caller does not need to know which prop was struck.
	EXPECT_EQ(meshRayCastDynamicProps(&from, &to, other, NULL, &best, &n, NULL), 1);
	EXPECT_FLOAT_EQ(best, 160.0f / 300.0f) << "only the props of the rooms given";

	// Without a room list there are no props to test.
	EXPECT_EQ(meshRayCastDynamicProps(&from, &to, NULL, NULL, &best, &n, &hit), 0);

	Mtxf m;
	EXPECT_EQ(meshBuildPropTransform(NULL, &m), 0);
	EXPECT_EQ(meshBuildPropTransform(props.get(far), NULL), 0);
	ASSERT_EQ(meshBuildPropTransform(props.get(far), &m), 1);
	// The position sits in row 3 of the matrix, and column 3 of the rotation rows stays zero.
	EXPECT_EQ(m.m[3][0], 200);
	EXPECT_EQ(m.m[3][3], 1);
	EXPECT_EQ(m.m[0][3], 0);

	for (s32 i : {far, near, elsewhere}) {
		// Frees the walls, which the test allocated itself.
		meshDetachFromProp(props.get(i));
	}
}
