/*
 * Mod distribution: components a server has and a client lacks travel to
 * the client and are registered there without a restart.
 *
 * Order of events. After authentication the server advertises its catalog
 * (enabled entries that are not bundled) in SVC_CATALOG_INFO batches. The
 * client compares each batch with its own catalog and asks for the ids it
 * lacks (CLC_CATALOG_DIFF); the ready gate asks the same for a NEED_ASSETS
 * answer. The server queues each id once per client, packs the component's
 * folder as a component archive, compresses and hashes it, and streams it:
 * BEGIN, 16 KiB chunks (a bounded number per client and frame) and END, all
 * on the content channel so nothing overtakes its chunks. The client keeps
 * up to four components in receive slots, checks the digest, inflates and
 * unpacks into mods/<category>/<id> (or mods/.temp/... for one run only),
 * registers the component and, when the whole set has arrived, re-checks
 * the match manifest; a failed set declines it.
 *
 * The server is outside data. A BEGIN is taken only for an id this client
 * asked for and has not received; an END that arrives before its last chunk
 * waits for the chunks (at most DISTRIB_EARLY_END_TICKS); an id asked for
 * and never begun fails the set DISTRIB_IDLE_TIMEOUT_TICKS after the last
 * distribution activity. A permanent install never enters a folder that
 * distribution did not create (ours carry DISTRIB_FOLDER_MARKER); entry
 * names pass the shared outside-name check and must resolve inside the
 * component folder; no link is written through. Timers run on g_NetTick.
 *
 * One-run components live under ".temp" of the mods folder, are never
 * rescanned into the mod registry, and are discarded at the next start and
 * at a normal exit; a ".crash_state" file there counts launches that did
 * not end cleanly.
 *
 * Index: [SECTION] state, helpers, server queue, server stream, catalog
 * advertisement, client comparison, client receive, unpacking, approval and
 * decline, client timers, crash recovery.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <future>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <enet/enet.h>
#include <zlib.h>

#include "assetcatalog.h"
#include "config.h"
#include "fs.h"
#include "manifest.h"
#include "modmgr.h"
#include "modpack.h"
#include "net_internal.h"
#include "netdistrib_internal.h"
#include "netdistrib_register.h"
#include "netroom.h"
#include "platform.h"
#include "qvgui_lobby.h"
#include "sha256.h"
#include "system.h"

// [SECTION] state

namespace {

// One requested component waiting for its turn. Client records are reused, so the pointer alone
// does not identify a client; connect_id tells the old connection from a new one. An entry with
// active 0 is free for reuse.
struct distrib_queue_entry {
	netclient *cl;
	u32 connect_id; /* the connection the entry was queued for */
	char catalog_id[64];
	s32 active;
	s32 temporary;
};

/* A component's archive as a worker built, compressed and hashed it. */
struct distrib_prepared {
	u8 *raw;       /* the archive before compression (freed by the worker) */
	u32 raw_size, files;
	u64 wanted;    /* an archive over the cap: its size; else 0 */
	s32 oom;       /* the compressed buffer could not be had */
	int zrc;       /* zlib's answer, Z_OK once compressed */
	// First the worst-case size from compressBound; after a successful compression, the real
	// compressed size, from which the chunk count is worked out.
	unsigned long bound;
	std::vector<u8> data;
	u8 digest[32];
};

/* One component going out to one client over several frames. While
 * preparing, a worker builds its archive; the chunks follow once it is in. */
struct distrib_stream {
	// Stays set from the start of the build until END is sent, so it also covers the time while
	// preparing is set.
	s32 active;
	s32 preparing;
	char id[64];
	char category[64];
	std::future<distrib_prepared> job;
	std::vector<u8> data; /* compressed archive */
	// The number of chunks in data, and below it the index of the next one to send; next lives
	// across frames, which is how a stream resumes.
	u32 chunks;
	u32 next;
};

// One component on its way in. The slot owns compressed_buf, which is released when the slot is
// freed; a zeroed slot is an idle one.
struct distrib_recv_slot {
	s32 active;
	char id[64];
	char category[64];
	// chunks_received counts the accepted chunks and expected_chunk is the next index that will be
	// taken. A chunk with another index is dropped, so the two advance together.
	u16 total_chunks, chunks_received, expected_chunk;
	// Size of the archive before compression, as BEGIN announced it. It decides whether the user
	// is asked and how large the inflate buffer is.
	u32 archive_bytes;
	u8 *compressed_buf;
	u32 compressed_cap, compressed_len;
	u8 expected_sha256[32];
	s32 temporary;
	// While set, chunks are still collected but an END is only noted; nothing is installed before
	// netDistribApproveTransfer clears it.
	s32 needs_approval;
	char mod_name[64];
	u32 archive_bytes_pending;
	/* An END kept until its chunks are in or the user approves. */
	s32 end_pending;
	u8 end_success;
	u32 end_tick;
};

// The life of a requested id: BEGIN moves it from REQUESTED to ACTIVE, and the end of its slot
// moves it to DONE or FAILED. An id given up before its BEGIN goes straight to FAILED. An id still
// in REQUESTED keeps the set open.
enum { WANT_REQUESTED = 0, WANT_ACTIVE = 1, WANT_DONE = 2, WANT_FAILED = 3 };

// What this client knows of an id it asked for. temporary is its own wish for a one-run install,
// which BEGIN combines with the flag that came with the transfer.
struct distrib_want {
	s32 state;
	s32 temporary;
};

} // namespace

static s32 s_Initialised;
s32 g_DistribBuildInline;
// In units of 1048576 bytes; an announced archive larger than this waits for the user's approval.
static s32 s_TrustThresholdMb = DISTRIB_TRUST_DEFAULT_MB;
// The install mode for ids found missing by the next catalog comparisons;
// netDistribClientSetTemporary sets it beforehand.
static s32 s_PendingTemporary;

// Entries are switched off in place, never erased, and the first free one is reused. The order of
// the vector is therefore not strictly the order of the requests.
static std::vector<distrib_queue_entry> s_Queue;
static std::unordered_set<std::string> s_QueuedIds[NET_NUM_RECORDS]; /* queued or streaming, per client */
static distrib_stream s_Streams[NET_NUM_RECORDS];
// Compared with the peer's current connectID to notice that a record now belongs to someone else;
// see s_followConnection.
static u32 s_ClientConn[NET_NUM_RECORDS]; /* the connection the entries above belong to */

static distrib_recv_slot s_Slots[DISTRIB_RECV_SLOTS];
static distrib_client_status_t s_Status;
static std::unordered_map<std::string, distrib_want> s_Wanted;
// SHA-256 of mod.json for mods installed for this run, by component id. One-run mods stay out of
// the mod registry, so this is where their hash can be looked up.
static std::unordered_map<std::string, std::vector<u8>> s_TempModHash;
// Tick of the last distribution event on the client. One timer serves the whole set: traffic for
// one id also keeps the others waiting.
static u32 s_LastActivity;
// Set once this run has been counted as a launch with one-run components, so that several installs
// raise the crash count by one.
static s32 s_LaunchMarked;

static const char *s_defaultModsDir(void)
{
	const char *dir = modmgrGetModsDir();
	return dir && *dir ? dir : fsGetModDir();
}

// Used by both the install path and the crash recovery, so the two agree on where ".temp" lies.
// Replacing the pointer moves both.
const char *(*g_DistribModsDir)(void) = s_defaultModsDir;

// [SECTION] helpers

namespace {
/* Outside text made fit for a log line. */
struct Clean {
	char s[256];
	// Null gives an empty text. Used as Clean(id).s inside a log call, the temporary object lives
	// until the call returns; keeping the pointer longer would leave it dangling.
	explicit Clean(const char *in) { netSanitizeText(s, sizeof(s), in ? in : ""); }
};
} // namespace

// The result sits in one static buffer, so the next call overwrites it: use it at once, and not
// twice with different clients in one log call.
static const char *s_clientName(const netclient *cl)
{
	static char name[64];
	if (!cl) {
		return "(none)";
	}
	if (cl->settings.name[0]) {
		netSanitizeText(name, sizeof(name), cl->settings.name);
	} else {
		snprintf(name, sizeof(name), "client %u", cl->id);
	}
	return name;
}

// Turns a record pointer into the index shared by s_Streams, s_QueuedIds and s_ClientConn. Null or
// a pointer outside g_NetClients gives -1, which callers must test before indexing.
static s32 s_clientIndex(const netclient *cl)
{
	if (!cl || cl < &g_NetClients[0] || cl >= &g_NetClients[NET_NUM_RECORDS]) {
		return -1;
	}
	return (s32)(cl - &g_NetClients[0]);
}

// A record without a peer has the id 0, so losing the peer also counts as a change of connection.
static u32 s_connectId(const netclient *cl)
{
	return cl && cl->peer ? cl->peer->connectID : 0;
}

static void s_hex(const u8 *digest, char *out)
{
	sha256ToHex(digest, out);
}

/* A small message on the content channel to one client. */
static void s_sendContent(netclient *cl, netbuf *buf)
{
	// A message that did not fit is dropped whole instead of being sent cut off; the buffer is
	// emptied in both cases.
	if (!buf->error) {
		netSend(cl, buf, 1, NETCHAN_CONTENT);
	}
	netbufStartWrite(buf);
}

// [SECTION] server queue

/* Drops a stream; a worker still building its archive is waited for. */
static void s_streamReset(distrib_stream *st)
{
	// valid() holds only while a build's result has not been collected. get() blocks until the
	// worker is done, so this can hold up the frame, but no worker is left running for a stream
	// that is gone.
	if (st->job.valid()) {
		distrib_prepared r = st->job.get();
		(void)r;
	}
	st->active = 0;
	st->preparing = 0;
	st->data.clear();
	// clear() alone would keep the capacity, and a finished archive may be many megabytes.
	st->data.shrink_to_fit();
}

