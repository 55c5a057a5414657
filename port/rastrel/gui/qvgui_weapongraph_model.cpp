/*
 * The weapon-graph edit model: reset, the loader from a weapon graph JSON
 * text, and the rewrites of a node's parameter text.
 *
 * Graph texts come from files and archives, so they are outside data: the
 * loader takes at most QV_WEAPON_GRAPH_JSON_MAX bytes, refuses nesting
 * deeper than 64 before parsing, and refuses anything that does not parse
 * with a message, never an assertion. Parameter objects are written back
 * in the editor's own form: members in ascending key order, one per line,
 * "/" escaped, numbers with 18 significant digits whatever the locale.
 *
 * [SECTION] JSON writer
 * [SECTION] reset and load
 * [SECTION] parameter rewrites
 */
#include <math.h>
#include <string.h>

#include <charconv>
#include <string>

#include <nlohmann/json.hpp>

#include "qvgui_weapongraph_editor.h"
#include "qvgui_weapongraph_json.h"

namespace {

using json = nlohmann::json;

// This caps input nesting and so also how deep s_write recurses on a parsed value, since it calls
// itself once per level. The 64th open bracket is accepted and the 65th is refused.
constexpr s32 kMaxNesting = 64;

// [SECTION] JSON writer

void s_writeString(std::string &out, const std::string &s)
{
	out += '"';
	// The bytes are taken as unsigned so that UTF-8 bytes from 0x80 up stay above the 0x20 test
	// and pass through unchanged. As signed chars they would be negative and get escaped as
	// control characters.
	for (unsigned char ch : s) {
		switch (ch) {
		case '"': out += "\\\""; break;
		case '\\': out += "\\\\"; break;
		case '/': out += "\\/"; break;
		case '\b': out += "\\b"; break;
		case '\f': out += "\\f"; break;
		case '\n': out += "\\n"; break;
		case '\r': out += "\\r"; break;
		case '\t': out += "\\t"; break;
		default:
			if (ch < 0x20) {
				char esc[8];
				snprintf(esc, sizeof(esc), "\\u%04x", ch);
				out += esc;
			} else {
				out += (char)ch;
			}
		}
	}
	out += '"';
}

void s_writeNumber(std::string &out, double v)
{
	// JSON has no spelling for infinity or NaN, so both are written as null to keep the output
	// parseable.
	if (!isfinite(v)) {
		out += "null";
		return;
	}
	char buf[64];
	// to_chars ignores the locale, so the decimal mark is a point everywhere. The general format
	// drops trailing zeros: 2.0 gives 2, 0.5 gives 0.5, and 0.1 gives 0.100000000000000006. A
	// whole float therefore reads back as an integer.
	const auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, 18);
	// to_chars writes no terminator, so the length has to come from r.ptr.
	out.append(buf, r.ptr);
}

// Appends v to out, recursing into arrays and objects. Integers go through double like every other
// number, which is exact up to 2^53 in magnitude. No indentation is written, only line breaks
// between members.
void s_write(std::string &out, const json &v)
{
	switch (v.type()) {
	case json::value_t::null: out += "null"; break;
	case json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
	case json::value_t::number_integer: s_writeNumber(out, (double)v.get<int64_t>()); break;
	case json::value_t::number_unsigned: s_writeNumber(out, (double)v.get<uint64_t>()); break;
	case json::value_t::number_float: s_writeNumber(out, v.get<double>()); break;
	case json::value_t::string: s_writeString(out, v.get_ref<const std::string &>()); break;
	case json::value_t::array:
		// An empty array stays on one line; the general path below would put two line breaks
		// between its brackets.
		if (v.empty()) {
			out += "[]";
			break;
		}
		out += "[\n";
		for (size_t i = 0; i < v.size(); i++) {
			if (i) {
				out += ",\n";
			}
			s_write(out, v[i]);
		}
		out += "\n]";
		break;
	case json::value_t::object: {
		if (v.empty()) {
			out += "{}";
			break;
		}
		out += "{\n";
		bool first = true;
		// The default nlohmann object is an ordered map, so plain iteration already gives
		// ascending keys and no sort is needed here.
		for (auto it = v.begin(); it != v.end(); ++it) {
			if (!first) {
				out += ",\n";
			}
			first = false;
			s_writeString(out, it.key());
			// A container value starts on the line after its key, while a scalar stays beside it.
			// The object {"a":1,"b":[2]} comes out as the lines {, "a": 1, then "b":, [, 2, ], and
			// }.
			out += (it->is_object() || it->is_array()) ? ":\n" : ": ";
			s_write(out, *it);
		}
		out += "\n}";
		break;
	}
	default: out += "null"; break;
	}
}

