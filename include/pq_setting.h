/* The interface of pq.morvane.tolp.k402fen.so: camera tuning parameters by module and use case.
 *
 * A request names a camera module (moduleName: "m030" or "m060") and a use case (uc: keys joined by "_",
 * such as "capture_standard_xothers_night"). The library follows the keys through its scene graph as far
 * as they match and returns the tuning of the nodes that it passed.
 *
 * Every function may be called from any thread. Calls that run at the same time must not share an output
 * buffer. The library keeps no pointer that it is given.
 *
 * Do not unload the library, nor let the process exit, while a call is running: either destroys the tables
 * that the call reads.
 *
 * From C, this header declares getPqSetting, getPqSettingSize and getPqSettingString. The rest needs C++11
 * or later and passes standard library types, so its callers must use the C++ library that this one was
 * built with.
 */
#ifndef PQ_SETTING_H
#define PQ_SETTING_H

#define PQ_EXPORT __attribute__((visibility("default")))

/* Size of a `pqsetting` or `out` buffer: 254 characters and the terminator. */
#define PQ_SETTING_STRING_SIZE 255

/* The tuning record: getPqSettingSize() bytes, little-endian and packed. It needs no alignment. */
typedef struct lumetra_params lumetra_params;

#ifdef __cplusplus
extern "C" {
#endif

/* Returns the size of lumetra_params in bytes: 3744760. */
PQ_EXPORT int getPqSettingSize(void);

/* Resolves a use case into the caller's record.
 *
 *   uc          the use case, at most 255 characters; keys are case-sensitive
 *   pqsetting   PQ_SETTING_STRING_SIZE bytes; receives "_pq" and each key that matched, each after a "_",
 *               such as "_pq_m030_capture_standard"
 *   moduleName  the camera module, at most 255 characters; of a name such as "rear_m030", the text after
 *               the last "_" counts
 *   params      receives the record, written whole
 *   size        the size of `params` in bytes, at least getPqSettingSize()
 *
 * None of `uc`, `moduleName` and `pqsetting` may lie inside `params`: `moduleName` is read again after the
 * record has been written, and `pqsetting` is written last.
 *
 * Returns 0, or -1 if checkParam rejects an argument: one error is logged and neither buffer is touched.
 *
 * These are not errors and return 0, so read `pqsetting` to learn what you were given:
 *   - An unknown key ends the walk. The record and `pqsetting` are those of the keys before it.
 *   - An unknown module gives the untuned base image and "_pq".
 *   - A null `params` resolves nothing and gives an empty `pqsetting`.
 */
PQ_EXPORT int getPqSetting(const char* uc, char* pqsetting, const char* moduleName, lumetra_params* params,
                           int size);

/* Copies the scene string `pqscene` into `out`, a buffer of PQ_SETTING_STRING_SIZE bytes.
 *
 * Returns 0 for a string of at most 254 characters. Otherwise returns -1:
 *   - 255 characters: the copy fails, `out` is left empty and an error is logged;
 *   - more (at most 256 are read), or a null pointer: nothing is written or logged.
 */
PQ_EXPORT int getPqSettingString(const char* pqscene, char* out);

#ifdef __cplusplus
}

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pq {

/* The record is tuned in this many blocks. The deepest node that claims a block decides it whole. */
constexpr int kBlockCount = 71;

/* One flag for each block, set once a node has claimed it. */
using DoneFlags = bool[kBlockCount];
/* The keys that a walk has yet to consume. */
using KeyPath = std::vector<std::string>;
/* A node's entry: (record, key path, pqsetting string, done flags). */
using Update = void(lumetra_params*, KeyPath&, std::string&, DoneFlags&);
/* A node's values: claims the blocks that are still free and writes them. */
using ImplDiff = void(lumetra_params*, DoneFlags&);
using ChildMap = std::map<std::string, std::function<Update>>;
/* Copies one algorithm's block: (destination, its size in bytes, record). Returns 0 on success. */
using AlgoCopier = std::function<unsigned int(void*, unsigned int, lumetra_params*)>;

} /* namespace pq */

extern "C" {

/* Returns the size in bytes of an algorithm's block, or 0 if the name is not registered. The only name is
 * "awbAlgo" (automatic white balance, 419776 bytes). The first three arguments are never read.
 */
PQ_EXPORT unsigned int getAlgoPqSize(const char* uc, const char* pqsetting, const char* moduleName,
                                     const std::string& algoName);

/* Resolves a use case like getPqSetting, into a temporary record on the heap, and copies the block of the
 * algorithm `algoName` to `algoData`, a buffer of `algoSize` bytes (at least getAlgoPqSize()).
 *
 * Returns 0, or -1 if
 *   - checkParam rejects an argument: one error is logged and neither buffer is touched;
 *   - `algoData` is null or too small: `pqsetting` is written, and a buffer that is too small is zeroed;
 *   - the registered copier is empty: `pqsetting` is written and an error is logged.
 *
 * An unregistered `algoName` is not an error: the result is 0, `pqsetting` is written and nothing is
 * copied. Ask getAlgoPqSize first.
 */
PQ_EXPORT int getAlgoPqSetting(const char* uc, char* pqsetting, const char* moduleName, void* algoData,
                               unsigned int algoSize, const std::string& algoName);

/* Block size and copier of each algorithm. Filled at load and read without a lock. */
PQ_EXPORT extern std::map<std::string, std::uint64_t> g_mapGetAlgoPQSize;
PQ_EXPORT extern std::map<std::string, pq::AlgoCopier> g_mapGetAlgoPQSetting;
}

/* The argument check of a request. Returns 0, or logs the first of these faults and returns -1:
 * a null pointer; `uc` longer than 255 characters; `moduleName` longer than 255 characters; `size` below
 * getPqSettingSize(). Reads at most 256 characters of either string.
 */
PQ_EXPORT int checkParam(const char* uc, const char* pqsetting, const char* moduleName, int size);

/* Appends the pieces of `uc` between its "_" to `path`. Empty pieces count, except one after a final "_";
 * so "" gives one empty piece and "a_" gives "a". A null `uc` appends nothing.
 */
PQ_EXPORT void CutSettingString(const char* uc, pq::KeyPath& path);

/* One step of the walk: moves the front key of `path` to the end of `pqsetting` (after a "_"), enters the
 * child that the next key names if there is one, and then runs `impl_diff`.
 * Does nothing if `path` is empty, and skips an empty function object.
 */
PQ_EXPORT void inner_update(lumetra_params* params, pq::KeyPath& path, std::string& pqsetting,
                            pq::DoneFlags& flags, const pq::ChildMap& children,
                            std::function<pq::ImplDiff> impl_diff);

/* The copier of "awbAlgo": copies the 419776 bytes from offset 0x271cd8 of the record `params` to
 * `algoData`, a buffer of `algoSize` bytes. Returns 0, or non-zero if a pointer is null (nothing is
 * written) or the buffer is too small (it is zeroed).
 */
PQ_EXPORT int GetAlgoPQSettingAwb(void* algoData, unsigned int algoSize, void* params);

#endif /* __cplusplus */
#endif /* PQ_SETTING_H */
