#include "platform/text.h"

#include <algorithm>
#include <climits>

#include "platform/win32_base.h"

namespace platform {

// One call each way: no ANSI code page gives more UTF-16 units than it has
// bytes, nor more than three bytes for a unit, so the buffer is big enough
// before the conversion runs.
std::u16string ansiToUtf16(const std::string& ansi) {
    if (ansi.empty()) return std::u16string();
    std::u16string wide(ansi.size(), u'\0');
    int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                     reinterpret_cast<LPWSTR>(&wide[0]), static_cast<int>(wide.size()));
    if (length <= 0) return std::u16string();
    wide.resize(static_cast<size_t>(length));
    return wide;
}

std::u16string codePageToUtf16(const std::string& bytes, unsigned codePage) {
    if (bytes.empty()) return std::u16string();
    int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return ansiToUtf16(bytes);
    std::u16string wide(static_cast<size_t>(length), u'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), reinterpret_cast<LPWSTR>(&wide[0]),
                        length);
    return wide;
}

std::string utf16ToAnsi(const std::u16string& text) {
    if (text.empty()) return std::string();
    auto wide = reinterpret_cast<LPCWSTR>(text.data());
    std::string ansi(std::min<size_t>(text.size() * 3, INT_MAX), '\0');
    int length = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), &ansi[0],
                                     static_cast<int>(ansi.size()), "?", nullptr);
    if (length <= 0) return std::string();
    ansi.resize(static_cast<size_t>(length));
    return ansi;
}

}  // namespace platform