// Deeper texts are refused before the parser sees them.
bool s_nestingWithin(const char *text, size_t len, s32 limit)
{
	s32 depth = 0;
	bool inString = false, escaped = false;
	for (size_t i = 0; i < len; i++) {
		const char ch = text[i];
		if (inString) {
			if (escaped) {
				escaped = false;
			} else if (ch == '\\') {
				escaped = true;
			} else if (ch == '"') {
				inString = false;
			}
			continue;
		}
		if (ch == '"') {
			inString = true;
		} else if (ch == '{' || ch == '[') {
			if (++depth > limit) {
				return false;
			}
		} else if (ch == '}' || ch == ']') {
			// A stray closing bracket can take depth below zero. Such a text is not valid JSON, so
			// the parser in s_parse discards it afterwards.
			depth--;
		}
	}
	return true;
}

// Shared entry for every parse here. Returns false for null text, too deep nesting or invalid
// JSON, and writes *out only on success, so a caller's value survives a failure. An empty text is
// not valid JSON and fails as well.
bool s_parse(const char *text, size_t len, json *out)
{
	if (!text || !s_nestingWithin(text, len, kMaxNesting)) {
		return false;
	}
	// The last argument turns exceptions off: a syntax error yields a discarded value, which the
	// next test catches, instead of a throw that would cross the extern "C" callers.
	json v = json::parse(text, text + len, nullptr, false);
	if (v.is_discarded()) {
		return false;
	}
	*out = std::move(v);
	return true;
}

std::string s_dump(const json &v)
{
	std::string out;
	s_write(out, v);
	return out;
}

// Copies with truncation and always terminates: with cap 4, "abcdef" is stored as "abc". cap must
// be at least 1, because cap - 1 would wrap around at 0.
void s_copy(char *dst, size_t cap, const std::string &src)
{
	const size_t n = src.size() < cap - 1 ? src.size() : cap - 1;
	memcpy(dst, src.data(), n);
	dst[n] = '\0';
}

void s_setErr(char *err, u32 err_cap, const char *msg)
{
	if (err && err_cap) {
		snprintf(err, err_cap, "%s", msg);
	}
}

// Nodes and edges draw from this one counter, so a node and an edge never get the same id from it.
// After a reset, three loaded nodes take 1 to 3 and the first edge takes 4. Values below 1 are
// lifted to 1, which keeps 0 free.
s32 s_nextEditorId(QvWeaponGraphEditModel *m)
{
	if (m->next_editor_id < 1) {
		m->next_editor_id = 1;
	}
	return m->next_editor_id++;
}

bool s_startsWith(const char *s, const char *prefix)
{
	return strncmp(s, prefix, strlen(prefix)) == 0;
}

// Gives a place to each node that has none. Each scope counts its own unplaced nodes, and an
// unrecognised scope counts as primary. Nodes that already have a position are left alone and use
// up no slot.
void s_seedMissingNodeLayout(QvWeaponGraphEditModel *m)
{
	s32 lanes[3] = {0, 0, 0};
	for (s32 i = 0; i < m->node_count; i++) {
		QvWeaponGraphNodeEdit &n = m->nodes[i];
		if (n.pos_valid) {
			continue;
		}
		const char *scope = n.subgraph[0] ? n.subgraph : "primary";
		s32 lane = 0;
		f32 base = 176.0f;
		if (strcmp(scope, "shared") == 0) {
			lane = 1;
			base = 48.0f;
		} else if (strcmp(scope, "secondary") == 0) {
			lane = 2;
			base = 304.0f;
		}
		const s32 ordinal = lanes[lane]++;
		n.pos_x = (s_startsWith(n.kind, "event.") || s_startsWith(n.kind, "gate.")) ? 48.0f : 300.0f;
		// The integer division puts two nodes in each row. The first three unplaced primary nodes
		// have ordinals 0, 1 and 2 and get y 176, 176 and 304.
		n.pos_y = (f32)(ordinal / 2) * 128.0f + base;
		n.pos_valid = true;
	}
}