// Can be called again to start afresh: the setting is registered once, while the queue, streams,
// slots and status are reset each time. A build still running is waited for.
void netDistribInit(void)
{
	if (!s_Initialised) {
		s_TrustThresholdMb = DISTRIB_TRUST_DEFAULT_MB;
		configRegisterInt("Net.DistribTrustThresholdMB", &s_TrustThresholdMb, 16, 4096);
		s_Initialised = 1;
	}
	s_Queue.assign(128, distrib_queue_entry{});
	for (s32 i = 0; i < NET_NUM_RECORDS; i++) {
		s_ClientConn[i] = 0;
		s_QueuedIds[i].clear();
		s_streamReset(&s_Streams[i]);
	}
	for (distrib_recv_slot &s : s_Slots) {
		// The buffer is released before the memset, which would otherwise wipe the only pointer to
		// it. The slot is plain data, so zeroing it is valid.
		free(s.compressed_buf);
		memset(&s, 0, sizeof(s));
	}
	memset(&s_Status, 0, sizeof(s_Status));
	s_Wanted.clear();
	s_PendingTemporary = 0;
	s_LastActivity = g_NetTick;
	netDistribKillFeedReset();
}

s32 netDistribGetTrustThresholdMb(void)
{
	return s_TrustThresholdMb;
}

// Counts waiting entries only. The component being streamed has already left the queue;
// distribServerStreaming tells about that one.
s32 distribServerQueuedFor(const netclient *cl)
{
	s32 n = 0;
	for (const distrib_queue_entry &e : s_Queue) {
		n += e.active && e.cl == cl ? 1 : 0;
	}
	return n;
}

s32 distribServerStreaming(const netclient *cl)
{
	const s32 idx = s_clientIndex(cl);
	return idx >= 0 && s_Streams[idx].active;
}

/* A client record taken over by a new connection loses what the old one queued. */
static void s_followConnection(const netclient *cl, s32 idx)
{
	// Called before a request is queued and when a stream finds its client gone. With an unchanged
	// connection it does nothing, so it can be called freely.
	const u32 conn = s_connectId(cl);
	if (s_ClientConn[idx] == conn) {
		return;
	}
	s_ClientConn[idx] = conn;
	for (distrib_queue_entry &e : s_Queue) {
		if (e.active && e.cl == cl) {
			e.active = 0;
		}
	}
	s_QueuedIds[idx].clear();
	s_streamReset(&s_Streams[idx]);
}

/* The most one client may have queued: every advertised entry and every mod
 * a manifest can name. */
static s32 s_queueCapFor(void)
{
	// With 10 advertised entries and 3 mods the cap is 14. It is compared with the size of
	// s_QueuedIds, which includes the component being streamed.
	return (s32)netDistribAdvertisedCount() + modmgrGetCount() + 1;
}

// Takes the first free entry, or doubles the vector when none is free (128 becomes 256). slot then
// equals the old size, which is the first of the new entries. Returns 0 when memory runs out, with
// the queue unchanged.
static s32 s_queueAppend(netclient *cl, const char *id, s32 temporary)
{
	size_t slot = s_Queue.size();
	for (size_t i = 0; i < s_Queue.size(); i++) {
		if (!s_Queue[i].active) {
			slot = i;
			break;
		}
	}
	if (slot == s_Queue.size()) {
		const size_t grown = s_Queue.empty() ? 128 : s_Queue.size() * 2;
		try {
			s_Queue.resize(grown, distrib_queue_entry{});
		} catch (...) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: failed to grow transfer queue to %d entries", (s32)grown);
			return 0;
		}
	}
	// The reference is taken after the resize, because growing the vector moves its entries.
	distrib_queue_entry &e = s_Queue[slot];
	e.cl = cl;
	e.connect_id = s_connectId(cl);
	snprintf(e.catalog_id, sizeof(e.catalog_id), "%s", id);
	e.active = 1;
	e.temporary = temporary;
	return 1;
}

// Entry point for a client's request. A count of 0 is the client's message that it lacks nothing.
// Ids are only queued here; netDistribServerTick starts the transfers.
void netDistribServerHandleDiff(netclient *cl, const char (*missing_ids)[64], s32 count, s32 temporary)
{
	if (!s_Initialised) {
		return;
	}
	const s32 idx = s_clientIndex(cl);
	if (!missing_ids || count <= 0 || idx < 0) {
		sysLogPrintf(LOG_NOTE, "DISTRIB: client %s has all required components", s_clientName(cl));
		return;
	}
	sysLogPrintf(LOG_NOTE, "DISTRIB: client %s missing %u components (temporary=%d)", s_clientName(cl), (u32)count,
		temporary);
	// Must come before the duplicate test: ids left from the record's previous connection would
	// otherwise look like transfers under way, and the new client would never get them.
	s_followConnection(cl, idx);
	const s32 cap = s_queueCapFor();
	for (s32 i = 0; i < count; i++) {
		const char *id = missing_ids[i];
		if (!id[0]) {
			continue;
		}
		/* One transfer per client and id: a repeated request waits for the one under way. */
		if (s_QueuedIds[idx].count(id)) {
			sysLogPrintf(LOG_NOTE, "DISTRIB: '%s' is already queued for %s", Clean(id).s, s_clientName(cl));
			continue;
		}
		if ((s32)s_QueuedIds[idx].size() >= cap) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: transfer queue of %s is full (%d entries) -- '%s' not queued",
				s_clientName(cl), cap, Clean(id).s);
			continue;
		}
		if (!s_queueAppend(cl, id, temporary)) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: transfer queue allocation failed for '%s'", Clean(id).s);
			continue;
		}
		// Entered only once the entry is in the queue, so an id that could not be queued can be
		// asked for again. It stays until the transfer ends or is dropped.
		s_QueuedIds[idx].insert(id);
	}
}

// Fills a snapshot for display. The streamed component counts as one and is named first; without a
// stream the first waiting entry gives the name. A bad index leaves the result zeroed.
void netDistribServerGetClientStatus(s32 clientIndex, distrib_server_client_status_t *out)
{
	if (!out) {
		return;
	}
	memset(out, 0, sizeof(*out));
	if (clientIndex < 0 || clientIndex >= NET_NUM_RECORDS) {
		return;
	}
	const netclient *cl = &g_NetClients[clientIndex];
	const distrib_stream &st = s_Streams[clientIndex];
	if (st.active) {
		snprintf(out->current_id, sizeof(out->current_id), "%s", st.id);
		out->queue_remaining++;
	}
	for (const distrib_queue_entry &e : s_Queue) {
		if (e.active && e.cl == cl) {
			if (!out->current_id[0]) {
				snprintf(out->current_id, sizeof(out->current_id), "%s", e.catalog_id);
			}
			out->queue_remaining++;
		}
	}
	out->queue_total = out->queue_remaining;
}

// [SECTION] server stream

static void s_sendEnd(netclient *cl, const char *id, u8 success)
{
	u8 mem[128];
	netbuf buf = { mem, sizeof(mem), 0, 0, 0 };
	netmsgSvcDistribEndWrite(&buf, id, success);
	s_sendContent(cl, &buf);
}

/* Where a requested id is served from: an enabled mod's folder (what the
 * manifest names), else a catalog entry's. 0 when nothing is sent at all. */
static s32 s_resolveSource(const char *id, std::string *folder, std::string *category)
{
	// The mod registry is asked first. A mod that is disabled, has no folder or is itself an
	// archive falls through to the catalog.
	const modinfo *mod = modmgrFindMod(id);
	if (mod && mod->enabled && mod->dirpath[0] && !mod->is_archive) {
		*folder = mod->dirpath;
		*category = "mods";
		return 1;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: unknown catalog_id '%s' requested", Clean(id).s);
		return 0;
	}
	// A bundled asset is refused here too, since a client may ask for an id that was never
	// advertised. After a refusal no message goes out, and the client's idle timeout ends its
	// wait.
	if (e->bundled) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: client requested bundled asset '%s' -- skipped", Clean(id).s);
		return 0;
	}
	*folder = e->dirpath;
	*category = e->category;
	return 1;
}

/* Off the main thread: the archive of a component folder, compressed and
 * hashed, so a large component costs the frame nothing. */
static distrib_prepared s_prepare(std::string folder)
{
	// Runs on its own copy of the folder name and returns everything by value, touching neither
	// s_Streams nor the client. Keep it that way: the main thread goes on using both meanwhile.
	distrib_prepared r = {};
	r.zrc = Z_OK;
	r.raw = folder.empty() ? nullptr
						   : modpackBuildComponentArchive(folder.c_str(), "DISTRIB", DISTRIB_FILE_CAP,
								 DISTRIB_ARCHIVE_CAP, &r.raw_size, &r.files, &r.wanted);
	// Covers an archive over the cap, a failed build and a folder without files. raw is freed on
	// each way out, so the result never carries it; s_streamPrepared tells the cases apart by
	// wanted and files.
	if (r.wanted || !r.raw || r.files == 0) {
		free(r.raw);
		r.raw = nullptr;
		return r;
	}
	// The largest size the compressed data can reach, so compress2 has room even for data that
	// does not shrink.
	uLongf bound = compressBound(r.raw_size);
	r.bound = bound;
	try {
		r.data.resize(bound);
	} catch (...) {
		r.oom = 1;
		free(r.raw);
		r.raw = nullptr;
		return r;
	}
	// bound goes in as the buffer's capacity and comes back as the bytes written; the resize below
	// cuts data to that.
	r.zrc = compress2(r.data.data(), &bound, r.raw, r.raw_size, Z_DEFAULT_COMPRESSION);
	free(r.raw);
	r.raw = nullptr;
	if (r.zrc != Z_OK) {
		r.data.clear();
		return r;
	}
	r.data.resize(bound);
	r.bound = bound;
	// The digest covers the compressed bytes, so the client can check it before inflating
	// anything. s_installSlot hashes the same bytes.
	sha256Hash(r.data.data(), r.data.size(), r.digest);
	return r;
}

