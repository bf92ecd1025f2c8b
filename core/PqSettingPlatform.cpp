// The algorithms that can fetch their own share of the record.
#include <memory>

#include "core/log.h"
#include "core/lumetra_params.h"
#include "platform/bounded_copy.h"
#include "pq_setting.h"

namespace {

constexpr std::size_t kAwbOffset = 0x271cd8;
constexpr std::size_t kAwbSize = 419776;
static_assert(kAwbOffset + kAwbSize <= pq::kRecordSize);

}  // namespace

std::map<std::string, std::uint64_t> g_mapGetAlgoPQSize = {{"awbAlgo", kAwbSize}};
std::map<std::string, pq::AlgoCopier> g_mapGetAlgoPQSetting = {{"awbAlgo", &GetAlgoPQSettingAwb}};

int GetAlgoPQSettingAwb(void* algoData, unsigned int algoSize, void* params) {
    if (params == nullptr) return -1;
    return memcpy_s(algoData, algoSize, static_cast<lumetra_params*>(params)->bytes + kAwbOffset, kAwbSize);
}

unsigned int getAlgoPqSize(const char* /*uc*/, const char* /*pqsetting*/, const char* /*moduleName*/,
                           const std::string& algoName) {
    const auto size = g_mapGetAlgoPQSize.find(algoName);
    return size == g_mapGetAlgoPQSize.end() ? 0 : static_cast<unsigned int>(size->second);
}

int getAlgoPqSetting(const char* uc, char* pqsetting, const char* moduleName, void* algoData,
                     unsigned int algoSize, const std::string& algoName) {
    const auto record = std::make_unique<lumetra_params>();
    const int result = getPqSetting(uc, pqsetting, moduleName, record.get(), getPqSettingSize());
    if (result < 0) return result;

    const auto copier = g_mapGetAlgoPQSetting.find(algoName);
    if (copier == g_mapGetAlgoPQSetting.end()) return 0;
    if (!copier->second) {
        pq::log_error(pq::Message::kEmptyCopier, __func__);
        return -1;
    }
    return copier->second(algoData, algoSize, record.get()) == 0 ? 0 : -1;
}