// The last node (highest index) with that id, or -1.
s32 s_lastNodeWithId(const QvWeaponGraphEditModel *m, const std::string &id)
{
	// Searching from the end makes the later node win when ids repeat.
	for (s32 i = m->node_count - 1; i >= 0; i--) {
		if (id == m->nodes[i].id) {
			return i;
		}
	}
	return -1;
}

} // namespace

bool qvguiWeaponGraphJsonParse(const char *text, size_t len, nlohmann::json *out)
{
	return s_parse(text, len, out);
}

std::string qvguiWeaponGraphJsonDump(const nlohmann::json &value)
{
	return s_dump(value);
}

bool qvguiWeaponGraphJsonRewriteText(const char *text, u32 len, std::string *out)
{
	json v;
	if (!s_parse(text, len, &v)) {
		// The output is cleared on failure so that the caller cannot mistake earlier contents for
		// a result.
		out->clear();
		return false;
	}
	*out = s_dump(v);
	return true;
}

// [SECTION] reset and load

extern "C" void qvguiWeaponGraphModelReset(QvWeaponGraphEditModel *model, const QvWeaponGraphContextDef *contexts,
	s32 context_count)
{
	if (!model) {
		return;
	}
	memset(model, 0, sizeof(*model));
	// Exports and selections are node or edge indices, where 0 is a real entry, so "none" has to
	// be -1 and the zero fill above is not enough.
	model->primary_export = model->secondary_export = -1;
	model->selected_node = model->selected_edge = -1;
	model->next_editor_id = 1;
	for (s32 i = 0; i < context_count && i < QV_WEAPON_GRAPH_MAX_CONTEXTS; i++) {
		model->context_enabled[i] = contexts ? contexts[i].default_enabled : false;
	}
}