/* Announces one component once its archive is in; the chunks follow over
 * the next frames. */
static void s_streamPrepared(netclient *cl, s32 idx)
{
	distrib_stream &st = s_Streams[idx];
	// get() empties the future, so the result can be taken once; afterwards s_streamReset has
	// nothing to wait for.
	distrib_prepared r = st.job.get();
	st.preparing = 0;
	const char *id = st.id;
	sysLogPrintf(LOG_NOTE, "DISTRIB: archive for '%s': %u files, %u bytes raw", Clean(id).s, r.files, r.raw_size);
	if (r.wanted || r.files == 0 || r.oom || r.zrc != Z_OK) {
		if (r.wanted) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: '%s' exceeds 50MB limit (%u bytes) -- skipped", Clean(id).s,
				r.wanted > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)r.wanted);
		} else if (r.files == 0) {
			sysLogPrintf(LOG_ERROR, "DISTRIB: failed to build archive for '%s'", Clean(id).s);
		} else if (r.oom) {
			sysLogPrintf(LOG_ERROR, "DISTRIB: OOM for compressed buffer (%lu bytes)", r.bound);
		} else {
			sysLogPrintf(LOG_ERROR, "DISTRIB: zlib compress failed (%d) for '%s'", r.zrc, Clean(id).s);
		}
		/* Without a compressed buffer nothing at all is sent. */
		if (!r.oom) {
			s_sendEnd(cl, id, 0);
		}
		// Forgetting the id lets the client ask for it again after a failure.
		s_QueuedIds[idx].erase(id);
		st.active = 0;
		return;
	}
	st.data = std::move(r.data);
	// Rounds up. With chunks of 16384 bytes, 40000 bytes give (40000 + 16383) / 16384 = 3 chunks,
	// the last of 7232 bytes.
	st.chunks = (u32)((r.bound + DISTRIB_CHUNK_BYTES - 1) / DISTRIB_CHUNK_BYTES);
	st.next = 0;
	sysLogPrintf(LOG_NOTE, "DISTRIB: '%s' compressed %lu→%lu bytes, %u chunks", Clean(id).s,
		(unsigned long)r.raw_size, r.bound, st.chunks);
	u8 mem[256];
	netbuf buf = { mem, sizeof(mem), 0, 0, 0 };
	// Carries the size before compression, not the size of the data that follows; the client needs
	// it for its inflate buffer.
	netmsgSvcDistribBeginWrite(&buf, id, st.category, st.chunks, r.raw_size, r.digest);
	s_sendContent(cl, &buf);
}

/* Starts one component: its archive is built on a worker (inline for tests
 * that count frames) and announced when it is in. */
static void s_streamBegin(netclient *cl, const char *id, s32 temporary)
{
	// Used as an index without a test: the caller has already checked the record with
	// s_clientStillThere.
	const s32 idx = s_clientIndex(cl);
	std::string folder, category;
	if (!s_resolveSource(id, &folder, &category)) {
		s_QueuedIds[idx].erase(id);
		return;
	}
	sysLogPrintf(LOG_NOTE, "DISTRIB: sending '%s' to %s (temporary=%d)", Clean(id).s, s_clientName(cl), temporary);
	distrib_stream &st = s_Streams[idx];
	snprintf(st.id, sizeof(st.id), "%s", id);
	snprintf(st.category, sizeof(st.category), "%s", category.c_str());
	// Set before the build starts, so that from now on the tick skips this client's other queue
	// entries and the components go out one after another.
	st.active = 1;
	st.preparing = 1;
	try {
		st.job = std::async(g_DistribBuildInline ? std::launch::deferred : std::launch::async, s_prepare, folder);
	} catch (...) {
		st.job = std::async(std::launch::deferred, s_prepare, folder);
	}
	// The deferred job runs inside get(), so BEGIN goes out before this function returns.
	if (g_DistribBuildInline) {
		s_streamPrepared(cl, idx);
	}
}

/* A worker's archive is in: announce it (or end in failure). */
static s32 s_streamReady(const distrib_stream &st)
{
	return st.preparing && st.job.valid()
		&& st.job.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Ends a stream either way. END goes out first because st.id is still needed for it; then the id
// may be requested again and the archive's memory is given back.
static void s_streamFinish(netclient *cl, s32 idx, u8 success)
{
	distrib_stream &st = s_Streams[idx];
	s_sendEnd(cl, st.id, success);
	s_QueuedIds[idx].erase(st.id);
	st.active = 0;
	st.data.clear();
	st.data.shrink_to_fit();
}

/* Up to DISTRIB_CHUNKS_PER_FRAME chunks, each one packet of exactly the
 * message's size, then END once the last is out. */
static void s_streamChunks(netclient *cl, s32 idx)
{
	distrib_stream &st = s_Streams[idx];
	// Counts the terminator, as netbufWriteStr does.
	const u32 idLen = (u32)strlen(st.id) + 1;
	for (s32 n = 0; n < DISTRIB_CHUNKS_PER_FRAME && st.next < st.chunks; n++, st.next++) {
		/* ENet sends no more than its window a round trip: chunks queued beyond that only lengthen the lists it
		 * walks for every datagram and acknowledgement, so the stream waits for the peer's queue to drain. */
		if (cl->peer && enet_list_size(&cl->peer->outgoingCommands) >= DISTRIB_PEER_QUEUE_MAX) {
			break;
		}
		const u32 off = st.next * DISTRIB_CHUNK_BYTES;
		const u32 len = (u32)st.data.size() - off < DISTRIB_CHUNK_BYTES ? (u32)st.data.size() - off
																		  : DISTRIB_CHUNK_BYTES;
		// Message byte, string length (2), id, chunk index (2), compression flag (1), data length
		// (2), data. For the id "foo" and a full chunk of 16384 bytes that is 1 + 2 + 4 + 2 + 1 +
		// 2 + 16384 = 16396. A change to the message's layout must be made here too, because the
		// whole packet is sent whatever was written into it.
		const u32 size = 1 + 2 + idLen + 2 + 1 + 2 + len;
		if (!g_NetHost || !cl->peer) {
			continue; /* nowhere to send: the record has no connection */
		}
		// Created without source data, so that the message is written straight into the packet's
		// own memory and a chunk is copied once.
		ENetPacket *p = enet_packet_create(nullptr, size, ENET_PACKET_FLAG_RELIABLE);
		if (!p) {
			sysLogPrintf(LOG_ERROR, "DISTRIB: OOM for chunk packet");
			s_streamFinish(cl, idx, 0);
			return;
		}
		netbuf buf = { p->data, size, 0, 0, 0 };
		netmsgSvcDistribChunkWrite(&buf, st.id, (u16)st.next, 1, st.data.data() + off, (u16)len);
		if (enet_peer_send(cl->peer, NETCHAN_CONTENT, p) < 0) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: enet_peer_send failed (%u bytes, chan %d)", size, NETCHAN_CONTENT);
			// ENet takes over a packet only when the send succeeds; after a failure it is still
			// ours to destroy.
			enet_packet_destroy(p);
			continue;
		}
		const u8 msg = SVC_DISTRIB_CHUNK;
		netTraceSent(cl, &msg, 1, size, 1);
	}
	// next keeps its value when the loop stops early, so END is sent in the frame in which the
	// last chunk has gone out.
	if (st.next >= st.chunks) {
		s_streamFinish(cl, idx, 1);
	}
}

// The record must be in the lobby or beyond and still belong to the connection that made the
// request.
static s32 s_clientStillThere(const distrib_queue_entry &e)
{
	const s32 idx = s_clientIndex(e.cl);
	return idx >= 0 && idx < NET_NUM_RECORDS && e.cl->state >= CLSTATE_LOBBY && s_connectId(e.cl) == e.connect_id;
}

// Works in two passes: first every running stream moves on, then at most one new one starts. A
// stream started in the second pass normally sends its chunks from a later frame on.
void netDistribServerTick(void)
{
	if (!s_Initialised || g_NetMode != NETMODE_SERVER) {
		return;
	}
	for (s32 i = 0; i < NET_NUM_RECORDS; i++) {
		distrib_stream &st = s_Streams[i];
		if (!st.active) {
			continue;
		}
		netclient *cl = &g_NetClients[i];
		if (cl->state < CLSTATE_LOBBY || s_ClientConn[i] != s_connectId(cl)) {
			// Forces the mismatch that s_followConnection looks for. A client that merely fell
			// below the lobby state still has the same connection id, and without this its stream
			// and queue would be kept.
			s_ClientConn[i] = ~0u;
			s_followConnection(cl, i);
			continue;
		}
		if (st.preparing) {
			if (!s_streamReady(st)) {
				continue;
			}
			s_streamPrepared(cl, i);
			// A failed build has already sent its END and closed the stream, so there are no
			// chunks to send.
			if (!st.active) {
				continue;
			}
		}
		s_streamChunks(cl, i);
	}
	/* At most one archive is built a frame: the first queued entry whose
	 * client has nothing streaming. */
	for (distrib_queue_entry &e : s_Queue) {
		if (!e.active) {
			continue;
		}
		const s32 idx = s_clientIndex(e.cl);
		// This client is busy, so its entry waits and the next client gets a chance. An entry from
		// an older connection is not held back; it goes on to be dropped below.
		if (idx >= 0 && s_Streams[idx].active && s_connectId(e.cl) == e.connect_id) {
			continue;
		}
		// Leaves the queue before the transfer starts, while the id stays in s_QueuedIds, so a
		// repeated request is still recognised.
		e.active = 0;
		char id[64];
		snprintf(id, sizeof(id), "%s", e.catalog_id);
		if (!s_clientStillThere(e)) {
			if (idx >= 0) {
				s_QueuedIds[idx].erase(id);
			}
			continue;
		}
		s_streamBegin(e.cl, id, e.temporary);
		// True only when the archive was built inline; its first chunks then go out in the same
		// frame.
		if (s_Streams[idx].active && !s_Streams[idx].preparing) {
			s_streamChunks(e.cl, idx);
		}
		break;
	}
}

