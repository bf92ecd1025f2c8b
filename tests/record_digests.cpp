// Prints the pqsetting string and a digest of the record for each MODULE_USECASE argument, so that builds
// can be compared.
#include <cinttypes>
#include <cstdio>

#include "pq_setting.h"

int main(int argc, char** argv) {
    std::vector<unsigned char> record(static_cast<std::size_t>(getPqSettingSize()));
    for (int i = 1; i < argc; ++i) {
        const std::string keys = std::string(argv[i]) + "_";
        const std::string module = keys.substr(0, keys.find('_'));
        char pqsetting[PQ_SETTING_STRING_SIZE];
        if (getPqSetting(keys.substr(module.size() + 1).c_str(), pqsetting, module.c_str(),
                         reinterpret_cast<lumetra_params*>(record.data()), getPqSettingSize()) != 0) {
            return 1;
        }
        std::uint64_t digest = 0xcbf29ce484222325;  // FNV-1a
        for (const unsigned char byte : record) digest = (digest ^ byte) * 0x100000001b3;
        std::printf("%016" PRIx64 " %s\n", digest, pqsetting);
    }
    return 0;
}