// Loads in two stages. Until the text has parsed to an object the model is untouched, so those
// failures keep the previous graph. After the reset the old graph is gone, even when the result is
// false because no node was loaded. Malformed entries are skipped one by one and do not fail the
// load.
extern "C" bool qvguiWeaponGraphModelLoadJsonN(QvWeaponGraphEditModel *model, const char *text, u32 json_size,
	const QvWeaponGraphModuleDef *modules, s32 module_count, const QvWeaponGraphContextDef *contexts,
	s32 context_count, char *err, u32 err_cap)
{
	(void)modules;
	(void)module_count;
	if (err && err_cap) {
		err[0] = '\0';
	}
	if (!model || !text) {
		return false;
	}
	if (json_size == 0) {
		return false;
	}
	json doc;
	// The size test comes first so that an oversized text is neither scanned nor parsed.
	if (json_size > QV_WEAPON_GRAPH_JSON_MAX || !s_parse(text, json_size, &doc) || !doc.is_object()) {
		s_setErr(err, err_cap, "graph JSON could not be parsed");
		return false;
	}
	qvguiWeaponGraphModelReset(model, contexts, context_count);
	// The reset switched on the default contexts. A loaded graph states its own set, so the flags
	// are cleared and only names found in shared_context are switched on again.
	memset(model->context_enabled, 0, sizeof(model->context_enabled));

	auto shared = doc.find("shared_context");
	if (shared != doc.end() && shared->is_array()) {
		for (const json &el : *shared) {
			if (!el.is_object()) {
				continue;
			}
			auto name = el.find("name");
			if (name == el.end() || !name->is_string()) {
				continue;
			}
			// Flag i belongs to contexts[i], so the caller must keep using the same context table,
			// in the same order, with this model.
			for (s32 i = 0; contexts && i < context_count && i < QV_WEAPON_GRAPH_MAX_CONTEXTS; i++) {
				if (contexts[i].name && *name == contexts[i].name) {
					model->context_enabled[i] = true;
				}
			}
		}
	}

	auto nodes = doc.find("nodes");
	if (nodes != doc.end() && nodes->is_array()) {
		for (const json &el : *nodes) {
			if (model->node_count >= QV_WEAPON_GRAPH_MAX_NODES) {
				break;
			}
			if (!el.is_object()) {
				continue;
			}
			QvWeaponGraphNodeEdit &n = model->nodes[model->node_count];
			memset(&n, 0, sizeof(n));
			n.editor_id = s_nextEditorId(model);
			// A missing or non-string member leaves the field as the empty string from the memset
			// above.
			auto str = [&](const char *key, char *dst, size_t cap) {
				auto f = el.find(key);
				if (f != el.end() && f->is_string()) {
					s_copy(dst, cap, f->get_ref<const std::string &>());
				}
			};
			str("id", n.id, sizeof(n.id));
			str("kind", n.kind, sizeof(n.kind));
			str("subgraph", n.subgraph, sizeof(n.subgraph));
			if (!n.subgraph[0]) {
				strcpy(n.subgraph, "primary");
			}
			auto params = el.find("params");
			if (params != el.end() && params->is_object()) {
				s_copy(n.params, sizeof(n.params), s_dump(*params));
			} else {
				strcpy(n.params, "{}");
			}
			// The count rises only for accepted entries, so skipped ones leave no gaps and a
			// node's index can differ from its position in the text.
			model->node_count++;
		}
	}

	// Edges are stored as node indices, so this step has to follow the node loop.
	auto edges = doc.find("edges");
	if (edges != doc.end() && edges->is_array()) {
		for (const json &el : *edges) {
			if (model->edge_count >= QV_WEAPON_GRAPH_MAX_EDGES) {
				break;
			}
			if (!el.is_object()) {
				continue;
			}
			auto from = el.find("from"), to = el.find("to");
			if (from == el.end() || to == el.end() || !from->is_string() || !to->is_string()) {
				continue;
			}
			const s32 a = s_lastNodeWithId(model, from->get_ref<const std::string &>());
			const s32 b = s_lastNodeWithId(model, to->get_ref<const std::string &>());
			// An edge with an unknown end is dropped before it takes a slot or an editor id.
			if (a < 0 || b < 0) {
				continue;
			}
			QvWeaponGraphEdgeEdit &e = model->edges[model->edge_count++];
			e.editor_id = s_nextEditorId(model);
			e.from = a;
			e.to = b;
		}
	}

	auto exports = doc.find("exports");
	if (exports != doc.end() && exports->is_array()) {
		for (const json &el : *exports) {
			if (!el.is_object()) {
				continue;
			}
			auto name = el.find("name"), node = el.find("node");
			if (name == el.end() || node == el.end() || !name->is_string() || !node->is_string()) {
				continue;
			}
			// The loop runs on after a match, so the last node with a repeated id wins, as it does
			// for edges. An export that names no loaded node leaves its index at -1.
			for (s32 i = 0; i < model->node_count; i++) {
				if (*node != model->nodes[i].id) {
					continue;
				}
				if (*name == "primary") {
					model->primary_export = i;
				} else if (*name == "secondary") {
					model->secondary_export = i;
				}
			}
		}
	}

	auto editor = doc.find("editor");
	if (editor != doc.end() && editor->is_object()) {
		auto layout = editor->find("layout");
		if (layout != editor->end() && layout->is_object()) {
			auto lnodes = layout->find("nodes");
			if (lnodes != layout->end() && lnodes->is_array()) {
				for (const json &el : *lnodes) {
					if (!el.is_object()) {
						continue;
					}
					auto id = el.find("id");
					if (id == el.end() || !id->is_string()) {
						continue;
					}
					auto x = el.find("x"), y = el.find("y");
					const bool hasX = x != el.end() && x->is_number();
					const bool hasY = y != el.end() && y->is_number();
					for (s32 i = 0; i < model->node_count; i++) {
						QvWeaponGraphNodeEdit &n = model->nodes[i];
						if (*id != n.id) {
							continue;
						}
						if (hasX) {
							n.pos_x = x->get<f32>();
						}
						if (hasY) {
							n.pos_y = y->get<f32>();
						}
						// One coordinate is enough to count as placed; the other keeps its zero.
						// An entry with only x 120 puts the node at (120, 0), and the seeding step
						// then leaves it alone.
						if (hasX || hasY) {
							n.pos_valid = true;
						}
					}
				}
			}
		}
	}

	if (model->node_count > 0) {
		// Seeding runs after the layout has been read, so that it fills in only the nodes the text
		// did not place.
		s_seedMissingNodeLayout(model);
		return true;
	}
	s_setErr(err, err_cap, "graph has no editable nodes");
	return false;
}