void netDistribTick(void)
{
	netDistribServerTick();
	netDistribClientTick();
}

// [SECTION] catalog advertisement

static u8 s_AdvertMem[NET_MSGREL_SIZE];

// Walks the catalog in batches, each starting where the writer stopped. The loop body runs once
// even for an empty catalog: the client then gets a batch with total 0 and can answer that it
// lacks nothing.
void netDistribServerSendCatalogInfo(netclient *cl)
{
	if (!s_Initialised || !cl) {
		return;
	}
	netbuf buf = { s_AdvertMem, sizeof(s_AdvertMem), 0, 0, 0 };
	u16 offset = 0, next = 0, total = 0;
	s32 batches = 0;
	do {
		netbufStartWrite(&buf);
		const u32 err = netmsgSvcCatalogInfoWriteChunk(&buf, offset, &next, &total);
		// A batch that holds no entry although some remain would repeat for ever, so it ends the
		// loop like a write error.
		if (err || (next == offset && offset < total)) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: failed to write SVC_CATALOG_INFO batch offset=%u total=%u for %s",
				(u32)offset, (u32)total, s_clientName(cl));
			break;
		}
		netSend(cl, &buf, 1, NETCHAN_CONTROL);
		batches++;
		offset = next;
	} while (offset < total);
	sysLogPrintf(LOG_NOTE, "DISTRIB: sent SVC_CATALOG_INFO to %s (%u entries, %d batches)", s_clientName(cl),
		(u32)total, batches);
}

void netDistribServerRebroadcastCatalog(void)
{
	if (!s_Initialised || g_NetMode != NETMODE_SERVER) {
		return;
	}
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		// Clients in other states are passed over, so a new catalog does not reset the comparison
		// of one that is preparing or playing.
		if (g_NetClients[i].state == CLSTATE_LOBBY) {
			netDistribServerSendCatalogInfo(&g_NetClients[i]);
		}
	}
	sysLogPrintf(LOG_NOTE, "DISTRIB: re-broadcast SVC_CATALOG_INFO to all lobby clients");
}

// [SECTION] client comparison

static u8 s_DiffMem[NET_MSGREL_SIZE + 64];

static void s_sendDiff(const char (*ids)[64], u16 count, u8 temporary)
{
	netbuf buf = { s_DiffMem, sizeof(s_DiffMem), 0, 0, 0 };
	netmsgClcCatalogDiffWrite(&buf, ids, count, temporary);
	if (!buf.error) {
		netSend(nullptr, &buf, 1, NETCHAN_CONTROL);
	}
}

// Handles one batch of the server's catalog. Missing ids become wants and are requested per batch,
// without waiting for the rest; the counts in s_Status add up over the batches.
void netDistribClientHandleCatalogInfo(const char (*ids)[64], const char (*categories)[64], u16 count,
	u16 batch_offset, u16 total_count)
{
	(void)categories;
	if (!s_Initialised) {
		return;
	}
	s_LastActivity = g_NetTick;
	// The first batch opens a new comparison, so the counters and old wants are dropped. Wants
	// with a running transfer stay, since their slots still refer to them.
	if (batch_offset == 0) {
		s_Status.missing_count = 0;
		s_Status.received_count = 0;
		s_Status.session_bytes_total = 0;
		s_Status.current_id[0] = '\0';
		s_Status.current_bytes_received = 0;
		s_Status.current_bytes_total = 0;
		for (auto it = s_Wanted.begin(); it != s_Wanted.end();) {
			it = it->second.state == WANT_ACTIVE ? std::next(it) : s_Wanted.erase(it);
		}
	}
	// One row more than needed, so that a batch of 0 entries does not ask for an allocation of
	// size 0, which may return null and look like a lack of memory.
	char(*missing)[64] = (char(*)[64])calloc((size_t)count + 1, 64);
	if (!missing) {
		s_Status.state = DISTRIB_STATE_FAILED;
		sysLogPrintf(LOG_WARNING, "DISTRIB: OOM while diffing %u catalog entries", (u32)count);
		return;
	}
	u16 nmissing = 0;
	for (u32 i = 0; i < count; i++) {
		if (!ids[i][0] || assetCatalogResolve(ids[i])) {
			continue;
		}
		sysLogPrintf(LOG_NOTE, "DISTRIB: missing component '%s'", Clean(ids[i]).s);
		// Copies the full 64 bytes of the row, which is the form s_sendDiff passes on.
		memcpy(missing[nmissing++], ids[i], 64);
		auto it = s_Wanted.find(ids[i]);
		// A transfer already running keeps its state; setting it back to REQUESTED would let a
		// second BEGIN open another slot for the same id.
		if (it == s_Wanted.end() || it->second.state != WANT_ACTIVE) {
			s_Wanted[ids[i]] = distrib_want{ WANT_REQUESTED, s_PendingTemporary };
		}
	}
	s_Status.missing_count += nmissing;
	// With 40 entries in all, the batch at offset 32 with 8 entries is the last: 32 + 8 >= 40.
	const bool last = (u32)batch_offset + count >= total_count;
	if (last && s_Status.missing_count == 0) {
		sysLogPrintf(LOG_NOTE, "DISTRIB: local catalog satisfies server requirements");
		s_Status.state = DISTRIB_STATE_IDLE;
		// An empty request is still sent, as it tells the server that the client has everything.
		s_sendDiff(nullptr, 0, 0);
	} else if (nmissing) {
		s_Status.state = DISTRIB_STATE_REQUESTED;
		s_Status.temporary = s_PendingTemporary;
		sysLogPrintf(LOG_NOTE,
			"DISTRIB: requesting %u missing components from catalog batch %u..%u of %u (total missing so far %d)",
			(u32)nmissing, (u32)batch_offset, (u32)batch_offset + count, (u32)total_count, s_Status.missing_count);
		s_sendDiff(missing, nmissing, (u8)s_PendingTemporary);
	} else if (last) {
		sysLogPrintf(LOG_NOTE, "DISTRIB: catalog diff complete, total missing=%d", s_Status.missing_count);
	}
	free(missing);
}

void netDistribClientSetTemporary(s32 temporary)
{
	s_PendingTemporary = temporary ? 1 : 0;
}

void netDistribClientGetStatus(distrib_client_status_t *out)
{
	if (out) {
		*out = s_Status;
	}
}

static s32 s_setInProgress(void)
{
	return s_Status.state == DISTRIB_STATE_REQUESTED || s_Status.state == DISTRIB_STATE_RECEIVING;
}

// Records ids that are to arrive for the coming match; it sends no request itself. Without these
// wants netDistribClientHandleBegin would refuse the transfers. They are marked for one run only.
void netDistribClientExpectManifestIds(const char (*ids)[64], s32 count)
{
	if (!s_Initialised || !ids || count <= 0) {
		return;
	}
	// Ids that join a running set add to its counts; otherwise the counts start again from 0.
	if (!s_setInProgress()) {
		s_Status.missing_count = 0;
		s_Status.received_count = 0;
		s_Status.session_bytes_total = 0;
	}
	s32 added = 0;
	for (s32 i = 0; i < count; i++) {
		if (!ids[i][0]) {
			continue;
		}
		auto it = s_Wanted.find(ids[i]);
		// Already awaited or arriving, so it must not be counted twice: missing_count would then
		// never be reached and the set would end as failed.
		if (it != s_Wanted.end() && (it->second.state == WANT_REQUESTED || it->second.state == WANT_ACTIVE)) {
			continue;
		}
		s_Wanted[ids[i]] = distrib_want{ WANT_REQUESTED, 1 };
		added++;
	}
	s_LastActivity = g_NetTick;
	if (added) {
		s_Status.missing_count += added;
		s_Status.state = DISTRIB_STATE_REQUESTED;
		s_Status.temporary = 1;
		sysLogPrintf(LOG_NOTE, "DISTRIB: expecting %d component(s) for this match only", added);
	}
}

// Returns 1 and the 32-byte hash when the id was installed for this run with a mod.json, else 0.
// sha256_out may be null when only the answer is wanted.
s32 netDistribTempModHash(const char *id, u8 *sha256_out)
{
	if (!id) {
		return 0;
	}
	auto it = s_TempModHash.find(id);
	if (it == s_TempModHash.end()) {
		return 0;
	}
	if (sha256_out) {
		memcpy(sha256_out, it->second.data(), 32);
	}
	return 1;
}

// [SECTION] client receive

static void s_freeSlot(distrib_recv_slot *s)
{
	free(s->compressed_buf);
	memset(s, 0, sizeof(*s));
}

// An id that is no longer in the table is ignored: s_checkSetDone clears the table when a set
// ends.
static void s_markWant(const char *id, s32 state)
{
	auto it = s_Wanted.find(id);
	if (it != s_Wanted.end()) {
		it->second.state = state;
	}
}

static s32 s_anyActiveSlot(void)
{
	for (const distrib_recv_slot &s : s_Slots) {
		if (s.active) {
			return 1;
		}
	}
	return 0;
}

