// libFuzzer entry: any bytes as a hive file (tests/fuzz/run_registry_fuzz).
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/registry_document_property.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    std::string failure = hivecheck::checkHiveText(std::string(reinterpret_cast<const char*>(data), size));
    if (!failure.empty()) {
        std::fprintf(stderr, "hive property broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