extern "C" bool qvguiWeaponGraphModelLoadJson(QvWeaponGraphEditModel *model, const char *text,
	const QvWeaponGraphModuleDef *modules, s32 module_count, const QvWeaponGraphContextDef *contexts,
	s32 context_count, char *err, u32 err_cap)
{
	if (err && err_cap) {
		err[0] = '\0';
	}
	if (!model || !text) {
		return false;
	}
	// One byte past the limit tells a text that is too long from one that fits.
	const size_t len = strnlen(text, QV_WEAPON_GRAPH_JSON_MAX + 1);
	return qvguiWeaponGraphModelLoadJsonN(model, text, (u32)len, modules, module_count, contexts, context_count,
		err, err_cap);
}

// [SECTION] parameter rewrites

namespace {

// Stores the whole text or nothing, since cut JSON would no longer parse. With cap 8, seven
// characters and the terminator fit; an eighth makes it return false with params unchanged.
bool s_store(char *params, u32 cap, const std::string &text)
{
	if (!params || text.size() >= cap) {
		return false;
	}
	memcpy(params, text.c_str(), text.size() + 1);
	return true;
}

} // namespace

// Replaces the whole parameter text with the given value, which may be any JSON value and not just
// an object. The value is fully parsed into v before the store, so value_json may point into
// params itself.
extern "C" bool qvguiWeaponGraphParamsRewrite(char *params, u32 cap, const char *value_json, u32 value_len)
{
	json v;
	if (!params || !s_parse(value_json, value_len, &v)) {
		return false;
	}
	return s_store(params, cap, s_dump(v));
}

extern "C" bool qvguiWeaponGraphParamsNormalize(char *params, u32 cap)
{
	if (!params) {
		return false;
	}
	json v;
	if (!s_parse(params, strnlen(params, cap), &v) || !v.is_object()) {
		return false;
	}
	// The written form can be longer than the input: {"a":1} has 7 characters and becomes 10, so
	// it needs a cap of at least 11.
	return s_store(params, cap, s_dump(v));
}

// Text that does not parse, is not an object or has no context_refs array counts as not having the
// context.
extern "C" bool qvguiWeaponGraphParamsHasContext(const char *params, const char *name)
{
	if (!params || !name || !name[0]) {
		return false;
	}
	json v;
	if (!s_parse(params, strlen(params), &v) || !v.is_object()) {
		return false;
	}
	auto refs = v.find("context_refs");
	if (refs == v.end() || !refs->is_array()) {
		return false;
	}
	for (const json &el : *refs) {
		if (el.is_string() && el == name) {
			return true;
		}
	}
	return false;
}

extern "C" bool qvguiWeaponGraphParamsSetContext(char *params, u32 cap, const char *name, bool enabled)
{
	if (!params || !name || !name[0]) {
		return false;
	}
	// An empty buffer is treated as an empty object, so a context can be set on a node without
	// parameters.
	const char *text = params[0] ? params : "{}";
	json v;
	if (!s_parse(text, strnlen(text, cap), &v) || !v.is_object()) {
		return false;
	}
	// The index operator inserts a null member when the key is missing, and the next test turns
	// that, or any other non-array, into an empty array. Disabling an absent context therefore
	// still writes an empty context_refs.
	json &refs = v["context_refs"];
	if (!refs.is_array()) {
		refs = json::array();
	}
	// The list is rebuilt without any copy of name, and one copy is appended when enabling, so
	// repeated calls cannot pile up duplicates. From ["a","b","a"], enabling "a" gives ["b","a"]
	// and disabling it gives ["b"]. Other entries keep their order.
	json kept = json::array();
	for (const json &el : refs) {
		if (!(el.is_string() && el == name)) {
			kept.push_back(el);
		}
	}
	if (enabled) {
		kept.push_back(name);
	}
	refs = std::move(kept);
	return s_store(params, cap, s_dump(v));
}