static s32 s_anyRequested(void)
{
	for (const auto &w : s_Wanted) {
		if (w.second.state == WANT_REQUESTED) {
			return 1;
		}
	}
	return 0;
}

/* Once nothing is in a slot and nothing is still awaited, the set ends. */
static void s_checkSetDone(void)
{
	if (s_anyActiveSlot() || s_anyRequested()) {
		return;
	}
	// The counts are compared as well as the state, because a later BEGIN sets the state back to
	// RECEIVING after a failure. With 2 missing and 1 received the set still fails here.
	if (s_Status.state != DISTRIB_STATE_FAILED && s_Status.received_count >= s_Status.missing_count) {
		s_Status.state = DISTRIB_STATE_COMPLETE;
		sysLogPrintf(LOG_NOTE, "DISTRIB: all transfers complete (%d received)", s_Status.received_count);
		// The components may be what the match was waiting for, so the manifest is checked again,
		// now that they are registered.
		if (g_ClientManifest.num_entries > 0 && g_ClientManifest.entries) {
			manifestCheck(&g_ClientManifest);
		}
	} else {
		s_Status.state = DISTRIB_STATE_FAILED;
		sysLogPrintf(LOG_NOTE, "DISTRIB: transfer set failed (%d/%d received)", s_Status.received_count,
			s_Status.missing_count);
		netDistribClientDeclineActiveManifest("distribution failed");
	}
	// Comes last: the next set starts with no wants, and late messages for this one are refused as
	// not requested.
	s_Wanted.clear();
}

void netDistribClientHandleBegin(const char *catalog_id, const char *category, u32 total_chunks, u32 archive_bytes,
	const u8 *expected_sha256, s32 temporary)
{
	if (!s_Initialised) {
		return;
	}
	s_LastActivity = g_NetTick;
	if (!catalog_id || !*catalog_id || !category || !*category) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: rejecting BEGIN -- missing catalog/category identity");
		return;
	}
	const Clean id(catalog_id);
	auto want = s_Wanted.find(catalog_id);
	// Also stops a second BEGIN for an id whose transfer is running or over. The refusals further
	// down leave the want in REQUESTED, so the idle timeout later fails it and the set with it.
	if (want == s_Wanted.end() || want->second.state != WANT_REQUESTED) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: rejecting BEGIN '%s' — not requested by this client", id.s);
		return;
	}
	// The chunk count must fit the 16-bit fields of the slot and of the chunk message, hence
	// 65535.
	if (archive_bytes == 0 || archive_bytes > DISTRIB_BEGIN_ARCHIVE_MAX || total_chunks == 0 || total_chunks > 65535) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: rejecting BEGIN '%s' — invalid archive_bytes=%u (max=%u) total_chunks=%u",
			id.s, archive_bytes, DISTRIB_BEGIN_ARCHIVE_MAX, total_chunks);
		return;
	}
	static const u8 zero[32] = {};
	if (!expected_sha256 || memcmp(expected_sha256, zero, 32) == 0) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: rejecting BEGIN '%s' — missing SHA-256 digest", id.s);
		return;
	}
	// Adds the compressed bytes received so far to the announced size of this archive. The sum is
	// made in 64 bits, so a large announcement cannot wrap below the cap.
	if ((u64)s_Status.session_bytes_total + archive_bytes > DISTRIB_SESSION_CAP) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: rejecting BEGIN '%s' — session cap exceeded (have=%u, incoming=%u, max=%u)",
			id.s, s_Status.session_bytes_total, archive_bytes, DISTRIB_SESSION_CAP);
		return;
	}
	distrib_recv_slot *s = nullptr;
	for (distrib_recv_slot &slot : s_Slots) {
		if (!slot.active) {
			s = &slot;
			break;
		}
	}
	if (!s) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: no free recv slot for '%s'", id.s);
		return;
	}
	// Allocated before the slot is touched, so a failure leaves the slot idle. The buffer starts
	// small and grows with the data that really arrives, not with the announced size.
	u8 *buf = (u8 *)malloc(65536);
	if (!buf) {
		sysLogPrintf(LOG_ERROR, "DISTRIB: OOM for recv buffer");
		return;
	}
	memset(s, 0, sizeof(*s));
	s->active = 1;
	snprintf(s->id, sizeof(s->id), "%s", catalog_id);
	snprintf(s->category, sizeof(s->category), "%s", category);
	s->total_chunks = (u16)total_chunks;
	s->archive_bytes = archive_bytes;
	s->compressed_buf = buf;
	s->compressed_cap = 65536;
	memcpy(s->expected_sha256, expected_sha256, 32);
	// Either side can ask for a one-run install; a permanent one needs both flags clear.
	s->temporary = temporary || want->second.temporary;
	want->second.state = WANT_ACTIVE;
	// With a threshold of 16, an archive of 16777216 bytes passes and one of 16777217 asks the
	// user. The size before compression counts.
	if ((u64)archive_bytes > (u64)s_TrustThresholdMb * 1048576ull) {
		s->needs_approval = 1;
		snprintf(s->mod_name, sizeof(s->mod_name), "%s", catalog_id);
		s->archive_bytes_pending = archive_bytes;
		sysLogPrintf(LOG_WARNING, "DISTRIB: '%s' (%u bytes) exceeds trust threshold (%u MB) — awaiting user approval",
			id.s, archive_bytes, (u32)s_TrustThresholdMb);
		// The display in s_Status is left alone until the user approves; netDistribApproveTransfer
		// then fills it in.
		return;
	}
	s_Status.state = DISTRIB_STATE_RECEIVING;
	snprintf(s_Status.current_id, sizeof(s_Status.current_id), "%s", catalog_id);
	s_Status.current_bytes_total = archive_bytes;
	s_Status.current_bytes_received = 0;
	s_Status.temporary = s->temporary;
	sysLogPrintf(LOG_NOTE, "DISTRIB: recv begin '%s' (%u chunks, %u bytes)", id.s, total_chunks, archive_bytes);
}

static distrib_recv_slot *s_findSlot(const char *id)
{
	for (distrib_recv_slot &s : s_Slots) {
		if (s.active && strcmp(s.id, id) == 0) {
			return &s;
		}
	}
	return nullptr;
}

static void s_finishSlot(distrib_recv_slot *s, u8 success);

void netDistribClientHandleChunk(const char *catalog_id, u16 chunk_idx, u8 compression, const u8 *data, u16 data_len)
{
	(void)compression;
	if (!s_Initialised || !catalog_id) {
		return;
	}
	s_LastActivity = g_NetTick;
	distrib_recv_slot *s = s_findSlot(catalog_id);
	if (!s) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: chunk for unknown catalog_id '%s' (idx %u)", Clean(catalog_id).s,
			(u32)chunk_idx);
		return;
	}
	// The data is appended without positions, so a gap or a repeat would spoil all that follows.
	// Such a chunk is dropped and the slot keeps waiting for the right index.
	if (chunk_idx != s->expected_chunk) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: out-of-order chunk for '%s': expected %u got %u — dropping", s->id,
			(u32)s->expected_chunk, (u32)chunk_idx);
		return;
	}
	// Doubles until the chunk fits. Four chunks of 16384 bytes fill the first 65536, and the fifth
	// takes the buffer to 131072. The cap is tested before each doubling.
	while ((u64)s->compressed_len + data_len > s->compressed_cap) {
		if (s->compressed_cap >= DISTRIB_RECV_BUF_CAP) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: compressed buffer exceeds 128MB cap for '%s'", s->id);
			s_markWant(s->id, WANT_FAILED);
			s_Status.state = DISTRIB_STATE_FAILED;
			s_freeSlot(s);
			s_checkSetDone();
			return;
		}
		// The result goes into its own variable, because a failed realloc leaves the old block
		// valid and still owned by the slot.
		u8 *grown = (u8 *)realloc(s->compressed_buf, (size_t)s->compressed_cap * 2);
		if (!grown) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: OOM growing recv buffer for '%s'", s->id);
			return;
		}
		s->compressed_buf = grown;
		s->compressed_cap *= 2;
	}
	if (data_len) {
		memcpy(s->compressed_buf + s->compressed_len, data, data_len);
	}
	s->compressed_len += data_len;
	s->expected_chunk++;
	s->chunks_received++;
	s_Status.session_bytes_total += data_len;
	if (!s->needs_approval && strcmp(s_Status.current_id, s->id) == 0) {
		s_Status.current_bytes_received = s->compressed_len;
	}
	// The END came first and this was the last chunk it waited for. The slot is freed by the call,
	// so s must not be used afterwards.
	if (s->end_pending && !s->needs_approval && s->chunks_received >= s->total_chunks) {
		s_finishSlot(s, s->end_success);
	}
}

void netDistribClientHandleEnd(const char *catalog_id, u8 success)
{
	if (!s_Initialised || !catalog_id) {
		return;
	}
	s_LastActivity = g_NetTick;
	distrib_recv_slot *s = s_findSlot(catalog_id);
	if (!s) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: END for unknown catalog_id '%s'", Clean(catalog_id).s);
		return;
	}
	// Success and failure alike are kept until the user answers; netDistribApproveTransfer then
	// acts on the stored value.
	if (s->needs_approval) {
		sysLogPrintf(LOG_NOTE, "DISTRIB: END for '%s' blocked — awaiting user approval", s->id);
		s->end_pending = 1;
		s->end_success = success;
		s->end_tick = g_NetTick;
		return;
	}
	// Only a successful END waits for chunks. A failed one ends the slot at once, since no more
	// data will make it usable.
	if (success && s->chunks_received < s->total_chunks) {
		sysLogPrintf(LOG_NOTE, "DISTRIB: END for '%s' before its last chunk (%u/%u) — waiting for the rest", s->id,
			(u32)s->chunks_received, (u32)s->total_chunks);
		s->end_pending = 1;
		s->end_success = success;
		s->end_tick = g_NetTick;
		return;
	}
	s_finishSlot(s, success);
}

