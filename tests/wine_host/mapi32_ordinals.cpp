// Asks the system's MAPI32.dll, for each NAME@BYTES:ORDINAL given, whether
// the ordinal our import library binds is the function of that name:
//
//   mapi32_ordinals MapiName@20:11 ...
//
// One line per pair: "NAME ORDINAL same", "different", or what is missing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    HMODULE mapi = LoadLibraryA("MAPI32.dll");
    if (!mapi) {
        std::printf("LoadLibrary MAPI32.dll failed with error %lu\n", GetLastError());
        return 2;
    }
    for (int index = 1; index < argc; ++index) {
        std::string pair = argv[index];
        size_t colon = pair.rfind(':');
        if (colon == std::string::npos) {
            std::fprintf(stderr, "expected NAME:ORDINAL, got %s\n", argv[index]);
            return 2;
        }
        std::string name = pair.substr(0, colon);
        WORD ordinal = static_cast<WORD>(std::strtoul(pair.c_str() + colon + 1, nullptr, 10));
        FARPROC byOrdinal = GetProcAddress(mapi, MAKEINTRESOURCEA(ordinal));
        FARPROC byName = GetProcAddress(mapi, name.c_str());
        const char* verdict = !byOrdinal ? "no such ordinal" : !byName ? "no such name" : byOrdinal == byName ? "same" : "different";
        std::printf("%s %u %s\n", name.c_str(), static_cast<unsigned>(ordinal), verdict);
    }
    return 0;
}
