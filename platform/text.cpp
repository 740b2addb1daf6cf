#include "platform/text.h"

#include "platform/win32_base.h"

namespace platform {

std::u16string ansiToUtf16(const std::string& ansi) {
    if (ansi.empty()) return std::u16string();
    int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (length <= 0) return std::u16string();
    std::u16string wide(static_cast<size_t>(length), u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), reinterpret_cast<LPWSTR>(&wide[0]),
                        length);
    return wide;
}

std::string utf16ToAnsi(const std::u16string& text) {
    if (text.empty()) return std::string();
    auto wide = reinterpret_cast<LPCWSTR>(text.data());
    int length = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
    if (length <= 0) return std::string();
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), &ansi[0], length, "?", nullptr);
    return ansi;
}

}  // namespace platform