/* One folder level named by the server: not ".", "..", no separator; the
 * shared id-to-file-name rule then makes it a file name. */
static s32 s_plainFolderName(const char *s)
{
	// Both separators are refused, so the text stays a single level whichever one the platform
	// uses.
	return s && *s && strcmp(s, ".") != 0 && strcmp(s, "..") != 0 && !strchr(s, '/') && !strchr(s, '\\');
}

// Tells a folder that distribution made from one that the user or another tool put there;
// s_targetFolder replaces only the former.
static s32 s_hasMarker(const std::string &folder)
{
	return platPathType((folder + "/" DISTRIB_FOLDER_MARKER).c_str()) == PLAT_PATH_FILE;
}

/* Makes one folder level; a link or a file in the way refuses. */
static s32 s_makeLevel(const std::string &path)
{
	const s32 t = platPathType(path.c_str());
	// A folder that is already there is fine, which lets installs share the category level.
	if (t == PLAT_PATH_DIR) {
		return 1;
	}
	if (t != PLAT_PATH_NONE) {
		return 0;
	}
	return platMkdir(path.c_str()) == 0;
}

/* The component folder for a slot, created; empty when it is refused. */
static std::string s_targetFolder(const distrib_recv_slot *s)
{
	const char *mods = g_DistribModsDir ? g_DistribModsDir() : nullptr;
	if (!mods || !*mods) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: no mods directory available for '%s'", s->id);
		return std::string();
	}
	// An empty category is allowed and simply leaves its level out; an id is required.
	if ((s->category[0] && !s_plainFolderName(s->category)) || !s_plainFolderName(s->id)) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: refusing folder name of '%s' (category '%s')", s->id,
			Clean(s->category).s);
		return std::string();
	}
	char catName[64], idName[64];
	if ((s->category[0] && !fsIdToFileName(s->category, catName, sizeof(catName))) ||
		!fsIdToFileName(s->id, idName, sizeof(idName))) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: refusing folder name of '%s' (category '%s')", s->id,
			Clean(s->category).s);
		return std::string();
	}
	std::string path = mods;
	std::vector<std::string> levels;
	// If the names pass unchanged, category "maps" and id "foo" give mods/maps/foo, or
	// mods/.temp/maps/foo for one run.
	if (s->temporary) {
		levels.push_back(".temp");
	}
	if (s->category[0]) {
		levels.push_back(catName);
	}
	levels.push_back(idName);
	for (size_t i = 0; i < levels.size(); i++) {
		path += "/" + levels[i];
		const bool last = i + 1 == levels.size();
		// Tested before the last level is made, since afterwards a new folder could not be told
		// from one that was there. Folders below ".temp" need no marker to be reused, as that tree
		// belongs to distribution.
		if (last && !s->temporary && platPathType(path.c_str()) != PLAT_PATH_NONE && !s_hasMarker(path)) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: refusing to install '%s' into %s — the folder was not made by distribution",
				s->id, path.c_str());
			return std::string();
		}
		if (!s_makeLevel(path)) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: can't create %s for '%s'", path.c_str(), s->id);
			return std::string();
		}
	}
	static const char mark[] = "made by mod distribution\n";
	// Written before any component file, so an install that breaks off later still leaves a folder
	// that a second attempt may enter.
	if (!s_hasMarker(path) &&
		platWriteFileAtomic((path + "/" DISTRIB_FOLDER_MARKER).c_str(), mark, sizeof(mark) - 1) != 0) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: can't write %s/%s", path.c_str(), DISTRIB_FOLDER_MARKER);
		return std::string();
	}
	return path;
}

// Keeps the hash that netDistribTempModHash gives out. A component without a mod.json is not a mod
// and gets no entry.
static void s_noteTempMod(const distrib_recv_slot *s, const std::string &folder)
{
	const std::string manifest = folder + "/mod.json";
	if (platPathType(manifest.c_str()) != PLAT_PATH_FILE) {
		return;
	}
	u32 size = 0;
	void *data = fsFileLoad(manifest.c_str(), &size);
	if (!data) {
		return;
	}
	std::vector<u8> digest(32);
	sha256Hash(data, size, digest.data());
	free(data);
	s_TempModHash[s->id] = digest;
}

/* Verifies, inflates, unpacks and registers; 1 when the component arrived. */
static s32 s_installSlot(distrib_recv_slot *s, u8 success)
{
	if (!success) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: server signalled failure for '%s'", s->id);
		return 0;
	}
	if (s->compressed_len == 0) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: no data received for '%s'", s->id);
		return 0;
	}
	u8 got[32];
	// Checked before inflating, so damaged or incomplete data never reaches zlib or the disk. This
	// is also what fails a slot whose END was forced through with chunks missing.
	sha256Hash(s->compressed_buf, s->compressed_len, got);
	if (memcmp(got, s->expected_sha256, 32) != 0) {
		char want[65], have[65];
		s_hex(s->expected_sha256, want);
		s_hex(got, have);
		sysLogPrintf(LOG_ERROR, "DISTRIB: SHA-256 mismatch for '%s': expected %s, got %s", s->id, want, have);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "DISTRIB: SHA-256 verified for '%s'", s->id);
	if (s->archive_bytes == 0) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: archive_bytes is zero — rejecting '%s'", s->id);
		return 0;
	}
	if (s->archive_bytes > DISTRIB_END_ARCHIVE_MAX) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: archive_bytes %u exceeds 256MB safety cap — rejecting '%s'",
			s->archive_bytes, s->id);
		return 0;
	}
	// Some slack over the announced size, and at least 65536: an announced 100 gives 65536, and
	// 1000000 gives 1001024. uncompress fails rather than write past this, so the announced size
	// also limits how far the data can inflate.
	uLongf outLen = s->archive_bytes + 1024u < 65536u ? 65536u : s->archive_bytes + 1024u;
	u8 *raw = (u8 *)malloc(outLen);
	if (!raw) {
		sysLogPrintf(LOG_ERROR, "DISTRIB: OOM for decompressed buffer (%lu bytes)", (unsigned long)outLen);
		return 0;
	}
	const int zrc = uncompress(raw, &outLen, s->compressed_buf, s->compressed_len);
	if (zrc != Z_OK) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: decompress failed (%d) for '%s'", zrc, s->id);
		free(raw);
		return 0;
	}
	// The folder is made only now, after digest and inflate have succeeded, so a bad transfer
	// leaves nothing on disk.
	const std::string folder = s_targetFolder(s);
	if (folder.empty()) {
		free(raw);
		return 0;
	}
	/* From the first one-run folder on, a run that does not end cleanly counts as a crash. */
	if (s->temporary && !s_LaunchMarked) {
		s_LaunchMarked = 1;
		netCrashRecoveryMarkLaunching();
	}
	const s32 written = distribUnpackArchive(raw, (u32)outLen, folder.c_str());
	free(raw);
	if (written <= 0) {
		return 0;
	}
	distribRegisterReceivedComponent(folder.c_str(), s->id, s->category, s->temporary);
	s_Status.received_count++;
	if (s->temporary) {
		s_noteTempMod(s, folder);
	} else {
		// Permanent components lie where the registry scan finds them. One-run components are kept
		// out of it and leave their hash instead.
		modmgrRescanDirectory();
		sysLogPrintf(LOG_NOTE, "DISTRIB: refreshed mod registry after installing '%s'", s->id);
	}
	return 1;
}

// The one way a slot ends through an END message. The want is marked while s->id still exists,
// then the slot is cleared, and the set is checked last because an active slot would keep it open.
static void s_finishSlot(distrib_recv_slot *s, u8 success)
{
	const s32 ok = s_installSlot(s, success);
	s_markWant(s->id, ok ? WANT_DONE : WANT_FAILED);
	if (!ok) {
		s_Status.state = DISTRIB_STATE_FAILED;
	}
	s_freeSlot(s);
	s_checkSetDone();
}

// [SECTION] unpacking

static u32 s_le16(const u8 *p)
{
	// Built from single bytes, so it works at odd addresses and on any byte order.
	return (u32)p[0] | ((u32)p[1] << 8);
}

