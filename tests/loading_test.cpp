/*
 * Opens the built library at run time by its path and looks its function up by name, as a loader
 * would. One test loads, calls and unloads it repeatedly in one process; the other, in release
 * builds only, bounds its file size and the memory that loading it makes private. Both need the
 * library absent beforehand, so each closes its handle.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "include/pq_setting.h"

namespace {

TEST(Loading, TheLibraryLoadsByItsPathAndUnloadsForGood) {
    std::string record(3744760, '\0');
    for (int round = 0; round < 20; ++round) {
        void* library = dlopen(PQ_LIBRARY, RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        auto* request = reinterpret_cast<decltype(&getPqSetting)>(dlsym(library, "getPqSetting"));
        ASSERT_NE(request, nullptr);

        char pqsetting[PQ_SETTING_STRING_SIZE];
        testing::internal::CaptureStderr();
        EXPECT_EQ(request("video", pqsetting, "m060", reinterpret_cast<lumetra_params*>(record.data()),
                          static_cast<int>(record.size())),
                  0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "I D002510/HDF_LOG_TAG: [getPqSetting]: getPqSetting: moduleName0:m060, "
                  "pqsetting _pq_m060_video\n");

        ASSERT_EQ(dlclose(library), 0);
        // RTLD_NOLOAD loads nothing and gives a handle only if the library is still resident, so
        // null shows that it really left.
        ASSERT_EQ(dlopen(PQ_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
}

#ifdef PQ_RELEASE_BUILD  // debug information and sanitizers take room of their own

/// The memory that this process has written, and so cannot share.
int private_kilobytes() {
    malloc_trim(0);  // or the library could settle unseen in heap that was freed
    std::ifstream totals("/proc/self/smaps_rollup");
    std::string word;
    while (totals >> word && word != "Anonymous:") continue;
    // The number after the label is the total in kB over all mappings; without the label the
    // stream has failed and the read below does too.
    int kilobytes = 0;
    EXPECT_TRUE(totals >> kilobytes);
    return kilobytes;
}

TEST(Loading, TheLibraryIsSmallAndItsDataStaysInSharedPages) {
    EXPECT_LE(std::filesystem::file_size(PQ_LIBRARY), 8'000'000U);

    const int before = private_kilobytes();
    // RTLD_NOW binds every function here, so the pages that relocation writes are counted before
    // the second measurement.
    void* library = dlopen(PQ_LIBRARY, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    const int dirtied = private_kilobytes() - before;
    RecordProperty("dirtied_kilobytes", dirtied);
    EXPECT_LE(dirtied, 512);
    dlclose(library);
}

#endif

}  // namespace