static u32 s_le32(const u8 *p)
{
	return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

// Compares whole path parts, split at either separator: "a/../b" is refused, while "a..b" passes
// because no part equals "..".
static s32 s_hasDotDot(const std::string &rel)
{
	size_t start = 0;
	while (start <= rel.size()) {
		size_t end = rel.find_first_of("/\\", start);
		if (end == std::string::npos) {
			end = rel.size();
		}
		if (rel.compare(start, end - start, "..") == 0 && end - start == 2) {
			return 1;
		}
		start = end + 1;
	}
	return 0;
}

/* Creates the folders of rel below folder, one level at a time and never
 * through a link; 1 when the parent of the file is there. */
static s32 s_makeParents(const std::string &folder, const std::string &rel)
{
	// For "a/b/c.txt" it makes folder/a and folder/a/b, then finds no further slash and succeeds
	// without making the file.
	std::string p = folder;
	size_t start = 0;
	for (;;) {
		const size_t slash = rel.find('/', start);
		if (slash == std::string::npos) {
			return 1;
		}
		p += "/" + rel.substr(start, slash - start);
		if (!s_makeLevel(p)) {
			return 0;
		}
		start = slash + 1;
	}
}

// Reads "QVCA", a 16-bit count, then per entry a 16-bit name length, the name with its terminator,
// a 32-bit data length and the data. A truncated entry ends the loop; an entry with a refused name
// or path is skipped. Returns the number of files written, which is 0 for a bad header.
s32 distribUnpackArchive(const u8 *data, u32 size, const char *folder)
{
	if (!data || size < 6 || memcmp(data, "QVCA", 4) != 0) {
		sysLogPrintf(LOG_ERROR, "DISTRIB: bad archive magic 0x%08x", data && size >= 4 ? s_le32(data) : 0u);
		return 0;
	}
	const u32 count = s_le16(data + 4);
	char realFolder[FS_PATH_MAX + 1];
	const bool haveReal = platRealPath(folder, realFolder, sizeof(realFolder)) != 0;
	const std::string base = folder;
	u32 pos = 6;
	s32 written = 0;
	for (u32 i = 0; i < count; i++) {
		// pos never exceeds size, so size - pos cannot wrap. The checks subtract from what is left
		// rather than add to pos, since a large dataLen could overflow a sum.
		if (size - pos < 2) {
			break;
		}
		const u32 nameLen = s_le16(data + pos);
		if (size - pos - 2 < nameLen || size - pos - 2 - nameLen < 4) {
			break;
		}
		const char *name = (const char *)data + pos + 2;
		const u32 dataLen = s_le32(data + pos + 2 + nameLen);
		// For an entry at 6 with the name "a.txt" (length 6) and 3 bytes of data, the data length
		// is read at 14, the data starts at 18 and the next entry at 21.
		const u32 dataPos = pos + 2 + nameLen + 4;
		if (dataLen > size - dataPos) {
			break;
		}
		// Moved on before the name is judged, so each continue below goes to the next entry
		// instead of reading this one again.
		pos = dataPos + dataLen;
		if (nameLen == 0 || name[nameLen - 1] != '\0') {
			continue;
		}
		std::string rel(name, nameLen - 1);
		const Clean shown(rel.c_str());
		size_t lead = 0;
		while (lead < rel.size() && (rel[lead] == '/' || rel[lead] == '\\')) {
			lead++;
		}
		// Leading separators go, which turns "/a/b" into the relative "a/b" below the component
		// folder.
		rel.erase(0, lead);
		if (rel.empty() || s_hasDotDot(rel)) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: path traversal blocked: '%s'", shown.s);
			continue;
		}
		const char *reason = nullptr;
		if (!fsOutsideNameCheckN(rel.data(), rel.size(), 0, &reason) || rel.size() > FS_PATH_MAX) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: unsafe entry name '%s' (%s) — not written", shown.s,
				reason ? reason : "too long");
			continue;
		}
		const std::string target = base + "/" + rel;
		// The parents are made first, because platRealPath below needs an existing folder to
		// resolve.
		if (!s_makeParents(base, rel)) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: can't write %s", target.c_str());
			continue;
		}
		const std::string parent = target.substr(0, target.find_last_of('/'));
		char realParent[FS_PATH_MAX + 1];
		if (haveReal && platRealPath(parent.c_str(), realParent, sizeof(realParent))) {
			const size_t n = strlen(realFolder);
			// The character after the prefix is tested too; otherwise "/mods/x2" would pass as
			// lying inside "/mods/x".
			if (strncmp(realParent, realFolder, n) != 0 || (realParent[n] != '\0' && realParent[n] != '/')) {
				sysLogPrintf(LOG_WARNING, "DISTRIB: path containment violation: '%s' escapes '%s'", shown.s, folder);
				continue;
			}
		}
		// An existing plain file may be replaced, which is how an update works; a folder, link or
		// other object in its place is left alone.
		if (platPathType(target.c_str()) != PLAT_PATH_NONE && platPathType(target.c_str()) != PLAT_PATH_FILE) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: can't write %s", target.c_str());
			continue;
		}
		if (platWriteFileAtomic(target.c_str(), data + dataPos, dataLen) != 0) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: can't write %s", target.c_str());
			continue;
		}
		written++;
	}
	sysLogPrintf(LOG_NOTE, "DISTRIB: extracted %d/%d files to %s", written, (s32)count, folder);
	return written;
}

// [SECTION] approval and decline

s32 netDistribGetPendingApproval(char *name_out, u32 *size_out)
{
	// Gives the first slot that waits for the user, or -1. The index is what the approve and
	// decline calls take, and name_out needs room for 64 bytes.
	for (s32 i = 0; i < DISTRIB_RECV_SLOTS; i++) {
		const distrib_recv_slot &s = s_Slots[i];
		if (s.active && s.needs_approval) {
			if (name_out) {
				snprintf(name_out, 64, "%s", s.mod_name);
			}
			if (size_out) {
				*size_out = s.archive_bytes_pending;
			}
			return i;
		}
	}
	return -1;
}

void netDistribApproveTransfer(s32 slot_idx)
{
	// The slot may have ended since the index was handed out, so its state is tested again here.
	if (slot_idx < 0 || slot_idx >= DISTRIB_RECV_SLOTS || !s_Slots[slot_idx].active ||
		!s_Slots[slot_idx].needs_approval) {
		return;
	}
	distrib_recv_slot *s = &s_Slots[slot_idx];
	s->needs_approval = 0;
	s_Status.state = DISTRIB_STATE_RECEIVING;
	snprintf(s_Status.current_id, sizeof(s_Status.current_id), "%s", s->id);
	s_Status.current_bytes_total = s->archive_bytes;
	// Chunks kept arriving while the user was deciding, so the progress starts from what is
	// already there.
	s_Status.current_bytes_received = s->compressed_len;
	s_Status.temporary = s->temporary;
	sysLogPrintf(LOG_NOTE, "DISTRIB: user approved transfer of '%s' (%u bytes)", s->id, s->archive_bytes);
	s_LastActivity = g_NetTick;
	if (s->end_pending) {
		// A failed END, or one whose chunks are all in, is acted on now, as no further message may
		// come for this slot.
		if (!s->end_success || s->chunks_received >= s->total_chunks) {
			s_finishSlot(s, s->end_success);
		} else {
			s->end_tick = g_NetTick; /* the kept END waits for its chunks from now */
		}
	}
}

void netDistribDeclineTransfer(s32 slot_idx)
{
	if (slot_idx < 0 || slot_idx >= DISTRIB_RECV_SLOTS || !s_Slots[slot_idx].active ||
		!s_Slots[slot_idx].needs_approval) {
		return;
	}
	distrib_recv_slot *s = &s_Slots[slot_idx];
	sysLogPrintf(LOG_NOTE, "DISTRIB: user declined transfer of '%s' (%u bytes)", s->id, s->archive_bytes);
	// Must precede s_freeSlot, which wipes the id. A declined component fails the whole set once
	// the other transfers are over.
	s_markWant(s->id, WANT_FAILED);
	s_Status.state = DISTRIB_STATE_FAILED;
	s_freeSlot(s);
	s_checkSetDone();
}

void netDistribClientDeclineActiveManifest(const char *reason)
{
	// Applies only while this client is preparing for a match with a manifest; a failed set at any
	// other time sends nothing.
	if (!g_NetLocalClient || g_NetLocalClient->state != CLSTATE_PREPARING || g_ClientManifest.num_entries == 0) {
		return;
	}
	sysLogPrintf(LOG_WARNING, "DISTRIB: declining active match manifest after transfer failure (%s)",
		reason ? reason : "unknown");
	u8 mem[32];
	netbuf buf = { mem, sizeof(mem), 0, 0, 0 };
	netmsgClcManifestStatusWrite(&buf, g_ClientManifest.manifest_hash, MANIFEST_STATUS_DECLINED, nullptr, 0);
	if (buf.error) {
		return;
	}
	netSend(nullptr, &buf, 1, NETCHAN_CONTROL);
	// Reached only when the message could be written, so the client does not return to the lobby
	// without having sent its answer.
	g_NetLocalClient->state = CLSTATE_LOBBY;
}

// [SECTION] client timers

void netDistribClientTick(void)
{
	if (!s_Initialised || g_NetMode != NETMODE_CLIENT) {
		return;
	}
	for (distrib_recv_slot &s : s_Slots) {
		// A slot waiting for the user is exempt, and so its kept END does not expire; approval
		// restarts end_tick.
		if (s.active && s.end_pending && !s.needs_approval && g_NetTick - s.end_tick >= DISTRIB_EARLY_END_TICKS) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: '%s' still lacks chunks %u..%u 10 s after its END", s.id,
				(u32)s.chunks_received, (u32)s.total_chunks - 1);
			// Goes through the normal path, where the digest check fails the incomplete data.
			s_finishSlot(&s, s.end_success);
		}
	}
	if (g_NetTick - s_LastActivity < DISTRIB_IDLE_TIMEOUT_TICKS) {
		return;
	}
	s32 gaveUp = 0;
	for (auto &w : s_Wanted) {
		if (w.second.state == WANT_REQUESTED) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: no transfer of '%s' began within 30 s — giving up", Clean(w.first.c_str()).s);
			w.second.state = WANT_FAILED;
			gaveUp++;
		}
	}
	for (distrib_recv_slot &s : s_Slots) {
		// Slots waiting for the user may take as long as they like, and those with a kept END have
		// their own timer above.
		if (s.active && !s.needs_approval && !s.end_pending) {
			sysLogPrintf(LOG_WARNING, "DISTRIB: transfer of '%s' stalled for 30 s — giving up", s.id);
			s_markWant(s.id, WANT_FAILED);
			s_freeSlot(&s);
			gaveUp++;
		}
	}
	if (gaveUp) {
		s_Status.state = DISTRIB_STATE_FAILED;
		// Called after both loops, because it clears s_Wanted, which would invalidate the
		// iteration.
		s_checkSetDone();
	}
}

// [SECTION] crash recovery

static std::string s_tempDir(void)
{
	const char *mods = g_DistribModsDir ? g_DistribModsDir() : nullptr;
	return mods && *mods ? std::string(mods) + "/.temp" : std::string();
}

// Reads the lines "crash_count=" and "suspect=" and ignores others. Returns 1 when at least one of
// them was found. Both results are optional and are reset first; suspect needs 64 bytes.
s32 distribParseCrashState(const char *text, u32 len, s32 *count, char *suspect)
{
	s32 found = 0;
	if (count) {
		*count = 0;
	}
	if (suspect) {
		suspect[0] = '\0';
	}
	u32 pos = 0;
	while (text && pos < len) {
		u32 end = pos;
		while (end < len && text[end] != '\n') {
			end++;
		}
		u32 lineEnd = end;
		while (lineEnd > pos && (text[lineEnd - 1] == '\r' || text[lineEnd - 1] == '\n')) {
			lineEnd--;
		}
		const char *line = text + pos;
		const u32 n = lineEnd - pos;
		if (n >= 12 && memcmp(line, "crash_count=", 12) == 0) {
			s64 v = 0;
			u32 k = 12;
			const bool neg = k < n && line[k] == '-';
			k += neg ? 1 : 0;
			for (; k < n && line[k] >= '0' && line[k] <= '9'; k++) {
				v = v * 10 + (line[k] - '0');
				// Held at the largest s32 inside the loop, so a long run of digits cannot overflow
				// v. Reading stops at the first non-digit: "12abc" gives 12.
				if (v > 0x7FFFFFFF) {
					v = 0x7FFFFFFF;
				}
			}
			if (count) {
				*count = (s32)(neg ? -v : v);
			}
			found = 1;
		} else if (n >= 8 && memcmp(line, "suspect=", 8) == 0) {
			// At most 63 characters, which leaves room for the terminator.
			u32 m = n - 8 < 63 ? n - 8 : 63;
			if (suspect) {
				memcpy(suspect, line + 8, m);
				suspect[m] = '\0';
				for (u32 k = 0; k < m; k++) {
					if (suspect[k] == '\0') {
						break;
					}
				}
			}
			found = 1;
		}
		pos = end + 1;
	}
	return found;
}

static void s_readCrashState(const std::string &temp, s32 *count, char *suspect)
{
	*count = 0;
	suspect[0] = '\0';
	const std::string path = temp + "/.crash_state";
	// Anything but a plain file of up to 4096 bytes is treated as absent, leaving count 0 and an
	// empty suspect.
	if (platPathType(path.c_str()) != PLAT_PATH_FILE || platFileSize(path.c_str()) > 4096) {
		return;
	}
	u32 size = 0;
	char *data = (char *)fsFileLoad(path.c_str(), &size);
	if (data) {
		distribParseCrashState(data, size, count, suspect);
		free(data);
	}
}

namespace {
// Result of one folder listing; names[i] and types[i] belong together. The listing is complete
// before anything is removed, so deleting does not disturb it.
struct NameList {
	std::vector<std::string> names;
	std::vector<s32> types;
};
} // namespace

static s32 s_listCb(const char *name, s32 type, void *user)
{
	NameList *l = (NameList *)user;
	l->names.push_back(name);
	l->types.push_back(type);
	return 0;
}

static s32 s_countTempEntries(const std::string &temp)
{
	NameList l;
	if (temp.empty() || platDirList(temp.c_str(), s_listCb, &l) != 0) {
		return 0;
	}
	s32 n = 0;
	for (const std::string &name : l.names) {
		// Names with a leading dot are our own state files, such as ".crash_state", and do not
		// count as components.
		n += name[0] != '.' ? 1 : 0;
	}
	return n;
}

// Raises the stored crash count by one, ahead of any proof that the run ends well. A clean exit
// deletes the file again; if it is still there at the next start, the run did not end cleanly.
void netCrashRecoveryMarkLaunching(void)
{
	const std::string temp = s_tempDir();
	if (s_countTempEntries(temp) == 0) {
		return;
	}
	s32 count = 0;
	char suspect[64];
	s_readCrashState(temp, &count, suspect);
	char text[160];
	// Stays at the largest value instead of wrapping to a negative count, which the check would
	// read as no crash.
	const s32 next = count < 0x7FFFFFFF ? count + 1 : count;
	// The longest text is 113 bytes, so it always fits in 160 and len is the true number of bytes
	// to write.
	const s32 len = snprintf(text, sizeof(text), "[crash_recovery]\ncrash_count=%d\nsuspect=%s\n", next, suspect);
	platWriteFileAtomic((temp + "/.crash_state").c_str(), text, (size_t)len);
}

void netCrashRecoveryMarkClean(void)
{
	const std::string temp = s_tempDir();
	if (!temp.empty() && platPathType((temp + "/.crash_state").c_str()) == PLAT_PATH_FILE) {
		platRemove((temp + "/.crash_state").c_str());
	}
}

// Reports without changing anything. With no components the status stays zero; with components it
// is NEEDED when the state file holds a count above 0, else CLEAN.
s32 netCrashRecoveryCheck(crash_recovery_state *out)
{
	crash_recovery_state st = {};
	const std::string temp = s_tempDir();
	st.temp_component_count = s_countTempEntries(temp);
	if (st.temp_component_count > 0) {
		s32 count = 0;
		char suspect[64];
		s_readCrashState(temp, &count, suspect);
		if (platPathType((temp + "/.crash_state").c_str()) == PLAT_PATH_FILE && count > 0) {
			st.status = CRASH_RECOVERY_NEEDED;
			st.crash_count = count;
			snprintf(st.suspect_id, sizeof(st.suspect_id), "%s", suspect);
			sysLogPrintf(LOG_WARNING, "DISTRIB: crash recovery needed (count=%d, suspect='%s')", count,
				Clean(suspect).s);
		} else {
			st.status = CRASH_RECOVERY_CLEAN;
		}
	}
	if (out) {
		*out = st;
	}
	return st.status;
}

/* Removes a folder tree that lies below root: links are removed, never
 * followed, and the walk stops at a depth limit. */
static s32 s_removeTree(const std::string &path, s32 depth)
{
	// Bounds the recursion, so a deeply nested tree cannot exhaust the stack.
	if (depth > 32) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: %s is nested too deep -- left in place", path.c_str());
		return 0;
	}
	NameList l;
	if (platDirList(path.c_str(), s_listCb, &l) != 0) {
		return 0;
	}
	s32 ok = 1;
	for (size_t i = 0; i < l.names.size(); i++) {
		const std::string child = path + "/" + l.names[i];
		if (l.types[i] == PLAT_PATH_DIR) {
			// A failure is remembered but the loop goes on, so as much as possible is removed. The
			// result is 1 only when the whole tree is gone.
			ok &= s_removeTree(child, depth + 1);
		} else if (platRemove(child.c_str()) != 0) {
			ok = 0;
		}
	}
	return platRmdir(path.c_str()) == 0 && ok;
}

// Action 0 keeps the one-run components, 1 leaves a ".disabled" file beside them, and 2 deletes
// them. Other values do nothing.
void netCrashRecoveryApply(s32 action)
{
	const std::string temp = s_tempDir();
	if (temp.empty()) {
		return;
	}
	if (action == 0) {
		sysLogPrintf(LOG_NOTE, "DISTRIB: crash recovery: keeping temp mods");
	} else if (action == 1) {
		sysLogPrintf(LOG_NOTE, "DISTRIB: crash recovery: disabling temp mods");
		static const char line[] = "disabled_by_crash_recovery\n";
		platWriteFileAtomic((temp + "/.disabled").c_str(), line, sizeof(line) - 1);
	} else if (action == 2) {
		sysLogPrintf(LOG_NOTE, "DISTRIB: crash recovery: discarding temp mods");
		char realTemp[FS_PATH_MAX + 1];
		// ".temp" itself must be a real folder; were it a link, the deletion below would work on
		// the folder it points to.
		if (platPathType(temp.c_str()) != PLAT_PATH_DIR || !platRealPath(temp.c_str(), realTemp, sizeof(realTemp))) {
			return;
		}
		NameList cats;
		if (platDirList(temp.c_str(), s_listCb, &cats) != 0) {
			return;
		}
		for (size_t i = 0; i < cats.names.size(); i++) {
			// Spares the state files; ".crash_state" is removed by netCrashRecoveryMarkClean.
			if (cats.names[i][0] == '.') {
				continue;
			}
			const std::string cat = temp + "/" + cats.names[i];
			if (cats.types[i] != PLAT_PATH_DIR) {
				platRemove(cat.c_str()); /* a link or a stray file: removed, never followed */
				continue;
			}
			s_removeTree(cat, 0);
		}
		// The hashes describe folders that have just been discarded, and must not answer for them
		// any longer.
		s_TempModHash.clear();
	}
}

void netDistribStartupRecovery(void)
{
	crash_recovery_state st;
	// Clean leftovers are discarded as well as those of a crash, as one-run components are not
	// meant to last into another run.
	if (netCrashRecoveryCheck(&st) != CRASH_RECOVERY_NONE) {
		netCrashRecoveryApply(2);
	}
	// Comes after the check, which needs the state file. Clearing s_LaunchMarked then lets the
	// first one-run install of this run be counted.
	netCrashRecoveryMarkClean();
	s_LaunchMarked = 0;
}

void netDistribExitCleanup(void)
{
	// Skipped when nothing was installed for this run; the state file is removed in either case,
	// which is what marks the exit as clean.
	if (s_countTempEntries(s_tempDir()) > 0) {
		netCrashRecoveryApply(2);
	}
	netCrashRecoveryMarkClean();
	s_LaunchMarked = 0;
}
